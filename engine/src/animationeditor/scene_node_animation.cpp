// Key-frame containers and the node animation track.
#include "animationeditor/scene_node_animation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "animationeditor/scene_node.h"
#include "base/assertion.h"
#include "base/number_conversion.h"
#include "sprite/animation.h"

namespace AE {

namespace {

// Plays key-framed parameters into the fields bound to them: a track holds sorted key frames and
// named containers with one key per key frame, and update advances the time, finds the two keys
// around it and writes the blended or stepped values through the stored pointers. For speed it
// evaluates not the containers but a flat byte block that compile builds from them. An edit
// therefore has to mark the block stale, and the next update rebuilds it. Containers live in the
// track's arena, the block in the object pool. A nested track may scale the blend factor of its
// parent.
[[noreturn]] void fail(const char* text, int line) { QX::assertFailed("AE", text, "scene_node_animation", line); }

// Exact at both ends: t = 0 gives a and t = 1 gives b for finite values. The four-lane loop in
// evaluateCompiled repeats this same form, so change both together.
float linear(float a, float b, float t) { return a * (1.0f - t) + b * t; }
QX::Vector2f linear(QX::Vector2f a, QX::Vector2f b, float t) { return QX::Animation::interpolate(a, b, t); }
// The blend weight of a channel: trunc(c * 255) of which the low 8 bits count, 0 for what does not fit.
inline uint32_t colorWeight(double c) {
    // The usual case, a factor from 0 to 1: the conversion truncates as trunc does.
    if (const double product = c * 255.0; product >= 0.0 && product < 2147483648.0) {
        // A half gives 127.5 and so the weight 127; a factor of 1 gives 255.
        return static_cast<uint32_t>(static_cast<int32_t>(product)) & 0xFF;
    }
    // Negative or very large factors come here. For example -0.1 scales to -25.5, truncates to -25
    // and leaves 231 in its low 8 bits.
    const double scaled = std::trunc(c * 255.0);
    // Written as a negated comparison so that NaN, which compares false with everything, also
    // yields 0; the conversion to int64 below is undefined for such values.
    if (!(std::fabs(scaled) < 9.2233720368547758e18)) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(scaled)) & 0xFF);
}
// a * fromScalar(1 - t) + b * fromScalar(t) per channel, the integer steps of the sprite animation's
// colour blend, here where an update can inline it.
[[gnu::always_inline]] inline QX::Color linear(QX::Color a, QX::Color b, float t) {
    // The two weights are truncated separately and can add up to less than 255: at t = 0.5 both
    // are 127, so blending 255 with 255 gives 127 + 127 = 254. At t = 0 and t = 1 the weights are
    // 255 and 0, and the colour of that key comes through unchanged.
    const uint32_t wa = colorWeight(1.0f - t);
    const uint32_t wb = colorWeight(t);
    const auto channel = [&](int shift) {
        const uint32_t p = (a.value >> shift) & 0xFF, q = (b.value >> shift) & 0xFF;
        // Each product is divided before the sum, so both terms lose their fraction on their own;
        // the outer mask keeps a sum above 255 from spilling into the neighbouring channel.
        return (((p * wa / 255) & 0xFF) + ((q * wb / 255) & 0xFF)) & 0xFF;
    };
    return QX::Color((channel(24) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0));
}
// Blends in thousandths with 64-bit products, so large keys do not overflow on the way. From 10 to
// 20 at t = 0.5, k is 500 and the result 15; the division drops the fraction, so from 0 to 1 at
// the same t gives 0.
int linear(int a, int b, float t) {
    const int64_t k = QX::truncateToInt32(static_cast<double>(t * 1000.0f));
    return static_cast<int>(((1000 - k) * a + k * b) / 1000);
}

// The cubic Bezier segment of float keys; the weights use the coefficient of the first key.
float bezier(const SceneNodeAnimation::Key<float>& a, const SceneNodeAnimation::Key<float>& b, float t) {
    // Both weights peak where t meets the coefficient, mirrored for the first: with a coefficient
    // of 0.5 both are 1 at t = 0.5 and fall to 0.5 at either end.
    const float w1 = 1.0f - std::fabs(1.0f - a.coefficient - t);
    const float w2 = 1.0f - std::fabs(a.coefficient - t);
    const float p0 = a.value;
    // The control is an offset from the key's value, added after the first key and subtracted
    // before the second. Keys 0 and 10 with controls 4 and 2, coefficient 0.5 and t = 0.5 give the
    // points 0, 4, 8, 10 and the value 5.75. A key without the flag puts its inner point on its
    // own value.
    const float p1 = a.bezier ? a.value + w1 * a.control : a.value;
    const float p2 = b.bezier ? b.value - w2 * b.control : b.value;
    const float p3 = b.value;
    const float u = 1.0f - t;
    return u * u * u * p0 + 3.0f * t * u * u * p1 + 3.0f * t * t * u * p2 + t * t * t * p3;
}

}  // namespace

// ---- containers ----

template <typename T>
SceneNodeAnimation::ValueType SceneNodeAnimation::Container<T>::type() const {
    return valueTypeOf<T>();
}

// The out-of-line way into apply. evaluateCompiled does not come through here; it casts to the
// concrete container and calls apply directly, so that the call can be inlined.
template <typename T>
void SceneNodeAnimation::Container<T>::evaluate(uint32_t keyA, uint32_t keyB, float t) {
    apply(keyA, keyB, t);
}

template <typename T>
inline void SceneNodeAnimation::Container<T>::apply(uint32_t keyA, uint32_t keyB, float t) {
    // A container bound after its track had key frames has fewer keys than the track: write nothing.
    if (keyA >= keys.size() || keyB >= keys.size()) {
#ifndef NDEBUG
        // Debug builds stop here instead of skipping the write.
        fail("Bad frameIndex specified", __LINE__);
#endif
        return;
    }
    const Key<T>& a = keys[keyA];
    const Key<T>& b = keys[keyB];
    T value;
    if (!interpolated) {
        // A stepped parameter holds the value of the earlier key until the next key is reached.
        value = a.value;
    } else if constexpr (std::is_same_v<T, float>) {
        // Without this test two plain keys would not blend evenly: with both inner points on the
        // key values, the cubic eases in and out, giving about 0.156 instead of 0.25 at t = 0.25.
        // Equal indices mean there is no segment to bend, as on the last key.
        const bool curved = (a.bezier || b.bezier) && keys.size() >= 2 && keyA != keyB;
        value = curved ? bezier(a, b, t) : linear(a.value, b.value, t);
    } else {
        value = linear(a.value, b.value, t);
    }
    for (T* target : targets) *target = value;
}

// Adds a key that takes over only the value of the last key in the list; its other fields keep
// their defaults. Adding frame 5 to keys at 0, 10 and 20 puts it at index 1 with the value of key
// 20. With noSort the key goes to the end whatever its frame, and the caller has to restore the
// order.
template <typename T>
void SceneNodeAnimation::Container<T>::addKey(uint32_t frame, bool noSort) {
    Key<T> k;
    k.value = keys.empty() ? T{} : keys.back().value;
    k.frame = frame;
    if (noSort || keys.empty() || keys.back().frame <= frame) {
        keys.push_back(k);
        return;
    }
    // Into its place: a sort after each of n keys would make a load of n keys cost n^2 log n.
    keys.insert(
        std::upper_bound(keys.begin(), keys.end(), frame, [](uint32_t f, const Key<T>& key) { return f < key.frame; }),
        k);
}

// An index past the end removes nothing, which lets a container with fewer keys than the track
// take part in a removal.
template <typename T>
void SceneNodeAnimation::Container<T>::removeKey(uint32_t index) {
    if (index < keys.size()) keys.erase(keys.begin() + index);
    sortKeys();
}

// Copies the keys and settings but not the targets: those point into the fields of the source's
// owner, and the copy would write there. The copy stays without effect until its own fields are
// bound.
template <typename T>
SceneNodeAnimation::Container<T>::Container(const Container& source, std::pmr::memory_resource* arena)
    : targets(arena), keys(source.keys, arena) {
    kind = valueTypeOf<T>();
    name = source.name;
    interpolated = source.interpolated;
}

// A copy on the default memory resource, owned by the caller and independent of the lifetime of
// the track's arena.
template <typename T>
std::unique_ptr<SceneNodeAnimation::IContainer> SceneNodeAnimation::Container<T>::clone() const {
    return std::make_unique<Container<T>>(*this, std::pmr::get_default_resource());
}

// The copy's memory belongs to the arena, so its owner must run the destructor only and not delete
// it; the track's destructor does so.
template <typename T>
SceneNodeAnimation::IContainer* SceneNodeAnimation::Container<T>::cloneInto(std::pmr::memory_resource* arena) const {
    return std::pmr::polymorphic_allocator<>(arena).new_object<Container<T>>(*this, arena);
}

// Retimes the first key found at fromFrame and sorts again, so that key index i keeps matching the
// track's key frame i. Returns false when no key has that frame. It does not look for a key
// already at toFrame; the track's moveKeyFrame picks a free frame beforehand.
template <typename T>
bool SceneNodeAnimation::Container<T>::moveKey(uint32_t fromFrame, uint32_t toFrame) {
    for (Key<T>& k : keys) {
        if (k.frame != fromFrame) continue;
        k.frame = toFrame;
        sortKeys();
        return true;
    }
    return false;
}

// The sort is not stable: keys that share a frame may change places.
template <typename T>
void SceneNodeAnimation::Container<T>::sortKeys() {
    std::sort(keys.begin(), keys.end(), [](const Key<T>& a, const Key<T>& b) { return a.frame < b.frame; });
}

// The member templates are defined in this source file, so the value types used elsewhere have to
// be instantiated here; a new value type needs its line here and its case in each switch over
// ValueType below.
template struct SceneNodeAnimation::Container<float>;
template struct SceneNodeAnimation::Container<int>;
template struct SceneNodeAnimation::Container<QX::Vector2f>;
template struct SceneNodeAnimation::Container<QX::Color>;

// ---- the track ----

// Room for the base parameters and a node kind's own in the first block.
constexpr size_t kArenaWithNested = 4096;
// The first block of a track made without a nested one, which is what a nested track itself is.
constexpr size_t kArenaNested = 512;

// Where the arenas take their blocks: apart from the nodes, since a frame reads none of them, so that
// the nodes and sprites a frame walks lie close together. Blocks given back are kept for later
// tracks. Made once and never destroyed, so that a track may outlive every other static.
namespace {
std::pmr::memory_resource* arenaBlocks() {
    // The zero leaves the chunk size to the library; the second option asks for pooling of blocks
    // up to 8192 bytes, beyond which requests may go straight to the upstream resource. The
    // synchronized kind is needed because all tracks of the process share this one resource,
    // whatever thread they are made on.
    static auto* blocks = new std::pmr::synchronized_pool_resource(std::pmr::pool_options{0, 2 * kArenaWithNested});
    return blocks;
}
}  // namespace

// withNested only notes that a blend track may be attached and picks the arena size; it does not
// create one. Until a nested track with keys exists, lerpCoeffIn uses a factor of 1.
SceneNodeAnimation::SceneNodeAnimation(bool withNested)
    : mBlended(withNested), mArena(withNested ? kArenaWithNested : kArenaNested, arenaBlocks()) {}

// Copies the playback state and keys, but the containers come without targets, so the owner of the
// copy must bind its own fields before update can write to them. The compiled block is not shared:
// it holds the source's pointers, and the copy builds its own on its first update.
SceneNodeAnimation::SceneNodeAnimation(const SceneNodeAnimation& other)
    : loop(other.loop),
      active(other.active),
      framesPerSecond(other.framesPerSecond),
      time(other.time),
      currentKeyFrame(other.currentKeyFrame),
      duration(other.duration),
      frameTime(other.frameTime),
      keyFrames(other.keyFrames),
      blendFactor(other.blendFactor),
      mBlended(other.mBlended),
      mArena(other.mBlended ? kArenaWithNested : kArenaNested, arenaBlocks()) {
    containers.reserve(other.containers.size());
    for (const IContainer* c : other.containers) containers.push_back(c->cloneInto(&mArena));
    if (other.nested) {
        nested = std::make_unique<SceneNodeAnimation>(*other.nested);
        // The copied container lost its target, which lay in the source track. Binding by name
        // finds that container with its keys and points it at this track's factor.
        nested->bindParameter("mLerpCoeff", &blendFactor);
    }
    markChanged();
}

// Containers are destroyed here, in the body, while the arena that holds them still exists. The
// compiled block comes from the object pool, not the arena, and has to be given back separately.
SceneNodeAnimation::~SceneNodeAnimation() {
    for (IContainer* c : containers) std::destroy_at(c);  // their memory goes with the arena
    freeCompiled();
}

// The pool wants the size the block was allocated with, so the capacity is passed, not the bytes
// in use, which may be fewer after a rebuild.
void SceneNodeAnimation::freeCompiled() {
    if (mCompiled) QX::PooledObject::freeBlock(mCompiled, mCompiledCapacity);
    mCompiled = nullptr;
    mCompiledCapacity = 0;
}

// Advances the track by dt and writes the bound fields. A track without keys returns at once, so
// even its time stands still. An inactive track keeps its time but still writes its values, which
// is how update(0) after setting the time shows a given moment.
void SceneNodeAnimation::update(float dt) {
    if (keyFrames.empty()) return;
    // Rebuilding is put off until here, so any number of edits between two updates costs one
    // compile.
    if (mCompiledStale) compile();
    // A hint only: the compiled block's lines at once.
    for (size_t offset = 0; offset < mCompiledBytes; offset += 64) __builtin_prefetch(mCompiled + offset);
    // The key frames as the compiled block holds them, beside the values they select.
    const uint32_t* frames = compiledFrames();
    const size_t count = keyFrames.size();
    duration = frameToTime(frames[count - 1]);
    if (active) time += dt;
    // With a duration of 2 and a time of 5, trunc(2.5) * 2 = 4 is taken off and leaves 1. A time
    // exactly at the end is not wrapped, so the last key is still shown; a track whose only key is
    // at time 0 stays at 0 instead of dividing by zero.
    if (loop && time > duration) {
        time = duration > 0 ? time - std::trunc(time / duration) * duration : 0.0f;
    }
    int k = keyIndexIn(frames, count);
    const bool beforeFirst = k < 0;
    const int last = static_cast<int>(count) - 1;
    // Taken before k is raised to 0: ahead of the first key k is -1, so both indices become 0 and
    // the first key's value holds. On the last key both become the last.
    const int next = std::min(k + 1, last);
    k = std::max(k, 0);
    // Has to be set before the blend factor is computed, since lerpCoeffIn measures the elapsed
    // time from it.
    currentKeyFrame = frames[static_cast<size_t>(k)];
    const float c = lerpCoeffIn(frames, count, k, beforeFirst);
    evaluateCompiled(static_cast<uint32_t>(k), static_cast<uint32_t>(next), c);
}

// ---- the compiled evaluation ----

namespace {

// How the payload of a compiled channel is laid out and read. compile chooses it from the
// container's keys, targets and interpolation flag, so a change to one of them is only seen after
// the block is marked stale.
enum class Mode : uint8_t {
    // One value per key, blended between the two keys.
    Linear,
    // Laid out as Linear, but only the earlier key is read.
    Stepped,
    Curved,     // float keys of which some take part in a Bezier segment: whole keys are kept
    Floats,     // straight float blends of one target each, as a table: a row of values per key
    Words,      // stepped 32-bit values of one target each, as a table: a row of values per key
    Container,  // key counts differ from the track's, or targets are too many: the container evaluates
};

// The header before each channel in the compiled block. Values, padding to 8 bytes and target
// pointers follow it, or a single container pointer in Container mode.
struct Channel {
    // Chooses the template that reads the channel; the two table modes are handled before it is
    // looked at.
    uint8_t kind;  // a SceneNodeAnimation::ValueType
    Mode mode;
    // In a table this is also the number of values per row, which is why compile limits the
    // columns to what 16 bits hold.
    uint16_t targetCount;
    uint32_t bytes;  // with the header: the next channel starts there
};
static_assert(sizeof(Channel) == 8, "values and targets that follow stay 8-byte aligned");
static_assert(sizeof(QX::Color) == 4 && sizeof(int) == 4 && sizeof(float) == 4, "stepped values copy as 32-bit words");

constexpr size_t roundUp8(size_t n) { return (n + 7) & ~size_t{7}; }

// Four floats worked side by side; each lane is the scalar operation, bit for bit.
using Lanes = float __attribute__((vector_size(16)));

// Appends the raw bytes of a trivially copyable value. The vector may move as it grows, so callers
// keep offsets into it, not pointers.
template <typename T>
void put(std::vector<std::byte>& out, const T& value) {
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));
}

// Copies out instead of casting the pointer, which would break the aliasing rules and need aligned
// data.
template <typename T>
T take(const std::byte* at) {
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

// Appends one container as a channel. An interpolated colour with three keys and one target takes
// 8 bytes of header, 12 of values padded to 16, and an 8-byte pointer: 32 in all. T must match the
// container's kind, as the cast is not checked.
template <typename T>
void compileChannel(std::vector<std::byte>& out, SceneNodeAnimation::IContainer* base, size_t keyCount) {
    auto& c = static_cast<SceneNodeAnimation::Container<T>&>(*base);
    const size_t start = out.size();
    Channel h{static_cast<uint8_t>(c.kind), Mode::Linear, 0, 0};
    bool curved = false;
    if constexpr (std::is_same_v<T, float>) {
        // One flagged key is enough to store whole keys for the entire channel; runChannel then
        // decides for each segment whether it bends.
        for (const auto& k : c.keys) curved = curved || k.bezier != 0;
    }
    if (c.keys.size() != keyCount || c.targets.size() > UINT16_MAX) {
        // The track's key indices would not fit this container's keys, or the target count its
        // 16-bit field. Only the pointer is stored, and apply checks the indices against the live
        // container on every evaluation.
        h.mode = Mode::Container;
        put(out, h);
        put(out, base);
    } else {
        // Stepping is tested first, so a container that does not interpolate ignores its Bezier
        // flags, as apply does.
        h.mode = !c.interpolated ? Mode::Stepped : curved ? Mode::Curved : Mode::Linear;
        h.targetCount = static_cast<uint16_t>(c.targets.size());
        put(out, h);
        for (const auto& k : c.keys) {
            if (h.mode == Mode::Curved) {
                put(out, k);
            } else {
                put(out, k.value);
            }
        }
        // The padding puts the pointers on an 8-byte offset. runChannel finds them with the same
        // rounding, so the two must stay in step.
        out.resize(roundUp8(out.size()));
        for (T* target : c.targets) put(out, target);
    }
    out.resize(roundUp8(out.size()));
    // The length is known only now, so the header written above with zero bytes is overwritten in
    // place.
    h.bytes = static_cast<uint32_t>(out.size() - start);
    std::memcpy(out.data() + start, &h, sizeof h);
}

// The same values Container<T>::apply writes, read from the compiled channel at p.
template <typename T>
void runChannel(const std::byte* p, const Channel& h, size_t keyCount, uint32_t a, uint32_t b, float t) {
    const std::byte* values = p + sizeof(Channel);
    T value{};
    size_t valueBytes;
    if (h.mode == Mode::Curved) {
        // Only float keys carry a curve, so compileChannel gives this mode to float containers
        // alone; for the other types the branch must not even be compiled, since bezier does not
        // accept them.
        if constexpr (std::is_same_v<T, float>) {
            using Key = SceneNodeAnimation::Key<float>;
            const Key ka = take<Key>(values + a * sizeof(Key));
            const Key kb = take<Key>(values + b * sizeof(Key));
            const bool curved = (ka.bezier || kb.bezier) && keyCount >= 2 && a != b;
            value = curved ? bezier(ka, kb, t) : linear(ka.value, kb.value, t);
        }
        valueBytes = keyCount * sizeof(SceneNodeAnimation::Key<float>);
    } else {
        const T va = take<T>(values + a * sizeof(T));
        value = h.mode == Mode::Stepped ? va : linear(va, take<T>(values + b * sizeof(T)), t);
        valueBytes = keyCount * sizeof(T);
    }
    // The size has to be that of all keys, not of the two read, because the targets come after the
    // last key's value.
    const std::byte* targets = values + roundUp8(valueBytes);
    for (size_t i = 0; i < h.targetCount; ++i) *take<T*>(targets + i * sizeof(T*)) = value;
}

}  // namespace

namespace {

// The bytes every target of the container writes, as [begin, end) pairs.
template <typename T>
void noteWritten(const SceneNodeAnimation::IContainer* base, std::vector<std::pair<uintptr_t, uintptr_t>>& out) {
    for (const T* target : static_cast<const SceneNodeAnimation::Container<T>*>(base)->targets) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(target);
        out.emplace_back(at, at + sizeof(T));
    }
}

}  // namespace

// Flattens the containers into one block: first the key frames, then the table of float blends,
// then the table of stepped words, then a channel for each remaining container in its order.
// Pointers to targets are stored as they are, so binding or unbinding also requires a rebuild.
void SceneNodeAnimation::compile() {
    const size_t keyCount = keyFrames.size();
    std::vector<std::byte> out;
    out.reserve(kPrefetchedBytes);
    // Kept at the front so that update can search the frames in the same memory it evaluates from.
    for (uint32_t frame : keyFrames) put(out, frame);
    out.resize(roundUp8(out.size()));

    // The plain parameters go first, as tables, unless two parameters write overlapping bytes: then
    // the containers' order decides what stays, and every parameter keeps its place.
    std::vector<std::pair<uintptr_t, uintptr_t>> written;
    for (const IContainer* c : containers) {
        switch (c->kind) {
            case ValueType::Float:
                noteWritten<float>(c, written);
                break;
            case ValueType::Int:
                noteWritten<int>(c, written);
                break;
            case ValueType::Vector2:
                noteWritten<QX::Vector2f>(c, written);
                break;
            case ValueType::Color:
                noteWritten<QX::Color>(c, written);
                break;
        }
    }
    // Once sorted by start, comparing neighbours is enough: if two ranges overlap, the one right
    // after the earlier of them starts before that one ends. Two parameters bound to one field
    // overlap, and so do a vector and a float bound to its y.
    std::sort(written.begin(), written.end());
    bool overlap = false;
    for (size_t i = 1; i < written.size(); ++i) overlap = overlap || written[i].first < written[i - 1].second;

    // A float blend of one target: a straight float, or one coordinate of a vector, whose blend is the
    // same per coordinate. A stepped value of one target: 32 bits copied from the key in force.
    struct Entry {
        const IContainer* container;
        int coordinate;  // of a vector; 0 otherwise
        void* target;
    };
    std::vector<Entry> floats, words;
    // Marks the containers that went into a table, so that the loop at the end does not emit them
    // a second time.
    std::vector<bool> inTable(containers.size(), false);
    for (size_t i = 0; i < containers.size() && !overlap; ++i) {
        const IContainer* c = containers[i];
        // A vector adds two columns and a stepped value one; once the next might not fit the
        // 16-bit count, the remaining containers become channels of their own.
        if (floats.size() + 2 > UINT16_MAX || words.size() + 1 > UINT16_MAX) break;
        // A table has exactly one row per key of the track.
        if (c->keyCount() != keyCount) continue;
        if (c->kind == ValueType::Float) {
            const auto* f = static_cast<const Container<float>*>(c);
            if (f->targets.size() != 1) continue;
            if (!f->interpolated) {
                words.push_back({c, 0, f->targets.front()});
            } else if (std::none_of(f->keys.begin(), f->keys.end(),
                                    [](const Key<float>& k) { return k.bezier != 0; })) {
                floats.push_back({c, 0, f->targets.front()});
            } else {
                // Curved floats need their controls and flags, which a table of bare values has no
                // room for.
                continue;
            }
        } else if (c->kind == ValueType::Vector2) {
            const auto* v = static_cast<const Container<QX::Vector2f>*>(c);
            if (v->targets.size() != 1 || !v->interpolated) continue;
            floats.push_back({c, 0, &v->targets.front()->x});
            floats.push_back({c, 1, &v->targets.front()->y});
        } else if (c->kind == ValueType::Int) {
            const auto* n = static_cast<const Container<int>*>(c);
            // Only stepped integers are plain copies; blended ones round in their own way and go
            // through runChannel.
            if (n->targets.size() != 1 || n->interpolated) continue;
            words.push_back({c, 0, n->targets.front()});
        } else {
            const auto* n = static_cast<const Container<QX::Color>*>(c);
            // A blended colour is worked per 8-bit channel, which neither table does.
            if (n->targets.size() != 1 || n->interpolated) continue;
            words.push_back({c, 0, n->targets.front()});
        }
        inTable[i] = true;
    }
    // The 32 bits of an entry's value at key k, taken as a bit pattern and not converted, so that
    // one table can hold floats, integers and colours alike.
    const auto keyWord = [](const Entry& e, size_t k) -> uint32_t {
        uint32_t word = 0;
        switch (e.container->kind) {
            case ValueType::Float:
                std::memcpy(&word, &static_cast<const Container<float>*>(e.container)->keys[k].value, 4);
                break;
            case ValueType::Int:
                std::memcpy(&word, &static_cast<const Container<int>*>(e.container)->keys[k].value, 4);
                break;
            case ValueType::Color:
                std::memcpy(&word, &static_cast<const Container<QX::Color>*>(e.container)->keys[k].value, 4);
                break;
            case ValueType::Vector2: {
                const QX::Vector2f& v = static_cast<const Container<QX::Vector2f>*>(e.container)->keys[k].value;
                std::memcpy(&word, e.coordinate == 0 ? &v.x : &v.y, 4);
                break;
            }
        }
        return word;
    };
    // Writes one row per key with a column per entry, then the targets in the same column order.
    // Five columns and three keys take 8 + 64 + 40 = 112 bytes, the 60 bytes of values being
    // padded to 64, and the row of key 2 starts 40 bytes into the values. Without entries no
    // header is written.
    const auto putTable = [&](const std::vector<Entry>& entries, Mode mode) {
        if (entries.empty()) return;
        const size_t start = out.size();
        Channel h{static_cast<uint8_t>(ValueType::Float), mode, static_cast<uint16_t>(entries.size()), 0};
        put(out, h);
        for (size_t k = 0; k < keyCount; ++k) {
            for (const Entry& e : entries) put(out, keyWord(e, k));
        }
        out.resize(roundUp8(out.size()));
        for (const Entry& e : entries) put(out, e.target);
        h.bytes = static_cast<uint32_t>(out.size() - start);
        std::memcpy(out.data() + start, &h, sizeof h);
    };
    putTable(floats, Mode::Floats);
    putTable(words, Mode::Words);

    for (size_t i = 0; i < containers.size(); ++i) {
        if (inTable[i]) continue;
        IContainer* c = containers[i];
        switch (c->kind) {
            case ValueType::Float:
                compileChannel<float>(out, c, keyCount);
                break;
            case ValueType::Int:
                compileChannel<int>(out, c, keyCount);
                break;
            case ValueType::Vector2:
                compileChannel<QX::Vector2f>(out, c, keyCount);
                break;
            case ValueType::Color:
                compileChannel<QX::Color>(out, c, keyCount);
                break;
        }
    }
    // A block that is large enough is used again, so repeated edits of a track do not go to the
    // pool each time.
    if (out.size() > mCompiledCapacity || !mCompiled) {
        freeCompiled();
        const size_t bytes = std::max<size_t>(out.size(), 1);
        mCompiled = static_cast<std::byte*>(QX::PooledObject::allocateBlock(bytes));
        mCompiledCapacity = static_cast<uint32_t>(bytes);
    }
    std::memcpy(mCompiled, out.data(), out.size());
    mCompiledBytes = static_cast<uint32_t>(out.size());
    mCompiledStale = false;
}

// Walks the compiled channels and writes every target. Both indices must be valid for the track's
// key frames, as the rows are read without a check. It is const because only the bound fields
// change, not the track's own bookkeeping.
void SceneNodeAnimation::evaluateCompiled(uint32_t keyA, uint32_t keyB, float t) const {
    const size_t keyCount = keyFrames.size();
    for (const std::byte *p = mCompiled + compiledFramesBytes(), *end = mCompiled + mCompiledBytes; p < end;) {
        const Channel h = take<Channel>(p);
        if (h.mode == Mode::Floats) {
            const size_t count = h.targetCount;
            const std::byte* values = p + sizeof(Channel);
            const std::byte* rowA = values + keyA * count * sizeof(float);
            const std::byte* rowB = values + keyB * count * sizeof(float);
            const std::byte* targets = values + roundUp8(keyCount * count * sizeof(float));
            // Four blends at a time, each a * (1 - t) + b * t as linear takes it.
            const Lanes wa = Lanes{} + (1.0f - t), wb = Lanes{} + t;
            // Whole groups of four go through the lanes and the rest one by one: six columns make
            // one group and two single blends. The results are stored singly because the targets
            // may lie anywhere.
            size_t i = 0;
            for (; i + 4 <= count; i += 4) {
                Lanes a, b;
                std::memcpy(&a, rowA + i * sizeof(float), sizeof a);
                std::memcpy(&b, rowB + i * sizeof(float), sizeof b);
                const Lanes value = a * wa + b * wb;
                for (size_t lane = 0; lane < 4; ++lane)
                    *take<float*>(targets + (i + lane) * sizeof(float*)) = value[lane];
            }
            for (; i < count; ++i) {
                const float value =
                    linear(take<float>(rowA + i * sizeof(float)), take<float>(rowB + i * sizeof(float)), t);
                *take<float*>(targets + i * sizeof(float*)) = value;
            }
        } else if (h.mode == Mode::Words) {
            const size_t count = h.targetCount;
            const std::byte* values = p + sizeof(Channel);
            const std::byte* rowA = values + keyA * count * sizeof(uint32_t);
            const std::byte* targets = values + roundUp8(keyCount * count * sizeof(uint32_t));
            for (size_t i = 0; i < count; ++i) {
                // Copying four bytes needs no knowledge of the type behind the pointer. The blend
                // factor plays no part here.
                std::memcpy(take<void*>(targets + i * sizeof(void*)), rowA + i * sizeof(uint32_t), sizeof(uint32_t));
            }
        } else if (h.mode == Mode::Container) {
            IContainer* c = take<IContainer*>(p + sizeof(Channel));
            // The concrete type is recovered from the kind, so apply is called without virtual
            // dispatch.
            switch (static_cast<ValueType>(h.kind)) {
                case ValueType::Float:
                    static_cast<Container<float>*>(c)->apply(keyA, keyB, t);
                    break;
                case ValueType::Int:
                    static_cast<Container<int>*>(c)->apply(keyA, keyB, t);
                    break;
                case ValueType::Vector2:
                    static_cast<Container<QX::Vector2f>*>(c)->apply(keyA, keyB, t);
                    break;
                case ValueType::Color:
                    static_cast<Container<QX::Color>*>(c)->apply(keyA, keyB, t);
                    break;
            }
        } else {
            switch (static_cast<ValueType>(h.kind)) {
                case ValueType::Float:
                    runChannel<float>(p, h, keyCount, keyA, keyB, t);
                    break;
                case ValueType::Int:
                    runChannel<int>(p, h, keyCount, keyA, keyB, t);
                    break;
                case ValueType::Vector2:
                    runChannel<QX::Vector2f>(p, h, keyCount, keyA, keyB, t);
                    break;
                case ValueType::Color:
                    runChannel<QX::Color>(p, h, keyCount, keyA, keyB, t);
                    break;
            }
        }
        // The stored length covers header, values, padding and targets, so a channel can be
        // skipped without knowing its mode.
        p += h.bytes;
    }
}

// Worked out from the present keys, whereas the duration field is refreshed only by update.
float SceneNodeAnimation::getDuration() const { return keyFrames.empty() ? 0.0f : frameToTime(keyFrames.back()); }

// The key in force at the current time, or -1 before the first of several keys; callers raise that
// to 0 before using it as an index.
int SceneNodeAnimation::findKeyIndex() const { return keyIndexIn(keyFrames.data(), keyFrames.size()); }

int SceneNodeAnimation::keyIndexIn(const uint32_t* frames, size_t size) const {
    const int count = static_cast<int>(size);
    // With one key or none the answer is 0 even when the time lies before the key, so -1 occurs
    // only with two keys or more.
    if (count <= 1) return 0;
    if (time < frameToTime(frames[0])) return -1;
    // Key frames ascend, so their times do: the last key whose time is not after the current one.
    const uint32_t* after = std::upper_bound(frames, frames + size, time,
                                             [this](float t, uint32_t frame) { return t < frameToTime(frame); });
    // upper_bound points at the first key after the current time, and the one before it is in
    // force: with keys at 0, 1 and 2 seconds and a time of 1.5 it points at index 2, giving 1.
    return static_cast<int>(after - frames) - 1;
}

// currentKeyFrame must already be the frame of keyIndex, as update arranges. The call is not a
// plain query: in a blended track it also updates the nested track and blendFactor.
float SceneNodeAnimation::getLerpCoeff(int keyIndex, bool beforeFirst) {
    return lerpCoeffIn(keyFrames.data(), keyFrames.size(), keyIndex, beforeFirst);
}

float SceneNodeAnimation::lerpCoeffIn(const uint32_t* frames, size_t size, int keyIndex, bool beforeFirst) {
    const size_t k = static_cast<size_t>(keyIndex);
    const float elapsed = time - frameToTime(currentKeyFrame);
    // The last key has no successor and gets a span of 0, which the next line turns into a factor
    // of 1 instead of a division by zero. At 10 frames per second, keys at 0 and 20 span 2
    // seconds, so a time of 0.5 gives 0.25.
    const float span = k + 1 < size ? static_cast<float>(frames[k + 1] - frames[k]) * (1.0f / framesPerSecond) : 0.0f;
    float c = std::fabs(span) <= FLT_EPSILON ? 1.0f : std::min(elapsed / span, 1.0f);
    // Ahead of the first key the elapsed time is negative, and so would be the factor.
    if (beforeFirst) c = 0;
    if (mBlended) {
        // A blend track without keys evaluates nothing: it leaves the factor at 1.
        if (!nested || nested->keyFrames.empty()) {
            blendFactor = 1.0f;
        } else {
            // The nested track follows this track's time and does not run by itself, hence the
            // step of 0. Its update writes blendFactor through the bound parameter, so it has to
            // come before the product below.
            nested->setTime(time);
            nested->update(0);
        }
        // A factor of 0.5 halfway along gives 0.25. The clamp keeps a factor above 1 from running
        // past the next key, and a negative one from running back behind the current key.
        c = std::clamp(c * blendFactor, 0.0f, 1.0f);
    }
    return c;
}

bool SceneNodeAnimation::hasKeyFrame(uint32_t frame) const { return keyFrameIndex(frame) >= 0; }

// The index of the key exactly at that frame, or -1. The binary search relies on keyFrames being
// sorted.
int SceneNodeAnimation::keyFrameIndex(uint32_t frame) const {
    // Loaders add and then write keys in rising order: the last key answers without a search.
    if (keyFrames.empty() || frame > keyFrames.back()) return -1;
    if (frame == keyFrames.back()) return static_cast<int>(keyFrames.size() - 1);
    const auto it = std::lower_bound(keyFrames.begin(), keyFrames.end(), frame);
    return it != keyFrames.end() && *it == frame ? static_cast<int>(it - keyFrames.begin()) : -1;
}

// The index of the last key at or before the frame: with keys at 0, 10 and 20, frame 15 gives 1.
// Frames before the first key give 0, and so does a track without keys, so the caller must check
// for that. The comparison is made in 64 bits so that a negative frame is not taken for a huge
// unsigned one.
uint32_t SceneNodeAnimation::keyIndexAt(int64_t frame) const {
    const auto after = std::upper_bound(keyFrames.begin(), keyFrames.end(), frame,
                                        [](int64_t f, uint32_t key) { return f < static_cast<int64_t>(key); });
    return after == keyFrames.begin() ? 0 : static_cast<uint32_t>(after - keyFrames.begin() - 1);
}

// Adds the frame to the track and a key to each container, keeping the indices of both aligned. A
// frame that already has a key is refused with false, so key frames stay unique.
bool SceneNodeAnimation::addKeyFrame(uint32_t frame) {
    if (hasKeyFrame(frame)) return false;
    for (IContainer* c : containers) c->addKey(frame, false);
    if (keyFrames.empty() || frame > keyFrames.back())
        keyFrames.push_back(frame);
    else
        keyFrames.insert(std::upper_bound(keyFrames.begin(), keyFrames.end(), frame), frame);
    markChanged();
    return true;
}

// The containers are cut at the same index as keyFrames, which works because both are sorted by
// frame.
void SceneNodeAnimation::removeKeyFrameAt(uint32_t index) {
    if (index >= keyFrames.size()) return;
    markChanged();
    keyFrames.erase(keyFrames.begin() + index);
    for (IContainer* c : containers) c->removeKey(index);
}

// Moves a key to the wanted frame or, if that is taken, to the next free one: with keys at 5, 10
// and 11, moving 5 to 10 lands on 12. A result of true therefore does not mean that the key is at
// to.
bool SceneNodeAnimation::moveKeyFrame(uint32_t from, uint32_t to) {
    const int index = keyFrameIndex(from);
    if (from == to || index < 0) return false;
    markChanged();
    uint32_t target = to;
    while (hasKeyFrame(target)) ++target;
    keyFrames[static_cast<size_t>(index)] = target;
    // Containers look the key up by its old frame, not by index, and sort themselves; keyFrames is
    // sorted after them, and both end in the same order.
    for (IContainer* c : containers) c->moveKey(from, target);
    std::sort(keyFrames.begin(), keyFrames.end());
    return true;
}

// The first container of that name, or null. Each lookup makes the next update compile again, so
// calling this, or the key accessors built on it, every frame gives up the gain of the compiled
// block.
SceneNodeAnimation::IContainer* SceneNodeAnimation::findContainer(const std::string& name) const {
    markChanged();  // what it returns can be changed in place
    for (IContainer* c : containers) {
        if (c->name == name) return c;
    }
    return nullptr;
}

// Does not check whether the name exists, and a second container of the same name would not be
// found by findContainer. The new container has no keys even if the track does; such a mismatch
// makes compile fall back to Container mode.
template <typename T>
SceneNodeAnimation::Container<T>& SceneNodeAnimation::createContainer(const std::string& name) {
    auto* created = std::pmr::polymorphic_allocator<>(&mArena).new_object<Container<T>>(&mArena);
    created->name = name;
    containers.push_back(created);
    markChanged();
    return *created;
}

// For callers that know the parameter exists: a missing name or another type ends in fail, which
// does not return, so the cast is reached only with the right type.
template <typename T>
SceneNodeAnimation::Container<T>& SceneNodeAnimation::container(const std::string& name) {
    IContainer* found = findContainer(name);
    if (!found) fail("Failed to find parameter with specified name", __LINE__);
    if (found->type() != valueTypeOf<T>()) fail("Bad type specified", __LINE__);
    return static_cast<Container<T>&>(*found);
}

// The reference points into the container's key vector and is lost when keys are added, removed or
// sorted.
template <typename T>
SceneNodeAnimation::Key<T>& SceneNodeAnimation::key(const std::string& name, uint32_t index) {
    Container<T>& c = container<T>(name);
    if (index >= c.keys.size()) fail("Bad frameIndex specified", __LINE__);
    return c.keys[index];
}

// Adds a target to the parameter, creating it if needed; one parameter can drive several fields.
// It always switches interpolation on. The field must stay where it is until it is unbound or the
// track is gone, as update writes through the bare pointer.
template <typename T>
void SceneNodeAnimation::bindParameter(const std::string& name, T* target) {
    IContainer* found = findContainer(name);
    if (found && found->type() != valueTypeOf<T>()) fail("Bad type specified", __LINE__);
    Container<T>& c = found ? static_cast<Container<T>&>(*found) : createContainer<T>(name);
    c.interpolated = 1;
    c.targets.push_back(target);
    markChanged();
}

// Integers have their own overload because they may be blended or stepped; the latest binding
// decides for all targets of the parameter.
void SceneNodeAnimation::bindParameter(const std::string& name, int* target, bool interpolated) {
    IContainer* found = findContainer(name);
    if (found && found->type() != ValueType::Int) fail("Bad type specified", __LINE__);
    Container<int>& c = found ? static_cast<Container<int>&>(*found) : createContainer<int>(name);
    c.interpolated = interpolated ? 1 : 0;
    c.targets.push_back(target);
    markChanged();
}

// Removes every occurrence of the target but leaves the container and its keys. An unknown name is
// ignored, while a wrong type fails. The block is marked stale, so the next update no longer
// writes to the field.
template <typename T>
void SceneNodeAnimation::unbindParameter(const std::string& name, T* target) {
    IContainer* found = findContainer(name);
    if (!found) return;
    if (found->type() != valueTypeOf<T>()) fail("Bad type specified", __LINE__);
    auto& targets = static_cast<Container<T>&>(*found).targets;
    for (size_t i = 0; i < targets.size();) {
        if (targets[i] == target) {
            // The last target fills the gap, so i is not advanced: the one moved in has yet to be
            // compared. The order of the targets is not kept, which does not matter as all receive
            // the same value.
            targets[i] = targets.back();
            targets.pop_back();
            markChanged();
        } else {
            ++i;
        }
    }
}

// The returned reference can be written to, and the lookup has already marked the block stale. Do
// not keep it across an update: a later write would change the key but not the compiled copy of
// it. The same holds for the three accessors below, which work on float parameters only.
template <typename T>
T& SceneNodeAnimation::getKey(const std::string& name, uint32_t index) {
    return key<T>(name, index).value;
}

float& SceneNodeAnimation::getKeyControl(const std::string& name, uint32_t index) {
    return key<float>(name, index).control;
}

float& SceneNodeAnimation::getKeyCoefficient(const std::string& name, uint32_t index) {
    return key<float>(name, index).coefficient;
}

uint8_t& SceneNodeAnimation::getKeyBezier(const std::string& name, uint32_t index) {
    return key<float>(name, index).bezier;
}

// There is no integer version of this template here: integers are bound through the overload that
// takes the interpolation flag.
template void SceneNodeAnimation::bindParameter<float>(const std::string&, float*);
template void SceneNodeAnimation::bindParameter<QX::Vector2f>(const std::string&, QX::Vector2f*);
template void SceneNodeAnimation::bindParameter<QX::Color>(const std::string&, QX::Color*);
template void SceneNodeAnimation::unbindParameter<float>(const std::string&, float*);
template void SceneNodeAnimation::unbindParameter<int>(const std::string&, int*);
template void SceneNodeAnimation::unbindParameter<QX::Vector2f>(const std::string&, QX::Vector2f*);
template void SceneNodeAnimation::unbindParameter<QX::Color>(const std::string&, QX::Color*);
template float& SceneNodeAnimation::getKey<float>(const std::string&, uint32_t);
template int& SceneNodeAnimation::getKey<int>(const std::string&, uint32_t);
template QX::Vector2f& SceneNodeAnimation::getKey<QX::Vector2f>(const std::string&, uint32_t);
template QX::Color& SceneNodeAnimation::getKey<QX::Color>(const std::string&, uint32_t);
template SceneNodeAnimation::Container<float>& SceneNodeAnimation::createContainer<float>(const std::string&);
template SceneNodeAnimation::Container<int>& SceneNodeAnimation::createContainer<int>(const std::string&);
template SceneNodeAnimation::Container<QX::Vector2f>& SceneNodeAnimation::createContainer<QX::Vector2f>(
    const std::string&);
template SceneNodeAnimation::Container<QX::Color>& SceneNodeAnimation::createContainer<QX::Color>(const std::string&);

// The stored value of the key in force at the track's time, without blending. Before the first key
// it is that key's value; a track without keys fails in the index check.
template <typename T>
T getCurrentKeyValue(ISceneNode* node, const std::string& name) {
    SceneNodeAnimation& track = node->getTrack();
    const int k = track.findKeyIndex();
    return track.getKey<T>(name, static_cast<uint32_t>(std::max(k, 0)));
}

template float getCurrentKeyValue<float>(ISceneNode*, const std::string&);
template QX::Vector2f getCurrentKeyValue<QX::Vector2f>(ISceneNode*, const std::string&);
template QX::Color getCurrentKeyValue<QX::Color>(ISceneNode*, const std::string&);

}  // namespace AE
