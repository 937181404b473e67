// The widget base: the tree, geometry, hit tests, clipping, the frame walks and the state entries.
#include "ui/ui_widget.h"

#include <algorithm>

#include "base/function.h"
#include "sprite/animation.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"

namespace QX {

namespace {

// Edges count as inside, so boxes that share only an edge still touch.
bool touches(const UIClipRect& r, Vector2f a, Vector2f b) {
    return r.left <= b.x && a.x <= r.right && r.top <= b.y && a.y <= r.bottom;
}

}  // namespace

UIWidget::UIWidget(std::string name, UIWidget* parent) : name(std::move(name)), parent(parent) {}

UIWidget::~UIWidget() {
    // currentState points into states, so it is cleared before the states are destroyed. The
    // children go while this widget is still whole, and only then does it leave its parent and the
    // manager.
    currentState = nullptr;
    states.clear();
    deleteChildren();
    if (parent) parent->removeChild(this);
    if (UIManager* ui = UIManager::instancePtr()) ui->forgetWidget(this);
}

// The listener is taken over in every case; the base has no events, so it deletes it at once and
// the caller must not use it again.
void UIWidget::addEventListener(const std::string&, IFunction* listener) { delete listener; }

// Returns 0 when the child was inserted and 1 when it was refused, in which case nothing has
// changed. An index past the end appends: 9 in a list of 3 puts the child last.
int32_t UIWidget::insertChild(int32_t index, UIWidget* child) {
    if (index < 0 || !child || child == this) return 1;
    if (std::find(children.begin(), children.end(), child) != children.end()) return 1;
    if (child->hasChild(this)) return 1;  // a loop would never end a walk
    if (child->parent) {
        child->parent->removeChild(child);
    } else if (UIManager* ui = UIManager::instancePtr()) {
        // A widget without a parent may be one of the manager's roots; it is released there so
        // that it does not stay in both places.
        ui->releaseRoot(child);
    }
    child->parent = this;
    const auto at = static_cast<size_t>(index) >= children.size() ? children.end() : children.begin() + index;
    children.insert(at, child);
    return 0;
}

// Only takes the child out of the list: it is not deleted and its parent pointer is left as it
// was, which insertChild then overwrites.
int32_t UIWidget::removeChild(UIWidget* child) {
    const auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end()) return 1;
    children.erase(it);
    return 0;
}

void UIWidget::deleteChildren() {
    // Swapped out first: a child's destructor looks for itself in this list.
    std::vector<UIWidget*> doomed;
    doomed.swap(children);
    for (UIWidget* child : doomed) {
        // With no parent set, the child's destructor does not call back into this widget.
        child->parent = nullptr;
        delete child;
    }
}

// Searches depth first, starting with the widget itself, so of several widgets with the same name
// the first in child order is found.
UIWidget* UIWidget::findChild(const std::string& widgetName) {
    if (name == widgetName) return this;
    for (UIWidget* child : children) {
        if (UIWidget* found = child->findChild(widgetName)) return found;
    }
    return nullptr;
}

// Looks through the whole subtree, not just the direct children; insertChild relies on this to
// refuse loops.
bool UIWidget::hasChild(const UIWidget* widget) const {
    if (!widget) return false;
    for (const UIWidget* child : children) {
        if (child == widget) return true;
    }
    for (const UIWidget* child : children) {
        if (child->hasChild(widget)) return true;
    }
    return false;
}

Vector2f UIWidget::getAbsolutePosition() const {
    Vector2f result;
    for (const UIWidget* w = this; w; w = w->parent) result += w->position + w->offset;
    return result;
}

// The box grows only to the right and down from the widget's own corner. A 100 x 50 widget with a
// 40 x 20 child at (80, 10) measures 120 x 50; a child reaching out to the left or above adds
// nothing there.
Vector2f UIWidget::getBoundingSize() const {
    const Vector2f a = getAbsolutePosition();
    Vector2f m = a + size;
    for (const UIWidget* child : children) {
        const Vector2f e = child->getAbsolutePosition() + child->getBoundingSize();
        m.x = std::max(m.x, e.x);
        m.y = std::max(m.y, e.y);
    }
    return m - a;
}

bool UIWidget::isPointInside(Vector2f p) {
    // Rules out the whole subtree, since the children are not asked either.
    if (notSelecting) return false;
    const Vector2f a = getAbsolutePosition();
    const Vector2f b = a + getSize();
    const bool clipHolds = !clipEnabled || (touches(clipRect, a, b) && clipRect.left <= p.x && p.x <= clipRect.right &&
                                            clipRect.top <= p.y && p.y <= clipRect.bottom);
    if (a.x <= p.x && p.x <= b.x && a.y <= p.y && p.y <= b.y && clipHolds) return true;
    // Children may lie outside this widget's box, so they are asked even when the point misses it.
    for (UIWidget* child : children) {
        if (child->isPointInside(p)) return true;
    }
    return false;
}

// The rectangle is in absolute coordinates and replaces whatever clip the children had, rather
// than being intersected with it.
void UIWidget::setClipRect(const UIClipRect& rect) {
    clipRect = rect;
    clipEnabled = 1;
    for (UIWidget* child : children) child->setClipRect(rect);
    onClipRectChanged();
}

bool UIWidget::isOutsideClipRect() const {
    if (!clipEnabled) return false;
    const Vector2f a = getAbsolutePosition();
    // Measured with the children included, so a widget outside the rectangle still counts as
    // inside while a child's box stretches its bounds into it.
    return !touches(clipRect, a, a + getBoundingSize());
}

void UIWidget::renderTree(bool force) {
    // The rendered flag keeps a widget from being drawn twice, for instance by its owner and by
    // the normal walk, until resetRenderedFlag clears it. An owner-drawn widget is skipped with
    // its whole subtree unless forced.
    if ((ownerDrawn && !force) || !visible || rendered) return;
    if (alpha > 0.0f) render();
    // The children are walked even at alpha 0, as each has an alpha of its own.
    for (UIWidget* child : children) child->renderTree(force);
    if (alpha > 0.0f) renderOverlay();
    rendered = 1;
}

void UIWidget::updateTree(float dt) {
    if (currentState) {
        for (const auto& change : currentState->changes) change->update(dt);
    }
    update(dt);
    // Walks by index, because an update that adds children may reallocate the list and would
    // invalidate an iterator.
    for (size_t i = 0; i < children.size(); ++i) children[i]->updateTree(dt);
}

void UIWidget::resetRenderedFlag() {
    rendered = 0;
    for (UIWidget* child : children) child->resetRenderedFlag();
}

void UIWidget::addPositionTrack(Animation& animation) { animation.bindParameter<Vector2f>("pos", &position); }

void UIWidget::enterState(const std::string& stateName, bool forcibly) {
    std::string n = stateName;
    if (!enabled) {
        if (n == "onSelect") return;
        // From here on the changed name is used, so a disabled widget asked to go idle does not
        // pass "onIdle" on to its children.
        if (n == "onIdle") n = "onDisable";
    }
    if (n != "onSelect") selected = 0;
    const auto it = states.find(n);
    // Without a state of that name the current state and shown stay as they are, but idle and hide
    // still reach the children below.
    if (it != states.end()) {
        UIState* state = it->second.get();
        currentState = state;
        onStateChanged(state);
        for (const auto& change : state->changes) {
            if (forcibly) {
                change->finish();
            } else {
                // Started changes are run by updateTree, and only while this remains the current
                // state.
                change->start();
            }
        }
        shown = n == "onHide" ? 0 : 1;
    }
    if (n == "onIdle" || n == "onHide") {
        for (size_t i = 0; i < children.size(); ++i) children[i]->enterState(n, forcibly);
    }
}

// The first state under a name is kept; a second one is destroyed and false is returned. On an
// enabled widget the new state takes effect at once, so the order of adding matters: hide and then
// idle leaves the widget shown.
bool UIWidget::addState(const std::string& stateName, std::unique_ptr<UIState> state) {
    if (!state || states.count(stateName)) return false;
    UIState* stored = state.get();
    states.emplace(stateName, std::move(state));
    enterStateForcibly(stored);
    return true;
}

void UIWidget::enterStateForcibly(UIState* state) {
    if (!state || !enabled) return;
    if (state->name != "onSelect") selected = 0;
    currentState = state;
    onStateChanged(state);
    for (const auto& change : state->changes) change->finish();
    shown = state->name == "onHide" ? 0 : 1;
    if (state->name == "onIdle" || state->name == "onHide") {
        const std::string n = state->name;
        for (size_t i = 0; i < children.size(); ++i) children[i]->setStateForcibly(n);
    }
}

void UIWidget::showWith(bool forcibly) {
    enterState(enabled ? "onIdle" : "onDisable", forcibly);
    if (UIManager* ui = UIManager::instancePtr()) ui->raiseWindow(this);
}

void UIWidget::hideWith(bool forcibly) {
    enterState("onHide", forcibly);
    // Asked for after the hide state was entered, so that the controller hears of the top window
    // as it stands now.
    if (UIManager* ui = UIManager::instancePtr()) ui->controller().topWindowChanged(ui->getTopWindow());
}

void UIWidget::show() { showWith(false); }
void UIWidget::showForcibly() { showWith(true); }
void UIWidget::hide() { hideWith(false); }
void UIWidget::hideForcibly() { hideWith(true); }

void UIWidget::enable() {
    // The flag comes first: while it is 0, enterStateForcibly does nothing and enterState turns
    // "onIdle" into "onDisable".
    enabled = 1;
    setStateForcibly("onIdle");
}

void UIWidget::disable() {
    // The state comes before the flag here, since enterStateForcibly ignores a widget that is
    // already disabled.
    setStateForcibly("onDisable");
    enabled = 0;
}

void UIWidget::addDefaultIdleState() {
    auto state = std::make_unique<UIState>("onIdle");
    state->addPropertyChange(std::make_unique<UIState::PropertyChange<float>>(this, &alpha, 1.0f, 0.25f));
    addState("onIdle", std::move(state));
}

void UIWidget::addDefaultHideState() {
    // A widget with its own hide state ends the walk here, so its children get no default either.
    if (states.count("onHide")) return;
    auto state = std::make_unique<UIState>("onHide");
    state->addPropertyChange(std::make_unique<UIState::PropertyChange<float>>(this, &alpha, 0.0f, hideStateDuration));
    addState("onHide", std::move(state));
    for (size_t i = 0; i < children.size(); ++i) {
        // The children take over this widget's duration before their state is built, so that the
        // whole subtree fades in the same time.
        children[i]->hideStateDuration = hideStateDuration;
        children[i]->addDefaultHideState();
    }
}

}  // namespace QX
