// Keyframe animation: the clock (ranges, looping, speed), the frame search, the blends of each
// type, parameter bookkeeping and the Lua animation files with their key rules.
#include "sprite/animation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "script/lua_script_2.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"

namespace {

using QX::Animation;
using QX::Color;
using QX::Rect;
using QX::Vector2f;

struct ClockCase {
    const char* name;
    std::vector<float> durations;
    bool loop;
    float rangeStart, rangeEnd;
    float start;
    float speed;
    bool playing;
    float dt;
    float time;
    bool isPlaying;
    bool isFinished;
};

TEST(AnimationClock, TableOfRangesLoopsAndSpeeds) {
    const ClockCase cases[] = {
        {"no frames: time stands", {}, false, -1, -1, 0.5f, 1, true, 1.0f, 0.5f, false, true},
        {"no range runs past the end", {1}, false, -1, -1, 0.9f, 1, true, 0.5f, 1.4f, false, true},
        {"no range, inside", {1, 1}, false, -1, -1, 0.0f, 1, true, 0.5f, 0.5f, true, false},
        {"start 0 turns the range on", {1, 1, 1}, false, 0, 1, 0.5f, 1, true, 1.0f, 1.0f, false, true},
        {"backward 2 -> 1, inside", {1, 1, 1}, false, 2, 1, 2.0f, 1, true, 0.5f, 1.5f, true, false},
        {"backward 2 -> 1, past the end", {1, 1, 1}, false, 2, 1, 2.0f, 1, true, 1.5f, 1.0f, false, true},
        {"backward loop goes back to the start", {1, 1, 1}, true, 2, 1, 1.2f, 1, true, 0.5f, 2.0f, true, false},
        {"1-3 looping at 3.05", {1, 1, 1, 1}, true, 1, 3, 2.55f, 1, true, 0.5f, 1.0f, true, false},
        {"range start side is never clamped", {1, 1, 1, 1}, false, 2, 3, 0.5f, 1, true, 0.25f, 0.75f, true, false},
        {"loop total 2 at 5.5", {1, 1}, true, -1, -1, 5.0f, 1, true, 0.5f, 1.5f, true, false},
        {"loop exactly at total stays", {1, 1}, true, -1, -1, 1.5f, 1, true, 0.5f, 2.0f, false, false},
        {"loop total 0", {0}, true, -1, -1, 0.5f, 1, true, 0.5f, 0.0f, false, false},
        {"speed coefficient", {4}, false, -1, -1, 0.0f, 2, true, 0.5f, 1.0f, true, false},
        {"stopped", {4}, false, -1, -1, 1.0f, 1, false, 0.5f, 1.0f, false, false},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.name);
        Animation a;
        for (float d : c.durations) a.addFrame(d);
        a.loop = c.loop;
        a.rangeStart = c.rangeStart;
        a.rangeEnd = c.rangeEnd;
        a.time = c.start;
        a.speedCoef = c.speed;
        a.playing = c.playing;
        a.update(c.dt);
        EXPECT_FLOAT_EQ(a.time, c.time);
        EXPECT_EQ(a.isPlaying(), c.isPlaying);
        EXPECT_EQ(a.isFinished(), c.isFinished);
    }
}

TEST(AnimationClock, RewindGoesBackToTheRangeStart) {
    struct Case {
        const char* name;
        float rangeStart, rangeEnd, time, rewound;
    };
    const Case cases[] = {
        {"no range: to 0", -1, -1, 2.5f, 0.0f},
        {"forward range", 1, 3, 2.9f, 1.0f},
        {"backward range starts at its larger end", 3, 1, 1.0f, 3.0f},
        {"range from 0", 0, 2, 2.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animation a;
        for (int i = 0; i < 4; ++i) a.addFrame(1.0f);
        a.rangeStart = c.rangeStart;
        a.rangeEnd = c.rangeEnd;
        a.time = c.time;
        a.rewind();
        EXPECT_FLOAT_EQ(a.time, c.rewound);
        EXPECT_FALSE(a.isFinished());
    }
}

TEST(AnimationClock, ClearDropsFramesAndParametersSoNothingIsWritten) {
    Animation a;
    float target = 7.0f;
    a.bindParameter("alpha", &target);
    a.addFrame(1.0f);
    a.addFrame(1.0f);
    a.getParameterKey<float>("alpha", 0) = 0.0f;
    a.getParameterKey<float>("alpha", 1) = 1.0f;
    a.time = 0.5f;
    a.update(0.0f);
    EXPECT_FLOAT_EQ(target, 0.5f);

    a.clear();
    EXPECT_EQ(a.getFrameCount(), 0);
    EXPECT_TRUE(a.parameters().empty());
    EXPECT_EQ(a.findParameter("alpha"), nullptr);
    EXPECT_FLOAT_EQ(a.total, 0.0f);
    target = 7.0f;
    a.update(0.25f);
    EXPECT_FLOAT_EQ(target, 7.0f);

    // Usable again afterwards.
    a.bindParameter("alpha", &target);
    a.addFrame(2.0f);
    a.addFrame(2.0f);
    a.getParameterKey<float>("alpha", 0) = 2.0f;
    a.getParameterKey<float>("alpha", 1) = 4.0f;
    a.time = 1.0f;
    a.update(0.0f);
    EXPECT_FLOAT_EQ(target, 3.0f);
}

TEST(AnimationClock, FrameSearchAndPosition) {
    Animation a;
    float value = -1;
    a.bindParameter("v", &value);
    EXPECT_EQ(a.getCurrentFrame(), 0);  // no frames
    a.addFrame(1);
    a.addFrame(0);
    a.getParameterKey<float>("v", 0) = 10;
    a.getParameterKey<float>("v", 1) = 20;
    EXPECT_FLOAT_EQ(a.getTotalDuration(), 1.0f);

    // No interval holds 1: the search answers the last frame and u is 1.
    a.time = 1.0f;
    EXPECT_EQ(a.getCurrentFrame(), 1);
    a.playing = false;
    a.update(0);
    EXPECT_FLOAT_EQ(value, 20.0f);

    a.time = 0.25f;
    EXPECT_EQ(a.getCurrentFrame(), 0);
    a.time = -0.5f;
    EXPECT_EQ(a.getCurrentFrame(), 1);

    a.clearFrames();
    EXPECT_EQ(a.getFrameCount(), 0);
    EXPECT_EQ(a.total, 0.0f);
    value = -1;
    a.update(1);
    EXPECT_EQ(value, -1);  // nothing is written without frames
}

// The update blends the frame getCurrentFrame names, from where that frame starts, at every time:
// inside, on the boundaries, across an empty frame, before the start and past the end.
TEST(AnimationClock, UpdateBlendsTheFrameTheSearchFinds) {
    const std::vector<float> durations = {0.5f, 0.0f, 0.25f, 1.0f};
    const std::vector<float> keys = {10, 20, 40, 80};
    const float times[] = {-0.5f, 0.0f, 0.2f, 0.5f, 0.6f, 0.75f, 1.0f, 1.75f, 1.8f, 3.0f};
    for (float t : times) {
        SCOPED_TRACE(t);
        Animation a;
        float value = 0;
        a.bindParameter("v", &value);
        for (size_t i = 0; i < durations.size(); ++i) {
            a.addFrame(durations[i]);
            a.getParameterKey<float>("v", static_cast<unsigned>(i)) = keys[i];
        }
        a.time = t;
        a.playing = false;
        const int frame = a.getCurrentFrame();
        const int last = static_cast<int>(durations.size()) - 1;
        const int next = frame == last ? last : frame + 1;
        float start = 0;
        for (int i = 0; i < frame; ++i) start += durations[static_cast<size_t>(i)];
        const float d = durations[static_cast<size_t>(frame)];
        const float u = d > 0 ? std::min((t - start) / d, 1.0f) : 1.0f;
        a.update(0);
        EXPECT_EQ(value, keys[static_cast<size_t>(frame)] * (1 - u) + keys[static_cast<size_t>(next)] * u);
    }
}

// Builds frames of one second with the given float keys and returns the value at time t.
float floatAt(const std::vector<float>& keys, float t, bool smooth) {
    Animation a;
    a.setSmooth(smooth);
    float value = 0;
    a.bindParameter("v", &value);
    for (size_t i = 0; i < keys.size(); ++i) {
        a.addFrame(1);
        a.getParameterKey<float>("v", static_cast<unsigned>(i)) = keys[i];
    }
    a.time = t;
    a.playing = false;
    a.update(0);
    return value;
}

TEST(AnimationBlend, LinearAndSmoothedFloats) {
    struct Case {
        std::vector<float> keys;
        float t;
        bool smooth;
        float expected;
    } cases[] = {
        {{0, 10}, 0.25f, false, 2.5f},
        {{0, 10}, 0.25f, true, 2.5f},  // two smoothed keys blend linearly
        {{0, 10, 0}, 0.5f, false, 5.0f},
        {{0, 10, 0}, 0.0f, true, 0.0f},  // starts on the first key
        {{0, 10, 0}, 0.5f, true, 3.75f},
        {{0, 10, 0}, 1.0f, true, 5.0f},  // segments join at the midpoint, near the inner key
        {{0, 10, 0}, 1.5f, true, 3.75f},
        {{0, 10, 0}, 3.0f, true, 0.0f},  // ends on the last key
        {{0, 10, 20, 30}, 1.5f, true, 15.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t=" << c.t << " smooth=" << c.smooth << " keys=" << c.keys.size());
        EXPECT_FLOAT_EQ(floatAt(c.keys, c.t, c.smooth), c.expected);
    }
}

TEST(AnimationBlend, VectorsColoursAndSteppedRectangles) {
    Animation a;
    Vector2f pos, pos2;
    Color color;
    Rect src;
    a.bindParameter("pos", &pos);
    a.bindParameter("pos", &pos2);  // one parameter, two targets
    a.bindParameter("color", &color);
    a.bindParameter("src", &src);
    EXPECT_EQ(a.parameters().size(), 3u);
    a.addFrame(1);
    a.addFrame(1);
    a.getParameterKey<Vector2f>("pos", 1) = Vector2f(10, 20);
    a.getParameterKey<Color>("color", 0) = Color(0xFF000000);
    a.getParameterKey<Color>("color", 1) = Color(0xFFFFFFFF);
    a.getParameterKey<Rect>("src", 0) = Rect(0, 0, 16, 16);
    a.getParameterKey<Rect>("src", 1) = Rect(16, 0, 32, 16);
    a.update(0.5f);
    EXPECT_EQ(pos, Vector2f(5, 10));
    EXPECT_EQ(pos2, Vector2f(5, 10));
    // Colour arithmetic: 255 * 127 / 255 per channel, alpha 127 + 127.
    EXPECT_EQ(color.r(), 127);
    EXPECT_EQ(color.g(), 127);
    EXPECT_EQ(color.b(), 127);
    EXPECT_EQ(color.a(), 254);
    EXPECT_EQ(src, Rect(0, 0, 16, 16));  // rectangles step
    a.update(0.75f);
    EXPECT_EQ(src, Rect(16, 0, 32, 16));

    EXPECT_EQ(Animation::interpolate(Color(0xFF000000), Color(0xFFFFFFFF), 0.5f), Color::fromBytes(127, 127, 127, 254));
    EXPECT_EQ(Animation::interpolate(Vector2f(0, 4), Vector2f(2, 8), 0.25f), Vector2f(0.5f, 5));
}

// A stepped value is stored only where its bytes differ from the target's, so that a target left alone
// stays clean; whatever the target holds before (changed from outside, 0 against -0, another NaN), it
// ends with the key's own bytes.
TEST(AnimationBlend, SteppedValuesEndWithTheKeysOwnBytes) {
    const auto bits = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    const auto fromBits = [](uint32_t b) {
        float v;
        std::memcpy(&v, &b, sizeof v);
        return v;
    };
    struct Case {
        uint32_t key, before;
    };
    const Case cases[] = {
        {bits(0.0f), bits(-0.0f)}, {bits(-0.0f), bits(0.0f)}, {0x7FC00001u, 0x7FC00002u},
        {bits(3.5f), bits(3.5f)},  {bits(3.5f), bits(-3.5f)}, {0xFF800000u, 0x7F800000u},
    };
    for (const Case& c : cases) {
        Animation a;
        float value = 0;
        Rect src;
        a.bindParameter("value", &value);
        a.bindParameter("src", &src);
        static_cast<Animation::Container<float>*>(a.findParameter("value"))->interpolated = false;
        a.addFrame(1);
        a.addFrame(1);
        a.getParameterKey<float>("value", 0) = fromBits(c.key);
        a.getParameterKey<float>("value", 1) = 7.0f;
        a.getParameterKey<Rect>("src", 0) = Rect(0, 0, 16, 16);
        a.getParameterKey<Rect>("src", 1) = Rect(16, 0, 32, 16);
        value = fromBits(c.before);
        src = Rect(1, 2, 3, 4);
        a.update(0.25f);
        EXPECT_EQ(bits(value), c.key) << std::hex << c.key << " over " << c.before;
        EXPECT_EQ(src, Rect(0, 0, 16, 16));
        // Changed from outside between updates in the same frame: written again.
        value = fromBits(c.before);
        src = Rect(0, 0, 16, 17);
        a.update(0.25f);
        EXPECT_EQ(bits(value), c.key) << std::hex << c.key << " over " << c.before;
        EXPECT_EQ(src, Rect(0, 0, 16, 16));
        a.update(0.75f);
        EXPECT_EQ(value, 7.0f);
        EXPECT_EQ(src, Rect(16, 0, 32, 16));
    }
}

// The blend works on the channels directly; it must give what the colour operators give, also where a
// sum wraps past 255 and for weights outside 0..1 (a clock run past its frame, NaN).
TEST(AnimationBlend, ColourBlendMatchesTheColourOperators) {
    const Color colours[] = {Color(0u),          Color(0xFFFFFFFFu), Color(0x80FF8000u),
                             Color(0x12345678u), Color(0xFEDCBA98u), Color(0x7F00FF01u)};
    std::vector<float> weights = {0.0f, 1.0f, 0.5f,  0.25f,      1.0f / 3.0f,  -0.5f,
                                  1.5f, 2.0f, 1e-7f, 0.9999999f, std::nanf("")};
    for (int i = 1; i < 64; ++i) weights.push_back(float(i) / 64.0f + 1e-3f * float(i % 7));
    // Weights whose channel products reach the edge of what converts to an integer, and past it.
    for (float u : {3.6170086e16f, 3.6170088e16f, -3.6170088e16f, 1e20f, -1e30f, INFINITY, -INFINITY, 255.5f, -0.003f})
        weights.push_back(u);
    for (const Color& a : colours) {
        for (const Color& b : colours) {
            for (float u : weights) {
                SCOPED_TRACE(testing::Message() << std::hex << a.value << " " << b.value << " u=" << u);
                const Color expected = a * Color::fromScalar(1.0f - u) + b * Color::fromScalar(u);
                EXPECT_EQ(Animation::interpolate(a, b, u), expected);
            }
        }
    }
}

TEST(AnimationBlend, SmoothedColourChannelsAreTruncated) {
    Animation a;
    a.setSmooth(true);
    Color c;
    a.bindParameter("c", &c);
    for (int i = 0; i < 3; ++i) a.addFrame(1);
    a.getParameterKey<Color>("c", 0) = Color::fromBytes(0, 0, 0, 255);
    a.getParameterKey<Color>("c", 1) = Color::fromBytes(255, 100, 0, 255);
    a.getParameterKey<Color>("c", 2) = Color::fromBytes(0, 0, 0, 255);
    a.time = 0.5f;
    a.playing = false;
    a.update(0);
    // Red: 2 * 0.25 * 127.5 + 0.25 * 127.5 = 95.6 -> 95; green the same for 100: 37.5 -> 37.
    EXPECT_EQ(c, Color::fromBytes(95, 37, 0, 255));
}

TEST(AnimationParameters, KeysListenersCloneAndTypeChecks) {
    Animation a;
    float f = 0;
    Vector2f v;
    a.bindParameter("f", &f);
    a.bindParameter("v", &v);
    EXPECT_THROW(a.getParameterKey<float>("missing", 0), QXTest::AssertionFailure);
    a.addFrame(1);
    EXPECT_THROW(a.getParameterKey<float>("f", 1), QXTest::AssertionFailure);
    try {
        a.getParameterKey<float>("f", 3);
        FAIL();
    } catch (const QXTest::AssertionFailure& e) {
        EXPECT_EQ(e.description, "Bad frameid specified");
    }
    // Asking for another type's key, or binding across types, is refused.
    EXPECT_THROW(a.getParameterKey<Color>("f", 0), QXTest::AssertionFailure);
    Rect r;
    EXPECT_THROW(a.bindParameter("v", &r), QXTest::AssertionFailure);

    // addFrame copies the last key; insertKey and removeKey.
    a.getParameterKey<float>("f", 0) = 3;
    a.addFrame(1);
    EXPECT_EQ(a.getParameterKey<float>("f", 1), 3.0f);
    auto* fc = dynamic_cast<Animation::Container<float>*>(a.findParameter("f"));
    ASSERT_NE(fc, nullptr);
    fc->keys[1] = 7;
    fc->insertKey(1);
    EXPECT_THAT(fc->keys, testing::ElementsAre(3, 7, 7));
    fc->removeKey(0);
    fc->removeKey(9);
    EXPECT_THAT(fc->keys, testing::ElementsAre(7, 7));

    std::unique_ptr<Animation::IContainer> copy(fc->clone());
    auto* cc = dynamic_cast<Animation::Container<float>*>(copy.get());
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->name, "f");
    EXPECT_EQ(cc->keys, fc->keys);
    EXPECT_TRUE(cc->targets.empty());

    // Listeners run after each interpolation; an unknown name deletes the function.
    struct Counter : QX::IFunction {
        int* calls;
        int* deleted;
        Counter(int* c, int* d) : calls(c), deleted(d) {}
        ~Counter() override { ++*deleted; }
        void call() override { ++*calls; }
    };
    int calls = 0, deleted = 0;
    a.addParameterListener("f", new Counter(&calls, &deleted));
    a.addParameterListener("nobody", new Counter(&calls, &deleted));
    EXPECT_EQ(deleted, 1);
    a.update(0.1f);
    a.update(0.1f);
    EXPECT_EQ(calls, 2);
    a.parameters().clear();
    EXPECT_EQ(deleted, 2);
}

TEST(AnimationParameters, LoadsKeysFromXmlFrames) {
    pugi::xml_document doc;
    ASSERT_TRUE(
        doc.load_string("<frame><a v='0.5'/><p v0='1' v1='2'/><c r='1' g='2' b='3' a='4'/>"
                        "<s v0='1' v1='2' v2='3' v3='4'/></frame>"));
    Animation a;
    float f;
    Vector2f p;
    Color c;
    Rect s;
    float missing = 0;
    a.bindParameter("a", &f);
    a.bindParameter("p", &p);
    a.bindParameter("c", &c);
    a.bindParameter("s", &s);
    a.bindParameter("m", &missing);
    a.durations().push_back(1);
    for (auto& param : a.parameters()) param->loadKey(doc.child("frame"));
    EXPECT_EQ(a.getParameterKey<float>("a", 0), 0.5f);
    EXPECT_EQ(a.getParameterKey<Vector2f>("p", 0), Vector2f(1, 2));
    EXPECT_EQ(a.getParameterKey<Color>("c", 0), Color::fromBytes(1, 2, 3, 4));
    EXPECT_EQ(a.getParameterKey<Rect>("s", 0), Rect(2, 1, 4, 3));  // top, left, bottom, right
    auto* m = dynamic_cast<Animation::Container<float>*>(a.findParameter("m"));
    EXPECT_FALSE(m->enabled);
    EXPECT_TRUE(m->keys.empty());
}

// Many parameters with long names and many frames outgrow the animation's first block of storage;
// every key and target keeps its value, and member listeners run once per update in binding order.
TEST(AnimationParameters, ManyParametersKeepTheirKeysAndMemberListenersRun) {
    struct Owner {
        std::vector<int> order;
        void first() { order.push_back(1); }
        void second() { order.push_back(2); }
    };
    constexpr int kParameters = 40;
    constexpr int kFrames = 30;
    Animation a;
    std::vector<float> values(kParameters, -1.0f);
    std::vector<Rect> rects(kParameters);
    for (int i = 0; i < kParameters; ++i) {
        a.bindParameter("a parameter name well past the short-string size " + std::to_string(i), &values[i]);
        a.bindParameter("rect " + std::to_string(i), &rects[i]);
    }
    for (int f = 0; f < kFrames; ++f) a.addFrame(1);
    for (int i = 0; i < kParameters; ++i) {
        for (int f = 0; f < kFrames; ++f) {
            const std::string name = "a parameter name well past the short-string size " + std::to_string(i);
            a.getParameterKey<float>(name, static_cast<unsigned>(f)) = static_cast<float>(i * 100 + f);
            a.getParameterKey<Rect>("rect " + std::to_string(i), static_cast<unsigned>(f)) =
                Rect(static_cast<float>(f), static_cast<float>(i), 1, 1);
        }
    }
    Owner owner;
    a.addParameterListener<Owner, &Owner::second>("rect 0", &owner);
    a.addParameterListener<Owner, &Owner::first>("a parameter name well past the short-string size 0", &owner);
    a.addParameterListener<Owner, &Owner::first>("nobody", &owner);  // no such parameter: ignored
    a.update(12.5f);                                                 // frame 12, half way to 13
    for (int i = 0; i < kParameters; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(values[i], static_cast<float>(i * 100 + 12) + 0.5f);
        EXPECT_EQ(rects[i], Rect(12, static_cast<float>(i), 1, 1));  // rectangles step
    }
    EXPECT_EQ(owner.order, (std::vector<int>{1, 2}));
}

// A listener added after an update runs from the next one, whichever way it was added.
TEST(AnimationParameters, ListenersAddedAfterAnUpdateRun) {
    struct Owner {
        int calls = 0;
        void count() { ++calls; }
    };
    struct Counter : QX::IFunction {
        int* calls;
        explicit Counter(int* c) : calls(c) {}
        void call() override { ++*calls; }
    };
    Animation a;
    float f = -1;
    a.bindParameter("f", &f);
    a.addFrame(1);
    a.update(0.0f);
    Owner member, once;
    int owned = 0;
    a.addParameterListener<Owner, &Owner::count>("f", &member);
    a.update(0.0f);
    a.addUpdateListener<Owner, &Owner::count>("f", &once);
    a.update(0.0f);
    a.addParameterListener("f", new Counter(&owned));
    a.update(0.0f);
    EXPECT_EQ(member.calls, 3);
    EXPECT_EQ(once.calls, 2);
    EXPECT_EQ(owned, 1);
}

// A once-an-update listener runs a single time for its object however many parameters name it, after
// every value is written and every parameter's own listener has run; missing names add nothing.
TEST(AnimationParameters, UpdateListenersRunOnceAfterEverything) {
    struct Owner {
        std::vector<std::string>* log;
        const float* watched;
        const char* tag;
        void each() { log->push_back(std::string("each ") + tag); }
        void marked() { log->push_back(std::string("mark ") + tag + " " + std::to_string(static_cast<int>(*watched))); }
    };
    Animation a;
    float x = -1, y = -1, z = -1;
    a.bindParameter("x", &x);
    a.bindParameter("y", &y);
    a.bindParameter("z", &z);
    a.addFrame(1);
    a.addFrame(1);
    for (const char* name : {"x", "y", "z"}) a.getParameterKey<float>(name, 1) = 10;
    std::vector<std::string> log;
    Owner first{&log, &z, "1"}, second{&log, &z, "2"};
    for (const char* name : {"x", "y", "z", "nobody"}) a.addUpdateListener<Owner, &Owner::marked>(name, &first);
    a.addUpdateListener<Owner, &Owner::marked>("y", &second);
    a.addParameterListener<Owner, &Owner::each>("y", &first);
    a.addParameterListener<Owner, &Owner::each>("z", &second);
    a.update(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"each 1", "each 2", "mark 1 5", "mark 2 5"}));
    log.clear();
    a.update(0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"each 1", "each 2", "mark 1 7", "mark 2 7"}));
}

// Straight float and vector blends side by side are played as a run of lanes; each target must get,
// to the bit and in the same order, what the same parameter gets played on its own (a listener of its
// own keeps it out of a run). Runs end at steps, smoothed curves, other kinds and listeners; a target
// shared by two parameters keeps the later one's value.
TEST(AnimationParameters, RunsOfStraightBlendsPlayAsEachParameterAlone) {
    struct Values {
        float a = 0, c1 = 0, c2 = 0, shared = 0, stepped = 0, smooth = 0, late = 0;
        Vector2f b, d, e;
        QX::Color colour;
        std::vector<float> seen;  // what a listener after the run reads of it
        void none() {}
        void look() {
            seen.push_back(a);
            seen.push_back(b.y);
            seen.push_back(shared);
        }
    };
    const auto build = [](Animation& anim, Values& v, bool alone) {
        anim.bindParameter("a", &v.a);
        anim.bindParameter("b", &v.b);
        anim.bindParameter("c", &v.c1);
        anim.bindParameter("c", &v.c2);
        anim.bindParameter("s1", &v.shared);
        anim.bindParameter("s2", &v.shared);
        anim.bindParameter("d", &v.d);
        anim.bindParameter("colour", &v.colour);
        anim.bindParameter("step", &v.stepped);
        anim.bindParameter("e", &v.e);
        anim.bindParameter("late", &v.late);
        anim.bindParameter("curve", &v.smooth);
        for (float t : {0.5f, 1.0f, 0.25f}) anim.addFrame(t);
        const float keys[3] = {-1.5f, 3.25f, 1e7f};
        for (unsigned k = 0; k < 3; ++k) {
            anim.getParameterKey<float>("a", k) = keys[k];
            anim.getParameterKey<Vector2f>("b", k) = Vector2f(keys[k] * 0.5f, -keys[k]);
            anim.getParameterKey<float>("c", k) = keys[2 - k];
            anim.getParameterKey<float>("s1", k) = 100.0f + keys[k];
            anim.getParameterKey<float>("s2", k) = -keys[k] / 3.0f;
            anim.getParameterKey<Vector2f>("d", k) = Vector2f(k == 1 ? std::nanf("") : -0.0f, keys[k]);
            anim.getParameterKey<QX::Color>("colour", k) = QX::Color(0x10203040u * (k + 1));
            anim.getParameterKey<float>("step", k) = keys[k];
            anim.getParameterKey<Vector2f>("e", k) = Vector2f(keys[k], 0.1f * float(k));
            anim.getParameterKey<float>("late", k) = keys[k] + 1;
            anim.getParameterKey<float>("curve", k) = keys[k] * 2;
        }
        static_cast<Animation::Container<float>*>(anim.findParameter("step"))->interpolated = false;
        static_cast<Animation::Container<float>*>(anim.findParameter("curve"))->smooth = true;
        anim.addParameterListener<Values, &Values::look>("late", &v);
        if (alone) {
            for (const char* name : {"a", "b", "c", "s1", "s2", "d", "e"})
                anim.addParameterListener<Values, &Values::none>(name, &v);
        }
        anim.loop = true;
    };
    Animation runs, alone;
    Values r, o;
    build(runs, r, false);
    build(alone, o, true);
    for (float dt : {0.0f, 0.1f, 0.3f, 0.45f, 0.7f, 1.0f / 3.0f, 0.05f, 2.0f, 0.01f}) {
        SCOPED_TRACE(testing::Message() << "time " << runs.time << " + " << dt);
        runs.update(dt);
        alone.update(dt);
        for (auto [x, y] : {std::pair{r.a, o.a},
                            {r.c1, o.c1},
                            {r.c2, o.c2},
                            {r.shared, o.shared},
                            {r.b.x, o.b.x},
                            {r.b.y, o.b.y},
                            {r.d.x, o.d.x},
                            {r.d.y, o.d.y},
                            {r.e.x, o.e.x},
                            {r.e.y, o.e.y},
                            {r.stepped, o.stepped},
                            {r.late, o.late},
                            {r.smooth, o.smooth}}) {
            EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << x << " " << y;
        }
        EXPECT_EQ(r.colour, o.colour);
    }
    EXPECT_EQ(r.seen.size(), o.seen.size());
    EXPECT_EQ(std::memcmp(r.seen.data(), o.seen.data(), r.seen.size() * sizeof(float)), 0);
}

// A parameter with more targets and listeners than the plan's short counts hold plays in full, and
// the parameters after it still find their keys.
TEST(AnimationParameters, ParametersWithManyTargetsAndListenersPlayInFull) {
    struct Owner {
        int calls = 0;
        void count() { ++calls; }
    };
    constexpr size_t kMany = 70000;
    Animation a;
    std::vector<float> wide(kMany, -1.0f);
    for (float& target : wide) a.bindParameter("wide", &target);
    Vector2f after;
    a.bindParameter("after", &after);
    a.addFrame(1);
    a.addFrame(1);
    a.getParameterKey<float>("wide", 1) = 8;
    a.getParameterKey<Vector2f>("after", 1) = Vector2f(4, 2);
    Owner owner;
    for (size_t i = 0; i < kMany; ++i) a.addParameterListener<Owner, &Owner::count>("wide", &owner);
    a.update(0.5f);
    EXPECT_EQ(std::count(wide.begin(), wide.end(), 4.0f), static_cast<std::ptrdiff_t>(kMany));
    EXPECT_EQ(after, Vector2f(2, 1));
    EXPECT_EQ(owner.calls, static_cast<int>(kMany));
}

// Whatever changes between two updates (keys, frames, targets, listeners, whole parameters) is what
// the next update plays, however it was reached.
TEST(AnimationParameters, ChangesBetweenUpdatesAreTakenIn) {
    struct Counter : QX::IFunction {
        int* calls;
        explicit Counter(int* c) : calls(c) {}
        void call() override { ++*calls; }
    };
    Animation a;
    float f = -1, g = -1;
    Vector2f v;
    a.bindParameter("f", &f);
    a.bindParameter("v", &v);
    a.addFrame(1);
    a.addFrame(1);
    a.getParameterKey<float>("f", 1) = 10;
    a.update(0.5f);
    EXPECT_EQ(f, 5.0f);

    // A key written through the animation.
    a.getParameterKey<float>("f", 1) = 20;
    a.update(0.0f);
    EXPECT_EQ(f, 10.0f);

    // A key written through the parameter found by name.
    auto* fc = dynamic_cast<Animation::Container<float>*>(a.findParameter("f"));
    ASSERT_NE(fc, nullptr);
    fc->keys[0] = 4;
    a.update(0.0f);
    EXPECT_EQ(f, 12.0f);

    // A second target, a listener and a changed duration.
    a.bindParameter("f", &g);
    int calls = 0;
    a.addParameterListener("v", new Counter(&calls));
    a.durations()[0] = 2;  // now at 0.5 of 2
    a.update(0.0f);
    EXPECT_EQ(f, 8.0f);
    EXPECT_EQ(g, 8.0f);
    EXPECT_EQ(calls, 1);

    // A frame more: the last key is copied, and the clock reaches the new frame.
    a.addFrame(1);
    a.update(2.0f);  // 2.5: half way from frame 1 to 2, both 20
    EXPECT_EQ(f, 20.0f);
    EXPECT_EQ(calls, 2);

    // Parameters gone: nothing is written and no listener runs.
    a.parameters().clear();
    f = g = -1;
    a.update(0.1f);
    EXPECT_EQ(f, -1.0f);
    EXPECT_EQ(g, -1.0f);
    EXPECT_EQ(calls, 2);

    // Frames gone: the update stops at once.
    a.bindParameter("f", &f);
    a.clearFrames();
    const float before = a.time;
    a.update(0.1f);
    EXPECT_EQ(a.time, before);
    EXPECT_EQ(f, -1.0f);
}

// Smooth curves, stepped keys and disabled parameters keep their rules in an update.
TEST(AnimationParameters, SmoothSteppedAndDisabledParametersInOneUpdate) {
    Animation a;
    a.setSmooth(true);
    float smooth = -1, disabled = -1;
    Rect stepped;
    a.bindParameter("s", &smooth);
    a.bindParameter("r", &stepped);
    a.bindParameter("d", &disabled);
    for (int i = 0; i < 3; ++i) a.addFrame(1);
    a.getParameterKey<float>("s", 0) = 0;
    a.getParameterKey<float>("s", 1) = 10;
    a.getParameterKey<float>("s", 2) = 0;
    a.getParameterKey<Rect>("r", 1) = Rect(1, 2, 3, 4);
    auto* d = dynamic_cast<Animation::Container<float>*>(a.findParameter("d"));
    ASSERT_NE(d, nullptr);
    d->enabled = false;
    a.update(1.5f);
    // The curve through the midpoints: (5, 5, 0) half way, 3.75; the same as the parameter's own value.
    Animation::Container<float> alone("s", true);
    alone.keys = {0, 10, 0};
    EXPECT_EQ(smooth, alone.value(1, 2, 0.5f));
    EXPECT_FLOAT_EQ(smooth, 3.75f);
    EXPECT_EQ(stepped, Rect(1, 2, 3, 4));
    EXPECT_EQ(disabled, -1.0f);
}

class AnimationFileTest : public ::testing::Test {
protected:
    QXTest::MemoryFileSystem mem;
};

TEST_F(AnimationFileTest, ReadsFramesKeysAndSettings) {
    mem.addFile("anim_lua", R"(
        Animation = { loop = 1, speedCoef = 2, Frames = {
          { duration = 0.5, loopCoeff = 3, alpha = 0, pos = {0, 0}, color = {0, 0, 0, 255}, src = {0, 0, 16, 16} },
          { duration = "0.5", alpha = "1", pos = {10, 20}, color = {255, 255, 255, 255}, src = {16, 0, 32, 16},
            unknown = 5 },
        } })");
    Animation a;
    float alpha = -1, late = -1;
    Vector2f pos;
    Color color;
    Rect src;
    a.bindParameter("alpha", &alpha);
    a.bindParameter("pos", &pos);
    a.bindParameter("color", &color);
    a.bindParameter("src", &src);
    a.bindParameter("unknown", &late);  // missing from the first frame: disabled for good
    ASSERT_TRUE(a.load("anim_lua", "default", ""));
    EXPECT_EQ(a.getFrameCount(), 2);
    EXPECT_FLOAT_EQ(a.total, 1.0f);
    EXPECT_TRUE(a.loop);
    EXPECT_EQ(a.speedCoef, 2.0f);
    EXPECT_EQ(a.getParameterKey<float>("alpha", 1), 1.0f);
    EXPECT_EQ(a.getParameterKey<Vector2f>("pos", 1), Vector2f(10, 20));
    EXPECT_EQ(a.getParameterKey<Color>("color", 1), Color(0xFFFFFFFF));
    EXPECT_EQ(a.getParameterKey<Rect>("src", 1), Rect(16, 0, 32, 16));
    auto* u = dynamic_cast<Animation::Container<float>*>(a.findParameter("unknown"));
    EXPECT_FALSE(u->enabled);
    EXPECT_TRUE(u->keys.empty());

    a.update(0.125f);  // speed 2: time 0.25
    EXPECT_FLOAT_EQ(alpha, 0.5f);
    EXPECT_EQ(pos, Vector2f(5, 10));
    EXPECT_EQ(src, Rect(0, 0, 16, 16));
    EXPECT_EQ(late, -1.0f);

    // A second load appends.
    ASSERT_TRUE(a.load("anim_lua", "default", ""));
    EXPECT_EQ(a.getFrameCount(), 4);
    EXPECT_EQ(a.getParameterKey<float>("alpha", 3), 1.0f);
}

TEST_F(AnimationFileTest, TruthValuesAreNumbersAndTablesCanNest) {
    mem.addFile("nest_lua", R"(
        anims = { Animation = { loop = true, Frames = { { duration = 1 } } } }
        Animation = { Frames = {} })");
    Animation a;
    a.loop = true;
    a.speedCoef = 3;
    ASSERT_TRUE(a.load("nest_lua", "default", "anims"));
    EXPECT_FALSE(a.loop);  // Lua's true is not a number
    EXPECT_EQ(a.speedCoef, 1.0f);
    EXPECT_EQ(a.getFrameCount(), 1);
    Animation empty;
    EXPECT_TRUE(empty.load("nest_lua", "default", ""));
    EXPECT_EQ(empty.getFrameCount(), 0);
}

TEST_F(AnimationFileTest, FailuresReturnFalseAndKeepEarlierFrames) {
    QXTest::LogCapture log;
    mem.addFile("broken_lua", "Animation = {");
    mem.addFile("noframes_lua", "Animation = { loop = 1 }  notatable = 5");
    mem.addFile("badentry_lua", "Animation = { Frames = { { duration = 1 }, 7, { duration = 2 } } }");
    Animation a;
    EXPECT_FALSE(a.load("missing_lua", "default", ""));
    EXPECT_FALSE(a.load("broken_lua", "default", ""));
    EXPECT_FALSE(a.load("noframes_lua", "default", ""));
    EXPECT_FALSE(a.load("noframes_lua", "default", "notatable"));
    EXPECT_FALSE(a.load("noframes_lua", "default", "nothing"));
    EXPECT_EQ(a.getFrameCount(), 0);
    EXPECT_FALSE(a.load("badentry_lua", "default", ""));
    EXPECT_EQ(a.getFrameCount(), 1);
    EXPECT_EQ(a.durations()[0], 1.0f);
}

TEST_F(AnimationFileTest, KeyMissingFromALaterFrameIsFatal) {
    mem.addFile("gap_lua", "Animation = { Frames = { { duration = 1, alpha = 0 }, { duration = 1 } } }");
    Animation a;
    float alpha;
    a.bindParameter("alpha", &alpha);
    try {
        a.load("gap_lua", "default", "");
        FAIL() << "expected the assertion";
    } catch (const QXTest::AssertionFailure& e) {
        EXPECT_EQ(e.description, "Failed to load animation parameter alpha");
    }
}

}  // namespace
