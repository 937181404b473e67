// The scene node that acts as its scene's camera: its keyed position, rotation and scale become the
// view the scene's nodes are drawn with, and its activation frames decide when it takes over.
#pragma once

#include <cstdint>
#include <vector>

#include "animationeditor/scene_node.h"
#include "render/render_system_dx8.h"

namespace AE {

// A camera's snapshot: the base fields and the camera's own.
struct CameraData : ISceneNodeData {
    QX::ViewTransform view;
    float activationTime = 0;
    int32_t activationFrameCount = 0;
    float parallaxCoef = 0;
    bool parallaxEnabled = false;
    std::vector<int32_t> activationFrames;
};

class MovieCamera : public ISceneNode {
public:
    MovieCamera() = default;
    // Clears the parent's and the root's active camera where they are this camera.
    ~MovieCamera() override;

    NodeKind kind() const override { return NodeKind::Camera; }

    // Only key frames become activation frames; the list stays ascending.
    void addActivationFrame(int32_t frame);
    void removeActivationFrame(int32_t frame);
    std::vector<int32_t> getActivationFrames() const { return mActivationFrames; }
    // Makes the parent's active camera the one whose latest activation frame is nearest before the
    // camera's activation time (the later child on a tie).
    void selectCameraAtTime();

    // Keys "posX", "posY", "rotation", "scaleX", "scaleY" at the frame; while this camera is its
    // root's active one the frame also becomes an activation frame.
    virtual void setKeyFrame(float rotation, uint32_t frame, QX::Vector2f position, QX::Vector2f scale);

    const QX::ViewTransform& getView() const { return mView; }
    float getWeight() const { return mWeight; }
    float getActivationTime() const { return mActivationTime; }
    float getParallaxCoef() const { return mParallaxCoef; }
    void setParallaxCoef(float coef) { mParallaxCoef = coef; }
    bool getParallaxEnabled() const { return mParallaxEnabled; }
    void setParallaxEnabled(bool on) { mParallaxEnabled = on; }

    void updateDerived(float dt) override;
    void setRotation(float degrees) override;
    void setScaleX(float scale) override;
    void setScaleY(float scale) override;
    bool moveKeyFrame(int32_t from, int32_t to) override;
    bool hitTest(int32_t, int32_t) override { return false; }
    QX::Vector2f getSize() const override { return {0.5f, 0.5f}; }
    void storeKeyFrame(uint32_t frame) override;
    void removeKeyFrame(uint32_t frame) override;
    void setPosition(QX::Vector2f position) override;
    void setTime(float seconds) override;
    // A rewound scene cuts again from the start.
    void onRewind() override;
    void setState(const ISceneNodeData& data) override;
    std::unique_ptr<ISceneNodeData> createNodeData(bool bake) override;
    void saveState(ISceneNodeData& data, bool bake) override;

private:
    // The activation time becomes t: the weight of the last activation before it, the next after.
    void aimAt(float t);

    QX::ViewTransform mView;
    float mActivationTime = 0;
    float mNextActivationTime = 0;
    float mNextActivationIndex = 0;  // a whole number
    float mWeight = 0;
    std::vector<int32_t> mActivationFrames;  // ascending, each a key frame
    float mParallaxCoef = 1.0f;
    bool mParallaxEnabled = false;
    float mLastTrackTime = 0;  // to see a looping track wrap
};

}  // namespace AE
