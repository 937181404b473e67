// Playback of scene nodes: play ranges, loops, stop, rewind, frames, the per-frame update and the
// key editing operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "animationeditor/scene_node.h"
#include "support/scene_builder.h"

namespace {

using AE::ISceneNode;
using QXTest::addKey;
using QXTest::addNode;
using QXTest::makeRoot;

// A node moving along x from 0 at frame 0 to 480 at frame 48 (10 units a frame).
std::unique_ptr<ISceneNode> mover() {
    auto node = makeRoot("mover");
    addKey(*node, 0, {.position = {0, 0}});
    addKey(*node, 48, {.position = {480, 0}});
    return node;
}

// Each step is one frame at the 24 frames a second the keys are counted in. 1/24 has no exact
// float, so the summed time drifts a little, and positions reached through this helper are
// compared with a tolerance.
void run(ISceneNode& node, int frames) {
    for (int i = 0; i < frames; ++i) node.update(1.0f / 24.0f);
}

TEST(ScenePlayback, PlayRangeForwardsAndBackwardsStopsAtItsEnd) {
    auto node = mover();
    // The bounds are given high end first; the range still comes out as 24 to 48.
    node->playRange(48, 24, false);
    EXPECT_EQ(node->getRangeStart(), 24);
    EXPECT_EQ(node->getRangeEnd(), 48);
    // A zero step evaluates the tree at its present time without moving it, which shows where the
    // range starts: frame 24, so x is 240.
    node->update(0);
    EXPECT_NEAR(node->getPosition().x, 240, 1e-3f);
    // 30 steps exceed the 24 frames of the range. The surplus is dropped and the node rests on the
    // last frame, x 480, with its track inactive too.
    run(*node, 30);
    EXPECT_FALSE(node->isPlaying());
    EXPECT_NEAR(node->getPosition().x, 480, 1e-3f);
    EXPECT_FALSE(node->getTrack().active);

    // Reversed, the same kind of range starts from its high end, frame 36, so x is 360 before the
    // first real step.
    node->playRange(12, 36, true);
    node->update(0);
    EXPECT_NEAR(node->getPosition().x, 360, 1e-3f);
    run(*node, 10);
    EXPECT_TRUE(node->isPlaying());
    EXPECT_NEAR(node->getPosition().x, 260, 1e-2f);
    // 10 steps led from frame 36 to 26; 20 more would reach frame 6, but the range ends at 12,
    // hence x 120.
    run(*node, 20);
    EXPECT_FALSE(node->isPlaying());
    EXPECT_NEAR(node->getPosition().x, 120, 1e-3f);
}

TEST(ScenePlayback, EmptyRangeLoopsAndStopKeepsTheLastValues) {
    auto node = mover();
    node->setLoop(true);
    node->playRange(0, 0, false);  // no range at all
    run(*node, 60);
    EXPECT_TRUE(node->isPlaying());
    EXPECT_NEAR(node->getPosition().x, 120, 1e-2f);  // 60 frames = one loop of 48 and 12 more

    // Stopping sets the time back to 0 but does not evaluate the keys, so time and position
    // disagree until the next update.
    node->stop();
    EXPECT_FALSE(node->isPlaying());
    EXPECT_EQ(node->getTrack().time, 0.0f);
    EXPECT_NEAR(node->getPosition().x, 120, 1e-2f);  // nothing evaluated yet
    node->rewindToBegin();
    node->update(0);
    EXPECT_EQ(node->getPosition().x, 0.0f);
}

TEST(ScenePlayback, FramesRewindAndTime) {
    // The hooks note the track's time at the moment they are called, which pins down their order
    // relative to the change of time.
    struct Probe : ISceneNode {
        std::vector<std::string> calls;
        void onRewind() override { calls.push_back("rewind@" + std::to_string(getTrack().time)); }
        void onEnd() override { calls.push_back("end@" + std::to_string(getTrack().time)); }
    };
    Probe probe;
    addKey(probe, 0, {.position = {0, 0}});
    addKey(probe, 47, {.position = {470, 0}});
    probe.setLoop(true);
    // The period here is the last key frame plus one, 48, so frame 50 becomes frame 2 and x is 20.
    probe.setFrame(50);  // 50 modulo 48
    EXPECT_NEAR(probe.getPosition().x, 20, 1e-3f);
    // Written straight into the track, so that the time the rewind hook sees is a known value
    // other than 0.
    probe.getTrack().time = 1.0f;
    probe.setFrame(0);
    probe.rewindToEnd();
    // onRewind still sees the old time of 1 second, so it runs before the reset. onEnd sees 47/24
    // = 1.958333, so it runs after the time is set. The earlier setFrame(50) called neither hook.
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"rewind@1.000000", "end@1.958333"}));
    EXPECT_NEAR(probe.getPosition().x, 470, 1e-3f);

    // A looping node whose last key frame is the largest frame number: the period needs 64 bits.
    ISceneNode far;
    addKey(far, 0, {.position = {0, 0}});
    addKey(far, 0xFFFFFFFFu, {.position = {1, 0}});
    far.setLoop(true);
    // In 32 bits 0xFFFFFFFF + 1 wraps to 0, and a modulo by 0 is undefined. With the full period
    // frame 5 stays frame 5.
    far.setFrame(5);
    EXPECT_FLOAT_EQ(far.getTrack().time, 5.0f / 24.0f);

    auto root = mover();
    ISceneNode& child = addNode(*root, "child");
    addKey(child, 0, {});
    addKey(child, 96, {.position = {0, 960}});
    ISceneNode& grandchild = addNode(child, "grandchild");
    addKey(grandchild, 0, {});
    addKey(grandchild, 96, {.position = {0, 960}});
    // This reaches the direct children and stops there: the child moves 10 units a frame to y 240,
    // while the grandchild's time stays 0.
    root->setFrameWithChildren(24);
    EXPECT_NEAR(root->getPosition().x, 240, 1e-3f);
    EXPECT_NEAR(child.getPosition().y, 240, 1e-3f);
    EXPECT_EQ(grandchild.getTrack().time, 0.0f);

    // setTime, by contrast, goes down the whole tree: 3 seconds is frame 72, so the grandchild's y
    // is 720. The root takes the time although its own keys end at 2 seconds.
    root->setTime(3.0f);
    EXPECT_FLOAT_EQ(root->getMaxTime(), 3.0f);
    EXPECT_NEAR(grandchild.getPosition().y, 720, 1e-3f);
    // A negative time is clamped to 0.
    root->setTime(-1.0f);
    EXPECT_EQ(root->getMaxTime(), 0.0f);
}

TEST(ScenePlayback, UpdateAnimatesTheSubtreeAndDisabledRootsOnlyKeepTime) {
    auto root = mover();
    ISceneNode& child = addNode(*root, "child");
    addKey(child, 0, {.position = {0, 0}});
    addKey(child, 24, {.position = {0, 100}});
    root->play();
    // Playing the root plays the child as well. After 12 frames the root is at 12 * 10 = 120 and
    // the child at half of its 100.
    run(*root, 12);
    EXPECT_NEAR(root->getPosition().x, 120, 1e-3f);
    EXPECT_NEAR(child.getPosition().y, 50, 1e-3f);
    // The child's own x is 0, so the 120 in its world matrix comes from the parent's position of
    // the same update.
    EXPECT_NEAR(child.getWorldMatrix().translationRow().x, 120, 1e-3f);

    // update(0) re-evaluates a stopped tree at its current time.
    root->stop();
    // The two times differ on purpose: the child must be evaluated at its own 0.25 seconds, frame
    // 6 and y 25, and not at the root's time.
    root->getTrack().time = 0.5f;
    child.getTrack().time = 0.25f;
    root->update(0);
    EXPECT_NEAR(root->getPosition().x, 120, 1e-3f);
    EXPECT_NEAR(child.getPosition().y, 25, 1e-3f);

    root->play();
    root->setEnabled(false);
    // Both values are taken after disabling, so the update below is the sole cause of a
    // difference: the clock runs on and the keys are not applied.
    const float before = root->getTrack().time;
    const float x = root->getPosition().x;
    root->update(0.5f);
    EXPECT_FLOAT_EQ(root->getTrack().time, before + 0.5f);
    EXPECT_EQ(root->getPosition().x, x);

    root->setEnabled(true);
    root->play(true);
    EXPECT_TRUE(root->isReverse());
    // The second argument passes the change on to the children. Pausing this way leaves the track
    // active, unlike a range that ran to its end.
    root->setPlaying(false, true);
    EXPECT_FALSE(child.isPlaying());
    EXPECT_TRUE(child.getTrack().active);
}

TEST(ScenePlayback, KeyEditing) {
    auto node = mover();
    node->setPosition({7, 8});
    node->setRotation(30);
    // Stores the node's current values, set by hand above, as a key. getKey counts keys in frame
    // order, so the new one is index 1, between frames 0 and 48.
    node->storeKeyFrame(10);
    EXPECT_TRUE(node->hasKeyFrame(10));
    EXPECT_EQ(node->getTrack().getKey<float>("posX", 1), 7.0f);
    EXPECT_EQ(node->getTrack().getKey<float>("rotation", 1), 30.0f);

    node->copyKeyFrame(10, 48);  // onto an existing key frame: nothing
    EXPECT_EQ(node->getTrack().getKey<float>("posX", 2), 480.0f);
    node->copyKeyFrame(11, 60);  // from a frame without a key: nothing
    EXPECT_FALSE(node->hasKeyFrame(60));
    node->copyKeyFrame(10, 60);
    EXPECT_EQ(node->getTrack().getKey<float>("posX", 3), 7.0f);

    node->getTrack().setTime(0.0f);
    node->insertKeyFrame(5);  // takes the key in force now (frame 0)
    EXPECT_EQ(node->getKeyFrames(), (std::vector<uint32_t>{0, 5, 10, 48, 60}));
    // The result tells a copied key from a blend: halfway between x 0 at frame 0 and x 7 at frame
    // 10, a blend would give 3.5.
    EXPECT_EQ(node->getTrack().getKey<float>("posX", 1), 0.0f);

    // Frame 48 is taken, so the moved key lands on 49 and the key at 48 keeps its place; the call
    // still reports success.
    EXPECT_TRUE(node->moveKeyFrame(60, 48));
    EXPECT_EQ(node->getKeyFrames(), (std::vector<uint32_t>{0, 5, 10, 48, 49}));
    node->removeKeyFrame(5);
    // Frame 6 has no key, so removing it changes nothing.
    node->removeKeyFrame(6);
    EXPECT_EQ(node->getKeyFrames(), (std::vector<uint32_t>{0, 10, 48, 49}));

    ISceneNode bare;
    bare.setPosition({3, 0});
    bare.insertKeyFrame(4);  // no key in force: the node's own values
    EXPECT_EQ(bare.getTrack().getKey<float>("posX", 0), 3.0f);
}

// A tree of three levels, turned, scaled, sheared, tinted and partly disabled: one update leaves every
// node as animating the tree, then composing its matrices, then deriving its colours does.
TEST(ScenePlayback, OneUpdateMatchesTheSeparatePasses) {
    // Called twice to get two equal trees, one for each way of updating. A node added here is
    // covered by both without further changes.
    auto build = [] {
        auto root = makeRoot("root");
        addKey(*root, 0, {.position = {10, 20}, .rotation = 0, .color = QX::Color(0xFF808080u)});
        addKey(*root, 24, {.position = {50, 0}, .rotation = 90, .scale = {2, 1}, .color = QX::kWhite});
        ISceneNode& a = addNode(*root, "a");
        addKey(a, 0, {.position = {5, 5}, .scale = {1, 3}, .pivot = {4, 4}});
        addKey(a, 12, {.position = {-5, 15}, .rotation = -30, .color = QX::Color(0x80FF0000u)});
        AE::Matrix3 shear;
        shear.m[0][1] = 0.5f;
        ISceneNode& b = addNode(a, "b");
        addKey(b, 0, {.position = {1, 2}, .shear = shear});
        addKey(b, 36, {.position = {30, -2}, .rotation = 45, .color = QX::Color(0x4000FF00u)});
        ISceneNode& c = addNode(*root, "c");
        addKey(c, 0, {.position = {0, 0}});
        addKey(c, 24, {.position = {100, 100}, .color = QX::Color(0xFF0000FFu)});
        addNode(c, "unkeyed", {.position = {3, 3}, .rotation = 10});
        c.setEnabled(false);
        root->play();
        // The last key of this node is frame 36. The 60 steps below, one of them zero, add up to
        // 59/30 seconds, about 47 frames, so its loop wraps once during the run.
        b.setLoop(true);
        return root;
    };
    auto together = build();
    auto apart = build();
    // Both lists are filled by the same walk over equally built trees, so index i names the same
    // node in each.
    std::vector<ISceneNode*> one, other;
    together->collectTree(one);
    apart->collectTree(other);
    ASSERT_EQ(one.size(), other.size());
    for (int frame = 0; frame < 60; ++frame) {
        // One zero step in the middle covers re-evaluation without a change of time.
        const float dt = frame == 30 ? 0.0f : 1.0f / 30.0f;
        together->update(dt);
        // The order is fixed: matrices are composed from the values the keys have just set, and
        // the derived step comes after both.
        apart->animate(dt);
        apart->updateWorldTransform();
        apart->updateDerivedRecursive(dt);
        apart->selectActiveCamera();
        for (size_t i = 0; i < one.size(); ++i) {
            SCOPED_TRACE(one[i]->getName() + " at frame " + std::to_string(frame));
            // A comparison of bytes, not of nearly equal floats: a single update has to do the
            // same arithmetic in the same order as the separate passes.
            EXPECT_EQ(std::memcmp(&one[i]->getWorldMatrix(), &other[i]->getWorldMatrix(), sizeof(AE::Matrix3)), 0);
            EXPECT_EQ(one[i]->getDerivedColor().value, other[i]->getDerivedColor().value);
            EXPECT_EQ(one[i]->getTrack().time, other[i]->getTrack().time);
        }
    }
}

}  // namespace
