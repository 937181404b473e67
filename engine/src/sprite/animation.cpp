// Keyframe animation: the frame clock, the parameter blends and the Lua animation files.
#include "sprite/animation.h"

#include <algorithm>
#include <cmath>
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
inline uint32_t scalarChannel(double c) {
    const double scaled = std::trunc(c * 255.0);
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
T smoothBlend(const std::pmr::vector<T>& k, int frame, int next, float u) {
    const int last = static_cast<int>(k.size()) - 1;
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
    return smoothBlend(keys, frame, next, u);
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

Animation::Animation() = default;

Animation::~Animation() = default;

Animation::IContainer* Animation::findParameter(const std::string& name) const {
    for (const auto& p : parameters) {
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
        if (parameters.empty()) parameters.reserve(8);
        void* memory = mStore.allocate(sizeof(Container<T>), alignof(Container<T>));
        parameter = new (memory) Container<T>(name, smooth, &mStore);
        parameters.emplace_back(parameter);
        // Room for the keys, targets and listeners taken at once, next to the parameter: an update then
        // reads one stretch of memory rather than blocks made at different times.
        parameter->keys.reserve(std::max<size_t>(durations.size(), 2));
        parameter->targets.reserve(1);  // most have one; a sprite's colour grows to its corners here
        parameter->functions.reserve(1);
    }
    parameter->interpolated = !std::is_same_v<T, Rect>;
    parameter->targets.push_back(target);
    noteHotExtent();
}

void Animation::noteHotExtent() {
    const std::byte* first = mFirstBlock;
    auto note = [&](const void* at, size_t bytes) {
        const std::byte* p = static_cast<const std::byte*>(at);
        // Only what lies in the first block; anything the store took from the heap is elsewhere.
        if (!p || p < first || p >= first + kFirstBlock) return;
        mHotBytes = std::max(mHotBytes, std::min(static_cast<size_t>(p - first) + bytes, kFirstBlock));
    };
    auto arrays = [&](const auto& c) {
        note(&c, sizeof(c));
        note(c.keys.data(), c.keys.capacity() * sizeof(c.keys[0]));
        note(c.targets.data(), c.targets.capacity() * sizeof(c.targets[0]));
        note(c.functions.data(), c.functions.capacity() * sizeof(Listener));
    };
    note(parameters.data(), parameters.capacity() * sizeof(ParameterPtr));
    note(durations.data(), durations.capacity() * sizeof(float));
    for (const auto& p : parameters) {
        switch (p->kind) {
            case Kind::Float:
                arrays(static_cast<const Container<float>&>(*p));
                break;
            case Kind::Vector2:
                arrays(static_cast<const Container<Vector2f>&>(*p));
                break;
            case Kind::Color:
                arrays(static_cast<const Container<Color>&>(*p));
                break;
            case Kind::Rect:
                arrays(static_cast<const Container<Rect>&>(*p));
                break;
        }
    }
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
    if (IContainer* parameter = findParameter(name)) parameter->functions.push_back(Listener{std::move(owned)});
    noteHotExtent();
}

void Animation::setSmooth(bool value) {
    smooth = value;
    for (const auto& p : parameters) {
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
    durations.push_back(duration);
    total += duration;
    for (const auto& p : parameters) p->insertKey(-1);
    noteHotExtent();
}

void Animation::clearFrames() {
    durations.clear();
    total = 0.0f;
    for (const auto& p : parameters) p->clearKeys();
}

float Animation::getTotalDuration() const {
    float sum = 0.0f;
    for (float d : durations) sum += d;
    return sum;
}

int Animation::getCurrentFrame() const {
    float acc = 0.0f;
    const int count = static_cast<int>(durations.size());
    for (int i = 0; i < count; ++i) {
        if (acc <= time && time < acc + durations[i]) return i;
        acc += durations[i];
    }
    return count > 0 ? count - 1 : 0;
}

void Animation::update(float dt) {
    if (durations.empty()) return;
    // A hint only: what it names is read below either way.
    for (size_t offset = 0; offset < mHotBytes; offset += 64) __builtin_prefetch(mFirstBlock + offset);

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
    const int last = static_cast<int>(durations.size()) - 1;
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

    for (const auto& p : parameters) {
        IContainer* c = p.get();
        switch (c->kind) {
            case Kind::Float:
                static_cast<Container<float>*>(c)->apply(frame, next, u);
                break;
            case Kind::Vector2:
                static_cast<Container<Vector2f>*>(c)->apply(frame, next, u);
                break;
            case Kind::Color:
                static_cast<Container<Color>*>(c)->apply(frame, next, u);
                break;
            case Kind::Rect:
                static_cast<Container<Rect>*>(c)->apply(frame, next, u);
                break;
        }
        for (const Listener& f : c->functions) f.call();
    }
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
    noteHotExtent();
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
        durations.push_back(duration);
        total += duration;
        for (const auto& p : parameters) p->loadKey(script);
        script.closeTable();
        return true;
    });
    script.closeTable();  // Frames
    script.closeTable();  // Animation
    return ok;
}

}  // namespace QX
