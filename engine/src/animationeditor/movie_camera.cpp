// The movie camera node.
#include "animationeditor/movie_camera.h"

#include <algorithm>
#include <cmath>

namespace AE {

// Keeps a camera's view in step with its node and tracks the key frames at which the camera takes
// over. A seek through setTime chooses among the parent's camera children by their latest
// activation frame, while updateDerived only moves this camera's own marker past its activations
// during playback. Both rely on the activation frames being sorted, so the methods that add or
// move one sort again. Destruction withdraws the camera from its parent and from the root, which
// would otherwise keep a pointer to it.
MovieCamera::~MovieCamera() {
    if (ISceneNode* parent = getParent()) {
        if (parent->getActiveCamera() == this) parent->setActiveCamera(nullptr);
        ISceneNode* root = parent;
        while (root->getParent()) root = root->getParent();
        if (root->getActiveCamera() == this) root->setActiveCamera(nullptr);
    }
}

// Accepts only existing key frames and leaves out duplicates; the sign is tested first because the
// cast would turn a negative frame into a huge one.
void MovieCamera::addActivationFrame(int32_t frame) {
    if (frame < 0 || !hasKeyFrame(static_cast<uint32_t>(frame))) return;
    if (std::find(mActivationFrames.begin(), mActivationFrames.end(), frame) != mActivationFrames.end()) return;
    mActivationFrames.push_back(frame);
    std::sort(mActivationFrames.begin(), mActivationFrames.end());
}

void MovieCamera::removeActivationFrame(int32_t frame) {
    const auto it = std::find(mActivationFrames.begin(), mActivationFrames.end(), frame);
    if (it != mActivationFrames.end()) mActivationFrames.erase(it);
}

// Picks the camera whose latest activation at or before the current frame is nearest. At frame 50,
// a camera with {0, 40} is 10 away and beats one with {30, 60}, which is 20 away. If none has
// started, the active camera is set to null.
void MovieCamera::selectCameraAtTime() {
    ISceneNode* parent = getParent();
    if (!parent || !getRootCameraSelection()) return;
    const double f = std::trunc(static_cast<double>(mActivationTime) * getTrack().framesPerSecond);
    // The widest possible distance, that of an activation at frame 0, so such a camera still
    // qualifies.
    double best = f;
    MovieCamera* chosen = nullptr;
    for (ISceneNode* child : parent->getChildren()) {
        if (child->kind() != NodeKind::Camera) continue;
        auto* camera = static_cast<MovieCamera*>(child);
        const auto& frames = camera->mActivationFrames;
        // Also guarantees that upper_bound lands past the first element, so after - 1 is valid.
        if (frames.empty() || frames.front() > f) continue;
        const auto after = std::upper_bound(frames.begin(), frames.end(), f,
                                            [](double v, int32_t frame) { return v < frame; });
        const double distance = f - *(after - 1);
        // On a tie the later child wins.
        if (distance <= best) {
            best = distance;
            chosen = camera;
        }
    }
    parent->setActiveCamera(chosen);
}

void MovieCamera::setKeyFrame(float rotation, uint32_t frame, QX::Vector2f position, QX::Vector2f scale) {
    SceneNodeAnimation& t = getTrack();
    // The key has to exist before its index is looked up, and before addActivationFrame tests for
    // it.
    t.addKeyFrame(frame);
    const uint32_t k = static_cast<uint32_t>(t.keyFrameIndex(frame));
    t.getKey<float>("posX", k) = position.x;
    t.getKey<float>("posY", k) = position.y;
    t.getKey<float>("rotation", k) = rotation;
    t.getKey<float>("scaleX", k) = scale.x;
    t.getKey<float>("scaleY", k) = scale.y;
    if (getRootActiveCamera() == this) addActivationFrame(static_cast<int32_t>(frame));
}

void MovieCamera::updateDerived(float dt) {
    mView.offsetX = -getPosition().x;
    mView.offsetY = -getPosition().y;
    mView.angle = getRotation();
    mView.scaleX = getScale().x;
    mView.scaleY = getScale().y;
    if (!isPlaying() || !getRootCameraSelection()) return;
    // A looping track that wrapped starts its cuts again.
    const float trackTime = getTrack().time;
    // Track time running backwards in a forward loop means a wrap, so the marker is set anew from
    // the wrapped time.
    if (getLoop() && !isReverse() && trackTime < mLastTrackTime) aimAt(trackTime);
    mLastTrackTime = trackTime;
    mActivationTime += dt;
    const size_t next = static_cast<size_t>(mNextActivationIndex);
    // Past the last activation there is nothing to wait for until aimAt sets the marker again.
    if (next >= mActivationFrames.size()) return;
    mNextActivationTime = static_cast<float>(mActivationFrames[next]) / getTrack().framesPerSecond;
    // Passes at most one activation per update. At 30 frames a second, frame 45 falls at 1.5
    // seconds; a time of 1.52 stores 1.5 as the weight and moves on to the next.
    if (mActivationTime > mNextActivationTime) {
        mWeight = mNextActivationTime;
        mNextActivationIndex += 1;
    }
}

void MovieCamera::setRotation(float degrees) {
    ISceneNode::setRotation(degrees);
    mView.angle = degrees;
}

void MovieCamera::setScaleX(float scale) {
    ISceneNode::setScaleX(scale);
    mView.scaleX = scale;
}

void MovieCamera::setScaleY(float scale) {
    ISceneNode::setScaleY(scale);
    mView.scaleY = scale;
}

bool MovieCamera::moveKeyFrame(int32_t from, int32_t to) {
    const bool moved = getTrack().moveKeyFrame(static_cast<uint32_t>(from), static_cast<uint32_t>(to));
    const auto it = std::find(mActivationFrames.begin(), mActivationFrames.end(), from);
    if (it != mActivationFrames.end()) {
        *it = to;
        // The moved frame may have passed its neighbours, and both the binary search and the early
        // stop in aimAt need ascending order.
        std::sort(mActivationFrames.begin(), mActivationFrames.end());
    }
    return moved;
}

void MovieCamera::storeKeyFrame(uint32_t frame) { setKeyFrame(getRotation(), frame, getPosition(), getScale()); }

void MovieCamera::removeKeyFrame(uint32_t frame) {
    const int index = getTrack().keyFrameIndex(frame);
    if (index >= 0) getTrack().removeKeyFrameAt(static_cast<uint32_t>(index));
    // Done even when the track has no key there, so no activation is left on a removed key.
    removeActivationFrame(static_cast<int32_t>(frame));
}

void MovieCamera::setPosition(QX::Vector2f position) {
    ISceneNode::setPosition(position);
    const QX::Vector2f global = getGlobalPosition();
    mView.offsetX = -global.x;
    mView.offsetY = -global.y;
}

void MovieCamera::setTime(float seconds) {
    // Set before the selection, which reads it to find the current frame.
    mActivationTime = seconds;
    ISceneNode::setTime(seconds);
    selectCameraAtTime();
    aimAt(seconds);
}

void MovieCamera::onRewind() {
    aimAt(0);
    // Keeps the next update from taking the drop in track time for a loop wrap.
    mLastTrackTime = 0;
}

// Finds the last activation before t and the first at or after it. With frames {0, 45, 90} at 30 a
// second and t = 2, the weight becomes 1.5, the next index 2 and the next time 3.
void MovieCamera::aimAt(float t) {
    mActivationTime = std::max(t, 0.0f);
    const float fps = getTrack().framesPerSecond;
    mWeight = 0;
    size_t next = mActivationFrames.size();
    for (size_t i = 0; i < mActivationFrames.size(); ++i) {
        const float at = static_cast<float>(mActivationFrames[i]) / fps;
        // Strict, so at t = 0 an activation on frame 0 still lies ahead.
        if (at < t) {
            mWeight = at;
        } else {
            next = i;
            break;
        }
    }
    mNextActivationIndex = static_cast<float>(next);
    if (next < mActivationFrames.size()) mNextActivationTime = static_cast<float>(mActivationFrames[next]) / fps;
}

std::unique_ptr<ISceneNodeData> MovieCamera::createNodeData(bool bake) {
    return snapshotAs<CameraData>(bake);
}

void MovieCamera::saveState(ISceneNodeData& data, bool bake) {
    ISceneNode::saveState(data, bake);
    auto* camera = dynamic_cast<CameraData*>(&data);
    // A record of another kind receives the base state alone.
    if (!camera) return;
    camera->view = mView;
    camera->activationTime = mActivationTime;
    camera->activationFrameCount = static_cast<int32_t>(mActivationFrames.size());
    camera->parallaxCoef = mParallaxCoef;
    camera->parallaxEnabled = mParallaxEnabled;
    camera->activationFrames = mActivationFrames;
}

void MovieCamera::setState(const ISceneNodeData& data) {
    ISceneNode::setState(data);
    // A snapshot of another kind carries no camera part.
    const auto* camera = dynamic_cast<const CameraData*>(&data);
    if (!camera) return;
    mView = camera->view;
    mActivationTime = camera->activationTime;
    mParallaxCoef = camera->parallaxCoef;
    mParallaxEnabled = camera->parallaxEnabled;
    // The saved count is not read back, as the list carries its own size.
    mActivationFrames = camera->activationFrames;
}

}  // namespace AE
