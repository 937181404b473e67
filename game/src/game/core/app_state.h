// An app state: one screen of the program's life (logo, main menu, the game, the credits), loaded
// when it is first entered and unloaded when it is left.
#pragma once

namespace HOG {

class IAppState {
public:
    IAppState() = default;
    virtual ~IAppState() = default;
    IAppState(const IAppState&) = delete;
    IAppState& operator=(const IAppState&) = delete;

    virtual const char* getName() = 0;
    virtual void update(float dt) = 0;
    virtual void render() = 0;
    virtual void load() = 0;
    virtual void unload() = 0;
    virtual void onActivate() = 0;
    virtual void onDeactivate() = 0;

    // A loaded state gets onActivate only; an unloaded one is loaded first.
    void activate();
    // load, loaded set, onActivate.
    void loadingThreadFunc();

    // Set while the content is loaded and the state may be updated and drawn.
    bool loaded = false;
    // Kept for the states' own settings, but a state always loads on the main thread: loading
    // textures and interfaces on a job thread would reach the device off the main thread.
    bool loadInThread = false;
};

}  // namespace HOG
