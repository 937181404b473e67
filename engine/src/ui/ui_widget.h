// The element every user interface is built from: a named node of a widget tree with a box on the
// virtual screen, opacity, tint, flags and named states; the widget kinds derive from it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/color.h"
#include "base/vector2.h"
#include "ui/ui_state.h"

namespace QX {

class Animation;
class IFunction;
class LuaScript;

// What getType answers; the loader and the game branch on these codes.
enum class UIWidgetKind : int32_t {
    Widget = 0,  // also the scroll area
    Button = 1,
    CheckBox = 2,
    Label = 3,
    ListView = 4,
    ParticleFX = 5,
    ProgressBar = 6,
    SceneNode = 7,
    Sprite = 9,
    TextEdit = 10,
};

// The low 16 bits of a processMessage code; key codes carry the virtual-key code in bits 16 to 31.
enum class UIMessage : int32_t {
    None = 0,
    MousePressed = 1,
    MouseHeld = 2,
    MouseReleased = 3,
    KeyPressed = 4,
    KeyHeld = 5,
    KeyReleased = 6,
    WheelUp = 7,
    WheelDown = 8,
};

// Left, top, right, bottom in absolute virtual-screen coordinates.
struct UIClipRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

class UIWidget {
public:
    // Does not enter the widget into the parent's child list; the creators do that.
    UIWidget(std::string name, UIWidget* parent);
    // Deletes the states and the children; leaves the parent's child list and the UI manager's
    // window stack, capture and event queue, so nothing is left pointing at the widget.
    virtual ~UIWidget();
    UIWidget(const UIWidget&) = delete;
    UIWidget& operator=(const UIWidget&) = delete;

    virtual Vector2f getSize() { return size; }
    // The base accepts no event: the listener is deleted at once.
    virtual void addEventListener(const std::string& event, IFunction* listener);
    virtual int32_t processMessage(int32_t code) { return (void)code, processMessageReturnValue; }
    virtual bool isPointInside(Vector2f point);
    virtual void setVisible(bool value) { visible = value ? 1 : 0; }
    virtual int32_t getType() { return static_cast<int32_t>(UIWidgetKind::Widget); }
    virtual void render() {}
    // Drawn after the children.
    virtual void renderOverlay() {}
    virtual void update(float dt) { (void)dt; }
    // Reads the widget's keys from the open table: the common keys; a kind reads them first, then
    // its own.
    virtual void load(LuaScript& script);
    // The scale a "scale" state change moves; only kinds that draw a scalable picture have one.
    virtual Vector2f* scaleProperty() { return nullptr; }
    // Called each time a state is entered.
    virtual void onStateChanged(UIState* state) { (void)state; }
    virtual void onClipRectChanged() {}

    // The tree. Results are 0 for done and 1 for refused.
    // Refuses a negative index, a child already listed here, and this widget or one of its
    // ancestors; a child listed elsewhere (another parent, or the UI manager's roots) leaves there.
    int32_t insertChild(int32_t index, UIWidget* child);
    // Takes the child out of the list without deleting it; its parent field stays.
    int32_t removeChild(UIWidget* child);
    void deleteChildren();
    // This widget when its name matches, else the first match depth first.
    UIWidget* findChild(const std::string& widgetName);
    // A direct child or a descendant at any depth; direct children are compared first.
    bool hasChild(const UIWidget* widget) const;

    // Geometry.
    Vector2f getAbsolutePosition() const;
    // The box holding the widget and every descendant, from the absolute position (the size field).
    Vector2f getBoundingSize() const;
    // Sets the rectangle on the whole subtree and turns clipping on there.
    void setClipRect(const UIClipRect& rect);
    bool isOutsideClipRect() const;

    // Frame walks.
    // Draws the subtree once per frame; owner-drawn widgets only when forced.
    void renderTree(bool force);
    void updateTree(float dt);
    void resetRenderedFlag();
    // Playing the animation's "pos" parameter moves the widget.
    void addPositionTrack(Animation& animation);

    // States.
    void setState(const std::string& stateName) { enterState(stateName, false); }
    void setStateForcibly(const std::string& stateName) { enterState(stateName, true); }
    // Stores the state and enters it at once; with the name taken the state is dropped and false
    // comes back.
    bool addState(const std::string& stateName, std::unique_ptr<UIState> state);
    void enterStateForcibly(UIState* state);
    void show();
    void showForcibly();
    void hide();
    void hideForcibly();
    void enable();
    void disable();
    void addDefaultIdleState();
    void addDefaultHideState();

    std::string name;
    UIWidget* parent = nullptr;
    std::vector<UIWidget*> children;  // owned
    Vector2f position;
    Vector2f offset;
    Vector2f size;
    float alpha = 1.0f;
    uint8_t selected = 0;
    uint8_t shown = 1;
    uint8_t modal = 1;
    UIClipRect clipRect;
    uint8_t clipEnabled = 0;
    float hideStateDuration = 0.25f;
    uint8_t notSelecting = 0;
    std::map<std::string, std::unique_ptr<UIState>> states;
    UIState* currentState = nullptr;
    uint8_t visible = 1;
    uint8_t enabled = 1;
    Color tint = kWhite;
    int32_t tabOrder = -1;
    int32_t defaultChildTabOrder = -1;
    uint8_t hotkey = 0;
    int32_t tabNavigation = 0;
    uint8_t rendered = 0;
    int32_t processMessageReturnValue = 0;
    uint8_t ownerDrawn = 0;

private:
    void enterState(const std::string& stateName, bool forcibly);
    void showWith(bool forcibly);
    void hideWith(bool forcibly);
};

}  // namespace QX
