// Named widget states: timed changes of a widget's transparency, offset, tint or sprite scale that
// run when the state is entered.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/color.h"
#include "base/vector2.h"

namespace QX {

class UIWidget;

class UIState {
public:
    // The timed change of one property of one widget; the widget and the value are borrowed.
    class IPropertyChange {
    public:
        IPropertyChange(UIWidget* target, float duration) : target(target), duration(duration) {}
        virtual ~IPropertyChange() = default;
        IPropertyChange(const IPropertyChange&) = delete;
        IPropertyChange& operator=(const IPropertyChange&) = delete;

        // Moves the value toward the end value; nothing while inactive.
        virtual void update(float dt) = 0;
        void start() {
            active = 1;
            elapsed = 0.0f;
        }
        // The end value at once.
        virtual void finish() = 0;

        UIWidget* target = nullptr;
        float duration = 0.0f;
        float elapsed = 0.0f;
        uint8_t active = 1;

    protected:
        // The share of the remaining distance to cover this step, or a negative value once the end
        // is due (the change then snaps and stops).
        float advance(float dt);
    };

    template <typename T>
    class PropertyChange : public IPropertyChange {
    public:
        PropertyChange(UIWidget* target, T* property, T end, float duration)
            : IPropertyChange(target, duration), property(property), end(end) {}

        void update(float dt) override;
        void finish() override {
            *property = end;
            active = 0;
        }

        T* property = nullptr;
        T end{};
    };

    explicit UIState(std::string name) : name(std::move(name)) {}

    void addPropertyChange(std::unique_ptr<IPropertyChange> change) { changes.push_back(std::move(change)); }

    std::string name;
    std::vector<std::unique_ptr<IPropertyChange>> changes;
};

template <typename T>
void UIState::PropertyChange<T>::update(float dt) {
    if (!active) return;
    const float t = advance(dt);
    if (t < 0.0f) {
        finish();
        return;
    }
    *property += (end - *property) * t;
}

// Channels move by whole 255ths so that each stays between its start and end values.
template <>
void UIState::PropertyChange<Color>::update(float dt);

extern template class UIState::PropertyChange<float>;
extern template class UIState::PropertyChange<Vector2f>;
extern template class UIState::PropertyChange<Color>;

}  // namespace QX
