// Ribbon trails on the recording device: stepped shifts, edges across a known path, texture slices
// spread by length and shortened by u, the animation's parameters, and the two-point contract.
#include <gtest/gtest.h>

#include <cmath>

#include "sprite/animation.h"
#include "sprite/sprite.h"
#include "support/sprite_fixtures.h"
#include "support/test_support.h"
#include "sprite/trail.h"

namespace {

using QX::Vector2f;

class TrailTest : public ::testing::Test {
protected:
    TrailTest() : texture(128, 16) {
        sprite.create(&texture);  // source rect (0, 0, 128, 16), height 16
    }
    static void expectNear(Vector2f got, Vector2f want, const char* what) {
        EXPECT_NEAR(got.x, want.x, 1e-3) << what;
        EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    }
    QXTest::RecordingFrame frame;
    QXTest::SizedTexture texture;
    QX::Sprite sprite;
};

TEST_F(TrailTest, StartsWithEveryPointAtTheStart) {
    QX::Trail trail(&sprite, 1.0f, 4, Vector2f(10, 20));
    ASSERT_EQ(trail.getPoints().size(), 4u);
    for (const Vector2f& p : trail.getPoints()) expectNear(p, Vector2f(10, 20), "start");
    expectNear(trail.head, Vector2f(0, 0), "head");
    EXPECT_EQ(trail.getLength(), 0.0f);
    EXPECT_EQ(trail.u, 0.0f);
}

TEST_F(TrailTest, SmallStepsShiftOnceThePastIntervalIsExceededAndDropTheExcess) {
    QX::Trail trail(&sprite, 1.0f, 4, Vector2f(0, 0));  // interval 0.25 s
    trail.head = Vector2f(5, 0);
    for (int i = 0; i < 24; ++i) trail.update(0.01f);  // 0.24 s: not yet past the interval
    EXPECT_NEAR(trail.getElapsed(), 0.24f, 1e-5);
    expectNear(trail.getPoints().back(), Vector2f(0, 0), "no shift yet");
    trail.update(0.2f);  // 0.44 s: one shift, the excess is dropped
    EXPECT_EQ(trail.getElapsed(), 0.0f);
    const auto& p = trail.getPoints();
    // The two newest points both equal the head.
    expectNear(p[3], Vector2f(5, 0), "newest");
    expectNear(p[2], Vector2f(5, 0), "second newest");
    expectNear(p[1], Vector2f(0, 0), "older");
}

// The head moves right along y = 100 by 10 each shift: the ribbon lies flat, its edges 16 pixels
// below and above every point.
TEST_F(TrailTest, ANewDurationSetsTheIntervalOfTheNextStep) {
    QX::Trail trail(&sprite, 0.7f, 10, Vector2f(0, 0));
    EXPECT_FLOAT_EQ(trail.getDuration(), 0.7f);
    trail.setDuration(1.0f);  // interval 0.1 s from now on
    trail.head = Vector2f(3, 0);
    trail.update(0.09f);
    expectNear(trail.getPoints().back(), Vector2f(0, 0), "within the new interval");
    trail.update(0.02f);
    expectNear(trail.getPoints().back(), Vector2f(3, 0), "past the new interval");
}

TEST_F(TrailTest, EdgesLieAcrossAStraightPath) {
    QX::Trail trail(&sprite, 0.4f, 4, Vector2f(0, 100));
    for (int step = 1; step <= 4; ++step) {
        trail.head = Vector2f(10.0f * step, 100);
        trail.update(0.2f);
    }
    const auto& p = trail.getPoints();
    expectNear(p[0], Vector2f(20, 100), "p0");
    expectNear(p[1], Vector2f(30, 100), "p1");
    expectNear(p[2], Vector2f(40, 100), "p2");
    expectNear(p[3], Vector2f(40, 100), "p3");
    for (float heading : trail.getHeadings()) EXPECT_NEAR(heading, 0.0f, 1e-3);
    for (size_t i = 0; i < 4; ++i) {
        expectNear(trail.getEdges()[i].first, p[i] + Vector2f(0, 16), "edge A");
        expectNear(trail.getEdges()[i].second, p[i] - Vector2f(0, 16), "edge B");
    }
    EXPECT_FLOAT_EQ(trail.getLength(), 20.0f);
}

// A right-angle turn: moving right, then down. The turn shows in the headings.
TEST_F(TrailTest, ATurnAddsToTheHeadings) {
    QX::Trail trail(&sprite, 0.5f, 5, Vector2f(0, 0));
    const Vector2f path[] = {{10, 0}, {20, 0}, {20, 10}, {20, 20}};
    for (const Vector2f& point : path) {
        trail.head = point;
        trail.update(0.2f);
    }
    const auto& h = trail.getHeadings();
    const auto& p = trail.getPoints();
    expectNear(p[0], Vector2f(10, 0), "p0");
    expectNear(p[1], Vector2f(20, 0), "p1");
    expectNear(p[2], Vector2f(20, 10), "p2");
    EXPECT_NEAR(h[0], 0.0f, 1e-3);
    EXPECT_NEAR(std::fabs(h[1]), 90.0f, 1e-3);  // the corner
    EXPECT_NEAR(h[2], h[1], 1e-3);              // straight on after it
    // Inner points take the mean heading of their neighbours: the corner's edge pair lies diagonal.
    const Vector2f a = trail.getEdges()[1].first - p[1];
    EXPECT_NEAR(std::fabs(a.x), std::fabs(a.y), 1e-3);
    EXPECT_NEAR(a.length(), 16.0f, 1e-3);
}

TEST_F(TrailTest, TextureSlicesFollowLengthAndTheNewestIsEmpty) {
    QX::Trail trail(&sprite, 0.4f, 4, Vector2f(0, 100));
    for (int step = 1; step <= 4; ++step) {
        trail.head = Vector2f(10.0f * step, 100);
        trail.update(0.2f);
    }
    frame.takeVertices();
    trail.render();
    const std::vector<QX::Vertex> v = frame.takeVertices();
    ASSERT_EQ(v.size(), 3u * 4u);  // one quad per segment
    // Segment widths 10, 10, 0 of a 20-long ribbon over 128 texels: u spans [0, .5], [.5, 1], [1, 1].
    auto uRange = [&](size_t quad) {
        float lo = 1e9f, hi = -1e9f;
        for (size_t k = 0; k < 4; ++k) {
            lo = std::fmin(lo, v[quad * 4 + k].u);
            hi = std::fmax(hi, v[quad * 4 + k].u);
        }
        return std::make_pair(lo, hi);
    };
    EXPECT_NEAR(uRange(0).first, 0.0f, 1e-4);
    EXPECT_NEAR(uRange(0).second, 0.5f, 1e-4);
    EXPECT_NEAR(uRange(1).first, 0.5f, 1e-4);
    EXPECT_NEAR(uRange(1).second, 1.0f, 1e-4);
    EXPECT_NEAR(uRange(2).first, uRange(2).second, 1e-6);  // the newest segment is empty
    EXPECT_FLOAT_EQ(sprite.frames[0].left, sprite.frames[0].right);

    // u shortens the span; u beyond the width leaves every slice empty at the source's left.
    trail.u = 64.0f;
    trail.render();
    EXPECT_FLOAT_EQ(sprite.frames[0].right, 64.0f);
    trail.u = 500.0f;
    trail.render();
    const std::vector<QX::Vertex> empty = frame.takeVertices();
    for (const QX::Vertex& vertex : std::vector<QX::Vertex>(empty.end() - 12, empty.end()))
        EXPECT_NEAR(vertex.u, 0.0f, 1e-6);
}

TEST_F(TrailTest, AZeroLengthPutsEverySliceAtZero) {
    sprite.frames[0] = QX::Rect(32, 0, 96, 16);
    QX::Trail trail(&sprite, 1.0f, 3, Vector2f(50, 50));
    trail.head = Vector2f(50, 50);
    trail.update(1.0f);
    EXPECT_EQ(trail.getLength(), 0.0f);
    trail.render();
    EXPECT_EQ(sprite.frames[0].left, 0.0f);
    EXPECT_EQ(sprite.frames[0].right, 0.0f);
}

TEST_F(TrailTest, NothingIsDrawnWithoutSprite) {
    QX::Trail trail(nullptr, 1.0f, 3, Vector2f(0, 0));
    trail.head = Vector2f(10, 0);
    trail.update(1.0f);
    frame.takeVertices();
    trail.render();
    EXPECT_TRUE(frame.takeVertices().empty());
}

TEST_F(TrailTest, AnimationDrivesTheHeadAndU) {
    QX::Animation animation;
    QX::Trail trail(&sprite, 1.0f, 3, Vector2f(0, 0));
    trail.bindAnimation(&animation);
    animation.addFrame(1.0f);
    animation.getParameterKey<Vector2f>("pos", 0) = Vector2f(7, 9);
    animation.getParameterKey<float>("u", 0) = 3.0f;
    animation.update(0.0f);
    expectNear(trail.head, Vector2f(7, 9), "head");
    EXPECT_FLOAT_EQ(trail.u, 3.0f);
    trail.reset(Vector2f(1, 2));
    expectNear(trail.head, Vector2f(1, 2), "reset head");
    EXPECT_EQ(trail.u, 0.0f);
    for (const Vector2f& p : trail.getPoints()) expectNear(p, Vector2f(1, 2), "reset points");
}

TEST_F(TrailTest, FewerThanTwoPointsIsAFailedAssertion) {
    for (int count : {1, 0, -3}) {
        EXPECT_THROW(QX::Trail(&sprite, 1.0f, count, Vector2f(0, 0)), QXTest::AssertionFailure) << count;
    }
}

}  // namespace
