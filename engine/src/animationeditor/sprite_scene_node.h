// The scene node that draws one sprite placed by its world matrix: from an image or a sprite table,
// with sprite-sheet frames picked by a keyed frame index, a keyed texture offset, stencil masks and
// the distortion pass.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animationeditor/frame_data.h"
#include "animationeditor/scene_node.h"
#include "base/rect.h"

namespace QX {
class Animation;
class Sprite;
}  // namespace QX

namespace AE {

struct SpriteFrameData : IFrameData {
    static constexpr int32_t kDataSize = 140;

    SpriteFrameData() = default;
    SpriteFrameData(ISceneNode* node, int32_t frame, bool world);
    int32_t getDataSize() const override { return kDataSize; }

    int32_t blendMode = 0;
    int32_t frameIndex = 0;
    QX::Vector2f texPos{0, 0};
};

struct SpriteSceneNodeData : ISceneNodeData {
    int32_t blendMode = 0;
    int32_t frameIndex = 0;
    QX::Vector2f texPos{0, 0};
    QX::Rect srcRect;
    QX::Rect drawnRect;
    int32_t frameCount = 0;
    bool distortion = false;
    int32_t stencilUse = 0;
    std::vector<QX::Rect> frameRects;
};

class SpriteSceneNode : public ISceneNode {
public:
    enum StencilUse : int32_t { kNoStencil = 0, kMask = 1, kMasked = 2 };

    SpriteSceneNode();
    SpriteSceneNode(const SpriteSceneNode& source, ISceneNode* newParent);
    ~SpriteSceneNode() override;

    NodeKind kind() const override { return NodeKind::Sprite; }

    // The sprite shows the whole image (package "default"); a missing texture fails an assertion.
    void setImage(const std::string& fileName);
    // The sprite of a table of a sprite script; false (and no sprite) when it cannot be loaded.
    bool loadSprite(const std::string& tableName, const std::string& fileName);
    // The sprite-sheet frames of the table's "Animation" "Frames" list, by their "SrcRect0"; nothing
    // changes when the script, the table or the lists are missing or the list is empty.
    void buildFrameList(const std::string& tableName);
    // Draws the sprite into the stencil buffer when this node is a mask.
    void drawStencilMask();

    // One key of every parameter at the frame.
    virtual void setKeyFrame(float x, float y, float z, float rotation, float scaleX, float scaleY, QX::Color color,
                             int32_t blendMode, QX::Vector2f pivot, int32_t frameIndex, QX::Vector2f texPos,
                             const Matrix3& shear, uint32_t frame);

    QX::Sprite* getSprite() const { return mSprite; }
    int32_t getBlendMode() const { return mBlendMode; }
    void setBlendMode(int32_t mode) { mBlendMode = mode; }
    bool getDistortion() const { return mDistortion; }
    void setDistortion(bool on) { mDistortion = on; }
    int32_t getFrameIndex() const { return mFrameIndex; }
    void setFrameIndex(int32_t index) { mFrameIndex = index; }
    QX::Vector2f getTexPos() const { return mTexPos; }
    void setTexPos(QX::Vector2f pos) { mTexPos = pos; }
    const QX::Rect& getSrcRect() const { return mSrcRect; }
    void setSrcRect(const QX::Rect& rect) { mSrcRect = rect; }
    const QX::Rect& getDrawnRect() const { return mDrawnRect; }
    const std::vector<int32_t>& getFrameList() const { return mFrameList; }
    // The rectangle of sprite-sheet frame i.
    QX::Rect frameRect(int32_t i) const;
    int32_t getStencilUse() const { return mStencilUse; }
    void setStencilUse(int32_t use) { mStencilUse = use; }

    void updateDerived(float dt) override;
    QX::Vector2f getWorldTranslation() const override { return getWorldMatrix().translationRow(); }
    bool hitTest(int32_t x, int32_t y) override;
    QX::Vector2f getSize() const override;
    void setSize(QX::Vector2f size) override;
    void storeKeyFrame(uint32_t frame) override;
    void setParametersAtFrame(uint32_t frame, const IFrameData& record) override;
    ISceneNode* clone(ISceneNode* newParent) const override { return new SpriteSceneNode(*this, newParent); }
    void copyKeyFrame(uint32_t from, uint32_t to) override;
    void insertKeyFrame(uint32_t frame) override;
    std::unique_ptr<IFrameData> createFrameData(int32_t frame, bool world) override;
    void setState(const ISceneNodeData& data) override;
    std::unique_ptr<ISceneNodeData> createNodeData(bool bake) override;
    void saveState(ISceneNodeData& data, bool bake) override;
    void render() override;

private:
    void bindOwnParameters();
    void addFrameRect(const QX::Rect& rect);
    void clearFrames();
    void drawSprite();
    QX::Animation& frameStore() const;

    QX::Sprite* mSprite = nullptr;  // the sprite manager's
    int32_t mBlendMode = 0;
    bool mDistortion = false;
    // One frame per sprite-sheet frame, never played; made with the first frame, so a node without a
    // sheet carries none.
    mutable std::unique_ptr<QX::Animation> mFrameStore;
    int32_t mFrameIndex = 0;
    QX::Vector2f mTexPos{0, 0};
    QX::Rect mSrcRect;
    QX::Rect mDrawnRect;
    std::vector<int32_t> mFrameList;
    int32_t mStencilUse = kNoStencil;
};

// Clears the stencil and has the node's sprite ancestors draw their masks into it, so that what is
// drawn next shows only where they cover; endAncestorMasks switches the test off and clears again.
void beginAncestorMasks(ISceneNode& node);
void endAncestorMasks();

}  // namespace AE
