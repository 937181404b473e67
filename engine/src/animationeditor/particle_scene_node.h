// The scene node that plays one particle effect at its world position: advanced while the node plays,
// restarted at the first frame, frozen at the end, with a keyed emission coefficient and play value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "animationeditor/frame_data.h"
#include "animationeditor/scene_node.h"

namespace QX {
class ParticleFX;
}

namespace AE {

struct ParticleFrameData : IFrameData {
    static constexpr int32_t kDataSize = 132;

    ParticleFrameData() = default;
    ParticleFrameData(ISceneNode* node, int32_t frame, bool world);
    int32_t getDataSize() const override { return kDataSize; }

    float emitCoef = 0;
    int32_t play = 0;
};

struct ParticleSceneNodeData : ISceneNodeData {
    float emitCoef = 0;
    int32_t play = 0;
    bool stencil = false;
    bool distortion = false;
};

class ParticleSceneNode : public ISceneNode {
public:
    // Switches the particle system's automatic update off for good: scenes advance their effects.
    ParticleSceneNode();
    ParticleSceneNode(const ParticleSceneNode& source, ISceneNode* newParent);
    ~ParticleSceneNode() override;

    NodeKind kind() const override { return NodeKind::Particle; }

    // Gives the current effect back and takes one for the file; no effect when it cannot be loaded.
    void setEffectFile(const std::string& fileName);
    QX::ParticleFX* getEffect() const { return mEffect; }

    // Keys "posX", "posY", "emitCoef", "pivotPoint", "posZ", "play", scales of 1 and the node's shear.
    virtual void setKeyFrame(float x, float y, float z, float emitCoef, QX::Vector2f pivot, int32_t play,
                             uint32_t frame);
    // The frame truncated toward zero.
    virtual void storeKeyFrame(float frame);

    float getEmitCoef() const { return mEmitCoef; }
    void setEmitCoef(float coef) { mEmitCoef = coef; }
    int32_t getPlay() const { return mPlay; }
    void setPlay(int32_t play) { mPlay = play; }
    bool getStencil() const { return mStencil; }
    void setStencil(bool on) { mStencil = on; }
    bool getDistortion() const { return mDistortion; }
    void setDistortion(bool on) { mDistortion = on; }

    void updateDerived(float dt) override;
    // Rotation and scale do not act on particles: stored only.
    void setRotation(float degrees) override;
    void setScaleX(float scale) override;
    void setScaleY(float scale) override;
    bool hitTest(int32_t, int32_t) override { return false; }
    QX::Vector2f getSize() const override { return {64, 64}; }
    void storeKeyFrame(uint32_t frame) override;
    void setParametersAtFrame(uint32_t frame, const IFrameData& record) override;
    ISceneNode* clone(ISceneNode* newParent) const override { return new ParticleSceneNode(*this, newParent); }
    void onRewind() override;
    void onEnd() override;
    void copyKeyFrame(uint32_t from, uint32_t to) override;
    void insertKeyFrame(uint32_t frame) override;
    std::unique_ptr<IFrameData> createFrameData(int32_t frame, bool world) override;
    void setState(const ISceneNodeData& data) override;
    std::unique_ptr<ISceneNodeData> createNodeData(bool bake) override;
    void saveState(ISceneNodeData& data, bool bake) override;
    void render() override;

private:
    void bindOwnParameters();
    void releaseEffect();

    QX::ParticleFX* mEffect = nullptr;  // the particle system's
    float mEmitCoef = 1.0f;
    int32_t mPlay = 1;
    bool mStencil = false;
    bool mDistortion = false;
};

}  // namespace AE
