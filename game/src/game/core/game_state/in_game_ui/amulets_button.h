// The amulets button: an animated button of the play screen that leads to the amulets' own view. The
// scripts make it appear and disappear with animations, open its view and start or stop the amulet
// scenes shown there; a click plays its opening animation and then opens the view. Whether it is
// enabled is an option of the current profile, so it lasts from one session to the next.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/rect.h"
#include "base/vector2.h"
#include "game/core/game_state/services/feature_game_links.h"

namespace AE {
class ISceneNode;
}

namespace HOG {

struct GameMessage;
struct InputSnapshot;

class AmuletsButton {
public:
    static constexpr const char* kConfigName = "amulets_button_config_xml";
    static constexpr const char* kEffectNode = "amulets_fx";
    // Settings' names are kept at most this long.
    static constexpr size_t kMaxName = 127;
    // The scenes' tracks run at this rate; a track that reports none counts as it.
    static constexpr float kFrameRate = 24.0f;

    struct AmuletScene {
        std::string name;
        std::unique_ptr<AE::ISceneNode> scene;
        bool playing = false;
    };

    explicit AmuletsButton(FeatureGameLinks links = {});
    ~AmuletsButton();
    AmuletsButton(const AmuletsButton&) = delete;
    AmuletsButton& operator=(const AmuletsButton&) = delete;

    // Reads "amulets_button_config_xml" and loads the amulet scenes it lists.
    void loadConfig();
    // The button's scene and its show and hide scenes.
    void load();
    // True when the button took the event (a press inside it).
    bool handleInput(const InputSnapshot& input);
    void update(float dt);
    void render();
    void onGameMessage(const GameMessage& message);

    // The show animation; the button is enabled when it ends.
    void show();
    // The hide animation, and the button disabled at once.
    void hide();
    // Plays the opening animation; its view opens when it ends.
    void open();
    // The amulet scene of exactly that name, or null.
    AmuletScene* findScene(std::string_view name);
    // Stops and restarts the named scene and sets whether it is updated and drawn; false when there is
    // no scene of that name.
    bool setScenePlay(std::string_view name, bool play);

    // The current profile's flag: 1 when the button is enabled (0 without a profile).
    int32_t profileFlag() const;
    void setProfileFlag(int32_t value);

    // Settings.
    std::string scenePath;
    std::string showScenePath;
    std::string hideScenePath;
    std::string location;
    QX::Vector2f position{0.0f, 0.0f};
    QX::Vector2f size{128.0f, 128.0f};
    int32_t selectFrame = 5;
    int32_t openAnimStart = 10;
    int32_t openAnimEnd = 20;
    int32_t showLastFrame = 20;

    // State.
    QX::Rect hitRect;
    bool opening = false;
    float openTimer = 0.0f;
    float openDuration = 0.0f;
    bool timerStopped = true;
    bool hovered = false;
    bool inputLocked = false;
    bool showPlaying = false;
    bool hideVisible = false;
    std::vector<AmuletScene> amuletScenes;

    AE::ISceneNode* scene() const { return mScene.get(); }
    AE::ISceneNode* showScene() const { return mShowScene.get(); }
    AE::ISceneNode* hideScene() const { return mHideScene.get(); }
    // Gives the button scenes made elsewhere (tests build them in code); `load` does this from files.
    void setScenes(std::unique_ptr<AE::ISceneNode> scene, std::unique_ptr<AE::ISceneNode> showScene,
                   std::unique_ptr<AE::ISceneNode> hideScene);
    // Adds an amulet scene as the settings do.
    AmuletScene& addScene(std::string name, std::unique_ptr<AE::ISceneNode> scene);

private:
    float frameRate() const;
    void placeScene();

    FeatureGameLinks mLinks;
    std::unique_ptr<AE::ISceneNode> mScene;
    std::unique_ptr<AE::ISceneNode> mShowScene;
    std::unique_ptr<AE::ISceneNode> mHideScene;
    AE::ISceneNode* mEffect = nullptr;
};

}  // namespace HOG
