// The movie camera: activation frames, weights, setTime, its view and its snapshot.
#include "animationeditor/movie_camera.h"

#include <gtest/gtest.h>

#include "support/scene_builder.h"

namespace {

using AE::MovieCamera;
using QXTest::addKey;
using QXTest::addNode;
using QXTest::makeRoot;

// A frame is accepted only where the camera already has a key, so 30 is ignored. Adding 20, 10 and
// 10 again gives {10, 20}: the list stays sorted and free of duplicates.
TEST(MovieCamera, ActivationFramesAreKeyFramesInOrder) {
    auto root = makeRoot();
    auto& camera = addNode<MovieCamera>(*root, "camera");
    addKey(camera, 10, {});
    addKey(camera, 20, {});
    camera.addActivationFrame(30);
    EXPECT_TRUE(camera.getActivationFrames().empty());
    camera.addActivationFrame(20);
    camera.addActivationFrame(10);
    camera.addActivationFrame(10);
    EXPECT_EQ(camera.getActivationFrames(), (std::vector<int32_t>{10, 20}));

    // An activation moves with its key: 10 becomes 25 and is sorted in after 20. Removing key 20
    // takes its activation too, so none is left on a frame without a key.
    EXPECT_TRUE(camera.moveKeyFrame(10, 25));
    EXPECT_EQ(camera.getActivationFrames(), (std::vector<int32_t>{20, 25}));
    camera.removeKeyFrame(20);
    EXPECT_EQ(camera.getActivationFrames(), (std::vector<int32_t>{25}));
    EXPECT_FALSE(camera.hasKeyFrame(20));
    EXPECT_EQ(camera.getSize(), (QX::Vector2f{0.5f, 0.5f}));
    EXPECT_FALSE(camera.hitTest(0, 0));
}

// The weight is the time of the last activation passed, in seconds at 24 frames a second: frame 48
// gives 48 / 24 = 2. Steps of 0.25 are exact in binary, so eight of them reach exactly 2 s and the
// boundary check does not hang on rounding.
TEST(MovieCamera, WeightFollowsTheActivationsPassed) {
    auto root = makeRoot();
    auto& camera = addNode<MovieCamera>(*root, "camera");
    addKey(camera, 0, {});
    addKey(camera, 48, {});
    camera.addActivationFrame(48);
    camera.play();
    for (int i = 0; i < 8; ++i) root->update(0.25f);
    EXPECT_EQ(camera.getWeight(), 0.0f);  // exactly 2 s is not past it
    root->update(0.25f);
    EXPECT_EQ(camera.getWeight(), 2.0f);
    root->update(5.0f);
    EXPECT_EQ(camera.getWeight(), 2.0f);
}

TEST(MovieCamera, SetTimeReAimsTheCameras) {
    auto root = makeRoot();
    auto& first = addNode<MovieCamera>(*root, "first");
    auto& second = addNode<MovieCamera>(*root, "second");
    for (uint32_t f : {0u, 12u, 24u, 48u}) {
        addKey(first, f, {});
        addKey(second, f, {});
    }
    for (int32_t f : {12, 24, 48}) first.addActivationFrame(f);
    second.addActivationFrame(0);
    first.setTime(1.5f);
    EXPECT_EQ(first.getWeight(), 1.0f);
    EXPECT_EQ(root->getActiveCamera(), &first);  // 12 frames since frame 24 against 36 since frame 0
    first.play();
    // Four steps of 0.125 s from 1.5 s reach exactly 2 s, frame 48, which does not count as passed
    // yet. After setTime the later activations must still be waiting to fire.
    for (int i = 0; i < 4; ++i) root->update(0.125f);
    EXPECT_EQ(first.getWeight(), 1.0f);
    root->update(0.125f);  // 2.125 s: past frame 48
    EXPECT_EQ(first.getWeight(), 2.0f);
}

// Each run ends some frames past a cut, because steps of 1/24 s are not exact in binary. The stops
// are frame 30, then 8 and 32 after the rewind, then 56, which is frame 8 of the next pass through
// the 48-frame loop.
TEST(MovieCamera, CutsReplayAfterARewindAndALoop) {
    auto root = makeRoot();
    auto& a = addNode<MovieCamera>(*root, "a");
    auto& b = addNode<MovieCamera>(*root, "b");
    for (auto* c : {&a, &b}) {
        addKey(*c, 0, {});
        addKey(*c, 48, {});
    }
    addKey(a, 6, {});
    addKey(b, 24, {});
    a.addActivationFrame(6);
    b.addActivationFrame(24);
    root->setLoop(true);
    a.setLoop(true);
    b.setLoop(true);
    root->play();
    const auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) root->update(1.0f / 24.0f);
    };
    run(30);
    EXPECT_EQ(root->getActiveCamera(), &b);
    root->rewindToBegin();
    run(8);
    EXPECT_EQ(root->getActiveCamera(), &a);  // a cuts in again
    run(24);
    EXPECT_EQ(root->getActiveCamera(), &b);
    run(24);  // past the loop's end: a again
    EXPECT_EQ(root->getActiveCamera(), &a);
}

TEST(MovieCamera, DeletedCameraLeavesNoActiveCameraBehind) {
    auto root = makeRoot();
    auto& group = addNode(*root, "group");
    auto* camera = &addNode<MovieCamera>(group, "camera");
    // Group and root both point at the camera, but only the group is its parent. Deleting it has
    // to clear the pointer further up as well, or the root would keep a dangling one.
    group.setActiveCamera(camera);
    root->setActiveCamera(camera);
    delete camera;
    EXPECT_EQ(group.getActiveCamera(), nullptr);
    EXPECT_EQ(root->getActiveCamera(), nullptr);

    MovieCamera loose;  // no parent: setTime has no parent to aim
    loose.setTime(1.0f);
}

TEST(MovieCamera, ViewAndKeysFromThePlacement) {
    auto root = makeRoot();
    auto& camera = addNode<MovieCamera>(*root, "camera");
    camera.setPosition({100, -20});
    camera.setRotation(15);
    camera.setScaleX(2);
    // The world shifts against the camera, so the offsets are the negated position, while angle
    // and scale pass through unchanged.
    EXPECT_EQ(camera.getView().offsetX, -100.0f);
    EXPECT_EQ(camera.getView().offsetY, 20.0f);
    EXPECT_EQ(camera.getView().angle, 15.0f);
    EXPECT_EQ(camera.getView().scaleX, 2.0f);

    root->setActiveCamera(&camera);
    camera.storeKeyFrame(6);  // the root's active camera: the key frame also activates it
    EXPECT_EQ(camera.getActivationFrames(), (std::vector<int32_t>{6}));
    // The second argument is the index of the key, not its frame: index 0 is the key stored at
    // frame 6.
    EXPECT_EQ(camera.getTrack().getKey<float>("posX", 0), 100.0f);
    EXPECT_EQ(camera.getTrack().getKey<float>("scaleX", 0), 2.0f);

    camera.setParallaxEnabled(true);
    auto snapshot = camera.createNodeData(false);
    auto* data = dynamic_cast<AE::CameraData*>(snapshot.get());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->activationFrameCount, 1);
    // Flag and activation are both changed after the snapshot, so the checks below pass only if
    // setState puts them back.
    camera.setParallaxEnabled(false);
    camera.removeActivationFrame(6);
    camera.setState(*snapshot);
    EXPECT_TRUE(camera.getParallaxEnabled());
    EXPECT_EQ(camera.getActivationFrames(), (std::vector<int32_t>{6}));

    // A plain snapshot sets the base fields only.
    AE::ISceneNode plain;
    plain.setPosition({1, 2});
    camera.setState(*plain.createNodeData(false));
    EXPECT_EQ(camera.getPosition(), (QX::Vector2f{1, 2}));
    EXPECT_TRUE(camera.getParallaxEnabled());

    // Copies of a camera are plain nodes.
    AE::ISceneNode* copy = camera.clone(root.get());
    EXPECT_EQ(copy->kind(), AE::NodeKind::Plain);
}

}  // namespace
