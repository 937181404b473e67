// Key frame records: neutral values, the trip into a node's keys and back, world capture.
#include "animationeditor/frame_data.h"

#include <gtest/gtest.h>

#include "animationeditor/scene_node.h"
#include "support/scene_builder.h"

namespace {

using AE::IFrameData;

TEST(FrameData, NeutralRecordIsZeroButTheShear) {
    const IFrameData r;
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.scaleX, 0.0f);
    EXPECT_EQ(r.scaleY, 0.0f);
    EXPECT_EQ(r.color.value, 0u);
    EXPECT_EQ(r.bezierPosEnabled, 0);
    EXPECT_EQ(r.pivot, (QX::Vector2f{0, 0}));
    EXPECT_EQ(r.shear, AE::Matrix3::identity());
    EXPECT_EQ(r.getDataSize(), 124);
}

IFrameData sampleRecord() {
    IFrameData r;
    r.x = 1;
    r.y = 2;
    r.bezierX = 3;
    r.bezierY = 4;
    r.bezierCoeffX = 0.1f;
    r.bezierCoeffY = 0.2f;
    r.bezierPosEnabled = 1;
    r.pivot = {5, 6};
    r.angle = 7;
    r.bezierAngle = 8;
    r.bezierCoeffAngle = 0.3f;
    r.bezierAngleEnabled = 1;
    r.scaleX = 9;
    r.scaleY = 10;
    r.bezierScaleX = 11;
    r.bezierScaleY = 12;
    r.bezierCoeffScaleX = 0.4f;
    r.bezierCoeffScaleY = 0.6f;
    r.bezierScaleEnabled = 1;
    r.z = 13;
    r.color = QX::Color(0x11223344u);
    r.shear.m[0][0] = 1.5f;
    r.shear.m[0][1] = 0.25f;
    r.shear.m[1][0] = -0.5f;
    r.shear.m[1][1] = 2;
    return r;
}

void expectSameFields(const IFrameData& a, const IFrameData& b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.bezierX, b.bezierX);
    EXPECT_EQ(a.bezierY, b.bezierY);
    EXPECT_EQ(a.bezierCoeffX, b.bezierCoeffX);
    EXPECT_EQ(a.bezierCoeffY, b.bezierCoeffY);
    EXPECT_EQ(a.bezierPosEnabled, b.bezierPosEnabled);
    EXPECT_EQ(a.pivot, b.pivot);
    EXPECT_EQ(a.angle, b.angle);
    EXPECT_EQ(a.bezierAngle, b.bezierAngle);
    EXPECT_EQ(a.bezierCoeffAngle, b.bezierCoeffAngle);
    EXPECT_EQ(a.bezierAngleEnabled, b.bezierAngleEnabled);
    EXPECT_EQ(a.scaleX, b.scaleX);
    EXPECT_EQ(a.scaleY, b.scaleY);
    EXPECT_EQ(a.bezierScaleX, b.bezierScaleX);
    EXPECT_EQ(a.bezierScaleY, b.bezierScaleY);
    EXPECT_EQ(a.bezierCoeffScaleX, b.bezierCoeffScaleX);
    EXPECT_EQ(a.bezierCoeffScaleY, b.bezierCoeffScaleY);
    EXPECT_EQ(a.bezierScaleEnabled, b.bezierScaleEnabled);
    EXPECT_EQ(a.z, b.z);
    EXPECT_EQ(a.color, b.color);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) EXPECT_EQ(a.shear.m[r][c], b.shear.m[r][c]);
    }
}

TEST(FrameData, RecordGoesIntoTheKeysAndComesBack) {
    AE::ISceneNode node;
    const IFrameData written = sampleRecord();
    node.setParametersAtFrame(10, written);
    node.setParametersAtFrame(30, IFrameData());
    EXPECT_EQ(node.getKeyFrames(), (std::vector<uint32_t>{10, 30}));

    AE::SceneNodeAnimation& track = node.getTrack();
    // One flag for both position keys and one for both scale keys.
    EXPECT_EQ(track.getKeyBezier("posY", 0), 1);
    EXPECT_EQ(track.getKeyBezier("scaleY", 0), 1);
    EXPECT_EQ(track.getKeyCoefficient("scaleY", 0), 0.6f);

    const auto captured = node.createFrameData(10, false);
    expectSameFields(*captured, written);
    // Captured flags come from "posX" and "scaleX".
    track.getKeyBezier("posY", 0) = 0;
    track.getKeyBezier("scaleY", 0) = 0;
    const IFrameData again(&node, 10, false);
    EXPECT_EQ(again.bezierPosEnabled, 1);
    EXPECT_EQ(again.bezierScaleEnabled, 1);

    // Written back as a new key frame, it gives the same record once more.
    node.setParametersAtFrame(20, *captured);
    expectSameFields(*node.createFrameData(20, false), written);
}

TEST(FrameData, WorldCaptureIncludesTheParentAtThatFrame) {
    auto root = QXTest::makeRoot("root");
    QXTest::addKey(*root, 0, {.position = {100, 0}});
    QXTest::addKey(*root, 24, {.position = {100, 0}, .rotation = 90});
    AE::ISceneNode& child = QXTest::addNode(*root, "child");
    QXTest::addKey(child, 0, {.position = {5, 0}, .rotation = 10});
    QXTest::addKey(child, 24, {.position = {5, 0}, .rotation = 10});

    const IFrameData first(&child, 0, true);
    EXPECT_NEAR(first.x, 105, 1e-3f);
    EXPECT_NEAR(first.y, 0, 1e-3f);
    EXPECT_NEAR(first.angle, 10, 1e-3f);
    // At frame 24 the world angle (100) is far from the captured one (10): the record may read it
    // as a half turn with both scales negated; either way it composes to the same world matrix.
    const IFrameData turned(&child, 24, true);
    const AE::Matrix3 want = child.getWorldMatrixAtFrame(24);
    const AE::Matrix3 got =
        AE::Matrix3::compose(turned.pivot, {turned.scaleX, turned.scaleY}, turned.shear, turned.angle, {turned.x, turned.y});
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got.m[r][c], want.m[r][c], 1e-4f);
    }
    EXPECT_NEAR(want.translationRow().x, 100, 1e-3f);
    EXPECT_NEAR(want.translationRow().y, 5, 1e-3f);
    const IFrameData local(&child, 24, false);
    EXPECT_EQ(local.x, 5.0f);
    EXPECT_EQ(local.angle, 10.0f);

    // A frame between keys reads the key in force; a node without keys keeps the neutral record.
    const IFrameData between(&child, 12, false);
    EXPECT_EQ(between.x, 5.0f);
    AE::ISceneNode bare;
    const IFrameData empty(&bare, 0, false);
    EXPECT_EQ(empty.scaleX, 0.0f);
}

}  // namespace
