// Scene nodes: the tree, placement, playback, key editing, copies and snapshots.
#include "animationeditor/scene_node.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <iterator>

#include "animationeditor/frame_data.h"
#include "animationeditor/movie_camera.h"
#include "render/render_system_dx8.h"

namespace AE {

struct ISceneNode::KeyPlacement {
    QX::Vector2f pivot;
    QX::Vector2f scale;
    Matrix3 shear;
    float rotation;
    QX::Vector2f position;
    Matrix3 local() const { return Matrix3::compose(pivot, scale, shear, rotation, position); }
};

namespace {

// What a frame reads of a node from its start: the base's fields and its track's first lines.
constexpr size_t kPrefetchedNodeBytes = 448;

void prefetchLines(const void* at, size_t bytes) {
    const char* line = static_cast<const char*>(at);
    const char* end = line + bytes;
    for (; end - line > 192; line += 256) {
        __builtin_prefetch(line);
        __builtin_prefetch(line + 64);
        __builtin_prefetch(line + 128);
        __builtin_prefetch(line + 192);
    }
    for (; line < end; line += 64) __builtin_prefetch(line);
}

// Two views bit for bit, as their bytes compare, without a call.
bool sameView(const QX::ViewTransform& a, const QX::ViewTransform& b) {
    static_assert(sizeof(QX::ViewTransform) % sizeof(uint32_t) == 0, "a view is whole words");
    uint32_t x[sizeof a / sizeof(uint32_t)], y[sizeof b / sizeof(uint32_t)];
    std::memcpy(x, &a, sizeof a);
    std::memcpy(y, &b, sizeof b);
    uint32_t differ = 0;
    for (size_t i = 0; i < std::size(x); ++i) differ |= x[i] ^ y[i];
    return differ == 0;
}

// How many turns ahead a walk asks for a node's memory: a node's work takes less time than a line
// from main memory, so the hint has to run well ahead of it.
constexpr size_t kUpdateAhead = 8;  // the node's first lines; its track half as far ahead
constexpr size_t kCollectAhead = 32;
constexpr size_t kDrawAhead = 16;  // the node's fields; what it draws from half as far ahead

// A node's first lines and the first of a kind's own fields, which follow the base's.
void prefetchNode(const ISceneNode* node) {
    prefetchLines(node, kPrefetchedNodeBytes);
    const uintptr_t kindFields = reinterpret_cast<uintptr_t>(node) + sizeof(ISceneNode);
    prefetchLines(reinterpret_cast<const void*>(kindFields), 128);
}

}  // namespace

// ---- life ----

ISceneNode::ISceneNode() : mTrack(true) { bindBaseParameters(); }

ISceneNode::ISceneNode(const ISceneNode& source, ISceneNode* newParent)
    : QX::PooledObject(),
      mPosX(source.mPosX),
      mPosY(source.mPosY),
      mRotation(source.mRotation),
      mPivot(source.mPivot),
      mScaleX(source.mScaleX),
      mScaleY(source.mScaleY),
      mPosZ(source.mPosZ),
      mColor(source.mColor),
      mDerivedColor(source.mDerivedColor),
      // The source's camera lives in the source's tree, which may go before the copy does.
      mActiveCamera(nullptr),
      mEnabled(source.mEnabled),
      mLoop(source.mLoop),
      mReverse(source.mReverse),
      mRangeStart(source.mRangeStart),
      mRangeEnd(source.mRangeEnd),
      mCameraSelection(source.mCameraSelection),
      mWorld(source.mWorld),
      mShear(source.mShear),
      mTrack(source.mTrack),
      mFileName(source.mFileName),
      mName(source.mName),
      mTableName(source.mTableName) {
    bindBaseParameters();
    if (source.mParent && source.mParent != newParent) {
        applyPlacement(Matrix3::decompose(mWorld, mPivot, mRotation));
        convertKeys(*source.mParent, false);
    }
    setParent(newParent, source.mParent == newParent);
    for (const ISceneNode* child : source.mChildren) child->clone(this);
    for (const auto& marker : source.mMarkers) {
        auto copy = std::make_unique<SceneNodeMarker>();
        copy->owner = this;
        copy->name = marker->name;
        for (const ISceneNode* node : marker->nodes) {
            ISceneNode* counterpart = findByPath(buildPath(node, &source));
            if (counterpart && std::find(copy->nodes.begin(), copy->nodes.end(), counterpart) == copy->nodes.end()) {
                copy->nodes.push_back(counterpart);
            }
        }
        mMarkers.push_back(std::move(copy));
    }
}

ISceneNode::~ISceneNode() {
    setParent(nullptr, true);
    while (!mChildren.empty()) delete mChildren.back();  // each child takes itself out of the list
}

void ISceneNode::bindBaseParameters() {
    SceneNodeAnimation& t = mTrack;
    t.bindParameter("posX", &mPosX);
    t.bindParameter("posY", &mPosY);
    t.bindParameter("rotation", &mRotation);
    t.bindParameter("scaleX", &mScaleX);
    t.bindParameter("scaleY", &mScaleY);
    t.bindParameter("pivotPoint", &mPivot);
    t.bindParameter("posZ", &mPosZ);
    t.bindParameter("color", &mColor);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) t.bindParameter(kShearParameters[r][c], &mShear.m[r][c]);
    }
}

ISceneNode* ISceneNode::clone(ISceneNode* newParent) const { return new ISceneNode(*this, newParent); }

// ---- the tree ----

// A node is in its parent's list exactly when its parent pointer names that parent, so membership is
// read from the pointer: building a node of many children stays linear.
void ISceneNode::addChild(ISceneNode* parent, ISceneNode* child, bool keepLocal) {
    if (child->mParent == parent) return;
    parent->mChildren.push_back(child);
    child->setParent(parent, keepLocal);
}

void ISceneNode::removeChild(ISceneNode* parent, ISceneNode* child, bool keepLocal) {
    auto& list = parent->mChildren;
    const auto it = std::find(list.begin(), list.end(), child);
    if (it == list.end()) return;
    list.erase(it);
    child->setParent(nullptr, keepLocal);
}

void ISceneNode::setParent(ISceneNode* newParent, bool keepLocal) {
    if (newParent == mParent) return;
    if (mParent) {
        if (!keepLocal) leaveParent();
        ISceneNode* old = mParent;
        mParent = nullptr;  // so that the list removal below does not come back here
        // A node is in the list once; searched from the back, as children are deleted last first.
        auto& list = old->mChildren;
        const auto found = std::find(list.rbegin(), list.rend(), this);
        if (found != list.rend()) list.erase(std::next(found).base());
    }
    if (!newParent) {
        // A detached node becomes a root: a camera chosen in its old tree is not its own.
        mActiveCamera = nullptr;
        return;
    }
    mParent = newParent;
    // addChild has put the node in the list already; a direct setParent has not.
    auto& list = newParent->mChildren;
    if (list.empty() || list.back() != this) list.push_back(this);
    if (!keepLocal) joinParent(newParent);
}

void ISceneNode::applyPlacement(const Matrix3::Parts& parts) {
    mRotation = parts.rotation * kRadToDeg;
    mScaleX = parts.scale.x;
    mScaleY = parts.scale.y;
    mPosX = parts.position.x;
    mPosY = parts.position.y;
    mShear = parts.shear;
}

void ISceneNode::leaveParent() {
    const Matrix3 world = mWorld;
    const Matrix3::Parts parts = Matrix3::decompose(world, mPivot, mRotation);
    setRotation(parts.rotation * kRadToDeg);
    setScaleX(parts.scale.x);
    setScaleY(parts.scale.y);
    setPosition(parts.position);
    mShear = parts.shear;
    // The node stays where it was drawn; its children follow it.
    mWorld = world;
    for (ISceneNode* child : mChildren) child->updateWorldTransform();
    convertKeys(*mParent, false);
}

void ISceneNode::joinParent(ISceneNode* parent) {
    const Matrix3::Parts parts = Matrix3::decompose(mWorld * Matrix3::inverse(parent->mWorld), mPivot, mRotation);
    setRotation(parts.rotation * kRadToDeg);
    setScaleX(parts.scale.x);
    setScaleY(parts.scale.y);
    setPosition(parts.position);
    mShear = parts.shear;
    updateWorldTransform();
    convertKeys(*parent, true);
}

void ISceneNode::convertKeys(const ISceneNode& space, bool inverse) {
    const auto frames = mTrack.getKeyFrames();
    for (uint32_t i = 0; i < frames.size(); ++i) {
        const KeyPlacement key = readKey(i);
        Matrix3 frameMatrix = space.getWorldMatrixAtFrame(static_cast<int32_t>(frames[i]));
        if (inverse) frameMatrix = Matrix3::inverse(frameMatrix);
        writeKey(i, Matrix3::decompose(key.local() * frameMatrix, key.pivot, key.rotation));
    }
}

ISceneNode::KeyPlacement ISceneNode::readKey(uint32_t index) const {
    // The key lookups give writable keys; nothing is written through them here.
    SceneNodeAnimation& t = const_cast<SceneNodeAnimation&>(mTrack);
    KeyPlacement k;
    k.pivot = t.getKey<QX::Vector2f>("pivotPoint", index);
    k.scale = {t.getKey<float>("scaleX", index), t.getKey<float>("scaleY", index)};
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) k.shear.m[r][c] = t.getKey<float>(kShearParameters[r][c], index);
    }
    k.rotation = t.getKey<float>("rotation", index);
    k.position = {t.getKey<float>("posX", index), t.getKey<float>("posY", index)};
    return k;
}

void ISceneNode::writeKey(uint32_t index, const Matrix3::Parts& parts) {
    SceneNodeAnimation& t = mTrack;
    t.getKey<float>("posX", index) = parts.position.x;
    t.getKey<float>("posY", index) = parts.position.y;
    t.getKey<float>("rotation", index) = parts.rotation * kRadToDeg;
    t.getKey<float>("scaleX", index) = parts.scale.x;
    t.getKey<float>("scaleY", index) = parts.scale.y;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) t.getKey<float>(kShearParameters[r][c], index) = parts.shear.m[r][c];
    }
}

Matrix3 ISceneNode::keyLocalMatrix(uint32_t index) const { return readKey(index).local(); }

std::string ISceneNode::buildPath(const ISceneNode* node, const ISceneNode* root) {
    if (node == root) return "/";
    if (!node->mParent) return node->mName;
    std::vector<const ISceneNode*> chain;
    for (const ISceneNode* n = node; n && n != root; n = n->mParent) {
        if (!root && !n->mParent) break;  // the topmost ancestor stands for the root
        chain.push_back(n);
    }
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) path += "/" + (*it)->mName;
    return path;
}

ISceneNode* ISceneNode::findByPath(const std::string& path) {
    size_t i = 0;
    while (i < path.size() && i < mName.size() && path[i] == mName[i]) ++i;
    if (i >= path.size() || path[i] != '/') return i == path.size() && i == mName.size() ? this : nullptr;
    if (i + 1 == path.size()) return this;
    const std::string rest = path.substr(i + 1);
    for (ISceneNode* child : mChildren) {
        if (ISceneNode* found = child->findByPath(rest)) return found;
    }
    return nullptr;
}

ISceneNode* findSceneNode(ISceneNode* root, const std::string& name) {
    if (!root) return nullptr;
    std::deque<ISceneNode*> queue{root};
    while (!queue.empty()) {
        ISceneNode* node = queue.front();
        queue.pop_front();
        if (node->getName() == name) return node;
        for (ISceneNode* child : node->getChildren()) queue.push_back(child);
    }
    return nullptr;
}

ISceneNode* findSceneNode(const char* name, ISceneNode* root) { return findSceneNode(root, std::string(name)); }

// ---- placement ----

void ISceneNode::updateWorldTransform() {
    mWorld = Matrix3::compose(mPivot, {mScaleX, mScaleY}, mShear, mRotation, {mPosX, mPosY}) * parentWorld();
    for (ISceneNode* child : mChildren) child->updateWorldTransform();
}

Matrix3 ISceneNode::getWorldMatrixAtFrame(int32_t frame) const {
    Matrix3 local;
    const auto& frames = mTrack.getKeyFrames();
    if (frames.empty()) {
        local = Matrix3::compose(mPivot, {mScaleX, mScaleY}, mShear, mRotation, {mPosX, mPosY});
    } else {
        local = keyLocalMatrix(mTrack.keyIndexAt(frame));
    }
    return mParent ? local * mParent->getWorldMatrixAtFrame(frame) : local;
}

QX::Vector2f ISceneNode::getWorldTranslation() const {
    return (mChildren.empty() ? mWorld : mChildren.front()->mWorld).translationRow();
}

void ISceneNode::setRotation(float degrees) {
    mRotation = degrees;
    updateWorldTransform();
}

void ISceneNode::setScaleX(float scale) {
    mScaleX = scale;
    updateWorldTransform();
}

void ISceneNode::setScaleY(float scale) {
    mScaleY = scale;
    updateWorldTransform();
}

void ISceneNode::setPosition(QX::Vector2f position) {
    mPosX = position.x;
    mPosY = position.y;
}

QX::Vector2f ISceneNode::getGlobalPosition() const { return parentWorld().transform({mPosX, mPosY}); }

float ISceneNode::getGlobalRotation() const {
    float sum = 0;
    for (const ISceneNode* n = this; n; n = n->mParent) sum += n->mRotation;
    return sum;
}

QX::Vector2f ISceneNode::getGlobalPivot() const { return mWorld.transform(mPivot); }

void ISceneNode::setGlobalPosition(QX::Vector2f point) {
    const QX::Vector2f local = Matrix3::inverse(parentWorld()).transform(point);
    mPosX = local.x;
    mPosY = local.y;
    updateWorldTransform();
}

// The kept coordinate is where the position lands, as setGlobalPosition reads it, so that setting x
// and then y restores a place even on a pivoted, scaled or turned node.
void ISceneNode::setGlobalX(float x) { setGlobalPosition({x, getGlobalPosition().y}); }

void ISceneNode::setGlobalY(float y) { setGlobalPosition({getGlobalPosition().x, y}); }

QX::Vector2f ISceneNode::getSize() const {
    if (!mParent) return {0, 0};
    return {64.0f * mScaleX, 64.0f * mScaleY};
}

QX::Vector2f ISceneNode::getBoundingSize() const {
    QX::Vector2f lo{0, 0}, hi{0, 0};
    std::vector<const ISceneNode*> stack{this};
    while (!stack.empty()) {
        const ISceneNode* n = stack.back();
        stack.pop_back();
        const QX::Vector2f p = n->getGlobalPosition();
        const QX::Vector2f e = p + n->getSize();
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, e.x), std::max(hi.y, e.y)};
        for (auto it = n->mChildren.rbegin(); it != n->mChildren.rend(); ++it) stack.push_back(*it);
    }
    return hi - lo;
}

bool ISceneNode::hitTest(int32_t x, int32_t y) {
    if (mChildren.empty()) return true;
    for (ISceneNode* child : mChildren) {
        if (child->hitTest(x, y)) return true;
    }
    return false;
}

void ISceneNode::setEnabled(bool enabled) {
    mEnabled = enabled;
    for (ISceneNode* child : mChildren) child->setEnabled(enabled);
}

void ISceneNode::updateDerived(float) { mDerivedColor = mParent ? mParent->mDerivedColor * mColor : mColor; }

// ---- playback ----

void ISceneNode::play(bool reverse) {
    mPlaying = true;
    mTrack.active = true;
    mRangeStart = mRangeEnd = 0;
    mReverse = reverse;
    for (ISceneNode* child : mChildren) child->play(reverse);
}

void ISceneNode::playRange(int32_t firstFrame, int32_t lastFrame, bool reverse) {
    mPlaying = true;
    mReverse = reverse;
    mRangeStart = std::min(firstFrame, lastFrame);
    mRangeEnd = std::max(firstFrame, lastFrame);
    mTrack.setTime(static_cast<float>(reverse ? mRangeEnd : mRangeStart) / mTrack.framesPerSecond);
    mTrack.active = true;
    for (ISceneNode* child : mChildren) child->playRange(firstFrame, lastFrame, reverse);
}

void ISceneNode::stop() {
    mPlaying = false;
    mTrack.active = false;
    mTrack.time = 0;
    stopDerived();
    for (ISceneNode* child : mChildren) child->stop();
}

void ISceneNode::setPlaying(bool playing, bool recursive) {
    mPlaying = playing;
    mTrack.active = true;
    if (!recursive) return;
    for (ISceneNode* child : mChildren) child->setPlaying(playing, true);
}

void ISceneNode::setFrame(uint32_t frame) {
    if (frame == 0) onRewind();
    if (mLoop) {
        const auto& frames = mTrack.getKeyFrames();
        const uint64_t period = frames.empty() ? 0 : static_cast<uint64_t>(frames.back()) + 1;
        frame = period > 1 ? static_cast<uint32_t>(frame % period) : 0;
    }
    mTrack.time = static_cast<float>(frame) * mTrack.frameTime;
    mTrack.update(0);
}

void ISceneNode::setFrameWithChildren(uint32_t frame) {
    setFrame(frame);
    for (ISceneNode* child : mChildren) child->setFrame(frame);
}

void ISceneNode::rewindToBegin() {
    setFrame(0);
    for (ISceneNode* child : mChildren) child->rewindToBegin();
}

void ISceneNode::rewindToEnd() {
    const auto& frames = mTrack.getKeyFrames();
    setFrame(frames.empty() ? 0 : frames.back());
    onEnd();
    for (ISceneNode* child : mChildren) child->rewindToEnd();
}

void ISceneNode::setTime(float seconds) {
    mTrack.setTime(seconds);
    mTrack.update(0);
    for (ISceneNode* child : mChildren) child->setTime(seconds);
}

float ISceneNode::getMaxTime() const {
    float longest = mTrack.time;
    for (const ISceneNode* child : mChildren) longest = std::max(longest, child->getMaxTime());
    return longest;
}

// ---- the frame ----

void ISceneNode::update(float dt) {
    if (!mEnabled) mTrack.setTime(mTrack.time + dt);
    // What selectActiveCamera chooses, found as the walk passes each child: a camera's weight is its
    // own and final once its turn is done, and the child is then at hand rather than fetched again.
    MovieCamera* chosen = nullptr;
    advance(dt, &chosen);
    if (mCameraSelection && chosen) mActiveCamera = chosen;
}

// What animate, updateWorldTransform and updateDerivedRecursive do, node by node in one pre-order
// walk, so that a node is fetched once a frame rather than three times. The result is the same: a
// node's animation reads only the node, its world matrix only its own values and its parent's
// matrix, and its derived values only itself and its parent's.
void ISceneNode::advance(float dt, MovieCamera** chosenCamera) {
    animateSelf(dt);
    mWorld = Matrix3::compose(mPivot, {mScaleX, mScaleY}, mShear, mRotation, {mPosX, mPosY}) * parentWorld();
    if (mEnabled) updateDerived(dt);
    // Hints only: the next children are asked for while this one is worked on, a node's first lines
    // first, the rest of the track inside it later.
    float best = 0;
    for (size_t i = 0; i < std::min(kUpdateAhead, mChildren.size()); ++i) {
        const ISceneNode* first = mChildren[i];
        prefetchNode(first);
        if (i < kUpdateAhead / 2)
            first->mTrack.prefetchFrom(reinterpret_cast<const char*>(first) + kPrefetchedNodeBytes);
    }
    for (size_t i = 0; i < mChildren.size(); ++i) {
        if (i + kUpdateAhead < mChildren.size()) prefetchNode(mChildren[i + kUpdateAhead]);
        if (i + kUpdateAhead / 2 < mChildren.size()) {
            const ISceneNode* ahead = mChildren[i + kUpdateAhead / 2];
            ahead->mTrack.prefetchFrom(reinterpret_cast<const char*>(ahead) + kPrefetchedNodeBytes);
        }
        ISceneNode* child = mChildren[i];
        child->advance(dt, nullptr);
        if (chosenCamera && child->kind() == NodeKind::Camera) {
            auto* camera = static_cast<MovieCamera*>(child);
            if (camera->getWeight() >= best) {
                best = camera->getWeight();
                *chosenCamera = camera;
            }
        }
    }
}

void ISceneNode::selectActiveCamera() {
    if (!mCameraSelection) return;
    float best = 0;
    MovieCamera* chosen = nullptr;
    for (ISceneNode* child : mChildren) {
        if (child->kind() != NodeKind::Camera) continue;
        auto* camera = static_cast<MovieCamera*>(child);
        if (camera->getWeight() >= best) {
            best = camera->getWeight();
            chosen = camera;
        }
    }
    if (chosen) mActiveCamera = chosen;
}

void ISceneNode::animate(float dt) {
    animateSelf(dt);
    for (ISceneNode* child : mChildren) child->animate(dt);
}

void ISceneNode::animateSelf(float dt) {
    SceneNodeAnimation& t = mTrack;
    if (dt == 0.0f) t.update(0);
    if (mPlaying && mEnabled) {
        t.loop = mLoop;
        if (mRangeStart == 0 && mRangeEnd == 0) {
            t.update(mReverse ? -dt : dt);
        } else {
            const float start = static_cast<float>(mRangeStart) / t.framesPerSecond;
            const float end = static_cast<float>(mRangeEnd) / t.framesPerSecond;
            const bool ends = mReverse ? t.time - dt <= start : t.time + dt >= end;
            if (ends) {
                mPlaying = false;
                t.setTime(mReverse ? start : end);
                t.update(0);
                t.active = false;
            } else {
                t.update(mReverse ? -dt : dt);
            }
        }
    }
}

void ISceneNode::updateDerivedRecursive(float dt) {
    if (mEnabled) updateDerived(dt);
    for (ISceneNode* child : mChildren) child->updateDerivedRecursive(dt);
}

// ---- drawing ----

void ISceneNode::collectTree(std::vector<ISceneNode*>& list) {
    list.push_back(this);
    for (ISceneNode* child : mChildren) child->collectTree(list);
}

static const ISceneNode* topmost(const ISceneNode* node) {
    while (node->getParent()) node = node->getParent();
    return node;
}

MovieCamera* ISceneNode::getRootActiveCamera() const { return topmost(this)->mActiveCamera; }

bool ISceneNode::getRootCameraSelection() const { return topmost(this)->mCameraSelection; }

QX::Vector2f ISceneNode::applyCameraView() {
    MovieCamera* camera = getRootActiveCamera();
    mActiveCamera = camera;
    QX::ViewTransform view;
    if (camera) {
        view = camera->getView();
        // A coefficient of 0 would divide by zero: no parallax then.
        if (camera->getParallaxEnabled() && camera->getParallaxCoef() != 0.0f) {
            const float depth = mPosZ == 0.0f ? 1.0f : std::fabs(mPosZ);
            const float d = depth * camera->getParallaxCoef();
            view.offsetX /= d;
            view.offsetY /= d;
        }
    }
    if (QX::RenderSystem* rs = QX::RenderSystem::instancePtr()) {
        // Setting the same view again only flushes the batch; skip it so nodes of one view batch.
        const QX::ViewTransform& current = rs->getView();
        if (!sameView(current, view)) rs->setView(view);
    }
    return {view.offsetX, view.offsetY};
}

namespace {

// What drawing reads of a node: the base's fields ahead of its track, and a kind's first own fields.
constexpr size_t kDrawnNodeBytes = 192;

// A node in drawing order: by depth, then by its place in pre-order.
struct DrawnNode {
    float z;  // a NaN depth counts as 0
    uint32_t index;
    ISceneNode* node;
    bool operator<(const DrawnNode& o) const { return z < o.z || (z == o.z && index < o.index); }
};

[[gnu::always_inline]] inline void addDrawn(ISceneNode* node, std::vector<DrawnNode>& order) {
    const float z = node->getPosZ();
    order.push_back({std::isnan(z) ? 0.0f : z, static_cast<uint32_t>(order.size()), node});
}

// Pre-order with each node's depth, in one pass over the nodes; a childless child is taken in place.
void collectDrawn(ISceneNode* node, std::vector<DrawnNode>& order) {
    addDrawn(node, order);
    const std::vector<ISceneNode*>& children = node->getChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        if (i + kCollectAhead < children.size()) prefetchLines(children[i + kCollectAhead], 128);  // a hint only
        ISceneNode* child = children[i];
        if (child->getChildren().empty()) {
            addDrawn(child, order);
        } else {
            collectDrawn(child, order);
        }
    }
}

// Hints only: what drawing reads of the node, and the block outside it that it draws from.
void prefetchDrawnFields(const ISceneNode* node) {
    prefetchLines(node, kDrawnNodeBytes);
    prefetchLines(reinterpret_cast<const char*>(node) + sizeof(ISceneNode), 128);
}

}  // namespace

void renderSceneTree(ISceneNode* root) {
    if (!root) return;
    // Kept for the whole run, so drawing a tree of up to 1024 nodes allocates nothing.
    static std::vector<DrawnNode> order;
    if (order.capacity() < 1024) order.reserve(1024);
    order.clear();
    // Depth, then pre-order: one deterministic order for any size.
    for (size_t i = 0; i < std::min(kCollectAhead, root->getChildren().size()); ++i) {
        prefetchLines(root->getChildren()[i], 128);
    }
    collectDrawn(root, order);
    QX::RenderSystem* rs = QX::RenderSystem::instancePtr();
    const QX::ViewTransform saved = rs ? rs->getView() : QX::ViewTransform{};
    // A tree at one depth, or already back to front, is in order: the check is linear.
    if (!std::is_sorted(order.begin(), order.end())) std::sort(order.begin(), order.end());
    // Drawn back to front. A node's fields are asked for first, what it draws from later, when the
    // node's own line naming it is at hand; the first nodes before the walk starts.
    const size_t count = order.size();
    for (size_t k = 1; k <= std::min(kDrawAhead, count); ++k) prefetchDrawnFields(order[count - k].node);
    for (size_t r = count; r-- > 0;) {
        if (r >= kDrawAhead) prefetchDrawnFields(order[r - kDrawAhead].node);
        if (r >= kDrawAhead / 2) {
            const ISceneNode* ahead = order[r - kDrawAhead / 2].node;
            if (ahead->mDrawnBlock) prefetchLines(ahead->mDrawnBlock, ahead->mDrawnBytes);
        }
        order[r].node->render();
    }
    if (rs) rs->setView(saved);
}

// ---- keys ----

void ISceneNode::setKeyValues(uint32_t frame, float x, float y, float z, float rotation, float scaleX, float scaleY,
                              QX::Color color, const Matrix3& shear, QX::Vector2f pivot) {
    SceneNodeAnimation& t = mTrack;
    t.addKeyFrame(frame);
    const uint32_t k = static_cast<uint32_t>(t.keyFrameIndex(frame));
    t.getKey<float>("posX", k) = x;
    t.getKey<float>("posY", k) = y;
    t.getKey<float>("rotation", k) = rotation;
    t.getKey<float>("scaleX", k) = scaleX;
    t.getKey<float>("scaleY", k) = scaleY;
    t.getKey<QX::Vector2f>("pivotPoint", k) = pivot;
    t.getKey<float>("posZ", k) = z;
    t.getKey<QX::Color>("color", k) = color;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) t.getKey<float>(kShearParameters[r][c], k) = shear.m[r][c];
    }
}

void ISceneNode::storeKeyFrame(uint32_t frame) {
    setKeyValues(frame, mPosX, mPosY, mPosZ, mRotation, mScaleX, mScaleY, mColor, mShear, mPivot);
}

void ISceneNode::setParametersAtFrame(uint32_t frame, const IFrameData& r) {
    SceneNodeAnimation& t = mTrack;
    t.addKeyFrame(frame);
    const uint32_t k = static_cast<uint32_t>(t.keyFrameIndex(frame));
    const auto curve = [&](const char* name, float value, float control, float coefficient, uint8_t flag) {
        t.getKey<float>(name, k) = value;
        t.getKeyControl(name, k) = control;
        t.getKeyCoefficient(name, k) = coefficient;
        t.getKeyBezier(name, k) = flag;
    };
    curve("posX", r.x, r.bezierX, r.bezierCoeffX, r.bezierPosEnabled);
    curve("posY", r.y, r.bezierY, r.bezierCoeffY, r.bezierPosEnabled);
    curve("rotation", r.angle, r.bezierAngle, r.bezierCoeffAngle, r.bezierAngleEnabled);
    curve("scaleX", r.scaleX, r.bezierScaleX, r.bezierCoeffScaleX, r.bezierScaleEnabled);
    curve("scaleY", r.scaleY, r.bezierScaleY, r.bezierCoeffScaleY, r.bezierScaleEnabled);
    t.getKey<QX::Vector2f>("pivotPoint", k) = r.pivot;
    t.getKey<float>("posZ", k) = r.z;
    t.getKey<QX::Color>("color", k) = r.color;
    for (int row = 0; row < 2; ++row) {
        for (int c = 0; c < 2; ++c) t.getKey<float>(kShearParameters[row][c], k) = r.shear.m[row][c];
    }
}

void ISceneNode::removeKeyFrame(uint32_t frame) {
    const int index = mTrack.keyFrameIndex(frame);
    if (index >= 0) mTrack.removeKeyFrameAt(static_cast<uint32_t>(index));
}

bool ISceneNode::moveKeyFrame(int32_t from, int32_t to) {
    return mTrack.moveKeyFrame(static_cast<uint32_t>(from), static_cast<uint32_t>(to));
}

void ISceneNode::copyKeyFrame(uint32_t from, uint32_t to) {
    const int source = mTrack.keyFrameIndex(from);
    if (mTrack.hasKeyFrame(to) || source < 0) return;
    SceneNodeAnimation& t = mTrack;
    const uint32_t k = static_cast<uint32_t>(source);
    const KeyPlacement key = readKey(k);
    setKeyValues(to, key.position.x, key.position.y, t.getKey<float>("posZ", k), key.rotation, key.scale.x, key.scale.y,
                 t.getKey<QX::Color>("color", k), key.shear, key.pivot);
}

void ISceneNode::insertKeyFrame(uint32_t frame) {
    SceneNodeAnimation& t = mTrack;
    // Without keys there is nothing in force to copy: the node's own values become the key.
    if (t.getKeyFrames().empty()) {
        storeKeyFrame(frame);
        return;
    }
    if (t.hasKeyFrame(frame)) return;
    const uint32_t k = static_cast<uint32_t>(std::max(t.findKeyIndex(), 0));
    const KeyPlacement key = readKey(k);
    const float z = t.getKey<float>("posZ", k);
    const QX::Color color = t.getKey<QX::Color>("color", k);
    setKeyValues(frame, key.position.x, key.position.y, z, key.rotation, key.scale.x, key.scale.y, color, key.shear,
                 key.pivot);
}

std::unique_ptr<IFrameData> ISceneNode::createFrameData(int32_t frame, bool world) {
    return std::make_unique<IFrameData>(this, frame, world);
}

// ---- snapshots ----

std::unique_ptr<ISceneNodeData> ISceneNode::createNodeData(bool bake) { return snapshotAs<ISceneNodeData>(bake); }

void ISceneNode::saveState(ISceneNodeData& d, bool bake) {
    d.color = mColor;
    d.rotation = mRotation;
    d.pivotX = mPivot.x;
    d.pivotY = mPivot.y;
    d.posX = mPosX;
    d.posY = mPosY;
    d.derivedColor = mDerivedColor;
    d.scaleX = mScaleX;
    d.scaleY = mScaleY;
    d.posZ = mPosZ;
    d.worldMatrix = mWorld;
    d.shearMatrix = mShear;
    if (bake) {
        const Matrix3::Parts p =
            Matrix3::decompose(mWorld * Matrix3::inverse(parentWorld()), {d.pivotX, d.pivotY}, d.rotation);
        d.posX = p.position.x;
        d.posY = p.position.y;
        d.rotation = p.rotation * kRadToDeg;
        d.scaleX = p.scale.x;
        d.scaleY = p.scale.y;
        d.shearMatrix = p.shear;
    }
    d.enabled = mEnabled;
    d.loop = mLoop;
}

void ISceneNode::setState(const ISceneNodeData& d) {
    mColor = d.color;
    mRotation = d.rotation;
    mPivot = {d.pivotX, d.pivotY};
    mPosX = d.posX;
    mPosY = d.posY;
    mDerivedColor = d.derivedColor;
    mScaleX = d.scaleX;
    mScaleY = d.scaleY;
    mPosZ = d.posZ;
    mWorld = d.worldMatrix;
    mShear = d.shearMatrix;
    mEnabled = d.enabled;
    mLoop = d.loop;
}

}  // namespace AE
