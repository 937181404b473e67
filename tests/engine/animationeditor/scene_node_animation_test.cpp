// Key-frame containers (blends, keys, bindings) and the node track's clock at 24 frames a second.
#include "animationeditor/scene_node_animation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory_resource>
#include <string>
#include <type_traits>
#include <vector>

#include "sprite/animation.h"
#include "support/test_support.h"

namespace {

using AE::SceneNodeAnimation;
using FloatKey = SceneNodeAnimation::Key<float>;

// Checks how key values are blended, first on containers called directly with two key indices and
// a factor, then through a whole track. A track is used in a fixed order: bind the variables, add
// the key frames, fill in the key values, then set or advance the time and update, which writes to
// the bound variables. The comparison tests ask the track for its current key and factor after an
// update, evaluate a separate container with the same keys at that point, and compare the two
// results. Expected numbers rest on 24 frames making one second.
SceneNodeAnimation::Container<float> floatContainer(std::vector<FloatKey> keys) {
    SceneNodeAnimation::Container<float> c;
    c.name = "v";
    c.keys.assign(keys.begin(), keys.end());
    return c;
}

// The defaults give a straight key: bezier 0, control 0, and the same coefficient of 0.5 that
// addKey gives a new key.
FloatKey key(float value, uint32_t frame, float control = 0, uint8_t bezier = 0, float coefficient = 0.5f) {
    FloatKey k;
    k.value = value;
    k.frame = frame;
    k.control = control;
    k.bezier = bezier;
    k.coefficient = coefficient;
    return k;
}

// One blend from the key at index a to the key at index b at factor t. The two indices may be
// equal, as happens with a single key, and the key's own value is then expected whatever the
// factor or the bezier flag.
struct FloatBlendCase {
    const char* what;
    std::vector<FloatKey> keys;
    uint32_t a, b;
    float t;
    float expected;
};

// Curved cases follow the cubic form with vA, P1, P2 and vB as its four points. With only key B
// flagged, at t = 0.5, that is 3 * 0.125 * 6 + 0.125 * 10 = 2.25 + 1.25 = 3.5. With coefficient
// 0.25, at t = 0.75, both end values are 0, which leaves 3 * 0.0625 * 0.75 * 1 = 0.140625 and 3 *
// 0.25 * 0.5625 * -0.5 = -0.2109375, together -0.0703125.
TEST(KeyFrameContainers, FloatBlendsMatchHandComputedValues) {
    const FloatBlendCase cases[] = {
        {"linear", {key(2, 0), key(6, 24)}, 0, 1, 0.25f, 3.0f},
        {"same key, flagged, any t", {key(4, 0, 9, 1), key(8, 24)}, 0, 0, 0.7f, 4.0f},
        {"one key, flagged", {key(5, 0, 3, 1)}, 0, 0, 0.5f, 5.0f},
        // Only the second key flagged: P1 = vA, P2 = 10 - 1 * 4 = 6.
        {"only keyB flagged", {key(0, 0), key(10, 24, 4, 1)}, 0, 1, 0.5f, 3.5f},
        // c = 0.25 at t = 0.75: w1 = 1, w2 = 0.5, so P1 = 1 and P2 = -0.5.
        {"coefficient 0.25", {key(0, 0, 1, 1, 0.25f), key(0, 24, 1, 1)}, 0, 1, 0.75f, -0.0703125f},
        {"bezier at the ends", {key(1, 0, 5, 1), key(3, 24, 5, 1)}, 0, 1, 1.0f, 3.0f},
    };
    for (const auto& c : cases) {
        auto container = floatContainer(c.keys);
        // No case expects -100, so a blend that fails to write its target shows up as a mismatch.
        float out = -100;
        container.targets.push_back(&out);
        container.evaluate(c.a, c.b, c.t);
        EXPECT_FLOAT_EQ(out, c.expected) << c.what;
    }
}

TEST(KeyFrameContainers, StepIntVectorAndColourBlends) {
    auto stepped = floatContainer({key(2, 0), key(6, 24)});
    // With interpolated at 0 the first key's value holds for the whole segment: factor 0.9 still
    // gives 2, where a blend would give 5.6.
    stepped.interpolated = 0;
    float f = 0;
    stepped.targets.push_back(&f);
    stepped.evaluate(0, 1, 0.9f);
    EXPECT_EQ(f, 2.0f);

    SceneNodeAnimation::Container<int> ints;
    ints.keys.resize(2);
    ints.keys[0].value = 0;
    ints.keys[1].value = 10;
    int i = -1;
    ints.targets.push_back(&i);
    // The integer blend drops the fraction instead of rounding: 0.0999 of the way from 0 to 10 is
    // 0.999 and gives 0, and a quarter of the way is 2.5 and gives 2.
    const std::pair<float, int> intCases[] = {{0.5f, 5}, {0.0999f, 0}, {1.0f, 10}, {0.25f, 2}};
    for (auto [t, expected] : intCases) {
        ints.evaluate(0, 1, t);
        EXPECT_EQ(i, expected) << t;
    }
    // Products of large values must not overflow in the integer blend.
    ints.keys[0].value = 2000000000;
    // The sum of the two keys, 4000000000, is beyond a 32-bit int, while 2000000000 itself is
    // exactly representable as a float, so an exact result can be demanded.
    ints.keys[1].value = 2000000000;
    ints.evaluate(0, 1, 0.5f);
    EXPECT_EQ(i, 2000000000);

    SceneNodeAnimation::Container<QX::Vector2f> vectors;
    vectors.keys.resize(2);
    vectors.keys[0].value = {0, 10};
    vectors.keys[1].value = {4, 20};
    QX::Vector2f v;
    vectors.targets.push_back(&v);
    // Components blend separately: x is 0 + 0.25 * 4 = 1 and y is 10 + 0.25 * 10 = 12.5.
    vectors.evaluate(0, 1, 0.25f);
    EXPECT_EQ(v, (QX::Vector2f{1, 12.5f}));

    SceneNodeAnimation::Container<QX::Color> colours;
    colours.keys.resize(2);
    colours.keys[0].value = QX::kWhite;
    colours.keys[1].value = QX::kWhite;
    QX::Color c;
    colours.targets.push_back(&c);
    // Two white keys do not blend to white halfway: half of 255 is 127.5, and the fraction is lost
    // on both sides before the sum.
    colours.evaluate(0, 1, 0.5f);
    EXPECT_EQ(c.value, 0xFEFEFEFEu);  // 127 + 127 in every channel
    colours.keys[0].value = QX::Color(0x80402010u);
    colours.keys[1].value = QX::Color(0x10203040u);
    // At factors 0 and 1 nothing may be lost to that rounding: the end colours come back bit for
    // bit.
    colours.evaluate(0, 1, 0.0f);
    EXPECT_EQ(c.value, 0x80402010u);
    colours.evaluate(0, 1, 1.0f);
    EXPECT_EQ(c.value, 0x10203040u);
}

// The colour blend's weights at factors inside and outside 0 to 1 (and not a number): the same
// channels as the sprite animation's blend gives.
TEST(KeyFrameContainers, ColourBlendsMatchTheSpriteBlendAtAnyFactor) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The list holds values next to the rounding steps of an 8-bit channel, such as 1/255 and
    // 254.5/255, and values far outside the range. 3e9 is too large for a signed 32-bit integer
    // but fits an unsigned one, and 1e10 fits neither, so the way a factor is converted to an
    // integer shows in the result.
    const float factors[] = {0.0f,  -0.0f, 1.0f, 0.5f,   1.0f / 255.0f, 254.5f / 255.0f, 0.2f, 0.6f, 0.999f,
                             1e-9f, -0.5f, 1.5f, -1e10f, 1e10f,         -300.0f,         3e9f, nan,  inf};
    const QX::Color ends[][2] = {{QX::Color(0xFFFFFFFFu), QX::Color(0x80FF8000u)},
                                 {QX::Color(0x01FE7F80u), QX::Color(0xFE01807Fu)}};
    for (const auto& pair : ends) {
        SceneNodeAnimation::Container<QX::Color> colours;
        colours.keys.resize(2);
        colours.keys[0].value = pair[0];
        colours.keys[1].value = pair[1];
        QX::Color c;
        colours.targets.push_back(&c);
        for (float t : factors) {
            colours.evaluate(0, 1, t);
            // The wanted colour comes from the sprite blend, not from a fixed table, so a change
            // to the rounding or the range handling of one blend has to be made in the other too.
            EXPECT_EQ(c.value, QX::Animation::interpolate(pair[0], pair[1], t).value) << "factor " << t;
        }
    }
}

// Tracks of one to nine straight float blends, so that every count of whole groups and of those left
// over is taken: each value is the container's own blend, bit for bit.
TEST(NodeTrack, FloatBlendsOfAnyCountEvaluateAsTheirContainers) {
    for (int count = 1; count <= 9; ++count) {
        SCOPED_TRACE(count);
        SceneNodeAnimation t;
        std::vector<float> values(static_cast<size_t>(count), -1.0f);
        // The track keeps the addresses of the vector's elements, which is why the vector gets its
        // full size before the first bind. Binding also comes before addKeyFrame, because a
        // container receives its keys as the track adds frames.
        for (int i = 0; i < count; ++i) t.bindParameter("f" + std::to_string(i), &values[static_cast<size_t>(i)]);
        t.addKeyFrame(0);
        t.addKeyFrame(24);
        for (int i = 0; i < count; ++i) {
            const float f = static_cast<float>(i);
            // The values mix negative zero, small fractions and numbers near ten million, where a
            // float has no room for a fraction, so a different order of arithmetic is likely to
            // change the last bits.
            t.getKey<float>("f" + std::to_string(i), 0) = i % 3 == 0 ? -0.0f : 0.1f * f - 3.7f;
            t.getKey<float>("f" + std::to_string(i), 1) = i % 2 == 0 ? 1e7f + f : -17.3f * f;
        }
        for (int step = 0; step <= 24; ++step) {
            t.setTime(static_cast<float>(step) / 24.0f);
            // Steps are whole frames, so step 12 is 0.5 seconds and step 24 lands on the last key.
            // The update by 0 evaluates at the time just set without moving it.
            t.update(0);
            const int found = t.findKeyIndex();
            // findKeyIndex gives -1 before the first key, which is clamped to key 0. The next
            // index is clamped to the last key, so at the end a and b are the same key.
            const uint32_t a = static_cast<uint32_t>(std::max(found, 0));
            const uint32_t b = std::min(a + 1, 1u);
            const float c = t.getLerpCoeff(static_cast<int>(a), found < 0);
            for (int i = 0; i < count; ++i) {
                auto& typed =
                    static_cast<SceneNodeAnimation::Container<float>&>(*t.findContainer("f" + std::to_string(i)));
                float reference = 0;
                // This container has the same keys but writes to a local variable, so its blend
                // can be compared with what the track wrote for the same keys and factor.
                SceneNodeAnimation::Container<float> alone(typed, std::pmr::get_default_resource());
                alone.targets.push_back(&reference);
                alone.evaluate(a, b, c);
                // Comparing bytes tells -0.0 from 0.0, which an ordinary float comparison treats
                // as equal.
                EXPECT_EQ(std::memcmp(&values[static_cast<size_t>(i)], &reference, sizeof(float)), 0)
                    << "value " << i << " at step " << step;
            }
        }
    }
}

TEST(KeyFrameContainers, AddMoveRemoveAndCloneKeys) {
    SceneNodeAnimation::Container<float> c;
    // The first key of an empty container has no earlier value to repeat, so it starts at 0 with a
    // coefficient of 0.5.
    c.addKey(12, false);
    ASSERT_EQ(c.keys.size(), 1u);
    EXPECT_EQ(c.keys[0].value, 0.0f);
    EXPECT_EQ(c.keys[0].frame, 12u);
    EXPECT_EQ(c.keys[0].coefficient, 0.5f);
    c.keys[0].frame = 20;
    c.keys[0].value = 7;
    // Keys are kept in frame order, so the new key at 5 goes in front of the one at 20 and takes
    // index 0.
    c.addKey(5, false);  // repeats the last key's value even before it
    ASSERT_EQ(c.keys.size(), 2u);
    EXPECT_EQ(c.keys[0].frame, 5u);
    EXPECT_EQ(c.keys[0].value, 7.0f);

    EXPECT_TRUE(c.moveKey(5, 20));  // two keys may share a frame
    EXPECT_EQ(c.keys[0].frame, 20u);
    EXPECT_EQ(c.keys[1].frame, 20u);
    // moveKey looks a key up by its frame, not by its index, and returns false when no key has
    // that frame.
    EXPECT_FALSE(c.moveKey(99, 1));

    float target = 0;
    c.targets.push_back(&target);
    // A clone takes the name and the keys but not the targets, so evaluating it cannot write to
    // the variables bound to its source.
    auto copy = c.clone();
    auto& typed = static_cast<SceneNodeAnimation::Container<float>&>(*copy);
    EXPECT_TRUE(typed.targets.empty());
    EXPECT_EQ(typed.keys.size(), 2u);
    EXPECT_EQ(typed.name, c.name);

    // Unlike moveKey, removeKey takes an index; one past the end is ignored.
    c.removeKey(5);  // beyond the keys: nothing
    EXPECT_EQ(c.keys.size(), 2u);
    c.removeKey(0);
    EXPECT_EQ(c.keys.size(), 1u);
}

TEST(KeyFrameContainers, BindingTwiceWritesTwiceAndOneUnbindRemovesBoth) {
    SceneNodeAnimation track(false);
    float target = 0;
    track.bindParameter("v", &target);
    // The same address is stored a second time instead of being recognised as a duplicate, so the
    // container ends up with two targets.
    track.bindParameter("v", &target);
    track.addKeyFrame(0);
    track.getKey<float>("v", 0) = 3;
    auto* container = static_cast<SceneNodeAnimation::Container<float>*>(track.findContainer("v"));
    EXPECT_EQ(container->targets.size(), 2u);
    track.update(0);
    EXPECT_EQ(target, 3.0f);

    // Unbinding removes all entries equal to the address, not just one. Resetting the variable to
    // 0 before the next update then shows that the key value 3 is no longer written.
    track.unbindParameter("v", &target);
    EXPECT_TRUE(container->targets.empty());
    target = 0;
    track.update(0);
    EXPECT_EQ(target, 0.0f);
    track.unbindParameter("missing", &target);  // nothing happens
}

TEST(KeyFrameContainers, LookupFailuresAreNamedAssertions) {
    SceneNodeAnimation track(false);
    float f = 0;
    int i = 0;
    track.bindParameter("f", &f);
    track.bindParameter("i", &i, false);
    track.addKeyFrame(0);
    // Assertions arrive here as exceptions, so a failed lookup leaves the call at once. If the
    // call returns normally, the line after it records the failure under the expected text.
    const auto expectAssert = [](auto&& call, const char* text) {
        try {
            call();
            ADD_FAILURE() << "no assertion for " << text;
        } catch (const QXTest::AssertionFailure& e) {
            EXPECT_EQ(e.name, "AE");
            EXPECT_EQ(e.description, text);
            EXPECT_EQ(e.file, "scene_node_animation");
        }
    };
    expectAssert([&] { track.getKey<float>("missing", 0); }, "Failed to find parameter with specified name");
    expectAssert([&] { track.getKey<float>("f", 1); }, "Bad frameIndex specified");
    expectAssert([&] { track.getKeyControl("f", 3); }, "Bad frameIndex specified");
    // The name exists but the pointer is a float and the container holds ints, so the type is
    // checked as well as the name.
    expectAssert([&] { track.unbindParameter("i", &f); }, "Bad type specified");
    expectAssert([&] { track.getKey<float>("i", 0); }, "Bad type specified");
    // A container bound after its track had key frames has fewer keys than the track.
    float late = 5;
    track.addKeyFrame(24);
    // This container is created after both key frames were added, so it does not receive them. It
    // gets one key by hand, and asking it to blend towards index 1 has to stop at the assertion.
    auto& added = track.createContainer<float>("late");
    added.targets.push_back(&late);
    added.addKey(0, false);
    expectAssert([&] { added.evaluate(0, 1, 0.5f); }, "Bad frameIndex specified");
    // The index check comes before any write, so the target still has its old value.
    EXPECT_EQ(late, 5.0f);
}

// A track with keys at the given frames driving one float, the key values 10 times the index.
struct Track {
    // The parameter is bound first so that its container gains a key with each added frame. Values
    // are filled in afterwards by index, once the frames have settled in sorted order. The track
    // holds the address of this object's own member, and since a copied track drops its targets, a
    // copy of this struct would not drive its value.
    explicit Track(std::vector<uint32_t> frames, bool loop = false) {
        t.bindParameter("v", &value);
        for (size_t i = 0; i < frames.size(); ++i) t.addKeyFrame(frames[i]);
        for (uint32_t i = 0; i < frames.size(); ++i) t.getKey<float>("v", i) = 10.0f * static_cast<float>(i);
        t.loop = loop;
    }
    SceneNodeAnimation t;
    // No key value is -1, so this shows when the track has written nothing.
    float value = -1;
};

TEST(NodeTrack, ClockGivesKeyNextKeyAndFactor) {
    Track a({0, 24});
    // Half a second is frame 12 of 24, hence factor 0.5 and a value halfway between 0 and 10. The
    // duration is the last frame divided by 24.
    a.t.update(0.5f);
    EXPECT_EQ(a.t.findKeyIndex(), 0);
    EXPECT_EQ(a.t.currentKeyFrame, 0u);
    EXPECT_FLOAT_EQ(a.t.getLerpCoeff(0, false), 0.5f);
    EXPECT_FLOAT_EQ(a.value, 5.0f);
    EXPECT_FLOAT_EQ(a.t.getDuration(), 1.0f);

    Track single({0}, true);
    single.t.update(0.3f);
    EXPECT_EQ(single.t.time, 0.0f);  // duration 0: a looping time resets
    EXPECT_EQ(single.t.getLerpCoeff(0, false), 1.0f);
    EXPECT_EQ(single.value, 0.0f);

    Track late({12, 24});
    // 0.1 seconds is frame 2.4, before the first key at 12. The index is then -1, the factor is 0,
    // and the first key's value is held.
    late.t.update(0.1f);
    EXPECT_EQ(late.t.findKeyIndex(), -1);
    EXPECT_EQ(late.t.getLerpCoeff(0, true), 0.0f);
    EXPECT_EQ(late.value, 0.0f);

    Track held({0, 24});
    // Without looping the time runs on past the one-second duration, and only the value stops at
    // the last key.
    held.t.update(3.0f);
    EXPECT_EQ(held.t.time, 3.0f);
    EXPECT_EQ(held.value, 10.0f);

    Track looping({0, 48}, true);
    // The track lasts two seconds, so 2.5 wraps to 0.5. That is frame 12 of 48, a quarter of the
    // way from 0 to 10.
    looping.t.update(2.5f);
    EXPECT_FLOAT_EQ(looping.t.time, 0.5f);
    EXPECT_FLOAT_EQ(looping.value, 2.5f);

    Track backwards({0, 24}, true);
    backwards.t.update(-0.5f);
    EXPECT_EQ(backwards.t.time, -0.5f);  // a negative time is never wrapped
    EXPECT_EQ(backwards.value, 0.0f);

    Track none({});
    // A track without key frames does not advance and does not touch its target. Setting its time
    // to a value that is not a number also leaves it at 0.
    none.t.update(1.0f);
    EXPECT_EQ(none.t.time, 0.0f);
    EXPECT_EQ(none.value, -1.0f);
    none.t.setTime(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(none.t.time, 0.0f);
}

TEST(NodeTrack, LoopingClockStaysContinuousAcrossTheWrap) {
    Track a({0, 24, 48}, true);  // two seconds, values 0, 10, 20
    float previous = -1;
    for (int step = 1; step <= 40; ++step) {
        a.t.update(0.125f);
        // Forty steps of 0.125 seconds make two and a half rounds. The step is exact in binary, so
        // fmod meets the end exactly: step 16 gives 0, which is turned back into 2, and step 17
        // gives 0.125.
        float wrapped = std::fmod(0.125f * static_cast<float>(step), 2.0f);
        if (wrapped == 0.0f) wrapped = 2.0f;  // the end itself is not past the duration
        // The keys rise by 10 each second, so the value is ten times the wrapped time.
        const float expected = 10.0f * wrapped;
        EXPECT_NEAR(a.value, expected, 1e-3f) << step;
        EXPECT_GE(a.t.time, 0.0f);
        EXPECT_LE(a.t.time, 2.0f);
        // Steps 17 and 33 are the first after a wrap, where the value falls from 20 to 1.25;
        // elsewhere it has to rise.
        if (step % 16 != 1) {
            EXPECT_GT(a.value, previous) << step;
        }
        previous = a.value;
    }
    EXPECT_FLOAT_EQ(a.t.frameTime, 1.0f / 24.0f);
}

TEST(NodeTrack, KeyFrameEditingKeepsContainersInStep) {
    Track a({10, 20, 21});
    // A track holds one key per frame, so adding a frame already present is refused and changes
    // nothing.
    EXPECT_FALSE(a.t.addKeyFrame(10));
    EXPECT_EQ(a.t.getKeyFrames().size(), 3u);

    EXPECT_TRUE(a.t.moveKeyFrame(10, 20));  // 20 and 21 are taken: it lands on 22
    // The move carries the value along: frames 20, 21 and 22 now have the values 10, 20 and 0. A
    // container's own moveKey would have let two keys share frame 20.
    EXPECT_EQ(a.t.getKeyFrames(), (std::vector<uint32_t>{20, 21, 22}));
    EXPECT_EQ(a.t.getKey<float>("v", 2), 0.0f);  // the key that was at 10
    // Both moves are refused: frame 5 has no key, and the second one starts and ends on the same
    // frame.
    EXPECT_FALSE(a.t.moveKeyFrame(5, 6));
    EXPECT_FALSE(a.t.moveKeyFrame(20, 20));

    // There are three keys, so index 3 is past the end and is ignored. Removing index 0 then takes
    // out frame 20, leaving the values 20 and 0.
    a.t.removeKeyFrameAt(3);
    EXPECT_EQ(a.t.getKeyFrames().size(), 3u);
    a.t.removeKeyFrameAt(0);
    EXPECT_EQ(a.t.getKeyFrames(), (std::vector<uint32_t>{21, 22}));
    EXPECT_EQ(a.t.getKey<float>("v", 0), 20.0f);

    EXPECT_TRUE(a.t.addKeyFrame(5));  // a new first key repeats the last key's value
    EXPECT_EQ(a.t.getKey<float>("v", 0), 0.0f);
    EXPECT_EQ(a.t.getKeyFrames(), (std::vector<uint32_t>{5, 21, 22}));
}

// Keys go into their place as they come, in any order: every container's keys follow the track's
// frames, and each key keeps the value written for its frame.
TEST(NodeTrack, KeysAddedInAnyOrderStayInStepWithTheFrames) {
    std::vector<uint32_t> frames;
    // 7919 shares no factor with 500, so the remainders run through 0 to 499 once each and no
    // frame repeats. For example, i = 1 gives 419 and so frame 838, and i = 2 gives 338 and so
    // frame 676.
    for (uint32_t i = 0; i < 500; ++i) frames.push_back((i * 7919u) % 500u * 2u);  // every even frame, shuffled
    for (uint32_t i = 0; i < 20; ++i) frames.push_back(1000 + i);                  // then a rising run
    SceneNodeAnimation t;
    float value = 0;
    t.bindParameter("v", &value);
    for (uint32_t frame : frames) {
        ASSERT_TRUE(t.addKeyFrame(frame));
        // The index has to be looked up after the insertion, since a new key shifts those behind
        // it. The write replaces the value that the new key repeated from the last one.
        t.getKey<float>("v", static_cast<uint32_t>(t.keyFrameIndex(frame))) = static_cast<float>(frame);
    }
    const std::vector<uint32_t>& keys = t.getKeyFrames();
    ASSERT_EQ(keys.size(), frames.size());
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    for (SceneNodeAnimation::IContainer* c : t.getContainers()) EXPECT_EQ(c->keyCount(), keys.size());
    for (uint32_t k = 0; k < keys.size(); ++k) EXPECT_EQ(t.getKey<float>("v", k), static_cast<float>(keys[k]));
}

TEST(NodeTrack, CopyDrivesNothingUntilRebound) {
    Track a({0, 24});
    SceneNodeAnimation copy(a.t);
    copy.setTime(1.0f);
    copy.update(0);
    // The copy was updated but has no targets, so the original's variable is untouched.
    EXPECT_EQ(a.value, -1.0f);
    float mine = 0;
    // Binding the name again finds the copied container with its keys still in it, so the last
    // key's value of 10 is written at once.
    copy.bindParameter("v", &mine);
    copy.update(0);
    EXPECT_EQ(mine, 10.0f);
    // The keys are separate as well: changing one in the copy leaves the original's at 10.
    copy.getKey<float>("v", 1) = 99;
    EXPECT_EQ(a.t.getKey<float>("v", 1), 10.0f);
}

// A track keeps what it evaluates apart from its containers: every way of changing keys, targets or
// containers after an update shows at the next one.
TEST(NodeTrack, EditsBetweenUpdatesShowAtTheNextUpdate) {
    struct Case {
        const char* what;
        // The edits are plain function pointers, so the lambdas capture nothing and get the track
        // and the second variable as arguments.
        void (*edit)(Track&, float& other);
        float value, other;
    };
    // Results are for 0.5 seconds, which is frame 12. Moving the last key from 24 to 48 makes that
    // a quarter of the way, so 2.5. A key frame added at 12 repeats the last key's value and is
    // hit exactly, so 10.
    const Case cases[] = {
        {"key value", [](Track& a, float&) { a.t.getKey<float>("v", 1) = 20; }, 10, -1},
        {"stepped", [](Track& a, float&) { a.t.findContainer("v")->interpolated = 0; }, 0, -1},
        {"second target", [](Track& a, float& other) { a.t.bindParameter("v", &other); }, 5, 5},
        {"target taken out",
         [](Track& a, float&) {
             a.t.unbindParameter("v", &a.value);
             // The variable still holds 5 from the first update; resetting it makes any further
             // write visible.
             a.value = -1;
         },
         -1, -1},
        {"key frame added", [](Track& a, float&) { a.t.addKeyFrame(12); }, 10, -1},
        {"key frame removed", [](Track& a, float&) { a.t.removeKeyFrameAt(1); }, 0, -1},
        {"key frame moved", [](Track& a, float&) { a.t.moveKeyFrame(24, 48); }, 2.5f, -1},
        {"keys through the container list",
         [](Track& a, float&) {
             // The key is changed directly in the container, past getKey, and the next update
             // still has to pick it up.
             auto* c = static_cast<SceneNodeAnimation::Container<float>*>(a.t.getContainers().front());
             c->keys[1].value = 30;
         },
         15, -1},
        {"keys sorted in the container",
         [](Track& a, float&) {
             auto* c = static_cast<SceneNodeAnimation::Container<float>*>(a.t.findContainer("v"));
             std::swap(c->keys[0].value, c->keys[1].value);
         },
         5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Track a({0, 24});
        float other = -1;
        a.t.setTime(0.5f);
        // This update before the edit matters: whatever the track prepares for evaluation is
        // already built when the edit arrives.
        a.t.update(0);
        EXPECT_FLOAT_EQ(a.value, 5.0f);
        c.edit(a, other);
        a.t.update(0);
        EXPECT_FLOAT_EQ(a.value, c.value);
        EXPECT_FLOAT_EQ(other, c.other);
    }
}

// Bezier segments, stepped and blended keys of every type, and more parameters than fit beside the
// track: each target gets what its container alone would write.
TEST(NodeTrack, EvaluatesAsItsContainersWould) {
    SceneNodeAnimation t;
    constexpr int kFloats = 40;
    float floats[kFloats] = {};
    int stepped = -1, blended = -1;
    QX::Vector2f vector{-1, -1};
    QX::Color colour{0};
    for (int i = 0; i < kFloats; ++i) t.bindParameter("f" + std::to_string(i), &floats[i]);
    t.bindParameter("stepped", &stepped, false);
    t.bindParameter("blended", &blended, true);
    t.bindParameter("vector", &vector);
    t.bindParameter("colour", &colour);
    // The two segments differ in length, 12 and 24 frames, so the factor depends on the segment:
    // 0.2 seconds is frame 4.8 and 0.9 seconds is frame 21.6, and both give 0.4.
    for (uint32_t frame : {0u, 12u, 36u}) t.addKeyFrame(frame);
    for (uint32_t k = 0; k < 3; ++k) {
        const float base = static_cast<float>(k);
        for (int i = 0; i < kFloats; ++i) {
            const std::string name = "f" + std::to_string(i);
            t.getKey<float>(name, k) = base * 10 + static_cast<float>(i);
            // Every third parameter curves.
            t.getKeyBezier(name, k) = i % 3 == 0 ? 1 : 0;
            t.getKeyControl(name, k) = 4.0f + base;
            t.getKeyCoefficient(name, k) = 0.25f;
        }
        t.getKey<int>("stepped", k) = 100 * static_cast<int>(k) + 1;
        t.getKey<int>("blended", k) = 100 * static_cast<int>(k) + 1;
        t.getKey<QX::Vector2f>("vector", k) = {base, -base * 2};
        // The highest multiplier is 3, and 0x40 * 3 is 0xC0, so no channel carries into its
        // neighbour.
        t.getKey<QX::Color>("colour", k) = QX::Color(0x10203040u * (k + 1));
    }
    // 0.5 falls exactly on the middle key, and 2.0 is past the last key at 1.5 seconds.
    for (const float seconds : {0.0f, 0.2f, 0.5f, 0.9f, 1.4f, 2.0f}) {
        SCOPED_TRACE(seconds);
        t.setTime(seconds);
        t.update(0);
        const int found = t.findKeyIndex();
        const uint32_t a = static_cast<uint32_t>(std::max(found, 0));
        const uint32_t b = std::min(a + 1, 2u);
        const float c = t.getLerpCoeff(static_cast<int>(a), found < 0);
        auto expect = [&](const char* name, auto* target) {
            auto* container = t.findContainer(name);
            auto copy = *target;
            auto reference = copy;
            using T = std::remove_pointer_t<decltype(target)>;
            // T is taken from the target pointer and the cast is unchecked, so the pointer must
            // have the type the parameter was bound with.
            auto& typed = static_cast<SceneNodeAnimation::Container<T>&>(*container);
            SceneNodeAnimation::Container<T> alone(typed, std::pmr::get_default_resource());
            alone.targets.push_back(&reference);
            alone.evaluate(a, b, c);
            EXPECT_EQ(copy, reference) << name;
        };
        for (int i = 0; i < kFloats; ++i) expect(("f" + std::to_string(i)).c_str(), &floats[i]);
        expect("stepped", &stepped);
        expect("blended", &blended);
        expect("vector", &vector);
        expect("colour", &colour);
    }
    // The last time tried is past the end, so the last keys hold: 100 * 2 + 1 = 201, and 2 * 10 +
    // 1 = 21 for the parameter with index 1.
    EXPECT_EQ(stepped, 201);
    EXPECT_FLOAT_EQ(floats[1], 21.0f);
}

// Stepped values of every 32-bit type, several vectors and colours blended at factors around every
// rounding step: each target gets what its container alone would write.
TEST(NodeTrack, SteppedWordsVectorsAndColoursEvaluateAsTheirContainers) {
    SceneNodeAnimation t;
    float steppedFloat = -1, blendedFloat = -1;
    QX::Color steppedColour{1}, colours[3] = {};
    QX::Vector2f vectors[2] = {};
    int steppedInt = -1;
    t.bindParameter("steppedFloat", &steppedFloat);
    // Floats and colours are switched to stepping on the container after the bind, while the int
    // below is bound as stepped.
    t.findContainer("steppedFloat")->interpolated = 0;
    t.bindParameter("steppedColour", &steppedColour);
    t.findContainer("steppedColour")->interpolated = 0;
    t.bindParameter("steppedInt", &steppedInt, false);
    t.bindParameter("blendedFloat", &blendedFloat);
    for (int i = 0; i < 3; ++i) t.bindParameter("colour" + std::to_string(i), &colours[i]);
    for (int i = 0; i < 2; ++i) t.bindParameter("vector" + std::to_string(i), &vectors[i]);
    t.addKeyFrame(0);
    t.addKeyFrame(24);
    const QX::Color ends[3][2] = {{QX::Color(0xFFFFFFFFu), QX::Color(0u)},
                                  {QX::Color(0xFFFFFFFFu), QX::Color(0x80FF8000u)},
                                  {QX::Color(0x01FE7F80u), QX::Color(0xFE01807Fu)}};
    for (uint32_t k = 0; k < 2; ++k) {
        const float f = static_cast<float>(k);
        t.getKey<float>("steppedFloat", k) = k == 0 ? -0.0f : 3.25f;
        t.getKey<QX::Color>("steppedColour", k) = QX::Color(0x11223344u + k);
        t.getKey<int>("steppedInt", k) = k == 0 ? -7 : 9;
        t.getKey<float>("blendedFloat", k) = 0.1f + 1.7f * f;
        for (int i = 0; i < 3; ++i) t.getKey<QX::Color>("colour" + std::to_string(i), k) = ends[i][k];
        t.getKey<QX::Vector2f>("vector0", k) = {17.3f + f * 0.9f, -5.1f - f * 100.0f};
        t.getKey<QX::Vector2f>("vector1", k) = {1e-3f * (f + 1), 3e7f * (1 - f)};
    }
    // Half-frame steps over one second give factors in 48ths, and the last step lands on the
    // second key.
    for (int step = 0; step <= 48; ++step) {
        const float seconds = static_cast<float>(step) / 48.0f;
        SCOPED_TRACE(seconds);
        t.setTime(seconds);
        t.update(0);
        const int found = t.findKeyIndex();
        const uint32_t a = static_cast<uint32_t>(std::max(found, 0));
        const uint32_t b = std::min(a + 1, 1u);
        const float c = t.getLerpCoeff(static_cast<int>(a), found < 0);
        auto expect = [&](const std::string& name, auto* target) {
            using T = std::remove_pointer_t<decltype(target)>;
            auto& typed = static_cast<SceneNodeAnimation::Container<T>&>(*t.findContainer(name));
            T reference{};
            SceneNodeAnimation::Container<T> alone(typed, std::pmr::get_default_resource());
            alone.targets.push_back(&reference);
            alone.evaluate(a, b, c);
            // The byte comparison needs types without padding, and it tells the stepped -0.0 from
            // a plain zero.
            EXPECT_EQ(std::memcmp(target, &reference, sizeof(T)), 0) << name;
        };
        expect("steppedFloat", &steppedFloat);
        expect("steppedColour", &steppedColour);
        expect("steppedInt", &steppedInt);
        expect("blendedFloat", &blendedFloat);
        for (int i = 0; i < 3; ++i) {
            expect("colour" + std::to_string(i), &colours[i]);
            // The colours are also checked against the sprite blend between both ends. At step 48
            // the factor has to be 1 here, or this blend would not give the last key's colour.
            EXPECT_EQ(colours[i].value, QX::Animation::interpolate(ends[i][0], ends[i][1], c).value) << i;
        }
        for (int i = 0; i < 2; ++i) expect("vector" + std::to_string(i), &vectors[i]);
    }
    EXPECT_EQ(steppedInt, 9);
    EXPECT_EQ(steppedColour.value, 0x11223345u);
}

// Parameters that write the same bytes, wholly or in part, leave what the later container writes.
TEST(NodeTrack, OverlappingTargetsKeepTheContainersOrder) {
    SceneNodeAnimation t;
    float shared = -1, own = -1;
    QX::Vector2f pair{-1, -1};
    t.bindParameter("first", &shared);
    t.bindParameter("own", &own);
    // This is the same variable as "first", with an unrelated float bound in between, so
    // evaluating floats together must not change which write comes last.
    t.bindParameter("second", &shared);
    t.bindParameter("pair", &pair);
    // Only part of the vector overlaps here: this float is the second component of the parameter
    // bound just before.
    t.bindParameter("y", &pair.y);
    t.addKeyFrame(0);
    t.addKeyFrame(24);
    const char* names[] = {"first", "own", "second", "y"};
    for (uint32_t k = 0; k < 2; ++k) {
        // Keys start at 10, 20, 30 and 40 and rise by 100, so halfway "first" would give 60 and
        // "second" gives 80. In the same way "pair" alone would leave 2000.5 in y.
        for (int i = 0; i < 4; ++i) t.getKey<float>(names[i], k) = static_cast<float>(10 * (i + 1) + k * 100);
        t.getKey<QX::Vector2f>("pair", k) = {1000.0f + static_cast<float>(k), 2000.0f + static_cast<float>(k)};
    }
    t.setTime(0.5f);
    t.update(0);
    EXPECT_FLOAT_EQ(shared, 80.0f);  // "second", 30 to 130
    EXPECT_FLOAT_EQ(own, 70.0f);
    EXPECT_FLOAT_EQ(pair.x, 1000.5f);
    EXPECT_FLOAT_EQ(pair.y, 90.0f);  // "y", 40 to 140, after "pair"
}

}  // namespace
