// Keyframe animation: the frame clock, the parameter blends and the Lua animation files.
#include "sprite/animation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory_resource>
#include <new>
#include <pugixml.hpp>
#include <type_traits>

#include "base/assertion.h"
#include "base/string_utils.h"
#include "files/xml_data_reader.h"
#include "script/lua_script_2.h"

namespace QX {
namespace {

// The four parameter types seen as a few float components, for the per-component blends.
template <typename T>
struct Components;

template <>
struct Components<float> {
    static constexpr int count = 1;
    static float get(const float& v, int) { return v; }
    static void set(float& v, int, float c) { v = c; }
};

template <>
struct Components<Vector2f> {
    static constexpr int count = 2;
    static float get(const Vector2f& v, int i) { return i == 0 ? v.x : v.y; }
    static void set(Vector2f& v, int i, float c) { (i == 0 ? v.x : v.y) = c; }
};

template <>
struct Components<Rect> {
    static constexpr int count = 4;
    static float get(const Rect& v, int i) {
        switch (i) {
            case 0:
                return v.left;
            case 1:
                return v.top;
            case 2:
                return v.right;
            default:
                return v.bottom;
        }
    }
    static void set(Rect& v, int i, float c) {
        switch (i) {
            case 0:
                v.left = c;
                break;
            case 1:
                v.top = c;
                break;
            case 2:
                v.right = c;
                break;
            default:
                v.bottom = c;
                break;
        }
    }
};

template <>
struct Components<Color> {
    static constexpr int count = 4;
    static float get(const Color& v, int i) {
        switch (i) {
            case 0:
                return v.r();
            case 1:
                return v.g();
            case 2:
                return v.b();
            default:
                return v.a();
        }
    }
    static void set(Color& v, int i, float c) {
        // Truncated to a channel; a curve taken past its keys cannot leave 0..255.
        const float t = std::trunc(c);
        const uint32_t channel = t >= 255.0f ? 255u : (t > 0.0f ? static_cast<uint32_t>(t) : 0u);
        const uint32_t shift = i == 0 ? 16 : (i == 1 ? 8 : (i == 2 ? 0 : 24));
        v.value = (v.value & ~(0xFFu << shift)) | (channel << shift);
    }
};

float midpoint(float a, float b) { return a + (b - a) * 0.5f; }

template <typename T>
T linearBlend(const T& a, const T& b, float u) {
    T out{};
    for (int i = 0; i < Components<T>::count; ++i) {
        Components<T>::set(out, i, Components<T>::get(a, i) * (1.0f - u) + Components<T>::get(b, i) * u);
    }
    return out;
}

// Color::channelFromFloat, here where the blend can inline it.
// The conversion to an integer truncates as std::trunc would, and a product of 2^63 or more is whole
// already, so testing it before truncating gives the same answer in one step fewer.
inline uint32_t scalarChannel(double c) {
    const double scaled = c * 255.0;
    if (!(std::fabs(scaled) < 9.2233720368547758e18)) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(scaled)) & 0xFF);
}

// a * fromScalar(1 - u) + b * fromScalar(u) worked out per channel in place: the same integer steps.
template <>
Color linearBlend<Color>(const Color& a, const Color& b, float u) {
    const uint32_t wa = scalarChannel(1.0f - u);
    const uint32_t wb = scalarChannel(u);
    auto channel = [&](int shift) {
        const uint32_t p = (a.value >> shift) & 0xFF, q = (b.value >> shift) & 0xFF;
        return (((p * wa / 255) & 0xFF) + ((q * wb / 255) & 0xFF)) & 0xFF;
    };
    return Color((channel(24) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0));
}

// The quadratic curve through the midpoints of the keys around the segment frame .. next.
template <typename T>
T smoothBlend(const T* k, size_t count, int frame, int next, float u) {
    const int last = static_cast<int>(count) - 1;
    T out{};
    for (int i = 0; i < Components<T>::count; ++i) {
        auto key = [&](int index) { return Components<T>::get(k[index], i); };
        const float c = midpoint(key(frame), key(next));
        const float p0 = frame == 0 ? key(0) : midpoint(midpoint(key(frame - 1), key(frame)), c);
        const float p2 = next == last ? key(next) : midpoint(c, midpoint(key(next), key(next + 1)));
        const float w = 1.0f - u;
        Components<T>::set(out, i, w * w * p0 + 2.0f * w * u * c + u * u * p2);
    }
    return out;
}

bool readLuaKey(LuaScript& script, const std::string& name, float& out) { return script.readFloat(name, out); }
bool readLuaKey(LuaScript& script, const std::string& name, Vector2f& out) { return script.readVector2(name, out); }
bool readLuaKey(LuaScript& script, const std::string& name, Color& out) { return script.readColor(name, out); }
bool readLuaKey(LuaScript& script, const std::string& name, Rect& out) { return script.readRect(name, out); }

bool readXmlKey(const XmlDataReader& reader, const std::string& name, float& out) {
    return reader.readFloat(name, &out);
}
bool readXmlKey(const XmlDataReader& reader, const std::string& name, Vector2f& out) {
    return reader.readVector2(name, &out);
}
bool readXmlKey(const XmlDataReader& reader, const std::string& name, Color& out) {
    return reader.readColor(name, &out);
}
bool readXmlKey(const XmlDataReader& reader, const std::string& name, Rect& out) { return reader.readRect(name, &out); }

// ---- the update plan ----
//
// The frame durations (padded to eight bytes), then one record per parameter in creation order: the
// head, the keys (padded too), the targets, then the listeners. A disabled parameter keeps no keys and
// no targets, only its listeners. Two or more straight blends side by side with nothing to call make
// one record of lanes instead.

// Lanes: a run of straight float and vector blends of the same key count and no listeners of their
// own, as one table of float lanes a key (see PlanLanes).
enum class PlanMode : uint8_t { Step, Linear, Smooth, Lanes };

// Eight bytes for the usual counts. A record with a count past kNarrowMost marks all three narrow
// counts kWide and carries them in a PlanWideCounts after the head.
struct PlanHead {
    Animation::Kind kind;
    PlanMode mode;
    uint16_t keyCount;
    uint16_t targetCount;
    uint16_t listenerCount;
};

struct PlanWideCounts {
    uint32_t keyCount;
    uint32_t targetCount;
    uint32_t listenerCount;
    uint32_t unused;
};

struct PlanListener {
    void* object;
    void (*thunk)(void*);
};

// A once-an-update listener with the bytes of its object to ask for.
struct PlanOnce {
    void* object;
    void (*thunk)(void*);
    uint32_t objectBytes;
    uint32_t unused;
};

// After a Lanes head: the lanes a key. Then the keys (keyCount rows of laneCount floats, padded), the
// targetCount float pointers written, and as many lane indices (padded), in the parameters' order.
struct PlanLanes {
    uint32_t laneCount;
    uint32_t unused;
};

static_assert(sizeof(PlanHead) == 8 && sizeof(PlanWideCounts) % 8 == 0 && sizeof(PlanListener) % 8 == 0 &&
              sizeof(PlanOnce) % 8 == 0 && sizeof(PlanLanes) == 8);

// The most of a once listener's object asked for: a sprite's whole block.
constexpr uint32_t kOnceAskMost = 1024;

constexpr uint16_t kWide = UINT16_MAX;
constexpr size_t kNarrowMost = kWide - 1;

// A record's head as read: its counts, wide or not, and where its keys start.
struct PlanCounts {
    Animation::Kind kind;
    PlanMode mode;
    uint32_t keyCount;
    uint32_t targetCount;
    uint32_t listenerCount;
};

const std::byte* readHead(const std::byte* at, PlanCounts& out) {
    const PlanHead& head = *std::launder(reinterpret_cast<const PlanHead*>(at));
    at += sizeof(PlanHead);
    out.kind = head.kind;
    out.mode = head.mode;
    if (head.keyCount != kWide) {
        out.keyCount = head.keyCount;
        out.targetCount = head.targetCount;
        out.listenerCount = head.listenerCount;
        return at;
    }
    const PlanWideCounts& wide = *std::launder(reinterpret_cast<const PlanWideCounts*>(at));
    out.keyCount = wide.keyCount;
    out.targetCount = wide.targetCount;
    out.listenerCount = wide.listenerCount;
    return at + sizeof(PlanWideCounts);
}

bool needsWide(size_t keys, size_t targets, size_t listeners) {
    return keys > kNarrowMost || targets > kNarrowMost || listeners > kNarrowMost;
}

constexpr size_t padded(size_t bytes) { return (bytes + 7) & ~size_t(7); }

void callFunction(void* function) { static_cast<IFunction*>(function)->call(); }

// The listeners that do something; an empty one is passed over as its call would be.
size_t liveListeners(const Animation::IContainer& c) {
    size_t n = 0;
    for (const Animation::Listener& l : c.functions) n += (!l.once && (l.thunk || l.function)) ? 1 : 0;
    return n;
}

template <typename T>
size_t plannedBytes(const Animation::Container<T>& c) {
    const size_t keys = c.enabled ? c.keys.size() : 0;
    const size_t targets = c.enabled ? c.targets.size() : 0;
    const size_t listeners = liveListeners(c);
    const size_t head = sizeof(PlanHead) + (needsWide(keys, targets, listeners) ? sizeof(PlanWideCounts) : 0);
    return head + padded(keys * sizeof(T)) + targets * sizeof(T*) + listeners * sizeof(PlanListener);
}

size_t planBytes(const Animation::IContainer& p) {
    switch (p.kind) {
        case Animation::Kind::Float:
            return plannedBytes(static_cast<const Animation::Container<float>&>(p));
        case Animation::Kind::Vector2:
            return plannedBytes(static_cast<const Animation::Container<Vector2f>&>(p));
        case Animation::Kind::Color:
            return plannedBytes(static_cast<const Animation::Container<Color>&>(p));
        case Animation::Kind::Rect:
            return plannedBytes(static_cast<const Animation::Container<Rect>&>(p));
    }
    return 0;
}

template <typename T>
std::byte* writePlanned(const Animation::Container<T>& c, std::byte* at) {
    PlanCounts head{};
    head.kind = c.kind;
    head.mode =
        !c.interpolated ? PlanMode::Step : (c.smooth && c.keys.size() >= 3 ? PlanMode::Smooth : PlanMode::Linear);
    head.keyCount = c.enabled ? static_cast<uint32_t>(c.keys.size()) : 0;
    head.targetCount = c.enabled ? static_cast<uint32_t>(c.targets.size()) : 0;
    head.listenerCount = static_cast<uint32_t>(liveListeners(c));
    if (needsWide(head.keyCount, head.targetCount, head.listenerCount)) {
        new (at) PlanHead{head.kind, head.mode, kWide, kWide, kWide};
        at += sizeof(PlanHead);
        new (at) PlanWideCounts{head.keyCount, head.targetCount, head.listenerCount, 0};
        at += sizeof(PlanWideCounts);
    } else {
        new (at) PlanHead{head.kind, head.mode, static_cast<uint16_t>(head.keyCount),
                          static_cast<uint16_t>(head.targetCount), static_cast<uint16_t>(head.listenerCount)};
        at += sizeof(PlanHead);
    }
    for (uint32_t i = 0; i < head.keyCount; ++i) new (at + i * sizeof(T)) T(c.keys[i]);
    at += padded(head.keyCount * sizeof(T));
    for (uint32_t i = 0; i < head.targetCount; ++i) new (at + i * sizeof(T*)) T*(c.targets[i]);
    at += head.targetCount * sizeof(T*);
    for (const Animation::Listener& l : c.functions) {
        if (l.once) {
            continue;
        } else if (l.thunk) {
            new (at) PlanListener{l.object, l.thunk};
        } else if (l.function) {
            new (at) PlanListener{l.function.get(), &callFunction};
        } else {
            continue;
        }
        at += sizeof(PlanListener);
    }
    return at;
}

// Container::apply over the plan's copy: the same checks and the same blends.
template <typename T>
const std::byte* applyPlanned(const PlanCounts& head, const std::byte* at, int frame, int next, float u) {
    const T* keys = std::launder(reinterpret_cast<const T*>(at));
    at += padded(head.keyCount * sizeof(T));
    T* const* targets = std::launder(reinterpret_cast<T* const*>(at));
    at += head.targetCount * sizeof(T*);
    const int count = static_cast<int>(head.keyCount);
    if (frame >= count || next >= count) return at;
    T v;
    if (head.mode == PlanMode::Step)
        v = keys[frame];
    else if (head.mode == PlanMode::Linear || frame == next)
        v = linearBlend(keys[frame], keys[next], u);
    else
        v = smoothBlend(keys, head.keyCount, frame, next, u);
    if (head.mode == PlanMode::Step) {
        // A stepped value mostly stays the same for a whole frame: a store of the same bytes is left
        // out, so that the target's line stays clean and need not be written back.
        for (uint32_t i = 0; i < head.targetCount; ++i) {
            if (std::memcmp(targets[i], &v, sizeof(T)) != 0) *targets[i] = v;
        }
        return at;
    }
    for (uint32_t i = 0; i < head.targetCount; ++i) *targets[i] = v;
    return at;
}

// ---- lane runs ----

// The float lanes of a parameter that may join a run, 0 when it may not: a straight blend (no step,
// no smoothing), keys to blend, targets and no listener of its own.
size_t lanesOf(const Animation::IContainer& p) {
    const auto fits = [](const auto& c, size_t lanes) -> size_t {
        const bool linear = c.interpolated && !(c.smooth && c.keys.size() >= 3);
        return c.enabled && linear && !c.keys.empty() && !c.targets.empty() && liveListeners(c) == 0 ? lanes : 0;
    };
    switch (p.kind) {
        case Animation::Kind::Float:
            return fits(static_cast<const Animation::Container<float>&>(p), 1);
        case Animation::Kind::Vector2:
            return fits(static_cast<const Animation::Container<Vector2f>&>(p), 2);
        default:
            return 0;
    }
}

size_t keyCountOf(const Animation::IContainer& p) {
    return p.kind == Animation::Kind::Float ? static_cast<const Animation::Container<float>&>(p).keys.size()
                                            : static_cast<const Animation::Container<Vector2f>&>(p).keys.size();
}

size_t targetCountOf(const Animation::IContainer& p) {
    return p.kind == Animation::Kind::Float ? static_cast<const Animation::Container<float>&>(p).targets.size()
                                            : static_cast<const Animation::Container<Vector2f>&>(p).targets.size();
}

// How many parameters from `first` make one run (two or more), or 0 for none; lanes and writes are
// its totals.
template <typename It>
size_t laneRun(It first, It end, size_t& lanes, size_t& writes) {
    lanes = writes = 0;
    if (first == end || lanesOf(**first) == 0) return 0;
    const size_t keys = keyCountOf(**first);
    size_t n = 0;
    for (It p = first; p != end; ++p, ++n) {
        const size_t l = lanesOf(**p);
        if (l == 0 || keyCountOf(**p) != keys) break;
        const size_t w = l * targetCountOf(**p);
        if (keys > kNarrowMost || writes + w > kNarrowMost || (lanes + l) * keys > kNarrowMost) break;
        lanes += l;
        writes += w;
    }
    if (n < 2) lanes = writes = 0;
    return n < 2 ? 0 : n;
}

size_t laneRunBytes(size_t keys, size_t lanes, size_t writes) {
    return sizeof(PlanHead) + sizeof(PlanLanes) + padded(keys * lanes * sizeof(float)) + writes * sizeof(float*) +
           padded(writes * sizeof(uint32_t));
}

// Writes the run of `count` parameters from `first` as one Lanes record.
template <typename It>
std::byte* writeLaneRun(It first, size_t count, size_t lanes, size_t writes, std::byte* at) {
    const size_t keys = keyCountOf(**first);
    new (at) PlanHead{Animation::Kind::Float, PlanMode::Lanes, static_cast<uint16_t>(keys),
                      static_cast<uint16_t>(writes), 0};
    at += sizeof(PlanHead);
    new (at) PlanLanes{static_cast<uint32_t>(lanes), 0};
    at += sizeof(PlanLanes);
    auto* const keyAt = at;
    at += padded(keys * lanes * sizeof(float));
    auto* const destAt = at;
    at += writes * sizeof(float*);
    auto* const laneAt = at;
    at += padded(writes * sizeof(uint32_t));
    size_t lane = 0, write = 0;
    const auto put = [&](float* dest, size_t index) {
        new (destAt + write * sizeof(float*)) float*(dest);
        new (laneAt + write * sizeof(uint32_t)) uint32_t(static_cast<uint32_t>(index));
        ++write;
    };
    It p = first;
    for (size_t i = 0; i < count; ++i, ++p) {
        if ((**p).kind == Animation::Kind::Float) {
            const auto& c = static_cast<const Animation::Container<float>&>(**p);
            for (size_t k = 0; k < keys; ++k) new (keyAt + (k * lanes + lane) * sizeof(float)) float(c.keys[k]);
            for (float* t : c.targets) put(t, lane);
            lane += 1;
        } else {
            const auto& c = static_cast<const Animation::Container<Vector2f>&>(**p);
            for (size_t k = 0; k < keys; ++k) {
                new (keyAt + (k * lanes + lane) * sizeof(float)) float(c.keys[k].x);
                new (keyAt + (k * lanes + lane + 1) * sizeof(float)) float(c.keys[k].y);
            }
            // Each target whole, x then y, as its value was stored.
            for (Vector2f* t : c.targets) {
                put(&t->x, lane);
                put(&t->y, lane + 1);
            }
            lane += 2;
        }
    }
    return at;
}

// The Lanes record's blends: each lane as linearBlend blends a component, written in the order the
// parameters' values were.
const std::byte* applyLanes(const PlanCounts& head, const std::byte* at, int frame, int next, float u) {
    const uint32_t lanes = std::launder(reinterpret_cast<const PlanLanes*>(at))->laneCount;
    at += sizeof(PlanLanes);
    const float* keys = std::launder(reinterpret_cast<const float*>(at));
    at += padded(size_t(head.keyCount) * lanes * sizeof(float));
    float* const* dest = std::launder(reinterpret_cast<float* const*>(at));
    at += head.targetCount * sizeof(float*);
    const uint32_t* lane = std::launder(reinterpret_cast<const uint32_t*>(at));
    at += padded(head.targetCount * sizeof(uint32_t));
    const int count = static_cast<int>(head.keyCount);
    if (frame >= count || next >= count) return at;
    const float* const a = keys + size_t(frame) * lanes;
    const float* const b = keys + size_t(next) * lanes;
    for (uint32_t i = 0; i < head.targetCount; ++i) *dest[i] = a[lane[i]] * (1.0f - u) + b[lane[i]] * u;
    return at;
}

// The targets and the listeners' objects of every record asked for at once: otherwise each waits on
// the one before, as the owners' variables are written and their listeners run one after another.
void prefetchTargets(const std::byte* at, const std::byte* end) {
    while (at < end) {
        PlanCounts head;
        at = readHead(at, head);
        if (head.mode == PlanMode::Lanes) {
            const uint32_t lanes = std::launder(reinterpret_cast<const PlanLanes*>(at))->laneCount;
            at += sizeof(PlanLanes) + padded(size_t(head.keyCount) * lanes * sizeof(float));
            float* const* dest = std::launder(reinterpret_cast<float* const*>(at));
            for (uint32_t i = 0; i < head.targetCount; ++i) __builtin_prefetch(dest[i], 1);
            at += head.targetCount * sizeof(float*) + padded(head.targetCount * sizeof(uint32_t));
            continue;
        }
        size_t keySize = sizeof(float);
        switch (head.kind) {
            case Animation::Kind::Float:
                break;
            case Animation::Kind::Vector2:
                keySize = sizeof(Vector2f);
                break;
            case Animation::Kind::Color:
                keySize = sizeof(Color);
                break;
            case Animation::Kind::Rect:
                keySize = sizeof(Rect);
                break;
        }
        at += padded(head.keyCount * keySize);
        void* const* targets = std::launder(reinterpret_cast<void* const*>(at));
        for (uint32_t i = 0; i < head.targetCount; ++i) __builtin_prefetch(targets[i], 1);
        at += head.targetCount * sizeof(void*);
        const auto* listeners = std::launder(reinterpret_cast<const PlanListener*>(at));
        for (uint32_t i = 0; i < head.listenerCount; ++i) {
            __builtin_prefetch(listeners[i].object);
            __builtin_prefetch(static_cast<const char*>(listeners[i].object) + 64);
        }
        at += head.listenerCount * sizeof(PlanListener);
    }
}

}  // namespace

// ---- parameters ----

template <typename T>
void Animation::Container<T>::acceptKey(bool read, const T& key) {
    if (!read) {
        enabled = false;
        if (!firstKeyPending)
            QX_FAIL_AT(formatString("Failed to load animation parameter %s", name.c_str()), "src/animation", __LINE__);
    }
    if (enabled) keys.push_back(key);
    firstKeyPending = false;
}

template <typename T>
void Animation::Container<T>::loadKey(LuaScript& script) {
    if (!enabled) return;
    T key{};
    const bool read = readLuaKey(script, std::string(name), key);
    acceptKey(read, key);
}

template <typename T>
void Animation::Container<T>::loadKey(const pugi::xml_node& frame) {
    if (!enabled) return;
    XmlDataReader reader;
    reader.cursor = frame;
    T key{};
    const bool read = readXmlKey(reader, std::string(name), key);
    acceptKey(read, key);
}

template <typename T>
T Animation::Container<T>::value(int frame, int next, float u) const {
    if (!interpolated) return keys[frame];
    if (!smooth || keys.size() < 3 || frame == next) return linearBlend(keys[frame], keys[next], u);
    return smoothBlend(keys.data(), keys.size(), frame, next, u);
}

template <typename T>
void Animation::Container<T>::interpolate(int frame, int next, float u) {
    apply(frame, next, u);
}

template <typename T>
inline void Animation::Container<T>::apply(int frame, int next, float u) {
    if (!enabled) return;
    // Keys and frames go in step; a parameter bound after its frames has nothing to show.
    const int count = static_cast<int>(keys.size());
    if (frame < 0 || next < 0 || frame >= count || next >= count) return;
    const T v = value(frame, next, u);
    for (T* target : targets) *target = v;
}

template <typename T>
void Animation::Container<T>::insertKey(int index) {
    if (keys.empty()) {
        keys.push_back(T{});
    } else if (index < 0 || static_cast<size_t>(index) >= keys.size()) {
        keys.push_back(T(keys.back()));
    } else {
        keys.insert(keys.begin() + index, T(keys[index]));
    }
}

template <typename T>
void Animation::Container<T>::removeKey(int index) {
    if (index >= 0 && static_cast<size_t>(index) < keys.size()) keys.erase(keys.begin() + index);
}

template <typename T>
Animation::IContainer* Animation::Container<T>::clone() const {
    auto* copy = new Container<T>(name, smooth);
    copy->interpolated = interpolated;
    copy->enabled = enabled;
    copy->firstKeyPending = firstKeyPending;
    copy->keys = keys;
    return copy;
}

template class Animation::Container<float>;
template class Animation::Container<Vector2f>;
template class Animation::Container<Color>;
template class Animation::Container<Rect>;

// ---- the animation ----

std::pmr::memory_resource* Animation::parameterPool() {
    // Never destroyed: an animation may outlive every other static. Thread-safe, as animations are
    // also made on the loading thread.
    static auto* const pool = new std::pmr::synchronized_pool_resource(std::pmr::pool_options{0, 4096});
    return pool;
}

struct Animation::Cold {
    std::pmr::monotonic_buffer_resource store{kFirstBlock, parameterPool()};
    std::pmr::vector<ParameterPtr> parameters{&store};
    std::pmr::vector<float> durations{&store};
};

void Animation::ColdRelease::operator()(Cold* cold) const {
    std::destroy_at(cold);
    parameterPool()->deallocate(cold, sizeof(Cold), alignof(Cold));
}

std::unique_ptr<Animation::Cold, Animation::ColdRelease> Animation::makeCold() {
    void* memory = parameterPool()->allocate(sizeof(Cold), alignof(Cold));
    return std::unique_ptr<Cold, ColdRelease>(new (memory) Cold);
}

Animation::Animation() : mCold(makeCold()) {}

Animation::~Animation() { freePlan(); }

void Animation::freePlan() {
    if (mPlan) PooledObject::freeBlock(mPlan, mPlanCapacity);
    mPlan = nullptr;
    mPlanCapacity = 0;
}

std::pmr::vector<float>& Animation::durations() {
    mPlanStale = true;
    return mCold->durations;
}

const std::pmr::vector<float>& Animation::durations() const { return mCold->durations; }

std::pmr::vector<Animation::ParameterPtr>& Animation::parameters() {
    mPlanStale = true;
    return mCold->parameters;
}

const std::pmr::vector<Animation::ParameterPtr>& Animation::parameters() const { return mCold->parameters; }

int Animation::getFrameCount() const { return static_cast<int>(mCold->durations.size()); }

Animation::IContainer* Animation::findParameter(const std::string& name) const {
    // What is handed out may be changed before the next update.
    mPlanStale = true;
    for (const auto& p : mCold->parameters) {
        if (std::string_view(p->name) == name) return p.get();
    }
    return nullptr;
}

template <typename T>
void Animation::bindParameter(const std::string& name, T* target) {
    IContainer* found = findParameter(name);
    Container<T>* parameter = nullptr;
    if (found) {
        parameter = dynamic_cast<Container<T>*>(found);
        // Binding across types would write one type's bytes into another's variable.
        QX_ASSERT_AT(parameter, "Parameter with specified name has another type", "src/animation", __LINE__);
    } else {
        if (mCold->parameters.empty()) mCold->parameters.reserve(8);
        void* memory = mCold->store.allocate(sizeof(Container<T>), alignof(Container<T>));
        parameter = new (memory) Container<T>(name, smooth, &mCold->store);
        mCold->parameters.emplace_back(parameter);
        // Room for the keys, targets and listeners taken at once, so that few blocks come from the heap.
        parameter->keys.reserve(std::max<size_t>(mCold->durations.size(), 2));
        parameter->targets.reserve(1);  // most have one; a sprite's colour grows to its corners here
        parameter->functions.reserve(1);
    }
    parameter->interpolated = !std::is_same_v<T, Rect>;
    parameter->targets.push_back(target);
    mPlanStale = true;
}

template <typename T>
T& Animation::getParameterKey(const std::string& name, unsigned frame) {
    IContainer* found = findParameter(name);
    QX_ASSERT_AT(found, "Failed to find parameter with specified name", "src/animation", __LINE__);
    auto* parameter = dynamic_cast<Container<T>*>(found);
    QX_ASSERT_AT(parameter, "Parameter with specified name has another type", "src/animation", __LINE__);
    QX_ASSERT_AT(frame < parameter->keys.size(), "Bad frameid specified", "src/animation", __LINE__);
    return parameter->keys[frame];
}

template void Animation::bindParameter<float>(const std::string&, float*);
template void Animation::bindParameter<Vector2f>(const std::string&, Vector2f*);
template void Animation::bindParameter<Color>(const std::string&, Color*);
template void Animation::bindParameter<Rect>(const std::string&, Rect*);
template float& Animation::getParameterKey<float>(const std::string&, unsigned);
template Vector2f& Animation::getParameterKey<Vector2f>(const std::string&, unsigned);
template Color& Animation::getParameterKey<Color>(const std::string&, unsigned);
template Rect& Animation::getParameterKey<Rect>(const std::string&, unsigned);

void Animation::addParameterListener(const std::string& name, IFunction* function) {
    std::unique_ptr<IFunction> owned(function);
    if (IContainer* parameter = findParameter(name)) {
        parameter->functions.push_back(Listener{std::move(owned)});
        mPlanStale = true;
    }
}

void Animation::addMemberListener(const std::string& name, Listener listener) {
    if (IContainer* parameter = findParameter(name)) {
        parameter->functions.push_back(std::move(listener));
        mPlanStale = true;
    }
}

void Animation::setSmooth(bool value) {
    smooth = value;
    mPlanStale = true;
    for (const auto& p : mCold->parameters) {
        if (auto* f = dynamic_cast<Container<float>*>(p.get()))
            f->smooth = value;
        else if (auto* v = dynamic_cast<Container<Vector2f>*>(p.get()))
            v->smooth = value;
        else if (auto* c = dynamic_cast<Container<Color>*>(p.get()))
            c->smooth = value;
        else if (auto* r = dynamic_cast<Container<Rect>*>(p.get()))
            r->smooth = value;
    }
}

void Animation::addFrame(float duration) {
    mCold->durations.push_back(duration);
    total += duration;
    for (const auto& p : mCold->parameters) p->insertKey(-1);
    mPlanStale = true;
}

void Animation::clearFrames() {
    mCold->durations.clear();
    total = 0.0f;
    for (const auto& p : mCold->parameters) p->clearKeys();
    mPlanStale = true;
}

float Animation::getTotalDuration() const {
    float sum = 0.0f;
    for (float d : mCold->durations) sum += d;
    return sum;
}

int Animation::getCurrentFrame() const {
    float acc = 0.0f;
    const int count = static_cast<int>(mCold->durations.size());
    for (int i = 0; i < count; ++i) {
        if (acc <= time && time < acc + mCold->durations[i]) return i;
        acc += mCold->durations[i];
    }
    return count > 0 ? count - 1 : 0;
}

void Animation::update(float dt) {
    // Hints only: the plan's lines are asked for at once, so that their misses overlap.
    if (mPlanStale) buildPlan();
    if (mPlanFrames == 0) return;
    const std::byte* at = planData();
    for (uint32_t offset = 0; offset < mPlanBytes; offset += 64) __builtin_prefetch(at + offset);
    const std::byte* const recordsEnd = at + mPlanBytes - mPlanOnce * sizeof(PlanOnce);
    const auto* once = std::launder(reinterpret_cast<const PlanOnce*>(recordsEnd));
    // The objects the listeners mark first: the blends below write into them.
    for (uint32_t i = 0; i < mPlanOnce; ++i) {
        const char* line = static_cast<const char*>(once[i].object);
        const char* const last = line + once[i].objectBytes - 1;
        for (; line < last; line += 64) __builtin_prefetch(line);
        __builtin_prefetch(last);
    }
    prefetchTargets(at + padded(mPlanFrames * sizeof(float)), recordsEnd);
    const float* durations = std::launder(reinterpret_cast<const float*>(at));

    float step = dt * speedCoef;
    if (rangeStart >= 0.0f && rangeEnd < rangeStart) step = -step;
    if (!playing) step = 0.0f;
    time += step;

    if (rangeStart >= 0.0f) {
        if (rangeStart < rangeEnd) {
            if (time > rangeEnd) time = loop ? rangeStart : rangeEnd;
        } else if (time < rangeEnd) {
            time = loop ? rangeStart : rangeEnd;
        }
    } else if (loop && time > total) {
        time = total > 0.0f ? time - std::trunc(time / total) * total : 0.0f;
    }

    // The frame in force and its start in one pass, the same sums getCurrentFrame takes.
    const int last = static_cast<int>(mPlanFrames) - 1;
    int frame = -1;
    float acc = 0.0f;
    float lastStart = 0.0f;
    for (int i = 0; i <= last; ++i) {
        if (acc <= time && time < acc + durations[i]) {
            frame = i;
            break;
        }
        lastStart = acc;
        acc += durations[i];
    }
    if (frame < 0) {
        frame = last;  // past the end: the last frame, from where it starts
        acc = lastStart;
    }
    const int next = frame == last ? last : frame + 1;
    const float duration = durations[frame];
    float u = 1.0f;
    if (duration > 0.0f) u = std::min((time - acc) / duration, 1.0f);

    at += padded(mPlanFrames * sizeof(float));
    while (at < recordsEnd) {
        PlanCounts head;
        at = readHead(at, head);
        if (head.mode == PlanMode::Lanes) {
            at = applyLanes(head, at, frame, next, u);
            continue;  // a run has no listeners of its own
        }
        switch (head.kind) {
            case Kind::Float:
                at = applyPlanned<float>(head, at, frame, next, u);
                break;
            case Kind::Vector2:
                at = applyPlanned<Vector2f>(head, at, frame, next, u);
                break;
            case Kind::Color:
                at = applyPlanned<Color>(head, at, frame, next, u);
                break;
            case Kind::Rect:
                at = applyPlanned<Rect>(head, at, frame, next, u);
                break;
        }
        const auto* listeners = std::launder(reinterpret_cast<const PlanListener*>(at));
        for (uint32_t i = 0; i < head.listenerCount; ++i) listeners[i].thunk(listeners[i].object);
        at += sizeof(PlanListener) * head.listenerCount;
    }
    for (uint32_t i = 0; i < mPlanOnce; ++i) once[i].thunk(once[i].object);
}

void Animation::buildPlan() {
    // The size first, so that the plan is written once into storage big enough for it.
    QX_ASSERT_AT(mCold->durations.size() <= UINT32_MAX / sizeof(float), "Animation too large", "src/animation",
                 __LINE__);
    size_t bytes = padded(mCold->durations.size() * sizeof(float));
    for (auto p = mCold->parameters.begin(); p != mCold->parameters.end();) {
        size_t lanes = 0, writes = 0;
        const size_t run = laneRun(p, mCold->parameters.end(), lanes, writes);
        if (run) {
            bytes += laneRunBytes(keyCountOf(**p), lanes, writes);
            p += static_cast<std::ptrdiff_t>(run);
        } else {
            bytes += planBytes(**p);
            ++p;
        }
    }
    // Each once-an-update listener a single time, in the order the parameters first name it.
    std::vector<PlanOnce> once;
    for (const auto& p : mCold->parameters) {
        for (const Listener& l : p->functions) {
            if (!l.once || !l.thunk) continue;
            const auto same = [&](const PlanOnce& o) { return o.object == l.object && o.thunk == l.thunk; };
            const uint32_t ask = std::clamp<uint32_t>(l.objectBytes, 1, kOnceAskMost);
            const auto found = std::find_if(once.begin(), once.end(), same);
            if (found == once.end())
                once.push_back({l.object, l.thunk, ask, 0});
            else
                found->objectBytes = std::max(found->objectBytes, ask);
        }
    }
    bytes += once.size() * sizeof(PlanOnce);
    QX_ASSERT_AT(bytes <= UINT32_MAX, "Animation too large", "src/animation", __LINE__);
    if (bytes > mPlanCapacity || !mPlan) {
        freePlan();
        mPlan = static_cast<std::byte*>(PooledObject::allocateBlock(std::max<size_t>(bytes, 1)));
        mPlanCapacity = static_cast<uint32_t>(std::max<size_t>(bytes, 1));
    }
    std::byte* at = planData();
    for (size_t i = 0; i < mCold->durations.size(); ++i) new (at + i * sizeof(float)) float(mCold->durations[i]);
    at += padded(mCold->durations.size() * sizeof(float));
    for (auto run = mCold->parameters.begin(); run != mCold->parameters.end();) {
        size_t lanes = 0, writes = 0;
        const size_t count = laneRun(run, mCold->parameters.end(), lanes, writes);
        if (count) {
            at = writeLaneRun(run, count, lanes, writes, at);
            run += static_cast<std::ptrdiff_t>(count);
            continue;
        }
        const ParameterPtr& p = *run++;
        switch (p->kind) {
            case Kind::Float:
                at = writePlanned(static_cast<const Container<float>&>(*p), at);
                break;
            case Kind::Vector2:
                at = writePlanned(static_cast<const Container<Vector2f>&>(*p), at);
                break;
            case Kind::Color:
                at = writePlanned(static_cast<const Container<Color>&>(*p), at);
                break;
            case Kind::Rect:
                at = writePlanned(static_cast<const Container<Rect>&>(*p), at);
                break;
        }
    }
    for (const PlanOnce& l : once) {
        new (at) PlanOnce(l);
        at += sizeof(PlanOnce);
    }
    mPlanOnce = static_cast<uint32_t>(once.size());
    mPlanFrames = static_cast<uint32_t>(mCold->durations.size());
    mPlanBytes = static_cast<uint32_t>(bytes);
    mPlanStale = false;
}

void Animation::rewind() { time = rangeStart > 0.0f ? rangeStart : 0.0f; }

void Animation::clear() {
    mCold->durations.clear();
    mCold->parameters.clear();
    total = 0.0f;
    time = 0.0f;
    mPlanStale = true;
}

bool Animation::isPlaying() const {
    if (!playing) return false;
    if (rangeStart >= 0.0f) return rangeStart < rangeEnd ? time < rangeEnd : time > rangeEnd;
    return time < total;
}

bool Animation::isFinished() const {
    if (loop) return false;
    if (rangeStart >= 0.0f) return rangeStart < rangeEnd ? time >= rangeEnd : time <= rangeEnd;
    return time >= total;
}

Vector2f Animation::interpolate(const Vector2f& a, const Vector2f& b, float u) { return linearBlend(a, b, u); }

Color Animation::interpolate(const Color& a, const Color& b, float u) { return linearBlend(a, b, u); }

// ---- files ----

bool Animation::load(const std::string& fileName, const std::string& package, const std::string& tableName) {
    LuaScript script;
    if (!script.loadScript(fileName, package)) return false;
    if (!tableName.empty() && !script.openTable(tableName)) return false;
    const bool ok = readDescription(script);
    mPlanStale = true;
    if (!tableName.empty()) script.closeTable();
    return ok;
}

bool Animation::readDescription(LuaScript& script) {
    if (!script.openTable("Animation")) return false;
    int32_t loopValue = 0;
    script.readInt("loop", loopValue);
    loop = loopValue != 0;

    float coef = 1.0f;
    if (!script.readFloat("speedCoef", coef)) coef = 1.0f;
    speedCoef = coef;

    if (!script.openTable("Frames")) {
        script.closeTable();
        return false;
    }
    const bool ok = script.forEachEntry([&] {
        if (!script.enterTable()) return false;
        float duration = 0.0f;
        if (!script.readFloat("duration", duration)) duration = 0.0f;
        // Frames also carry "loopCoeff", which nothing reads.
        mCold->durations.push_back(duration);
        total += duration;
        for (const auto& p : mCold->parameters) p->loadKey(script);
        script.closeTable();
        return true;
    });
    script.closeTable();  // Frames
    script.closeTable();  // Animation
    return ok;
}

}  // namespace QX
