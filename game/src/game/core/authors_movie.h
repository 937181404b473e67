// The credits: an animated scene with a window on top, left through the named action
// "changeState" or Escape, back to the main menu or into the game.
#pragma once

#include <string>

#include "base/singleton.h"
#include "game/core/app_state.h"
#include "game/core/game_state/services/game_message_dispatcher.h"

namespace AE {
class ISceneNode;
}

namespace QX {
class ILexBinder;
class UIWidget;
}  // namespace QX

namespace HOG {

class AuthorsMovie : public IAppState, public QX::Singleton<AuthorsMovie>, public GameMessageListener {
public:
    // The longest scene file name kept from the settings; a longer one is cut.
    static constexpr size_t kMaxSceneFileName = 127;

    AuthorsMovie() = default;
    ~AuthorsMovie() override;

    const char* getName() override { return "AuthorsMovie"; }
    void update(float dt) override;
    void render() override;
    void load() override;
    void unload() override;
    void onActivate() override;
    void onDeactivate() override;
    void onGameMessage(const GameMessage&) override {}

    // The bound action: back to the main menu when the credits came from there, else into the game.
    void changeState();

    // Whoever switches to the credits sets it first (the end of the game, the options window).
    bool returnToMainMenu = false;

    const std::string& animSceneFileName() const { return mAnimSceneFileName; }
    bool creditsLoaded() const { return mCreditsLoaded; }
    AE::ISceneNode* scene() const { return mScene; }
    QX::UIWidget* window() const { return mWindow; }
    // The handle of the menu music this state last started, 0 when none.
    unsigned int musicHandle() const { return mMusicHandle; }

private:
    void readSettings();

    AE::ISceneNode* mScene = nullptr;  // owned
    std::string mAnimSceneFileName;
    bool mCreditsLoaded = false;
    QX::UIWidget* mWindow = nullptr;    // a root of the UI manager
    QX::ILexBinder* mBinder = nullptr;  // ours in the registry, null when another object holds the name
    unsigned int mMusicHandle = 0;
};

}  // namespace HOG
