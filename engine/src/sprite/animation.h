// Keyframe animation: named parameters bound to their owners' variables, one key per frame, written
// into every bound variable on each update.
#pragma once

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/color.h"
#include "base/function.h"
#include "base/rect.h"
#include "base/vector2.h"

namespace pugi {
class xml_node;
}

namespace QX {

class LuaScript;

class Animation {
public:
    // Runs after each interpolation of its parameter: an owned function, or an object's member.
    struct Listener {
        std::unique_ptr<IFunction> function;
        void* object = nullptr;
        void (*thunk)(void*) = nullptr;

        void call() const {
            if (thunk)
                thunk(object);
            else if (function)
                function->call();
        }
    };

    // One animated value of the owner. Inside an animation its name, keys, targets and listeners live
    // in the animation's store; a clone keeps its own.
    // The value type of a parameter, so that an update reaches its blend without a virtual call.
    enum class Kind : uint8_t { Float, Vector2, Color, Rect };

    class IContainer {
    public:
        IContainer(std::string_view parameterName, Kind valueKind, std::pmr::memory_resource* store)
            : kind(valueKind), name(parameterName, store), functions(store) {}
        virtual ~IContainer() = default;
        IContainer(const IContainer&) = delete;
        IContainer& operator=(const IContainer&) = delete;

        // Appends this frame's key, read from the child element named after the parameter.
        virtual void loadKey(const pugi::xml_node& frame) = 0;
        // Appends this frame's key, read from the field named after the parameter of the open table.
        virtual void loadKey(LuaScript& script) = 0;
        virtual void interpolate(int frame, int next, float u) = 0;
        virtual void insertKey(int index) = 0;
        virtual void clearKeys() = 0;
        virtual void removeKey(int index) = 0;
        // The same name, flags and keys; no targets and no attached functions.
        virtual IContainer* clone() const = 0;

        const Kind kind;
        std::pmr::string name;
        std::pmr::vector<Listener> functions;  // called after each interpolation
    };

    // T is float, Vector2f, Color or Rect.
    template <typename T>
    static constexpr Kind kindOf() {
        if constexpr (std::is_same_v<T, float>)
            return Kind::Float;
        else if constexpr (std::is_same_v<T, Vector2f>)
            return Kind::Vector2;
        else if constexpr (std::is_same_v<T, Color>)
            return Kind::Color;
        else
            return Kind::Rect;
    }

    // Final: an update calls its blend directly, by kind.
    template <typename T>
    class Container final : public IContainer {
    public:
        Container(std::string_view parameterName, bool smoothCurve,
                  std::pmr::memory_resource* store = std::pmr::new_delete_resource())
            : IContainer(parameterName, kindOf<T>(), store), smooth(smoothCurve), targets(store), keys(store) {}

        void loadKey(const pugi::xml_node& frame) override;
        void loadKey(LuaScript& script) override;
        void interpolate(int frame, int next, float u) override;
        void insertKey(int index) override;
        void clearKeys() override { keys.clear(); }
        void removeKey(int index) override;
        IContainer* clone() const override;

        T value(int frame, int next, float u) const;
        // What interpolate does, without the virtual call.
        void apply(int frame, int next, float u);

        // The flags first and together, so that the fields an update reads share as few lines as can be.
        bool smooth;
        bool interpolated = true;  // false: each key holds for its whole frame
        bool enabled = true;       // cleared when the first loaded frame lacks the key
        bool firstKeyPending = true;
        std::pmr::vector<T*> targets;  // not owned
        std::pmr::vector<T> keys;

    private:
        // Applies the key rules: the first frame decides whether the parameter takes part.
        void acceptKey(bool read, const T& key);
    };

    // Destroys a parameter in place; its memory goes with the store.
    struct DestroyInStore {
        void operator()(IContainer* p) const { std::destroy_at(p); }
    };
    using ParameterPtr = std::unique_ptr<IContainer, DestroyInStore>;

    Animation();
    ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // Finds or creates the parameter and adds the target; rectangles step, the other types blend.
    template <typename T>
    void bindParameter(const std::string& name, T* target);
    template <typename T>
    T& getParameterKey(const std::string& name, unsigned frame);
    // The first parameter of that name takes the function over; with none it is deleted.
    void addParameterListener(const std::string& name, IFunction* function);
    // The same for a member of an object, kept in the store without an allocation of its own.
    template <typename O, void (O::*method)()>
    void addParameterListener(const std::string& name, O* object) {
        if (IContainer* parameter = findParameter(name)) {
            parameter->functions.push_back(Listener{nullptr, object, [](void* o) { (static_cast<O*>(o)->*method)(); }});
            noteHotExtent();
        }
    }
    void setSmooth(bool value);

    void addFrame(float duration);
    void clearFrames();
    float getTotalDuration() const;
    int getCurrentFrame() const;
    int getFrameCount() const { return static_cast<int>(durations.size()); }

    // Runs the file in a Lua state of its own and appends the frames of its "Animation" table (or of the
    // field "Animation" of the global tableName).
    bool load(const std::string& fileName, const std::string& package, const std::string& tableName);

    void update(float dt);
    bool isPlaying() const;
    bool isFinished() const;

    IContainer* findParameter(const std::string& name) const;

    // The linear blends shared with the scene graph's key-frame tracks.
    static Vector2f interpolate(const Vector2f& a, const Vector2f& b, float u);
    static Color interpolate(const Color& a, const Color& b, float u);

private:
    // The frames and parameters with their names, keys, targets and listeners, taken from one stretch
    // of memory inside the animation, so that an update walks it rather than blocks made at different
    // times; more comes from the heap once it is full. Declared before everything placed in it; its
    // first block is the last member, so the clock's fields and the store's contents follow each other.
    static constexpr size_t kFirstBlock = 2048;  // a sprite's bindings with a few frames
    std::pmr::monotonic_buffer_resource mStore{mFirstBlock, kFirstBlock, std::pmr::new_delete_resource()};

public:
    float time = 0.0f;
    float total = 0.0f;
    bool loop = false;
    bool playing = true;
    float speedCoef = 1.0f;
    bool smooth = false;       // given to parameters created from now on
    float rangeStart = -1.0f;  // 0 or more turns the range on
    float rangeEnd = -1.0f;
    std::pmr::vector<ParameterPtr> parameters{&mStore};  // in creation order
    std::pmr::vector<float> durations{&mStore};

private:
    bool readDescription(LuaScript& script);
    // Records how far into the first block the parameters and their arrays reach; an update asks for
    // those lines at once instead of finding them one pointer after another.
    void noteHotExtent();

    size_t mHotBytes = 0;

    // Only storage: its bytes are handed out by mStore, which outlives what it places here.
    alignas(std::max_align_t) std::byte mFirstBlock[kFirstBlock];
};

}  // namespace QX
