// The amulets button: a scene with show and hide animations that opens the amulet panel, and the
// named amulet scenes the scripts play. Stands in until the game features are built: the flags and
// the scene list are real, the scenes and drawing are recorded.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace AE {
class ISceneNode;
}

namespace HOG {

struct GameMessage;
struct InputSnapshot;

class AmuletsButton {
public:
    struct AmuletScene {
        std::string name;
        std::unique_ptr<AE::ISceneNode> scene;
        bool playing = false;
    };

    AmuletsButton();
    virtual ~AmuletsButton();
    AmuletsButton(const AmuletsButton&) = delete;
    AmuletsButton& operator=(const AmuletsButton&) = delete;

    void loadConfig();
    void load();
    bool handleInput(const InputSnapshot& input);
    void update(float dt);
    void render();
    void onGameMessage(const GameMessage& message);

    void show();
    // Plays the hide animation and clears the current profile's amulets flag.
    void hide();
    // Opens the amulet panel unless it is opening.
    void open();
    // The amulet scene of exactly that name, or null.
    AmuletScene* findScene(std::string_view name);
    // Adds a named amulet scene (the settings do this when they are read).
    AmuletScene& addScene(std::string name, std::unique_ptr<AE::ISceneNode> scene);

    bool showPlaying = false;
    bool hideVisible = false;
    bool opening = false;
    bool timerStopped = true;
    float openTimer = 0.0f;
    std::vector<AmuletScene> scenes;
};

}  // namespace HOG
