// A cut scene: a short scripted sequence drawn in place of the game's picture. It plays, shows and
// finally settles a few nodes of one scene (the top view's or a scene file of its own), covers the
// top and bottom of the screen with black bars, shows subtitles, offers a SKIP label that jumps to
// the end of the current stage, and can keep the music group silent while it plays.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/string_utils.h"
#include "base/vector2.h"
#include "text/font_preset.h"
#include "text/subtitles.h"

namespace AE {
class ISceneNode;
}

namespace QX {
class Sprite;
}

namespace HOG {

class GameServices;
struct InputSnapshot;

class CutScene {
public:
    static constexpr size_t kFileNameSize = 255;
    static constexpr uint32_t kMaxTargetNodes = 16;
    static constexpr int32_t kMusicGroup = 1;
    // A missing document or section still plays this long.
    static constexpr float kFallbackDuration = 10.0f;
    static constexpr float kDefaultDuration = 5.0f;
    static constexpr float kMusicFadeIn = 3.0f;
    static constexpr float kSkipMargin = 64.0f;
    // Where stop() puts every target node: past the end of any animation.
    static constexpr float kEndTime = 1000.0f;

    // Makes the bar sprite (when the sprite manager runs); the bars are an eighth of the virtual
    // screen's height.
    CutScene();
    ~CutScene();
    CutScene(const CutScene&) = delete;
    CutScene& operator=(const CutScene&) = delete;

    // Resets the cut scene and reads the document: 0 on success, 1 when it cannot be opened or has
    // no "CutScene" section (the cut scene is then still armed, for 10 s with nothing animated).
    int32_t init(const char* fileName, uint32_t viewId);
    // Starts the loaded cut scene: the targets play from their beginning, the journal records it,
    // and the music group is kept silent for the duration.
    void play();
    void update(float dt);
    void render();
    // Hover and click over the SKIP label; called only while active.
    void handleSkipInput(const InputSnapshot& input);
    // Jumps to the end of the current stage; past the last stage the cut scene stops.
    void skip();
    // Settles every target at its end, resets and calls the finish callback.
    void stop();
    void setBarHeight(float height);

    // The root whose nodes are animated and drawn; not owned. A scene of its own held from an
    // earlier play goes.
    void setScene(AE::ISceneNode* root);
    // A scene the cut scene loaded itself; owned and deleted with the next scene or the cut scene.
    void setOwnedScene(std::unique_ptr<AE::ISceneNode> root);
    AE::ISceneNode* scene() const { return mScene; }
    bool ownsScene() const { return mOwnedScene != nullptr; }

    void setFinishCallback(std::function<void()> callback) { mFinished = std::move(callback); }
    // The journal and the cursor of the game; null leaves both alone.
    void setServices(GameServices* services) { mServices = services; }

    bool isActive() const { return mActive; }
    uint32_t viewId() const { return mViewId; }
    const std::string& fileName() const { return mFileName; }
    // The document and view a saved game names, for replaying; nothing is read or played.
    void restore(const std::string& fileName, uint32_t viewId);

    float barHeight() const { return mBarHeight; }
    float elapsed() const { return mElapsed; }
    float duration() const { return mDuration; }
    bool stopMusicOnPlay() const { return mStopMusicOnPlay; }
    const std::vector<float>& stages() const { return mStages; }
    uint32_t currentStage() const { return mCurrentStage; }
    uint32_t targetCount() const { return mTargetCount; }
    AE::ISceneNode* target(uint32_t index) const { return index < mTargetCount ? mTargets[index] : nullptr; }
    const QX::Subtitles& subtitles() const { return mSubtitles; }
    const QX::FontPreset& skipPreset() const { return mSkipPreset; }
    const QX::WString& skipText() const { return mSkipText; }
    QX::Vector2f skipPosition() const { return mSkipPosition; }
    QX::Vector2f skipSize() const { return {mSkipWidth, mSkipHeight}; }
    bool skipHovered() const { return mSkipHovered; }
    // The label's colour as last drawn.
    QX::Color skipColor() const { return mSkipColor; }
    QX::Sprite* barSprite() const { return mBar; }

private:
    void reset();
    void addJournalRecord(uint32_t action, const AE::ISceneNode& node, uint8_t flag);

    bool mActive = false;
    QX::Subtitles mSubtitles;
    float mElapsed = 0.0f;
    float mDuration = 0.0f;
    std::function<void()> mFinished;
    float mBarHeight = 0.0f;
    QX::Sprite* mBar = nullptr;
    bool mStopMusicOnPlay = true;
    AE::ISceneNode* mScene = nullptr;
    std::unique_ptr<AE::ISceneNode> mOwnedScene;
    std::array<AE::ISceneNode*, kMaxTargetNodes> mTargets{};
    uint32_t mTargetCount = 0;
    std::vector<float> mStages;
    uint32_t mCurrentStage = 0;
    QX::FontPreset mSkipPreset;
    QX::WString mSkipText;
    QX::Vector2f mSkipPosition;
    float mSkipWidth = 0.0f;
    float mSkipHeight = 0.0f;
    QX::Color mSkipColor;
    bool mSkipHovered = false;
    uint32_t mViewId = 0;
    std::string mFileName;
    GameServices* mServices = nullptr;
};

}  // namespace HOG
