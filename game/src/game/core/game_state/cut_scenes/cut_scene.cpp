// The cut scene.
#include "game/core/game_state/cut_scenes/cut_scene.h"

#include <utility>

#include "animationeditor/scene_node.h"
#include "game/core/game_state/services/feature_call_journal.h"

namespace HOG {

CutScene::CutScene() = default;

CutScene::~CutScene() = default;

int32_t CutScene::init(const char* fileName, uint32_t viewId) {
    releaseScene();
    mActive = false;
    mElapsed = 0.0f;
    mDuration = 5.0f;
    mViewId = viewId;
    mFileName = fileName ? std::string(fileName).substr(0, kFileNameSize) : std::string();
    FeatureCallJournal::record("CutScene::init " + mFileName);
    return mFileName.empty() ? 1 : 0;
}

void CutScene::play() {
    mActive = true;
    mElapsed = 0.0f;
    FeatureCallJournal::record("CutScene::play");
}

void CutScene::update(float dt) {
    if (!mActive) return;
    mElapsed += dt;
    if (mElapsed >= mDuration) stop();
}

void CutScene::render() { FeatureCallJournal::record("CutScene::render"); }

void CutScene::handleSkipInput(const InputSnapshot&) {}

void CutScene::stop() {
    if (!mActive) return;
    mActive = false;
    FeatureCallJournal::record("CutScene::stop");
    if (mFinished) mFinished();
}

void CutScene::skip() {
    FeatureCallJournal::record("CutScene::skip");
    stop();
}

void CutScene::setBarHeight(float height) { mBarHeight = height; }

void CutScene::setScene(AE::ISceneNode* root) {
    if (mOwnedScene.get() != root) mOwnedScene.reset();
    mScene = root;
}

void CutScene::setOwnedScene(std::unique_ptr<AE::ISceneNode> root) {
    mOwnedScene = std::move(root);
    mScene = mOwnedScene.get();
}

void CutScene::releaseScene() {
    // A scene of its own goes; the view's scene given by the game stays the view's.
    if (mOwnedScene) {
        mOwnedScene.reset();
        mScene = nullptr;
    }
}

}  // namespace HOG
