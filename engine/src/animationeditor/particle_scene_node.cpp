// The particle scene node.
#include "animationeditor/particle_scene_node.h"

#include <algorithm>
#include <cmath>

#include "animationeditor/sprite_scene_node.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "render/render_system_dx8.h"

namespace AE {

// Plays one particle effect through a scene node. The track fills mEmitCoef and mPlay,
// updateDerived turns mPlay and the world matrix into the effect's playing flag and position, and
// render hands the coefficient to the emitters before drawing them. The particle system owns the
// effect, so the node keeps a plain pointer obtained from createFX and gives it back through
// destroyFX. Storing, copying and inserting keys go through setKeyFrame, which addresses values by
// key index, so the key has to exist before its values are written.
ParticleFrameData::ParticleFrameData(ISceneNode* node, int32_t frame, bool world) : IFrameData(node, frame, world) {
    SceneNodeAnimation& t = node->getTrack();
    // Without keys there is no index to read from, and both fields keep their default of 0.
    if (t.getKeyFrames().empty()) return;
    const uint32_t k = t.keyIndexAt(frame);
    emitCoef = t.getKey<float>("emitCoef", k);
    play = t.getKey<int>("play", k);
}

// ---- life ----

ParticleSceneNode::ParticleSceneNode() {
    bindOwnParameters();
    if (QX::ParticleSystem* system = QX::ParticleSystem::instancePtr()) system->setAutoUpdate(false);
}

ParticleSceneNode::ParticleSceneNode(const ParticleSceneNode& source, ISceneNode* newParent)
    : ISceneNode(source, newParent),
      mEmitCoef(source.mEmitCoef),
      mStencil(source.mStencil),
      mDistortion(source.mDistortion) {
    bindOwnParameters();
    // Any non-zero play value becomes 1 in the copy: a source holding 5 gives a clone holding 1.
    mPlay = source.mPlay != 0 ? 1 : 0;
    // The clone takes an effect of its own. Sharing the source's pointer would make both
    // destructors give the same effect back.
    if (!getFileName().empty()) setEffectFile(getFileName());
    if (mEffect) mEffect->mPosition = getGlobalPosition();
}

ParticleSceneNode::~ParticleSceneNode() { releaseEffect(); }

// The track receives the addresses of this object's members, so each constructor, the copying one
// included, has to bind its own fields.
void ParticleSceneNode::bindOwnParameters() {
    getTrack().bindParameter("emitCoef", &mEmitCoef);
    getTrack().bindParameter("play", &mPlay, false);
}

void ParticleSceneNode::releaseEffect() {
    if (!mEffect) return;
    // With no particle system left there is nobody to give the effect back to, and only the
    // pointer is dropped.
    if (QX::ParticleSystem* system = QX::ParticleSystem::instancePtr()) system->destroyFX(mEffect);
    mEffect = nullptr;
}

void ParticleSceneNode::setEffectFile(const std::string& fileName) {
    releaseEffect();
    if (QX::ParticleSystem* system = QX::ParticleSystem::instancePtr()) mEffect = system->createFX(fileName);
    if (mEffect) {
        // A recycled effect keeps its last owner's multipliers.
        for (QX::ParticleEmitter* emitter : mEffect->mParticleEmitters) {
            emitter->setAlpha(1.0f);
            emitter->setEmitCoef(mEmitCoef);
        }
        mEffect->update(0);
    }
    // The name is stored even when no effect was created, so a clone of this node tries the same
    // file again.
    setFileName(fileName);
}

// ---- the frame ----

void ParticleSceneNode::updateDerived(float dt) {
    ISceneNode::updateDerived(dt);
    if (!mEffect) return;
    // Any non-zero play value counts as on. The flag is rewritten on each update, so the false
    // left by onEnd lasts until the next call with a non-zero mPlay; from then on the isPlaying
    // test below is what holds the effect still.
    mEffect->mPlaying = mPlay != 0;
    // Placed before it advances, so particles are born at the node, not where the effect last was.
    mEffect->mPosition = getWorldMatrix().translationRow();
    // A disabled or stopped node still has its effect placed and flagged; only the advance is
    // skipped.
    if (isEnabled() && isPlaying()) mEffect->update(dt);
}

void ParticleSceneNode::setRotation(float degrees) { storeRotation(degrees); }

void ParticleSceneNode::setScaleX(float scale) { storeScale(scale, getScale().y); }

void ParticleSceneNode::setScaleY(float scale) { storeScale(getScale().x, scale); }

void ParticleSceneNode::onRewind() {
    if (!mEffect) return;
    mEffect->restart();  // the effect's animation back to 0, every emitter reset, playing again
    mEffect->update(0);
}

void ParticleSceneNode::onEnd() {
    if (mEffect) mEffect->mPlaying = false;
}

void ParticleSceneNode::render() {
    if (!mEffect || !isEnabled()) return;
    QX::RenderSystem& rs = QX::RenderSystem::instance();
    // The view first, so the masks are drawn under this node's view as sprite and text nodes do.
    applyCameraView();
    if (mStencil) beginAncestorMasks(*this);
    if (mDistortion) rs.beginDistortionPass();
    // The position is taken again so that a world matrix changed since the last updateDerived
    // counts; the emitters are given the address of this same member.
    mEffect->mPosition = getWorldMatrix().translationRow();
    // Apart from setEffectFile, this is where a changed coefficient reaches the emitters, so a
    // disabled node's emitters keep the old one until it is drawn again.
    for (QX::ParticleEmitter* emitter : mEffect->mParticleEmitters) emitter->setEmitCoef(mEmitCoef);
    for (QX::ParticleEmitter* emitter : mEffect->mParticleEmitters) emitter->render(&mEffect->mPosition);
    if (mStencil) endAncestorMasks();
    if (mDistortion) rs.endDistortionPass();
}

// ---- keys ----

void ParticleSceneNode::setKeyFrame(float x, float y, float z, float emitCoef, QX::Vector2f pivot, int32_t play,
                                    uint32_t frame) {
    SceneNodeAnimation& t = getTrack();
    // The key comes first because keyFrameIndex gives a negative number for a frame without one,
    // and the cast below would turn -1 into 4294967295.
    t.addKeyFrame(frame);
    const uint32_t k = static_cast<uint32_t>(t.keyFrameIndex(frame));
    t.getKey<float>("posX", k) = x;
    t.getKey<float>("posY", k) = y;
    t.getKey<float>("emitCoef", k) = emitCoef;
    t.getKey<QX::Vector2f>("pivotPoint", k) = pivot;
    t.getKey<float>("posZ", k) = z;
    t.getKey<int>("play", k) = play;
    // Scale and shear are not arguments: scale is fixed at 1 and shear is the node's present
    // matrix. A key made by copyKeyFrame therefore carries the current shear, not that of the
    // source key.
    t.getKey<float>("scaleX", k) = 1;
    t.getKey<float>("scaleY", k) = 1;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) t.getKey<float>(kShearParameters[r][c], k) = getShearMatrix().m[r][c];
    }
}

void ParticleSceneNode::storeKeyFrame(uint32_t frame) {
    setKeyFrame(getPosition().x, getPosition().y, getPosZ(), mEmitCoef, getPivot(), mPlay, frame);
}

void ParticleSceneNode::storeKeyFrame(float frame) {
    const float whole = std::trunc(frame);
    // The range is tested before the cast, since converting a float that does not fit uint32_t is
    // undefined. 12.9 gives 12, while negative numbers, NaN and anything from 2 to the power 32
    // upwards give 0.
    storeKeyFrame(whole > 0 && whole < 4294967296.0f ? static_cast<uint32_t>(whole) : 0u);
}

void ParticleSceneNode::setParametersAtFrame(uint32_t frame, const IFrameData& record) {
    ISceneNode::setParametersAtFrame(frame, record);
    SceneNodeAnimation& t = getTrack();
    const uint32_t k = static_cast<uint32_t>(t.keyFrameIndex(frame));
    if (const auto* own = dynamic_cast<const ParticleFrameData*>(&record)) {
        t.getKey<float>("emitCoef", k) = own->emitCoef;
        t.getKey<int>("play", k) = own->play;
    } else if (k == 0) {
        // The first key has none before it to repeat, so the node's current values are used.
        t.getKey<float>("emitCoef", k) = mEmitCoef;
        t.getKey<int>("play", k) = mPlay;
    } else {
        // A record of another kind says nothing about these two, so the preceding key is carried
        // on: with play 0 at key 2, such a record at key 3 gives play 0 there too.
        t.getKey<float>("emitCoef", k) = t.getKey<float>("emitCoef", k - 1);
        t.getKey<int>("play", k) = t.getKey<int>("play", k - 1);
    }
}

void ParticleSceneNode::copyKeyFrame(uint32_t from, uint32_t to) {
    SceneNodeAnimation& t = getTrack();
    const int source = t.keyFrameIndex(from);
    // An existing key at the target is left as it is, and a source frame without a key copies
    // nothing.
    if (t.hasKeyFrame(to) || source < 0) return;
    const uint32_t k = static_cast<uint32_t>(source);
    setKeyFrame(t.getKey<float>("posX", k), t.getKey<float>("posY", k), t.getKey<float>("posZ", k),
                t.getKey<float>("emitCoef", k), t.getKey<QX::Vector2f>("pivotPoint", k), t.getKey<int>("play", k), to);
}

void ParticleSceneNode::insertKeyFrame(uint32_t frame) {
    SceneNodeAnimation& t = getTrack();
    if (t.getKeyFrames().empty()) {
        storeKeyFrame(frame);
        return;
    }
    if (t.hasKeyFrame(frame)) return;
    // A negative index is raised to 0, which selects the first key. The play value is taken whole
    // from that key, while the other values are the track's current ones; the frame argument takes
    // no part in choosing either.
    const uint32_t k = static_cast<uint32_t>(std::max(t.findKeyIndex(), 0));
    setKeyFrame(getCurrentKeyValue<float>(this, "posX"), getCurrentKeyValue<float>(this, "posY"),
                getCurrentKeyValue<float>(this, "posZ"), getCurrentKeyValue<float>(this, "emitCoef"),
                getCurrentKeyValue<QX::Vector2f>(this, "pivotPoint"), t.getKey<int>("play", k), frame);
}

std::unique_ptr<IFrameData> ParticleSceneNode::createFrameData(int32_t frame, bool world) {
    return std::make_unique<ParticleFrameData>(this, frame, world);
}

// ---- snapshots ----

std::unique_ptr<ISceneNodeData> ParticleSceneNode::createNodeData(bool bake) {
    return snapshotAs<ParticleSceneNodeData>(bake);
}

void ParticleSceneNode::saveState(ISceneNodeData& data, bool bake) {
    ISceneNode::saveState(data, bake);
    auto* own = dynamic_cast<ParticleSceneNodeData*>(&data);
    if (!own) return;
    own->emitCoef = mEmitCoef;
    own->play = mPlay;
    own->stencil = mStencil;
    own->distortion = mDistortion;
}

void ParticleSceneNode::setState(const ISceneNodeData& data) {
    ISceneNode::setState(data);
    const auto* own = dynamic_cast<const ParticleSceneNodeData*>(&data);
    if (!own) return;
    // Nothing is pushed to the effect here: the play value takes hold at the next updateDerived
    // and the coefficient at the next render.
    mEmitCoef = own->emitCoef;
    mPlay = own->play;
    mStencil = own->stencil;
    mDistortion = own->distortion;
}

}  // namespace AE
