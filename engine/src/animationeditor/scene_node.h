// The element of an animated scene: a tree of nodes, each placed, turned, scaled, sheared and tinted
// by its own animation track; the node kinds (sprite, text, particle, sound, camera) derive from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animationeditor/matrix3.h"
#include "animationeditor/scene_node_animation.h"
#include "base/color.h"
#include "base/vector2.h"
#include "memory/object_pool.h"

namespace AE {

class IFrameData;
class MovieCamera;
class ISceneNode;

enum class NodeKind { Plain, Sprite, Text, Particle, Sound, Camera };

// The track parameters of the shear matrix's linear entries, by row and column.
inline constexpr const char* kShearParameters[2][2] = {{"shear00", "shear01"}, {"shear10", "shear11"}};

// A node's state as one value: what saveState takes and setState gives back.
struct ISceneNodeData {
    virtual ~ISceneNodeData() = default;

    NodeKind kind = NodeKind::Plain;  // the kind of node that made it
    float posX = 0, posY = 0;
    float rotation = 0;  // degrees
    float pivotX = 0, pivotY = 0;
    float scaleX = 0, scaleY = 0;
    float posZ = 0;
    QX::Color color{0};
    QX::Color derivedColor{0};
    Matrix3 worldMatrix;
    Matrix3 shearMatrix;
    bool enabled = false;
    bool loop = false;
};

// A named set of nodes of the owner's tree, kept as the loader found it.
struct SceneNodeMarker {
    ISceneNode* owner = nullptr;
    std::string name;
    std::vector<ISceneNode*> nodes;  // not owned
};

// From the shared object pool: the nodes of a scene, made one after another, lie side by side with
// their sprites.
class ISceneNode : public QX::PooledObject {
public:
    ISceneNode();
    // A copy of the source and its subtree for the new parent (placed in its space so that it shows
    // where the source was); it joins the new parent's children.
    ISceneNode(const ISceneNode& source, ISceneNode* newParent);
    ISceneNode& operator=(const ISceneNode&) = delete;
    // Detaches from the parent, then deletes the children, last first.
    virtual ~ISceneNode();

    virtual NodeKind kind() const { return NodeKind::Plain; }

    // ---- overridable behaviour ----
    virtual void updateDerived(float dt);
    virtual QX::Vector2f getWorldTranslation() const;
    virtual void setRotation(float degrees);
    virtual void setScaleX(float scale);
    virtual void setScaleY(float scale);
    virtual void setPlaying(bool playing, bool recursive);
    virtual bool moveKeyFrame(int32_t from, int32_t to);
    virtual bool hitTest(int32_t x, int32_t y);
    virtual QX::Vector2f getSize() const;
    virtual QX::Vector2f getBoundingSize() const;
    virtual void setSize(QX::Vector2f) {}
    virtual void storeKeyFrame(uint32_t frame);
    virtual void setParametersAtFrame(uint32_t frame, const IFrameData& record);
    virtual void removeKeyFrame(uint32_t frame);
    virtual void setFrame(uint32_t frame);
    virtual void setPosition(QX::Vector2f position);
    virtual void setTime(float seconds);
    // The new node belongs to the new parent when there is one, else to the caller.
    virtual ISceneNode* clone(ISceneNode* newParent) const;
    virtual void onRewind() {}
    virtual void onEnd() {}
    virtual void copyKeyFrame(uint32_t from, uint32_t to);
    virtual void insertKeyFrame(uint32_t frame);
    virtual std::unique_ptr<IFrameData> createFrameData(int32_t frame, bool world);
    virtual void setState(const ISceneNodeData& data);
    virtual std::unique_ptr<ISceneNodeData> createNodeData(bool bake);
    virtual void saveState(ISceneNodeData& data, bool bake);
    virtual void stopDerived() {}
    virtual void render() {}

    // ---- the tree ----
    static void addChild(ISceneNode* parent, ISceneNode* child, bool keepLocal);
    static void removeChild(ISceneNode* parent, ISceneNode* child, bool keepLocal);
    // keepLocal: the local values and keys stay, so the world placement follows the new parent;
    // otherwise they are converted so that the node stays where it is on screen, at every key frame.
    void setParent(ISceneNode* newParent, bool keepLocal);
    ISceneNode* getParent() const { return mParent; }
    const std::vector<ISceneNode*>& getChildren() const { return mChildren; }
    // "/" for the root itself, the bare name without a parent, else "/a/b/name" below the root
    // (below the topmost ancestor when root is null).
    static std::string buildPath(const ISceneNode* node, const ISceneNode* root);
    // The node a "/"-separated path names, starting with this node; a component before a "/"
    // matches any name it begins, the last one must be the whole name.
    ISceneNode* findByPath(const std::string& path);

    // ---- playback ----
    void play() { play(false); }
    void play(bool reverse);
    void playRange(int32_t firstFrame, int32_t lastFrame, bool reverse);
    void stop();
    void setFrameWithChildren(uint32_t frame);
    void rewindToBegin();
    void rewindToEnd();
    float getMaxTime() const;

    // ---- the frame ----
    // Animation, world matrices and derived values of the subtree.
    void update(float dt);
    void animate(float dt);
    void updateWorldTransform();
    void updateDerivedRecursive(float dt);
    // Among the direct camera children, the one with the largest weight (at least 0, the later on a
    // tie) becomes the active camera; without one the active camera stays.
    void selectActiveCamera();

    // ---- drawing ----
    // Appends the node and then each child's subtree (pre-order).
    void collectTree(std::vector<ISceneNode*>& list);
    // Sets the render system's view from the tree's active camera (with its parallax by depth) for
    // drawing this node; returns the view's offset.
    QX::Vector2f applyCameraView();
    MovieCamera* getRootActiveCamera() const;
    bool getRootCameraSelection() const;

    // ---- keys ----
    void setKeyValues(uint32_t frame, float x, float y, float z, float rotation, float scaleX, float scaleY,
                      QX::Color color, const Matrix3& shear, QX::Vector2f pivot);
    bool hasKeyFrame(uint32_t frame) const { return mTrack.hasKeyFrame(frame); }
    std::vector<uint32_t> getKeyFrames() const { return mTrack.getKeyFrames(); }
    // The node's world matrix as it would stand at that frame (the key in force there, unblended).
    Matrix3 getWorldMatrixAtFrame(int32_t frame) const;
    // The local matrix of the node's key at that index.
    Matrix3 keyLocalMatrix(uint32_t index) const;

    // ---- accessors ----
    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    const std::string& getTableName() const { return mTableName; }
    void setTableName(const std::string& name) { mTableName = name; }
    const std::string& getFileName() const { return mFileName; }
    void setFileName(const std::string& name) { mFileName = name; }
    QX::Vector2f getPosition() const { return {mPosX, mPosY}; }
    float getRotation() const { return mRotation; }
    QX::Vector2f getScale() const { return {mScaleX, mScaleY}; }
    QX::Vector2f getPivot() const { return mPivot; }
    void setPivot(QX::Vector2f pivot) { mPivot = pivot; }
    float getPosZ() const { return mPosZ; }
    void setPosZ(float z) { mPosZ = z; }
    QX::Color getColor() const { return mColor; }
    void setColor(float r, float g, float b, float a) { mColor = QX::Color::fromFloats(r, g, b, a); }
    void setColor(QX::Color color) { mColor = color; }
    QX::Color getDerivedColor() const { return mDerivedColor; }
    const Matrix3& getWorldMatrix() const { return mWorld; }
    const Matrix3& getShearMatrix() const { return mShear; }
    void setShearMatrix(const Matrix3& shear) { mShear = shear; }
    bool isPlaying() const { return mPlaying; }
    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled);
    bool getLoop() const { return mLoop; }
    void setLoop(bool loop) { mLoop = loop; }
    bool isReverse() const { return mReverse; }
    int32_t getRangeStart() const { return mRangeStart; }
    int32_t getRangeEnd() const { return mRangeEnd; }
    bool getCameraSelection() const { return mCameraSelection; }
    void setCameraSelection(bool on) { mCameraSelection = on; }
    MovieCamera* getActiveCamera() const { return mActiveCamera; }
    void setActiveCamera(MovieCamera* camera) { mActiveCamera = camera; }
    SceneNodeAnimation& getTrack() { return mTrack; }
    const SceneNodeAnimation& getTrack() const { return mTrack; }
    std::vector<std::unique_ptr<SceneNodeMarker>>& getMarkers() { return mMarkers; }

    QX::Vector2f getGlobalPosition() const;
    float getGlobalRotation() const;
    QX::Vector2f getGlobalPivot() const;
    void setGlobalPosition(QX::Vector2f point);
    void setGlobalX(float x);
    void setGlobalY(float y);

protected:
    // A new snapshot of the kind's own class, filled through its saveState.
    template <typename Data>
    std::unique_ptr<ISceneNodeData> snapshotAs(bool bake) {
        auto data = std::make_unique<Data>();
        data->kind = kind();
        saveState(*data, bake);
        return data;
    }
    // The twelve base parameters of the track, bound to this node's fields.
    void bindBaseParameters();
    // The fields alone, for kinds whose rotation and scale do not refresh world matrices.
    void storeRotation(float degrees) { mRotation = degrees; }
    void storeScale(float x, float y) {
        mScaleX = x;
        mScaleY = y;
    }
    // The block outside the node that drawing it reads (a kind's own drawable), asked for ahead of the
    // node's turn; a hint only, so a block that has gone does no harm.
    void setDrawnBlock(const void* at, uint32_t bytes) {
        mDrawnBlock = at;
        mDrawnBytes = bytes;
    }

private:
    friend void renderSceneTree(ISceneNode* root);
    struct KeyPlacement;
    KeyPlacement readKey(uint32_t index) const;
    void animateSelf(float dt);
    // With chosenCamera, also the direct camera child selectActiveCamera would choose, or null.
    void advance(float dt, MovieCamera** chosenCamera);
    void writeKey(uint32_t index, const Matrix3::Parts& parts);
    void applyPlacement(const Matrix3::Parts& parts);
    void leaveParent();
    void joinParent(ISceneNode* parent);
    // Each key rewritten as its local matrix times the frame's matrix of `space` (or its inverse).
    void convertKeys(const ISceneNode& space, bool inverse);
    Matrix3 parentWorld() const { return mParent ? mParent->mWorld : Matrix3::identity(); }

    // What a frame reads first; the names, read by lookups and loaders only, last.
    float mPosX = 0, mPosY = 0;
    float mRotation = 0;
    QX::Vector2f mPivot{0, 0};
    float mScaleX = 1, mScaleY = 1;
    float mPosZ = 0;
    QX::Color mColor = QX::kWhite;
    QX::Color mDerivedColor = QX::kWhite;
    MovieCamera* mActiveCamera = nullptr;
    std::vector<ISceneNode*> mChildren;  // owned
    ISceneNode* mParent = nullptr;
    const void* mDrawnBlock = nullptr;
    uint32_t mDrawnBytes = 0;
    bool mPlaying = false;
    bool mEnabled = true;
    bool mLoop = false;
    bool mReverse = false;
    int32_t mRangeStart = 0, mRangeEnd = 0;
    bool mCameraSelection = true;
    Matrix3 mWorld;
    Matrix3 mShear;
    // Part of the node, so that a frame reads the node and its track from one stretch of memory.
    SceneNodeAnimation mTrack;
    std::vector<std::unique_ptr<SceneNodeMarker>> mMarkers;
    std::string mFileName;
    std::string mName = "default";
    std::string mTableName = "default";
};

// Draws the tree back to front: larger posZ first; equal depths in reverse pre-order, so a parent is
// drawn over a child of the same depth. The render system's view is restored afterwards.
void renderSceneTree(ISceneNode* root);

// The first node named so, breadth first from the root (the root first); null when none.
ISceneNode* findSceneNode(const char* name, ISceneNode* root);
ISceneNode* findSceneNode(ISceneNode* root, const std::string& name);

}  // namespace AE
