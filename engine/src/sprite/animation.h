// Keyframe animation: named parameters bound to their owners' variables, one key per frame, written
// into every bound variable on each update.
#pragma once

#include <memory>
#include <string>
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
    // One animated value of the owner.
    class IContainer {
    public:
        explicit IContainer(const std::string& parameterName) : name(parameterName) {}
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

        std::string name;
        std::vector<std::unique_ptr<IFunction>> functions;  // called after each interpolation
    };

    // T is float, Vector2f, Color or Rect.
    template <typename T>
    class Container : public IContainer {
    public:
        Container(const std::string& parameterName, bool smoothCurve)
            : IContainer(parameterName), smooth(smoothCurve) {}

        void loadKey(const pugi::xml_node& frame) override;
        void loadKey(LuaScript& script) override;
        void interpolate(int frame, int next, float u) override;
        void insertKey(int index) override;
        void clearKeys() override { keys.clear(); }
        void removeKey(int index) override;
        IContainer* clone() const override;

        T value(int frame, int next, float u) const;

        bool smooth;
        bool interpolated = true;  // false: each key holds for its whole frame
        std::vector<T*> targets;   // not owned
        std::vector<T> keys;
        bool enabled = true;  // cleared when the first loaded frame lacks the key
        bool firstKeyPending = true;

    private:
        // Applies the key rules: the first frame decides whether the parameter takes part.
        void acceptKey(bool read, const T& key);
    };

    Animation() = default;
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

    std::vector<std::unique_ptr<IContainer>> parameters;  // in creation order
    std::vector<float> durations;
    float time = 0.0f;
    float total = 0.0f;
    bool loop = false;
    bool playing = true;
    float speedCoef = 1.0f;
    bool smooth = false;       // given to parameters created from now on
    float rangeStart = -1.0f;  // 0 or more turns the range on
    float rangeEnd = -1.0f;

private:
    bool readDescription(LuaScript& script);
};

}  // namespace QX
