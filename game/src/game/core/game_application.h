// The game's application object: the engine frame filled with the game's title, update, drawing and
// close-time work. App states, profiles and the cursor join it as the game core is built.
#pragma once

#include "app/application.h"
#include "base/singleton.h"

class GameApplication : public Application, public QX::Singleton<GameApplication> {
public:
    // The engine starts first (in Application's constructor), then the title is set.
    GameApplication();
    ~GameApplication() override;

    void update() override;
    void render() override;
    void init() override;
    void onShutdown() override;
    void renderLoadingScreen() override {}
    void afterScreenBlit(float scale) override;
    // Saves the profile list before the window goes.
    void onWindowClosing() override;

    // The step the current app state was last updated by (at most 0.1 s).
    float lastStep() const { return mLastStep; }
    int windowClosings() const { return mWindowClosings; }

private:
    float mLastStep = 0.0f;
    int mWindowClosings = 0;
};
