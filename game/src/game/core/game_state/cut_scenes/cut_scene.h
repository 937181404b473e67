// A cut scene: an animation over the top view's scene (or a scene of its own) with a SKIP label,
// drawn alone while the game is in cut-scene mode. Stands in until the game features are built:
// its state and the finish callback are real, reading and playback are recorded.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace AE {
class ISceneNode;
}

namespace HOG {

struct InputSnapshot;

class CutScene {
public:
    static constexpr size_t kFileNameSize = 255;

    CutScene();
    ~CutScene();
    CutScene(const CutScene&) = delete;
    CutScene& operator=(const CutScene&) = delete;

    // Resets the cut scene and reads the document: 0 on success, 1 when it cannot be opened or has
    // no "CutScene" section.
    int32_t init(const char* fileName, uint32_t viewId);
    void play();
    void update(float dt);
    void render();
    void handleSkipInput(const InputSnapshot& input);
    // Ends the cut scene and calls the finish callback once.
    void stop();
    void skip();
    void setBarHeight(float height);

    // The root whose nodes are animated and drawn; not owned.
    void setScene(AE::ISceneNode* root);
    // A scene the cut scene loaded itself; owned and deleted when the cut scene resets.
    void setOwnedScene(std::unique_ptr<AE::ISceneNode> root);
    AE::ISceneNode* scene() const { return mScene; }
    bool ownsScene() const { return mOwnedScene != nullptr; }

    void setFinishCallback(std::function<void()> callback) { mFinished = std::move(callback); }

    bool isActive() const { return mActive; }
    uint32_t viewId() const { return mViewId; }
    const std::string& fileName() const { return mFileName; }
    // The description and view a saved game names, for resuming; nothing is read or played.
    void restore(const std::string& fileName, uint32_t viewId) {
        mFileName = fileName.substr(0, kFileNameSize);
        mViewId = viewId;
    }
    float barHeight() const { return mBarHeight; }
    float elapsed() const { return mElapsed; }
    float duration() const { return mDuration; }

private:
    void releaseScene();

    bool mActive = false;
    float mElapsed = 0.0f;
    float mDuration = 0.0f;
    std::function<void()> mFinished;
    float mBarHeight = 0.0f;
    bool mStopMusicOnPlay = true;
    AE::ISceneNode* mScene = nullptr;
    std::unique_ptr<AE::ISceneNode> mOwnedScene;
    uint32_t mViewId = 0;
    std::string mFileName;
};

}  // namespace HOG
