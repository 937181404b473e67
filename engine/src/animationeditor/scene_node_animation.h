// A scene node's animation track: key frames at 24 a second, the clock that turns time into the key
// in force and a blend factor, and the containers of named parameters that write their blended
// values straight into the node's fields.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <type_traits>
#include <vector>

#include "base/color.h"
#include "base/vector2.h"

namespace AE {

class ISceneNode;

class SceneNodeAnimation {
public:
    template <typename T>
    struct Key {
        T value{};
        T control{};               // Bezier control offset
        float coefficient = 0.5f;  // Bezier coefficient of the segment starting here
        uint32_t frame = 0;
        uint8_t bezier = 0;  // takes part in a Bezier segment (float keys only)
    };

    enum class ValueType { Float, Int, Vector2, Color };

    template <typename T>
    static constexpr ValueType valueTypeOf() {
        if constexpr (std::is_same_v<T, float>)
            return ValueType::Float;
        else if constexpr (std::is_same_v<T, int>)
            return ValueType::Int;
        else if constexpr (std::is_same_v<T, QX::Vector2f>)
            return ValueType::Vector2;
        else
            return ValueType::Color;
    }

    struct IContainer {
        std::string name;
        uint8_t interpolated = 1;           // 0: the value steps from key to key
        ValueType kind = ValueType::Float;  // type(), read by an update without a virtual call

        virtual ~IContainer() = default;
        virtual ValueType type() const = 0;
        // Writes the value between keys keyA and keyB at factor t (0 at keyA) to every target.
        virtual void evaluate(uint32_t keyA, uint32_t keyB, float t) = 0;
        // A key at the frame repeating the last key's value (zero when there is none).
        virtual void addKey(uint32_t frame, bool noSort) = 0;
        virtual void clearKeys() = 0;
        virtual void removeKey(uint32_t index) = 0;
        // Name, keys and the interpolation flag; no targets. cloneInto places the copy in an arena
        // (the caller destroys it there); clone makes it on the heap.
        virtual std::unique_ptr<IContainer> clone() const = 0;
        virtual IContainer* cloneInto(std::pmr::memory_resource* arena) const = 0;
        virtual bool moveKey(uint32_t fromFrame, uint32_t toFrame) = 0;
        virtual void sortKeys() = 0;
        virtual size_t keyCount() const = 0;
    };

    template <typename T>
    struct Container final : IContainer {
        explicit Container(std::pmr::memory_resource* arena = std::pmr::get_default_resource())
            : targets(arena), keys(arena) {
            kind = valueTypeOf<T>();
        }
        // A copy of the name, keys and flag, with no targets, its lists in the arena.
        Container(const Container& source, std::pmr::memory_resource* arena);

        std::pmr::vector<T*> targets;  // not owned; the same address may appear twice
        std::pmr::vector<Key<T>> keys;

        ValueType type() const override;
        void evaluate(uint32_t keyA, uint32_t keyB, float t) override;
        // What evaluate does, without the virtual call.
        void apply(uint32_t keyA, uint32_t keyB, float t);
        void addKey(uint32_t frame, bool noSort) override;
        void clearKeys() override { keys.clear(); }
        void removeKey(uint32_t index) override;
        std::unique_ptr<IContainer> clone() const override;
        IContainer* cloneInto(std::pmr::memory_resource* arena) const override;
        bool moveKey(uint32_t fromFrame, uint32_t toFrame) override;
        void sortKeys() override;
        size_t keyCount() const override { return keys.size(); }
    };

    // withNested: also make the blend track whose "mLerpCoeff" scales the key-to-key blend.
    explicit SceneNodeAnimation(bool withNested = true);
    // Containers are cloned without targets: the copy drives nothing until its parameters are bound.
    SceneNodeAnimation(const SceneNodeAnimation& other);
    SceneNodeAnimation& operator=(const SceneNodeAnimation&) = delete;
    ~SceneNodeAnimation();

    void update(float dt);
    // Asks for the memory an update reads first, from `from` on, for a caller that has asked for what
    // lies before it already; a hint that changes nothing.
    void prefetchFrom(const void* from) const {
        const char* end = reinterpret_cast<const char*>(this + 1);
        for (const char* at = static_cast<const char*>(from); at < end; at += 64) __builtin_prefetch(at);
        const char* block = reinterpret_cast<const char*>(mCompiled);
        if (!block) return;
        const char* const blockEnd = block + std::min<size_t>(mCompiledBytes, kPrefetchedBytes);
        for (; block < blockEnd; block += 64) __builtin_prefetch(block);
    }
    void setTime(float seconds) { time = seconds > 0 ? seconds : 0; }
    float getDuration() const;
    // The key in force at the current time; -1 before the first key. Needs at least one key frame.
    int findKeyIndex() const;
    float getLerpCoeff(int keyIndex, bool beforeFirst);

    bool addKeyFrame(uint32_t frame);
    void removeKeyFrameAt(uint32_t index);
    bool moveKeyFrame(uint32_t from, uint32_t to);
    bool hasKeyFrame(uint32_t frame) const;
    // The index of the key frame, or -1.
    int keyFrameIndex(uint32_t frame) const;
    // The index of the key in force at a frame: the last key frame not after it, or the first.
    uint32_t keyIndexAt(int64_t frame) const;
    const std::vector<uint32_t>& getKeyFrames() const { return keyFrames; }

    // The first container of that name gets the target, made empty when there is none.
    template <typename T>
    void bindParameter(const std::string& name, T* target);
    void bindParameter(const std::string& name, int* target, bool interpolated);
    // Takes every occurrence of the target out of the named container.
    template <typename T>
    void unbindParameter(const std::string& name, T* target);

    // Key values by parameter name and key index (not frame), writable in place.
    template <typename T>
    T& getKey(const std::string& name, uint32_t index);
    float& getKeyControl(const std::string& name, uint32_t index);
    float& getKeyCoefficient(const std::string& name, uint32_t index);
    uint8_t& getKeyBezier(const std::string& name, uint32_t index);

    IContainer* findContainer(const std::string& name) const;
    template <typename T>
    Container<T>& createContainer(const std::string& name);
    // Through these a caller may change keys or targets in place, so they count as a change.
    const std::pmr::vector<IContainer*>& getContainers() const {
        markChanged();
        return containers;
    }

    bool loop = false;
    bool active = true;
    float framesPerSecond = 24.0f;
    float time = 0;
    uint32_t currentKeyFrame = 0;
    float duration = 0;
    float frameTime = 1.0f / 24.0f;

private:
    template <typename T>
    Container<T>& container(const std::string& name);
    template <typename T>
    Key<T>& key(const std::string& name, uint32_t index);
    float frameToTime(uint32_t frame) const { return static_cast<float>(frame) * frameTime; }

    // What an update evaluates, copied out of the containers into one stretch of memory: per
    // container a header, its key values and its targets side by side, so that a frame reads a few
    // consecutive lines instead of chasing every container's lists. Made again at the first update
    // after anything that can change keys, targets or containers (every path to them marks it).
    void markChanged() const { mCompiledStale = true; }
    void compile();
    void evaluateCompiled(uint32_t keyA, uint32_t keyB, float t) const;
    // The compiled block opens with a copy of the key frames; its channels follow them.
    const uint32_t* compiledFrames() const { return reinterpret_cast<const uint32_t*>(mCompiled); }
    size_t compiledFramesBytes() const { return (keyFrames.size() * sizeof(uint32_t) + 7) & ~size_t{7}; }
    // findKeyIndex and getLerpCoeff over a list of key frames.
    int keyIndexIn(const uint32_t* frames, size_t count) const;
    float lerpCoeffIn(const uint32_t* frames, size_t count, int keyIndex, bool beforeFirst);
    static constexpr size_t kPrefetchedBytes = 448;  // of the compiled block, asked for ahead: most blocks
    void freeCompiled();

    // What a frame reads comes first; the containers, read only to compile, after. The compiled block
    // is a block of its own from the shared object pool, of its own size, made at the first update:
    // the blocks of a scene's nodes, compiled one after another, lie side by side.
    std::vector<uint32_t> keyFrames;  // ascending
    float blendFactor = 1.0f;
    uint32_t mCompiledBytes = 0;
    // The blend track, whose "mLerpCoeff" scales the key-to-key blend. A blend track without keys
    // evaluates nothing and leaves the factor at 1, so none is made until one has keys: a frame
    // then reads no second track per node.
    bool mBlended = false;
    mutable bool mCompiledStale = true;
    uint32_t mCompiledCapacity = 0;
    std::byte* mCompiled = nullptr;  // owned: QX::PooledObject::allocateBlock of mCompiledCapacity bytes
    // Looked at by every update of a blended track, so it lies with the fields a frame reads.
    std::unique_ptr<SceneNodeAnimation> nested;
    // The containers, their keys and their targets live in the track's own arena rather than in
    // dozens of heap blocks per node.
    std::pmr::monotonic_buffer_resource mArena;
    std::pmr::vector<IContainer*> containers{&mArena};  // made in the arena, destroyed with the track
};

// The named parameter's key in force at the node's current track time (the first key before it).
template <typename T>
T getCurrentKeyValue(ISceneNode* node, const std::string& name);

}  // namespace AE
