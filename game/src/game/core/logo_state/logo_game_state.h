// The start-up logos: each image of "/pc_logo/logo.xml" in turn, faded in and out, skippable where
// the list allows it, each with the sound its entry names, then the main menu.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/singleton.h"
#include "game/core/app_state.h"
#include "game/core/game_state/services/game_message_dispatcher.h"

namespace QX {
class Sprite;
}

namespace HOG {

class LogoGameState : public IAppState, public QX::Singleton<LogoGameState>, public GameMessageListener {
public:
    struct Logo {
        QX::Sprite* sprite = nullptr;  // null when the image is not a PNG file
        float duration = 0.0f;
        int32_t esc = 0;
        float elapsed = 0.0f;
        std::string sound;             // played once, on the logo's first frame; empty: none
        unsigned int soundHandle = 0;  // its playing instance, 0 before it starts or when it cannot play
        bool soundStarted = false;
    };

    LogoGameState() = default;
    ~LogoGameState() override;

    const char* getName() override { return "LogoGameState"; }
    void update(float dt) override;
    void render() override;
    void load() override;
    void unload() override;
    void onActivate() override {}
    void onDeactivate() override;
    void onGameMessage(const GameMessage&) override {}

    // The fade of a logo shown for `elapsed` of its `duration` seconds: in over the first second, out
    // over the last.
    static float fadeOf(const Logo& logo);

    const std::vector<Logo>& logos() const { return mLogos; }
    uint32_t current() const { return mCurrent; }
    bool logosLoaded() const { return mLogosLoaded; }

private:
    void loadList();
    bool skipRequested() const;

    std::vector<Logo> mLogos;
    uint32_t mCurrent = 0;
    bool mLogosLoaded = false;
};

}  // namespace HOG
