// Keyframe animation: named parameters bound to their owners' variables, one key per frame, written
// into every bound variable on each update.
#pragma once

#include <cstddef>
#include <cstdint>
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
#include "memory/object_pool.h"

namespace pugi {
class xml_node;
}

namespace QX {

class LuaScript;

// From the shared object pool, so that an animation made right after its sprite lies next to it; not
// aligned to a cache line, as the padding would cost more lines between one sprite's blocks and the next's.
class Animation : public PooledObject {
public:
    // Runs after each interpolation of its parameter: an owned function, or an object's member.
    struct Listener {
        std::unique_ptr<IFunction> function;
        void* object = nullptr;
        void (*thunk)(void*) = nullptr;
        bool once = false;         // one call at the end of each update; see addUpdateListener
        uint32_t objectBytes = 0;  // of a once listener's object, asked for at the update's start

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
    // The key to read or write now; a write through a reference kept past the next update is not seen.
    template <typename T>
    T& getParameterKey(const std::string& name, unsigned frame);
    // The first parameter of that name takes the function over; with none it is deleted.
    void addParameterListener(const std::string& name, IFunction* function);
    // The same for a member of an object, kept in the store without an allocation of its own.
    template <typename O, void (O::*method)()>
    void addParameterListener(const std::string& name, O* object) {
        addMemberListener(name, Listener{nullptr, object, [](void* o) { (static_cast<O*>(o)->*method)(); }, false});
    }
    // The same member called once at the end of each update, after every parameter's own listeners,
    // however many parameters name it for that object: for a listener that only marks its object changed.
    // The object's bytes are asked for as the update starts, so that they arrive with the blends that
    // write into it rather than one line after another.
    template <typename O, void (O::*method)()>
    void addUpdateListener(const std::string& name, O* object) {
        addMemberListener(name, Listener{nullptr, object, [](void* o) { (static_cast<O*>(o)->*method)(); }, true,
                                         static_cast<uint32_t>(sizeof(O))});
    }
    void setSmooth(bool value);

    void addFrame(float duration);
    void clearFrames();
    float getTotalDuration() const;
    int getCurrentFrame() const;
    int getFrameCount() const;
    // The frame durations; changes made through the reference are taken in by the next update.
    std::pmr::vector<float>& durations();
    const std::pmr::vector<float>& durations() const;

    // Runs the file in a Lua state of its own and appends the frames of its "Animation" table (or of the
    // field "Animation" of the global tableName).
    bool load(const std::string& fileName, const std::string& package, const std::string& tableName);

    void update(float dt);
    // Back to the start of the play range (or of the whole animation when no range is set).
    void rewind();
    // Drops every frame and parameter, with their targets and listeners: nothing is written any more.
    void clear();
    bool isPlaying() const;
    bool isFinished() const;

    // The parameters in creation order. What is reached through these (or through findParameter) may be
    // changed until the next update, which then takes the changes in.
    std::pmr::vector<ParameterPtr>& parameters();
    const std::pmr::vector<ParameterPtr>& parameters() const;
    IContainer* findParameter(const std::string& name) const;

    // The linear blends shared with the scene graph's key-frame tracks.
    static Vector2f interpolate(const Vector2f& a, const Vector2f& b, float u);
    static Color interpolate(const Color& a, const Color& b, float u);

    // The clock and the plan's sizes and place come first, on one line.
    float time = 0.0f;
    float total = 0.0f;
    float speedCoef = 1.0f;
    float rangeStart = -1.0f;  // 0 or more turns the range on
    float rangeEnd = -1.0f;
    bool loop = false;
    bool playing = true;
    bool smooth = false;  // given to parameters created from now on

private:
    bool readDescription(LuaScript& script);
    void addMemberListener(const std::string& name, Listener listener);
    // Copies what an update needs (the durations, then the kinds, keys, targets and listeners of the
    // parameters in creation order) into the plan.
    void buildPlan();
    std::byte* planData() { return mPlan; }
    void freePlan();

    // The update walks only the plan: one stretch of memory rebuilt from the parameters after any change
    // to them. It is a block of its own from the shared object pool, of the plan's size, made as the
    // plan is first built: the plans of animations updated one after another lie side by side, and an
    // animation's own block is its clock and two pointers.
    mutable bool mPlanStale = true;
    uint32_t mPlanFrames = 0;  // the durations at the plan's start
    uint32_t mPlanBytes = 0;
    uint32_t mPlanCapacity = 0;  // of mPlan
    uint32_t mPlanOnce = 0;      // the distinct once-an-update listeners at the plan's end
    std::byte* mPlan = nullptr;  // owned: PooledObject::allocateBlock of mPlanCapacity bytes

    // The parameters with their names, keys, targets and listeners, and the durations. An update never
    // reads them, so they and their store come from a pool shared by all animations: an animation's own
    // block holds only what an update reads, and the blocks of animations made one after another lie
    // side by side.
    static constexpr size_t kFirstBlock = 1536;  // a sprite's parameters with a few frames
    static std::pmr::memory_resource* parameterPool();
    struct Cold;
    struct ColdRelease {
        void operator()(Cold* cold) const;
    };
    static std::unique_ptr<Cold, ColdRelease> makeCold();
    std::unique_ptr<Cold, ColdRelease> mCold;
};

}  // namespace QX
