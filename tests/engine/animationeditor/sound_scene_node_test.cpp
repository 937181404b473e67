// The sound scene node on OpenAL's loopback device: keyed starts and stops, fades, one instance per
// switch-on, scene stops, shared sounds, and a reused handle left alone.
#include "animationeditor/sound_scene_node.h"

#include <gtest/gtest.h>

#include "support/scene_builder.h"
#include "support/sound_world.h"

namespace {

using AE::SoundSceneNode;

class SoundSceneNodeTest : public ::testing::Test {
protected:
    SoundSceneNodeTest() {
        world.addFile("tone_ogg", QXTest::oggTone(44100 * 4));
        world.addFile("click_ogg", QXTest::oggTone(100));
        world.addFile("other_ogg", QXTest::oggTone(44100 * 4));
    }
    SoundSceneNode& addSound(AE::ISceneNode& parent, const std::string& file, int group = 1) {
        auto& node = QXTest::addNode<SoundSceneNode>(parent, file);
        node.setSoundGroup(group);
        node.setFileName(file);
        node.loadSound();
        return node;
    }
    // One scene frame, then the sound manager's update and a mixed block.
    double frame(AE::ISceneNode& root) {
        root.update(1.0f / 24.0f);
        world.sounds().update();
        return world.render(1837);  // about 1/24 s
    }
    QXTest::SoundWorld world;
};

TEST_F(SoundSceneNodeTest, PlayKeysStartAndStopTheInstance) {
    auto root = QXTest::makeRoot();
    SoundSceneNode& node = addSound(*root, "tone_ogg");
    ASSERT_GT(node.getSoundId(), 0);
    node.setKeyFrame(0, 0, 1);
    node.setKeyFrame(12, 1, 1);
    node.setKeyFrame(36, 0, 1);
    root->play();
    for (int f = 1; f < 12; ++f) EXPECT_EQ(frame(*root), 0.0) << f;
    EXPECT_EQ(node.getHandle(), 0u);
    frame(*root);  // frame 12, give or take the clock's rounding
    if (node.getHandle() == 0) frame(*root);
    ASSERT_NE(node.getHandle(), 0u);
    const uint32_t handle = node.getHandle();
    EXPECT_TRUE(world.log().contains("SoundSceneNode::updateDerived, createAndPlay(mID " +
                                     std::to_string(node.getSoundId()) + "); handle = " + std::to_string(handle) + " B "));
    EXPECT_GT(frame(*root), 0.01);
    for (int f = 15; f < 36; ++f) frame(*root);
    EXPECT_TRUE(world.sounds().isPlaying(handle));
    frame(*root);  // frame 36
    if (node.getHandle() != 0) frame(*root);
    EXPECT_EQ(node.getHandle(), 0u);
    EXPECT_TRUE(world.log().contains("SoundSceneNode::updateDerived, stop(mHandle " + std::to_string(handle) + "); A"));
    EXPECT_FALSE(world.sounds().isPlaying(handle));
}

TEST_F(SoundSceneNodeTest, VolumeKeysFadeThePlayingInstance) {
    auto root = QXTest::makeRoot();
    SoundSceneNode& node = addSound(*root, "tone_ogg");
    node.setKeyFrame(0, 1, 1.0f);
    node.setKeyFrame(24, 1, 0.0f);
    root->play();
    std::vector<double> levels;
    for (int f = 0; f < 24; ++f) levels.push_back(frame(*root));
    EXPECT_GT(levels[2], levels[12]);
    EXPECT_GT(levels[12], levels[22]);
    EXPECT_LT(levels[23], levels[2] * 0.2);
}

TEST_F(SoundSceneNodeTest, AnEndedInstanceStartsAgainOnlyAfterPlayTurnsOff) {
    auto root = QXTest::makeRoot();
    SoundSceneNode& node = addSound(*root, "click_ogg");
    node.setKeyFrame(0, 1, 1);
    node.setKeyFrame(24, 0, 1);
    node.setKeyFrame(30, 1, 1);
    root->play();
    frame(*root);
    const uint32_t first = node.getHandle();
    ASSERT_NE(first, 0u);
    for (int f = 1; f < 24; ++f) frame(*root);  // the click ended long ago
    EXPECT_FALSE(world.sounds().isPlaying(first));
    const std::string started = "createAndPlay(mID";
    size_t starts = 0;
    for (const auto& line : world.log().lines()) starts += line.find(started) != std::string::npos;
    EXPECT_EQ(starts, 1u);
    for (int f = 24; f < 31; ++f) frame(*root);  // off at 24, on again at 30
    starts = 0;
    for (const auto& line : world.log().lines()) starts += line.find(started) != std::string::npos;
    EXPECT_EQ(starts, 2u);
}

TEST_F(SoundSceneNodeTest, StoppingOrNotPlayingEndsTheInstance) {
    auto root = QXTest::makeRoot();
    SoundSceneNode& node = addSound(*root, "tone_ogg");
    node.setKeyFrame(0, 1, 1);
    root->play();
    frame(*root);
    uint32_t handle = node.getHandle();
    ASSERT_NE(handle, 0u);
    root->stop();
    EXPECT_EQ(node.getHandle(), 0u);
    EXPECT_EQ(node.getPlay(), 0);
    EXPECT_FALSE(world.sounds().isPlaying(handle));
    EXPECT_TRUE(world.log().contains("SoundSceneNode::stopDerived, stop(mHandle " + std::to_string(handle) + "); "));

    root->play();
    frame(*root);  // the play key turns it on again: a new instance
    ASSERT_NE(node.getHandle(), 0u);
    handle = node.getHandle();
    node.setPlaying(false, false);  // the node alone stops
    EXPECT_EQ(node.getHandle(), 0u);
    EXPECT_FALSE(world.sounds().isPlaying(handle));

    // A range that ends leaves the node not playing with its instance sounding: the next update
    // stops it and clears play.
    root->playRange(0, 6, false);
    frame(*root);
    handle = node.getHandle();
    ASSERT_NE(handle, 0u);
    for (int f = 0; f < 8 && node.isPlaying(); ++f) frame(*root);
    EXPECT_FALSE(node.isPlaying());
    EXPECT_EQ(node.getHandle(), 0u);
    EXPECT_EQ(node.getPlay(), 0);
    EXPECT_FALSE(world.sounds().isPlaying(handle));
    EXPECT_TRUE(world.log().contains("SoundSceneNode::updateDerived, stop(mHandle " + std::to_string(handle) + "); C "));
}

TEST_F(SoundSceneNodeTest, TwoNodesShareOneLoadedSound) {
    auto root = QXTest::makeRoot();
    SoundSceneNode& a = addSound(*root, "tone_ogg");
    SoundSceneNode* b = &addSound(*root, "tone_ogg");
    EXPECT_EQ(a.getSoundId(), b->getSoundId());
    delete b;
    EXPECT_NE(world.sounds().soundBuffer(static_cast<unsigned>(a.getSoundId())), nullptr);

    // A file that is not there still gets an id, which plays silence.
    SoundSceneNode missing;
    missing.setFileName("no_such_ogg");
    missing.loadSound();
    EXPECT_GT(missing.getSoundId(), 0);
}

TEST_F(SoundSceneNodeTest, AReusedHandleIsLeftAlone) {
    auto root = QXTest::makeRoot();
    SoundSceneNode& node = addSound(*root, "click_ogg");
    node.setKeyFrame(0, 1, 1);
    root->play();
    frame(*root);
    const uint32_t mine = node.getHandle();
    ASSERT_NE(mine, 0u);
    for (int i = 0; i < 8; ++i) frame(*root);  // ended and released by the manager
    ASSERT_EQ(world.sounds().instanceSerial(mine), 0u);
    // Other sounds take handles in rotation until one gets the click's old handle.
    const unsigned other = world.sounds().loadSound({"other_ogg", 1, 1.0f, true, 0});
    uint32_t reused = 0;
    for (int i = 0; i < 63 && reused != mine; ++i) reused = world.sounds().playSound(other);
    ASSERT_EQ(reused, mine);
    frame(*root);
    root->stop();
    EXPECT_TRUE(world.sounds().isPlaying(mine));  // the other sound plays on
}

TEST_F(SoundSceneNodeTest, KeysRecordsSnapshotsAndCopies) {
    auto root = QXTest::makeRoot();
    SoundSceneNode& node = addSound(*root, "tone_ogg");
    node.setKeyFrame(0, 0, 1.0f);
    node.setKeyFrame(24, 1, 0.5f);
    node.getTrack().setTime(0.5f);
    node.insertKeyFrame(12);  // play of the key in force (0), never a blend
    EXPECT_EQ(node.getTrack().getKey<int>("play", 1), 0);
    EXPECT_EQ(node.getTrack().getKey<float>("volume", 1), 1.0f);
    node.copyKeyFrame(0, 24);  // onto a key frame: nothing
    EXPECT_EQ(node.getTrack().getKey<int>("play", 2), 1);

    auto record = node.createFrameData(24, false);
    auto* own = dynamic_cast<AE::SoundFrameData*>(record.get());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->play, 1);
    EXPECT_EQ(own->volume, 0.5f);
    EXPECT_EQ(own->getDataSize(), 132);

    node.setVolume(0.3f);
    auto snapshot = node.createNodeData(false);
    node.setVolume(1);
    node.setState(*snapshot);
    EXPECT_EQ(node.getVolume(), 0.3f);

    auto* copy = dynamic_cast<SoundSceneNode*>(node.clone(root.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getSoundId(), node.getSoundId());
    EXPECT_EQ(copy->getVolume(), 0.3f);
    EXPECT_FALSE(copy->hitTest(0, 0));
}

}  // namespace
