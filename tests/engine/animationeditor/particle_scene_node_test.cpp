// The particle scene node: the effect plays with the scene, restarts at the first frame, freezes at
// the end and while play is 0, follows the node's world position only, and its keys and copies.
#include "animationeditor/particle_scene_node.h"

#include <gtest/gtest.h>

#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "support/particle_test_world.h"
#include "support/scene_builder.h"
#include "support/scene_world.h"

namespace {

using AE::ParticleSceneNode;

// Twenty particles a second that live ten seconds.
std::string steadyEffect() {
    // At 20 particles a second living 10 s, at most 200 are alive, which is the limit set here.
    // The tests run for a few seconds at most, so no particle dies during them: a count that
    // stands still means that nothing was emitted.
    return "<root><ParticleFX class_name=\"\"><mParticleEmitters sz=\"1\"><e0 class_name=\"ParticlePointEmitter\">"
           "<mMaxParticlesCount v=\"200\"/>" +
           QXTest::flatCurve("mEmitRate", "20") + QXTest::flatCurve("mInitialLifeTime", "10") +
           QXTest::flatColorCurve("mParticleColor", 255, 255, 255, 255) + QXTest::flatCurve("mInitialScaleX", "1") +
           QXTest::flatCurve("mInitialScaleY", "1") +
           "<mEmitterLifeTime v=\"-1\"/><mLooped v=\"true\"/></e0></mParticleEmitters>"
           "<mAnimationFilename v=\"\"/><mLoopedAnimation v=\"true\"/></ParticleFX></root>";
}

class ParticleSceneNodeTest : public ::testing::Test {
protected:
    // The effect must be in the file system before a node asks for it by name in addParticles.
    ParticleSceneNodeTest() { world.files().addFile("steady_fx", steadyEffect()); }
    ParticleSceneNode& addParticles(AE::ISceneNode& parent, const QXTest::NodePlacement& p = {}) {
        auto& node = QXTest::addNode<ParticleSceneNode>(parent, "fx", p);
        node.setEffectFile("steady_fx");
        return node;
    }
    // Reads the first emitter, the only one steadyEffect defines. The node must have an effect:
    // there is no null check here.
    static int alive(const ParticleSceneNode& node) { return node.getEffect()->mParticleEmitters[0]->mAliveCount; }
    // One update per animation frame at 24 frames a second, so run(root, 24) plays one second.
    static void run(AE::ISceneNode& root, int frames) {
        for (int i = 0; i < frames; ++i) root.update(1.0f / 24.0f);
    }
    QXTest::SceneWorld world;
};

TEST_F(ParticleSceneNodeTest, PlayKeysRunTheEffectThenFreezeIt) {
    EXPECT_TRUE(world.particles().autoUpdate());
    auto root = QXTest::makeRoot();
    ParticleSceneNode& node = addParticles(*root);
    EXPECT_FALSE(world.particles().autoUpdate());  // scenes advance their effects themselves
    ASSERT_NE(node.getEffect(), nullptr);
    EXPECT_EQ(node.getFileName(), "steady_fx");
    // The last two arguments are the play value and the frame: play 1 at frame 0, play 0 at frame
    // 24. Play is a stepped parameter, so it stays 1 up to frame 24 instead of fading.
    node.setKeyFrame(0, 0, 0, 1, {0, 0}, 1, 0);
    node.setKeyFrame(0, 0, 0, 1, {0, 0}, 0, 24);
    root->play();
    run(*root, 12);
    const int half = alive(node);
    EXPECT_GT(half, 0);
    // These 14 frames end at frame 26, past the key that stops the effect, so the count and the
    // time read next are already the frozen ones. The exact comparison of the times works because
    // nothing is added to them any more.
    run(*root, 14);
    const int full = alive(node);
    EXPECT_GT(full, half);
    const float time = node.getEffect()->mParticleEmitters[0]->mTime;
    run(*root, 24);  // play is 0 from frame 24 on
    EXPECT_EQ(alive(node), full);
    EXPECT_EQ(node.getEffect()->mParticleEmitters[0]->mTime, time);
    EXPECT_FALSE(node.getEffect()->mPlaying);
}

TEST_F(ParticleSceneNodeTest, RewindClearsAndTheEndFreezes) {
    auto root = QXTest::makeRoot();
    ParticleSceneNode& node = addParticles(*root);
    node.setKeyFrame(0, 0, 0, 1, {0, 0}, 1, 0);
    node.setKeyFrame(0, 0, 0, 1, {0, 0}, 1, 48);  // the end is frame 48, not the first frame
    root->play();
    run(*root, 24);
    const int count = alive(node);
    ASSERT_GT(count, 0);
    // Going to the end stops the effect but keeps its particles, although the key there has play
    // 1. Going to the beginning drops them and starts the effect afresh.
    root->rewindToEnd();
    EXPECT_FALSE(node.getEffect()->mPlaying);
    EXPECT_EQ(alive(node), count);
    root->rewindToBegin();
    EXPECT_EQ(alive(node), 0);
    EXPECT_TRUE(node.getEffect()->mPlaying);
}

TEST_F(ParticleSceneNodeTest, ZeroEmissionStopsNewParticles) {
    auto root = QXTest::makeRoot();
    ParticleSceneNode& node = addParticles(*root);
    // Half a second of emission first, so that there are particles to count. The node has no keys,
    // so no track value replaces the coefficient set by hand below.
    root->play();
    run(*root, 12);
    node.setEmitCoef(0);
    node.render();  // the emitters take the coefficient when drawn
    const int count = alive(node);
    run(*root, 24);
    EXPECT_EQ(alive(node), count);
}

TEST_F(ParticleSceneNodeTest, OnlyTheWorldPositionMovesTheEffect) {
    auto root = QXTest::makeRoot("root", {.position = {100, 50}});
    ParticleSceneNode& node = addParticles(*root, {.position = {10, 5}});
    const AE::Matrix3 before = node.getWorldMatrix();
    node.setRotation(45);
    node.setScaleX(3);
    EXPECT_EQ(node.getWorldMatrix(), before);  // stored only
    EXPECT_EQ(node.getRotation(), 45.0f);
    EXPECT_EQ(node.getSize(), (QX::Vector2f{64, 64}));
    // (110, 55) is the node's own world position, 100 + 10 and 50 + 5, and even there it is not
    // hit.
    EXPECT_FALSE(node.hitTest(110, 55));
    // An update of zero seconds brings the tree up to date without advancing the animation.
    root->update(0);
    node.render();
    EXPECT_EQ(node.getEffect()->mPosition, node.getWorldMatrix().translationRow());
}

TEST_F(ParticleSceneNodeTest, DisabledNodesNeitherAdvanceNorDraw) {
    auto root = QXTest::makeRoot();
    ParticleSceneNode& node = addParticles(*root);
    root->play();
    run(*root, 6);
    node.setEnabled(false);
    // The time is read after disabling. Six more frames must leave it as it is, and after enabling
    // it must grow again.
    const float time = node.getEffect()->mParticleEmitters[0]->mTime;
    run(*root, 6);
    EXPECT_EQ(node.getEffect()->mParticleEmitters[0]->mTime, time);
    node.setEnabled(true);
    run(*root, 6);
    EXPECT_GT(node.getEffect()->mParticleEmitters[0]->mTime, time);

    // A node whose effect cannot be loaded stays in the tree with a null effect. Rewinding,
    // updating and rendering must all cope with that.
    ParticleSceneNode& missing = QXTest::addNode<ParticleSceneNode>(*root, "missing");
    missing.setEffectFile("no_such_fx");
    EXPECT_EQ(missing.getEffect(), nullptr);
    root->rewindToBegin();
    root->rewindToEnd();
    run(*root, 2);
    missing.render();
}

TEST_F(ParticleSceneNodeTest, GlobalParticlesAreBornAtTheNodeFromTheFirstFrame) {
    std::string global = steadyEffect();
    // Replacing zero characters inserts the setting in front of the emitter's life time and leaves
    // the rest of the effect as it was.
    global.replace(global.find("<mEmitterLifeTime"), 0, "<mGlobalCoords v=\"true\"/>");
    world.files().addFile("global_fx", global);
    auto root = QXTest::makeRoot("root", {.position = {300, 200}});
    auto& node = QXTest::addNode<ParticleSceneNode>(*root, "fx", {.position = {10, 20}});
    node.setEffectFile("global_fx");
    ASSERT_NE(node.getEffect(), nullptr);
    ASSERT_TRUE(node.getEffect()->mParticleEmitters[0]->mGlobalCoords);
    root->play();
    // One step of 0.1 s at 20 a second emits the first particles, before any render. The update
    // itself must hand the node's position to the effect first: they have to appear at 300 + 10
    // and 200 + 20, not at the origin.
    root->update(0.1f);
    const QX::ParticleEmitter& e = *node.getEffect()->mParticleEmitters[0];
    ASSERT_GT(e.mAliveCount, 0);
    EXPECT_NEAR(e.mParticles[0].position.x, 310, 1e-3f);
    EXPECT_NEAR(e.mParticles[0].position.y, 220, 1e-3f);
}

TEST_F(ParticleSceneNodeTest, KeysRecordsSnapshotsAndCopies) {
    auto root = QXTest::makeRoot();
    ParticleSceneNode& node = addParticles(*root, {.scale = {2, 3}});
    node.setRotation(30);
    node.storeKeyFrame(0u);
    node.setRotation(60);
    node.storeKeyFrame(10.7f);  // truncated to 10
    auto& t = node.getTrack();
    EXPECT_EQ(node.getKeyFrames(), (std::vector<uint32_t>{0, 10}));
    EXPECT_EQ(t.getKey<float>("scaleX", 1), 1.0f);  // scales of 1 whatever the node's
    EXPECT_EQ(t.getKey<float>("rotation", 1), 0.0f);  // rotation repeats the last key, never written

    node.setPlay(0);
    // The new key goes between 0 and 10, so index 1 now means frame 5 and the key of frame 10
    // moves to index 2.
    node.insertKeyFrame(5);
    EXPECT_EQ(t.getKey<int>("play", 1), 1);  // the key in force (frame 0), not the node's value

    auto record = node.createFrameData(10, false);
    auto* own = dynamic_cast<AE::ParticleFrameData*>(record.get());
    ASSERT_NE(own, nullptr);
    // The node's play was set to 0 after this key was stored, so the 1 comes from the track.
    EXPECT_EQ(own->play, 1);
    EXPECT_EQ(own->getDataSize(), 132);

    node.setStencil(true);
    auto snapshot = node.createNodeData(false);
    node.setStencil(false);
    node.setState(*snapshot);
    EXPECT_TRUE(node.getStencil());

    node.setPlay(5);
    node.setEmitCoef(0.25f);
    auto* copy = dynamic_cast<ParticleSceneNode*>(node.clone(root.get()));
    ASSERT_NE(copy, nullptr);
    // The copy has an effect instance of its own, so playing one node does not advance the other.
    // Emission and stencil carry over, while the 5 set as play arrives as 1.
    ASSERT_NE(copy->getEffect(), nullptr);
    EXPECT_NE(copy->getEffect(), node.getEffect());
    EXPECT_EQ(copy->getPlay(), 1);
    EXPECT_EQ(copy->getEmitCoef(), 0.25f);
    EXPECT_TRUE(copy->getStencil());
}

}  // namespace
