// Widget states: timed property changes toward their end values and the rules of entering states.
#include "ui/ui_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/ui/ui_probe.h"
#include "ui/ui_widget.h"

namespace {

using QX::Color;
using QX::UIState;
using QX::UIWidget;
using QX::Vector2f;
using uitest::addProbe;
using uitest::Journal;
using uitest::Probe;

// Builds a state with a single change of the widget's alpha. The change keeps a pointer to
// w.alpha, so the widget has to outlive the state. The name given here is the state's own; the key
// in the widget's map is passed separately.
std::unique_ptr<UIState> fadeTo(UIWidget& w, const char* name, float end, float duration) {
    auto state = std::make_unique<UIState>(name);
    state->addPropertyChange(std::make_unique<UIState::PropertyChange<float>>(&w, &w.alpha, end, duration));
    return state;
}

TEST(UIStateChange, TransparencyApproachesItsEndValue) {
    struct Step {
        float dt;
        float value;
        bool active;
    };
    struct Case {
        const char* what;
        float start, end, duration;
        std::vector<Step> steps;
    };
    // The expected values follow one rule: elapsed grows by dt first, then the value covers dt /
    // (duration - elapsed) of the distance left. For 0.25 s at 0.1 that is 0.1 / 0.15, then 0.1 /
    // 0.05, which is limited to 1. The change turns inactive only in the update where elapsed
    // reaches the duration, so a value can already be at its end while active is still true.
    const Case cases[] = {
        {"0 to 1 over 0.25 s at 0.1",
         0.0f,
         1.0f,
         0.25f,
         {{0.1f, 0.1f / 0.15f, true}, {0.1f, 1.0f, true}, {0.1f, 1.0f, false}}},
        {"no duration snaps at once", 0.2f, 0.8f, 0.0f, {{0.1f, 0.8f, false}}},
        {"a negative duration snaps too", 1.0f, 0.0f, -1.0f, {{0.0f, 0.0f, false}}},
        {"no time passing moves nothing", 0.0f, 1.0f, 0.25f, {{0.0f, 0.0f, true}, {0.25f, 1.0f, false}}},
        {"one long step ends it", 1.0f, 0.5f, 0.25f, {{1.0f, 0.5f, false}}},
        {"halfway, then the end, then inactive",
         1.0f,
         0.0f,
         0.3f,
         {{0.1f, 0.5f, true}, {0.1f, 0.0f, true}, {0.1f, 0.0f, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float value = c.start;
        UIState::PropertyChange<float> change(nullptr, &value, c.end, c.duration);
        EXPECT_TRUE(change.active);
        for (const Step& s : c.steps) {
            change.update(s.dt);
            EXPECT_NEAR(value, s.value, 1e-6f);
            EXPECT_EQ(change.active != 0, s.active);
        }
    }
    // The second step lands on the end value exactly, not merely near it.
    float value = 0.0f;
    UIState::PropertyChange<float> change(nullptr, &value, 1.0f, 0.25f);
    change.update(0.1f);
    // The ratio here is 0.1 / 0.05 = 2. Without the limit of 1 the value would overshoot to about
    // 1.33.
    change.update(0.1f);
    EXPECT_EQ(value, 1.0f);
}

TEST(UIStateChange, OffsetMovesComponentByComponentAndInactiveChangesStayPut) {
    Vector2f offset{0, 100};
    UIState::PropertyChange<Vector2f> change(nullptr, &offset, {10, 0}, 0.3f);
    // Elapsed is 0.1 and 0.2 s remain, so each component covers half of its own distance, x
    // upwards and y downwards.
    change.update(0.1f);
    EXPECT_NEAR(offset.x, 5.0f, 1e-5f);
    EXPECT_NEAR(offset.y, 50.0f, 1e-4f);
    // finish() writes the end value and clears active, whatever time is left.
    change.finish();
    EXPECT_EQ(offset, (Vector2f{10, 0}));
    EXPECT_FALSE(change.active);
    // A value written from outside after the end has to survive, because an inactive change no
    // longer touches its target.
    offset = {3, 3};
    change.update(0.1f);
    EXPECT_EQ(offset, (Vector2f{3, 3}));
    // start() makes the change usable again with its time back at zero. It continues from whatever
    // value the target holds by then.
    change.start();
    EXPECT_TRUE(change.active);
    EXPECT_EQ(change.elapsed, 0.0f);
}

TEST(UIStateChange, ColourChannelsMoveByWhole255ths) {
    Color tint = QX::kWhite;
    UIState::PropertyChange<Color> change(nullptr, &tint, Color(0xFF000000u), 0.3f);
    change.update(0.1f);  // t = 0.5, k = 127
    // The ratio is turned into whole 255ths, so 0.5 becomes 127 and the channel lands on 255 - 127
    // = 128. Alpha is equal at both ends and does not move.
    EXPECT_EQ(tint.r(), 128);
    EXPECT_EQ(tint.g(), 128);
    EXPECT_EQ(tint.b(), 128);
    EXPECT_EQ(tint.a(), 255);
    change.update(0.2f);
    EXPECT_EQ(tint, Color(0xFF000000u));

    // Whatever the durations and steps, no channel leaves the range between start and end.
    std::mt19937 random(20261226);
    std::uniform_int_distribution<uint32_t> anyColour;
    std::uniform_real_distribution<float> anyTime(0.0f, 0.5f);
    for (int run = 0; run < 500; ++run) {
        const Color from(anyColour(random));
        const Color to(anyColour(random));
        Color value = from;
        UIState::PropertyChange<Color> c(nullptr, &value, to, anyTime(random));
        for (int step = 0; step < 12 && c.active; ++step) {
            c.update(anyTime(random) * 0.3f);
            // Each byte is checked on its own, since a borrow or carry from one channel into its
            // neighbour would push that neighbour out of its range.
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t a = (from.value >> shift) & 0xFF, b = (to.value >> shift) & 0xFF;
                const uint32_t v = (value.value >> shift) & 0xFF;
                ASSERT_GE(v, std::min(a, b)) << run << " " << step;
                ASSERT_LE(v, std::max(a, b)) << run << " " << step;
            }
        }
        // No duration exceeds 0.5 s, so the first of these updates ends a change that the loop
        // left active. The second shows that a finished change keeps its value.
        c.update(1.0f);
        c.update(1.0f);
        EXPECT_EQ(value, to);
    }
}

TEST(UIStateEntry, ReenteringRestartsFromTheCurrentValue) {
    UIWidget w("w", nullptr);
    w.alpha = 0.0f;
    auto press = fadeTo(w, "onPress", 1.0f, 0.3f);
    UIState* pressState = press.get();
    // Put straight into the map, because addState() may enter a state at once, as it does with
    // "onIdle" and "onHide", and the fade has to start from 0 here.
    w.states.emplace("onPress", std::move(press));
    w.setState("onPress");
    EXPECT_EQ(w.currentState, pressState);
    w.updateTree(0.1f);
    EXPECT_NEAR(w.alpha, 0.5f, 1e-6f);
    w.setState("onPress");  // elapsed back to 0: half of what is left
    w.updateTree(0.1f);
    EXPECT_NEAR(w.alpha, 0.75f, 1e-6f);
    w.setStateForcibly("onPress");
    // The forced entry does not wait for the 0.3 s: the value is at its end without another
    // update.
    EXPECT_EQ(w.alpha, 1.0f);
}

TEST(UIStateEntry, DisabledWidgetsAndWhatPassesToTheChildren) {
    Journal journal;
    Probe root("root", nullptr, &journal);
    Probe* child = addProbe(&root, "child", &journal);
    // Each state has its own end value and no duration, so alpha alone tells which one was entered
    // last.
    root.addState("onIdle", fadeTo(root, "onIdle", 1.0f, 0.0f));
    root.addState("onDisable", fadeTo(root, "onDisable", 0.5f, 0.0f));
    root.addState("onSelect", fadeTo(root, "onSelect", 0.9f, 0.0f));
    child->addState("onIdle", fadeTo(*child, "onIdle", 1.0f, 0.0f));
    child->addState("onDisable", fadeTo(*child, "onDisable", 0.3f, 0.0f));
    // Adding states can enter them and write to the journal, so it is emptied before the part
    // under test.
    journal.clear();

    root.disable();  // "onDisable" stays with the widget
    EXPECT_FALSE(root.enabled);
    EXPECT_EQ(root.alpha, 0.5f);
    EXPECT_EQ(journal, (Journal{"state onDisable root"}));

    journal.clear();
    root.selected = 1;
    root.setState("onSelect");  // ignored while disabled, selected kept
    EXPECT_EQ(root.selected, 1);
    EXPECT_EQ(root.currentState->name, "onDisable");
    root.setStateForcibly("onIdle");  // becomes "onDisable", not passed on
    // The refused onSelect left selected alone, but the forced "onIdle" clears it even though
    // "onDisable" is entered in its place.
    EXPECT_EQ(root.selected, 0);
    EXPECT_EQ(journal, (Journal{"state onDisable root"}));

    journal.clear();
    root.enable();  // "onIdle" forcibly, down the tree
    EXPECT_TRUE(root.enabled);
    // The parent enters its state before the child does, and the journal's order is part of the
    // check.
    EXPECT_EQ(journal, (Journal{"state onIdle root", "state onIdle child"}));
    EXPECT_EQ(root.alpha, 1.0f);

    // A disabled child asked for "onIdle" through its parent enters its own "onDisable".
    child->disable();
    journal.clear();
    root.setStateForcibly("onIdle");
    EXPECT_EQ(journal, (Journal{"state onIdle root", "state onDisable child"}));
    EXPECT_EQ(child->alpha, 0.3f);
    // Given a state object while disabled: nothing.
    journal.clear();
    child->enterStateForcibly(child->states.at("onIdle").get());
    child->enterStateForcibly(nullptr);
    EXPECT_TRUE(journal.empty());
}

TEST(UIStateEntry, HideWithoutAHideStateAndAddStateKeepsTheFirst) {
    UIWidget root("root", nullptr);
    Probe* child = addProbe(&root, "child");
    // Adding "onHide" enters it at once, which is why the child is hidden in the next checks
    // without any call to hide it.
    child->addState("onHide", fadeTo(*child, "onHide", 0.0f, 0.0f));
    EXPECT_EQ(child->shown, 0);
    EXPECT_EQ(child->alpha, 0.0f);
    child->showForcibly();  // no "onIdle": shown stays
    EXPECT_EQ(child->shown, 0);

    root.hideForcibly();  // no state of its own: shown kept, children told
    EXPECT_EQ(root.shown, 1);
    EXPECT_EQ(child->shown, 0);

    UIWidget w("w", nullptr);
    EXPECT_TRUE(w.addState("onIdle", fadeTo(w, "onIdle", 0.5f, 1.0f)));
    // The state lasts 1 s, yet alpha is already 0.5: entering through addState() finishes the
    // change instead of fading.
    EXPECT_EQ(w.alpha, 0.5f);  // entered at once
    UIState* first = w.currentState;
    // currentState points at the first state, so replacing that one in the map would leave the
    // pointer dangling. The second is refused instead.
    EXPECT_FALSE(w.addState("onIdle", fadeTo(w, "onIdle", 0.1f, 1.0f)));
    EXPECT_EQ(w.currentState, first);
    EXPECT_EQ(w.states.at("onIdle").get(), first);
    EXPECT_EQ(w.alpha, 0.5f);
    w.addDefaultIdleState();  // one exists: the default is dropped
    EXPECT_EQ(w.states.at("onIdle").get(), first);
}

TEST(UIStateEntry, DefaultHideStateHidesTheTreeAndStopsAtOwnHideStates) {
    UIWidget root("root", nullptr);
    root.hideStateDuration = 0.5f;
    Probe* a = addProbe(&root, "a");
    Probe* a1 = addProbe(a, "a1");
    Probe* b = addProbe(&root, "b");
    Probe* b1 = addProbe(b, "b1");
    // Put in without addState(), so b is not hidden yet and its alpha of 0.4 below can only come
    // from the root's hiding.
    b->states.emplace("onHide", fadeTo(*b, "onHide", 0.4f, 0.0f));

    // Gives the root and its descendants a default "onHide" carrying the root's duration, then
    // enters it. The walk stops at a widget that already has its own, so b keeps its single change
    // and b1 keeps the default duration of 0.25.
    root.addDefaultHideState();
    EXPECT_EQ(root.shown, 0);
    EXPECT_EQ(root.alpha, 0.0f);
    EXPECT_EQ(a->hideStateDuration, 0.5f);
    EXPECT_EQ(a1->hideStateDuration, 0.5f);
    ASSERT_TRUE(a1->states.count("onHide"));
    EXPECT_EQ(a1->states.at("onHide")->changes[0]->duration, 0.5f);
    EXPECT_EQ(b->states.at("onHide")->changes.size(), 1u);
    EXPECT_EQ(b->alpha, 0.4f);                  // its own "onHide" was passed down by the root
    EXPECT_EQ(b1->states.count("onHide"), 0u);  // not visited below b
    EXPECT_EQ(b1->hideStateDuration, 0.25f);

    // Showing fades back in over the default idle state.
    root.addDefaultIdleState();
    EXPECT_EQ(root.alpha, 1.0f);
    // hide(), unlike the forced entry above, leaves the fade to the updates, so alpha is still 1
    // when the next step starts.
    root.hide();
    root.updateTree(0.1f);  // a quarter of the way over the 0.4 s left
    EXPECT_NEAR(root.alpha, 0.75f, 1e-6f);
    root.show();
    root.updateTree(0.05f);
    // The idle fade lasts 0.25 s: 0.05 / (0.25 - 0.05) is a quarter of the 0.25 still missing, so
    // 0.75 + 0.0625 = 0.8125.
    EXPECT_NEAR(root.alpha, 0.8125f, 1e-6f);
    EXPECT_EQ(root.shown, 1);
}

}  // namespace
