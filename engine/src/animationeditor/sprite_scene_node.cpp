// The sprite scene node.
#include "animationeditor/sprite_scene_node.h"

#include <algorithm>
#include <cstring>

#include "render/render_system_dx8.h"
#include "script/lua_script_2.h"
#include "sprite/animation.h"
#include "sprite/sprite.h"
#include "sprite/sprite_manager.h"

namespace AE {

namespace {

// Draws one sprite in the animation editor's scene tree, and keys, saves and restores its state.
// The animation track writes the bound members; updateDerived then turns the frame index and
// texture offset into the drawn rectangle, and render copies that into the sprite and draws it
// with the world matrix. A node set as a mask is not drawn by render: masked descendants reach it
// through beginAncestorMasks, which fills the stencil they are then tested against. The frame
// store and the frame list share one numbering and have to change together.
QX::SpriteManager<QX::Sprite>& sprites() { return QX::SpriteManager<QX::Sprite>::instance(); }


// Only the 2 by 2 part is keyed, one float per cell under the names in kShearParameters; the other
// cells stay as a default Matrix3 has them.
Matrix3 shearOfKey(SceneNodeAnimation& t, uint32_t k) {
    Matrix3 shear;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) shear.m[r][c] = t.getKey<float>(kShearParameters[r][c], k);
    }
    return shear;
}


}  // namespace

// The walk starts at the parent, so the node never masks itself. Every sprite ancestor is asked,
// and those whose stencil use is not kMask return at once. The cast relies on kind() giving
// NodeKind::Sprite for SpriteSceneNode objects only. The stencil test goes on last, once all the
// masks are in.
void beginAncestorMasks(ISceneNode& node) {
    QX::RenderSystem& rs = QX::RenderSystem::instance();
    rs.clearStencil();
    for (ISceneNode* n = node.getParent(); n; n = n->getParent()) {
        if (n->kind() == NodeKind::Sprite) static_cast<SpriteSceneNode*>(n)->drawStencilMask();
    }
    rs.useStencilMask();
}

void endAncestorMasks() {
    QX::RenderSystem& rs = QX::RenderSystem::instance();
    // Pending drawing has to go out while the stencil test is still on; flushed after
    // disableStencil, it would show outside the masks.
    rs.flush();
    rs.disableStencil();
    rs.clearStencil();
}

// Without keys the record keeps its defaults: blend mode 0, frame 0 and offset (0, 0). Otherwise
// the three values are those stored in the key that keyIndexAt picks for the frame, with no
// blending towards the next key.
SpriteFrameData::SpriteFrameData(ISceneNode* node, int32_t frame, bool world) : IFrameData(node, frame, world) {
    SceneNodeAnimation& t = node->getTrack();
    if (t.getKeyFrames().empty()) return;
    const uint32_t k = t.keyIndexAt(frame);
    blendMode = t.getKey<int>("blendMode", k);
    frameIndex = t.getKey<int>("frameIndex", k);
    texPos = t.getKey<QX::Vector2f>("texPos", k);
}

// ---- life ----

SpriteSceneNode::SpriteSceneNode()
    : mSprite(sprites().createSprite(static_cast<QX::TextureBase*>(nullptr))) {
    bindOwnParameters();
    setDrawnBlock(mSprite, sizeof(QX::Sprite));
}

SpriteSceneNode::SpriteSceneNode(const SpriteSceneNode& source, ISceneNode* newParent)
    : ISceneNode(source, newParent),
      mBlendMode(source.mBlendMode),
      mDistortion(source.mDistortion),
      mSrcRect(source.mSrcRect),
      mStencilUse(source.mStencilUse) {
    // The sprite is made again from the same source rather than shared.
    if (getTableName() == "default") {
        // Table name "default" stands for a plain image, loaded the way setImage does it; any
        // other name goes back to the sprite script, as in loadSprite.
        mSprite = sprites().createSprite(static_cast<QX::TextureBase*>(nullptr));
        if (!getFileName().empty()) mSprite->loadTexture(getFileName(), "default");
    } else {
        mSprite = sprites().loadSprite(getFileName(), getTableName(), "default");
    }
    setDrawnBlock(mSprite, sizeof(QX::Sprite));
    bindOwnParameters();
    // Adding the rectangles in the source's order gives each the same index here, so the
    // frameIndex keys pick the same frames in the copy.
    for (int32_t i : source.mFrameList) addFrameRect(source.frameRect(i));
    mSrcRect = source.mSrcRect;
}

SpriteSceneNode::~SpriteSceneNode() {
    // The store's "srcRect" parameter is bound to mSrcRect, which is declared after the store and
    // so would be destroyed before it. Dropping the store here ends the binding while the
    // rectangle still exists.
    mFrameStore.reset();
    if (mSprite) sprites().releaseSprite(mSprite);
}

// The track holds the addresses of these members, so each node, a copy included, has to bind its
// own. The names are the ones the key methods and SpriteFrameData look values up by.
void SpriteSceneNode::bindOwnParameters() {
    SceneNodeAnimation& t = getTrack();
    t.bindParameter("blendMode", &mBlendMode, false);
    t.bindParameter("frameIndex", &mFrameIndex, false);
    t.bindParameter("texPos", &mTexPos);
}

// ---- loading ----

void SpriteSceneNode::setImage(const std::string& fileName) {
    mSprite->loadTexture(fileName, "default");
    setFileName(fileName);
    mSrcRect = QX::Rect(0, 0, mSprite->size.x, mSprite->size.y);
}

bool SpriteSceneNode::loadSprite(const std::string& tableName, const std::string& fileName) {
    if (mSprite) sprites().releaseSprite(mSprite);
    mSprite = sprites().loadSprite(fileName, tableName, "default");
    // Set again on every change of mSprite, before the null check, so that the block never keeps
    // pointing at the sprite just released.
    setDrawnBlock(mSprite, sizeof(QX::Sprite));
    if (!mSprite) return false;
    setFileName(fileName);
    setTableName(tableName);
    // The first frame of the loaded sprite is the rectangle shown until a keyed frame index picks
    // another; a sprite without frames gives a default rectangle.
    mSrcRect = mSprite->frames.empty() ? QX::Rect() : mSprite->frames.front();
    return true;
}

void SpriteSceneNode::buildFrameList(const std::string& tableName) {
    QX::LuaScript script;
    if (!script.loadScript(getFileName(), "default")) return;
    if (!script.openTable(tableName)) return;
    if (!script.openTable("Animation")) return;
    if (!script.openTable("Frames")) return;
    // The rectangles are gathered before the node is touched, so an empty list leaves it as it
    // was. An entry that is not a table, or has no "SrcRect0", still adds a default rectangle: if
    // entry 1 of 0, 1, 2 is bad, entry 2 keeps index 2 and the keys stay right.
    std::vector<QX::Rect> rects;
    script.forEachEntry([&] {
        QX::Rect rect;
        if (script.enterTable()) {
            script.readRect("SrcRect0", rect);
            script.closeTable();
        }
        rects.push_back(rect);
        return true;
    });
    if (rects.empty()) return;
    mSrcRect = rects.front();
    for (const QX::Rect& rect : rects) addFrameRect(rect);
}

// Const because frameRect is; the store is mutable and made on first use. Code that must not
// create one by reading checks mFrameList first, as updateDerived does.
QX::Animation& SpriteSceneNode::frameStore() const {
    if (!mFrameStore) {
        mFrameStore = std::make_unique<QX::Animation>();
        // Never played, so nothing is written through the binding: it only makes the parameter.
        mFrameStore->bindParameter("srcRect", const_cast<QX::Rect*>(&mSrcRect));
    }
    return *mFrameStore;
}

void SpriteSceneNode::addFrameRect(const QX::Rect& rect) {
    QX::Animation& store = frameStore();
    // The count before adding is the new frame's index: with three frames present (0 to 2) the new
    // one is 3. The list gets the same number, so entry i of mFrameList is i.
    const unsigned index = static_cast<unsigned>(store.getFrameCount());
    store.addFrame(0);
    store.getParameterKey<QX::Rect>("srcRect", index) = rect;
    mFrameList.push_back(static_cast<int32_t>(index));
}

// Both are emptied together. A list left longer than the store would let updateDerived read a
// frame that is gone.
void SpriteSceneNode::clearFrames() {
    if (mFrameStore) mFrameStore->clearFrames();
    mFrameList.clear();
}

QX::Rect SpriteSceneNode::frameRect(int32_t i) const {
    return frameStore().getParameterKey<QX::Rect>("srcRect", static_cast<unsigned>(i));
}

// ---- the frame ----

void SpriteSceneNode::updateDerived(float dt) {
    ISceneNode::updateDerived(dt);
    // The frame list goes in step with the store's frames, and is read without touching the store.
    if (!getTrack().getKeyFrames().empty() && !mFrameList.empty()) {
        // The index is used as it stands, so a keyed frameIndex has to lie between 0 and the
        // number of sheet frames less one.
        mSrcRect = mFrameStore->getParameterKey<QX::Rect>("srcRect", static_cast<unsigned>(mFrameIndex));
    }
    // The offset slides the source rectangle without resizing it: (64, 0, 128, 64) with texPos
    // (10, 0) is drawn from (74, 0, 138, 64). mSrcRect itself is left alone, so the offset does
    // not add up from frame to frame.
    mDrawnRect = QX::Rect(mSrcRect.left + mTexPos.x, mSrcRect.top + mTexPos.y, mSrcRect.right + mTexPos.x,
                          mSrcRect.bottom + mTexPos.y);
}

// The point in the quad's own coordinates by Cramer's rule on the full determinant: stable at any
// turn (dividing by the quad's x extent alone is not at a quarter turn); a degenerate quad hits nothing.
bool SpriteSceneNode::hitTest(int32_t x, int32_t y) {
    if (!mSprite) return false;
    const Matrix3& w = getWorldMatrix();
    const QX::Vector2f size = mSprite->size;
    // The quad's edges in world space: u along its width, v along its height, with d the point
    // measured from its corner in row 2 of the matrix. For a 100 by 50 sprite at a quarter turn, u
    // = (0, 100), v = (-50, 0) and det = 5000; the point d = (-25, 50) gives s = 0.5 and t = 0.5,
    // the middle, so it hits.
    const QX::Vector2f u{size.x * w.m[0][0], size.x * w.m[0][1]};
    const QX::Vector2f v{size.y * w.m[1][0], size.y * w.m[1][1]};
    const QX::Vector2f d{static_cast<float>(x) - w.m[2][0], static_cast<float>(y) - w.m[2][1]};
    const float det = u.x * v.y - u.y * v.x;
    if (det == 0.0f) return false;
    const float s = (d.x * v.y - d.y * v.x) / det;
    const float t = (u.x * d.y - u.y * d.x) / det;
    return s >= 0 && s <= 1 && t >= 0 && t <= 1;
}

QX::Vector2f SpriteSceneNode::getSize() const { return mSprite ? mSprite->size : QX::Vector2f{0, 0}; }

void SpriteSceneNode::setSize(QX::Vector2f size) {
    if (mSprite) mSprite->setSize(size);
}

void SpriteSceneNode::drawSprite() {
    mSprite->applyMatrix(getWorldMatrix().data());
    mSprite->render();
}

void SpriteSceneNode::render() {
    if (!mSprite || !isEnabled()) return;
    applyCameraView();
    QX::Sprite& s = *mSprite;
    // The drawn rectangle goes into the first frame, so there has to be one, even for a sprite
    // loaded without frames.
    if (s.frames.empty()) s.frames.emplace_back();
    // A value written over the same bytes changes nothing: the lines a frame only reads stay clean.
    if (std::memcmp(&s.frames.front(), &mDrawnRect, sizeof mDrawnRect) != 0) s.frames.front() = mDrawnRect;
    constexpr QX::Vector2f kOrigin{0, 0};
    // The world matrix does all the placing; a position left in the sprite would move it a second
    // time.
    if (std::memcmp(&s.position, &kOrigin, sizeof kOrigin) != 0) s.setPosition(0, 0);
    // A mode outside 0 to 3 is ignored and the quad keeps the one it had.
    if (mBlendMode >= 0 && mBlendMode <= 3 && s.quadData) {
        const auto mode = static_cast<uint32_t>(mBlendMode);
        if (s.quadData->blendMode != mode) s.quadData->blendMode = mode;
    }
    QX::RenderSystem& rs = QX::RenderSystem::instance();
    if (mStencilUse == kMasked) beginAncestorMasks(*this);
    if (mDistortion) rs.beginDistortionPass();
    // The texture coordinates and the colour are the sprite's own: the ancestors' masks and the
    // distortion pass drawn above do not read them.
    const QX::Color color = getDerivedColor();
    // The short way draws the sprite in one call; when it returns false, the coordinates and
    // colour are set and drawSprite does the work. A mask skips the short way and the drawing, but
    // still refreshes both, because drawStencilMask later sets only the matrix and uses the rest
    // as left here.
    if (mStencilUse == kMask || !s.drawSingleCell(getWorldMatrix().data(), color)) {
        s.updateTexCoords();
        s.setColor(color);
        if (mStencilUse != kMask) drawSprite();
    }
    if (mStencilUse == kMasked) endAncestorMasks();
    if (mDistortion) rs.endDistortionPass();
}

void SpriteSceneNode::drawStencilMask() {
    if (mStencilUse != kMask || !mSprite) return;
    QX::RenderSystem& rs = QX::RenderSystem::instance();
    rs.beginStencilMask();
    drawSprite();
    // The mask has to reach the stencil before the state changes below; the colour write mask is
    // then restored so that the next drawing is visible again.
    rs.flush();
    rs.disableStencil();
    rs.restoreColorWriteMask();
}

// ---- keys ----

void SpriteSceneNode::setKeyFrame(float x, float y, float z, float rotation, float scaleX, float scaleY,
                                  QX::Color color, int32_t blendMode, QX::Vector2f pivot, int32_t frameIndex,
                                  QX::Vector2f texPos, const Matrix3& shear, uint32_t frame) {
    SceneNodeAnimation& t = getTrack();
    t.addKeyFrame(frame);
    // Looked up after the key is added, since a new key can land between older ones and its index
    // is not known beforehand.
    const uint32_t k = static_cast<uint32_t>(t.keyFrameIndex(frame));
    t.getKey<float>("posX", k) = x;
    t.getKey<float>("posY", k) = y;
    t.getKey<float>("rotation", k) = rotation;
    t.getKey<float>("scaleX", k) = scaleX;
    t.getKey<float>("scaleY", k) = scaleY;
    t.getKey<QX::Color>("color", k) = color;
    t.getKey<int>("blendMode", k) = blendMode;
    t.getKey<QX::Vector2f>("pivotPoint", k) = pivot;
    t.getKey<float>("posZ", k) = z;
    t.getKey<int>("frameIndex", k) = frameIndex;
    t.getKey<QX::Vector2f>("texPos", k) = texPos;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) t.getKey<float>(kShearParameters[r][c], k) = shear.m[r][c];
    }
}

void SpriteSceneNode::storeKeyFrame(uint32_t frame) {
    setKeyFrame(getPosition().x, getPosition().y, getPosZ(), getRotation(), getScale().x, getScale().y, getColor(),
                mBlendMode, getPivot(), mFrameIndex, mTexPos, getShearMatrix(), frame);
}

// The base call comes first, and the key has to exist when it returns, because the index is used
// unchecked. A record of another node kind has no sprite values: the first key then takes the
// node's current ones, and a later key repeats its predecessor, so key 3 copies key 2.
void SpriteSceneNode::setParametersAtFrame(uint32_t frame, const IFrameData& record) {
    ISceneNode::setParametersAtFrame(frame, record);
    SceneNodeAnimation& t = getTrack();
    const uint32_t k = static_cast<uint32_t>(t.keyFrameIndex(frame));
    const auto* own = dynamic_cast<const SpriteFrameData*>(&record);
    if (own) {
        t.getKey<int>("blendMode", k) = own->blendMode;
        t.getKey<int>("frameIndex", k) = own->frameIndex;
        t.getKey<QX::Vector2f>("texPos", k) = own->texPos;
    } else if (k == 0) {
        t.getKey<int>("blendMode", k) = mBlendMode;
        t.getKey<int>("frameIndex", k) = mFrameIndex;
        t.getKey<QX::Vector2f>("texPos", k) = mTexPos;
    } else {
        t.getKey<int>("blendMode", k) = t.getKey<int>("blendMode", k - 1);
        t.getKey<int>("frameIndex", k) = t.getKey<int>("frameIndex", k - 1);
        t.getKey<QX::Vector2f>("texPos", k) = t.getKey<QX::Vector2f>("texPos", k - 1);
    }
}

void SpriteSceneNode::copyKeyFrame(uint32_t from, uint32_t to) {
    SceneNodeAnimation& t = getTrack();
    const int source = t.keyFrameIndex(from);
    // A key already at the target is never overwritten, and a source frame without a key copies
    // nothing.
    if (t.hasKeyFrame(to) || source < 0) return;
    const uint32_t k = static_cast<uint32_t>(source);
    // The shear comes from the key in force now.
    const Matrix3 shear = shearOfKey(t, static_cast<uint32_t>(std::max(t.findKeyIndex(), 0)));
    // Every value read from the track is passed by value, so adding the new key inside setKeyFrame
    // cannot disturb what is being copied.
    setKeyFrame(t.getKey<float>("posX", k), t.getKey<float>("posY", k), t.getKey<float>("posZ", k),
                t.getKey<float>("rotation", k), t.getKey<float>("scaleX", k), t.getKey<float>("scaleY", k),
                t.getKey<QX::Color>("color", k), t.getKey<int>("blendMode", k),
                t.getKey<QX::Vector2f>("pivotPoint", k), t.getKey<int>("frameIndex", k),
                t.getKey<QX::Vector2f>("texPos", k), shear, to);
}

void SpriteSceneNode::insertKeyFrame(uint32_t frame) {
    SceneNodeAnimation& t = getTrack();
    if (t.getKeyFrames().empty()) {
        storeKeyFrame(frame);  // nothing in force to copy from
        return;
    }
    if (t.hasKeyFrame(frame)) return;
    // A negative index, when no key is in force, becomes 0, the first key; the track is known to
    // have one here. Blend mode, frame index and shear are copied from that key, while the other
    // values are the track's current ones.
    const uint32_t k = static_cast<uint32_t>(std::max(t.findKeyIndex(), 0));
    setKeyFrame(getCurrentKeyValue<float>(this, "posX"), getCurrentKeyValue<float>(this, "posY"),
                getCurrentKeyValue<float>(this, "posZ"), getCurrentKeyValue<float>(this, "rotation"),
                getCurrentKeyValue<float>(this, "scaleX"), getCurrentKeyValue<float>(this, "scaleY"),
                getCurrentKeyValue<QX::Color>(this, "color"), t.getKey<int>("blendMode", k),
                getCurrentKeyValue<QX::Vector2f>(this, "pivotPoint"), t.getKey<int>("frameIndex", k),
                getCurrentKeyValue<QX::Vector2f>(this, "texPos"), shearOfKey(t, k), frame);
}

std::unique_ptr<IFrameData> SpriteSceneNode::createFrameData(int32_t frame, bool world) {
    return std::make_unique<SpriteFrameData>(this, frame, world);
}

// ---- snapshots ----

std::unique_ptr<ISceneNodeData> SpriteSceneNode::createNodeData(bool bake) {
    return snapshotAs<SpriteSceneNodeData>(bake);
}

void SpriteSceneNode::saveState(ISceneNodeData& data, bool bake) {
    ISceneNode::saveState(data, bake);
    auto* own = dynamic_cast<SpriteSceneNodeData*>(&data);
    if (!own) return;
    own->blendMode = mBlendMode;
    own->frameIndex = mFrameIndex;
    own->texPos = mTexPos;
    own->srcRect = mSrcRect;
    own->drawnRect = mDrawnRect;
    own->distortion = mDistortion;
    own->stencilUse = mStencilUse;
    own->frameCount = static_cast<int32_t>(mFrameList.size());
    // Emptied first, so that saving into a record used before does not append to its old
    // rectangles and leave more than frameCount.
    own->frameRects.clear();
    for (int32_t i = 0; i < own->frameCount; ++i) own->frameRects.push_back(frameRect(i));
}

void SpriteSceneNode::setState(const ISceneNodeData& data) {
    ISceneNode::setState(data);
    // Only a sprite's snapshot has a sprite part; reading another kind's as one would read past it.
    const auto* own = dynamic_cast<const SpriteSceneNodeData*>(&data);
    if (!own) return;
    mBlendMode = own->blendMode;
    mFrameIndex = own->frameIndex;
    mTexPos = own->texPos;
    mSrcRect = own->srcRect;
    mDrawnRect = own->drawnRect;
    mDistortion = own->distortion;
    mStencilUse = own->stencilUse;
    // The sheet is rebuilt rather than merged: without the clearing, the snapshot's frames would
    // follow the old ones and the restored frame index would pick the wrong rectangle.
    clearFrames();
    for (const QX::Rect& rect : own->frameRects) addFrameRect(rect);
}

}  // namespace AE
