// A tutorial part's states over frames and messages: when it waits, when it shows in the box and
// what finishes it; Skip turning the tutorial off, and the locks left behind once it ends.
#include "game/core/game_state/tutorial/tutorial_part.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/core/game_state/services/game_message.h"
#include "tutorial_world.h"

using HOG::GameMessageType;
using HOG::TriggerType;
using HOG::TutorialMessageBox;
using HOG::TutorialPart;

namespace {

// The three states are not stored anywhere: stateOf() derives them from the part's two flags, so a
// case can describe a part by one word at each step.
enum class State { Waiting, Shown, Finished };

// The comparison in the table test goes through these names so that a failed step prints words
// such as "waiting" and "shown" and not enum numbers. Finished takes the default branch, which
// also gives the function a return on every path.
const char* nameOf(State state) {
    switch (state) {
        case State::Waiting:
            return "waiting";
        case State::Shown:
            return "shown";
        default:
            return "finished";
    }
}

// One tutorial attached to one loaded box, with four triggers in the hall and a garden that has
// none. The members are public because the steps of the table test are lambdas that receive the
// fixture and change it directly: they set the top view, flags or held items, then run a frame or
// send a message.
class TutorialPartTest : public HOG::Testing::TutorialWorld {
public:
    // The box and the links are attached before any part exists; start() adds parts only after
    // this has run. The ids 5 to 8 given to the triggers are the numbers that activateTrigger and
    // targetTrigger use in the cases below.
    TutorialPartTest() {
        // At most kNameSize - 1 characters are copied, and strncpy fills the rest of that count
        // with zeros, so this short name ends up terminated.
        std::strncpy(garden.name, "garden", HOG::View::kNameSize - 1);
        garden.id = 2;
        box = makeBox();
        tutorial.attach(box.get(), links);
        door = &addTrigger(TriggerType::Transition, 5, {1500, 500});
        lock = &addTrigger(TriggerType::Item, 6, {900, 800}, true, "key");
        // A second item trigger with a different item, so that a case can send "an item was used"
        // from the wrong place. The lock above takes the key, this one takes the rope.
        rope = &addTrigger(TriggerType::Item, 7, {300, 800}, true, "rope");
        // The only trigger that starts disabled; one case enables it midway, and the table test
        // disables it again before each case.
        shut = &addTrigger(TriggerType::Transition, 8, {100, 500}, false);
    }

    // The one part of a running tutorial, as the case sets it up.
    TutorialPart& start(const std::function<void(TutorialPart&)>& setUp) {
        auto part = std::make_unique<TutorialPart>();
        setUp(*part);
        // Taken before the move. Moving the unique_ptr hands over ownership but leaves the object
        // where it is, so the returned reference stays valid until tutorial.parts is cleared.
        TutorialPart& made = *part;
        tutorial.addPart(std::move(part));
        // Advancing makes the new part current and clears its flags. The tutorial is enabled after
        // that, since a disabled one ignores both frames and messages.
        tutorial.advance();
        tutorial.enabled = true;
        return made;
    }
    void frame() { tutorial.update(0.1f); }
    // Goes straight to the tutorial without running a frame, so a change of state seen after a
    // message step comes from the message alone. Messages that concern no trigger leave the
    // pointer null.
    void message(GameMessageType type, HOG::IBaseAreaTrigger* trigger = nullptr) {
        HOG::GameMessage m(type);
        m.trigger = trigger;
        tutorial.onGameMessage(m);
    }
    // Finished is tested first so that it wins whatever the shown flag says.
    static State stateOf(const TutorialPart& part) {
        if (part.finished) return State::Finished;
        return part.shown ? State::Shown : State::Waiting;
    }

    // Declared before the tutorial, and so destroyed after it. The tutorial only holds a raw
    // pointer to the box, and a part that goes away clears its callback in the box, which must
    // still exist then.
    std::unique_ptr<TutorialMessageBox> box;
    HOG::Tutorial tutorial{"tutorial0_xml"};
    HOG::View garden;
    // These four are set once in the constructor from what addTrigger() returns. The fixture does
    // not delete them.
    HOG::IBaseAreaTrigger* door = nullptr;
    HOG::IBaseAreaTrigger* lock = nullptr;
    HOG::IBaseAreaTrigger* rope = nullptr;
    HOG::IBaseAreaTrigger* shut = nullptr;
};

// Each case: the part's keys, then steps (what happens, and the part's state after it).
TEST_F(TutorialPartTest, WaitsShowsAndFinishesAsItsKeysSay) {
    using Act = std::function<void(TutorialPartTest&)>;
    // Steps build on each other: whatever an act changes in the world or the part is still in
    // force for the steps after it, until the next case resets it.
    struct Step {
        const char* what;
        Act act;
        State after;
    };
    // The keys function runs once on a new part, before it is added to the tutorial; the steps
    // then run in order against that same part.
    struct Case {
        const char* what;
        std::function<void(TutorialPart&)> keys;
        std::vector<Step> steps;
    };
    // A frame with nothing changed, used to show that time alone does or does not move the part
    // on.
    const Act tick = [](TutorialPartTest& t) { t.frame(); };
    // This and inHall only change which view is on top; the part notices when the next frame or
    // message reaches it.
    const auto inGarden = [](TutorialPartTest& t) { t.top = &t.garden; };
    const auto inHall = [](TutorialPartTest& t) { t.top = &t.hall; };
    // The trigger is named by a pointer to a member, so it is looked up in the fixture when the
    // step runs. A null member pointer, the default, sends the message without a trigger.
    const auto send = [](GameMessageType type, HOG::IBaseAreaTrigger* TutorialPartTest::*trigger = nullptr) {
        return [type, trigger](TutorialPartTest& t) { t.message(type, trigger ? t.*trigger : nullptr); };
    };
    // Calls the bound function by name, without going through a click on the box's button.
    const auto press = [](const char* action) {
        return [action](TutorialPartTest& t) { t.actions.findFunction(action)->invoke(); };
    };
    const Case cases[] = {
        {"its location only, then OK",
         [](TutorialPart& p) {
             // With no target and appendCode 1 the box offers OK. That is why the door used in the
             // third step must leave the part shown: only a button can end it.
             p.location = "hall";
             p.appendCode = 1;
         },
         {{"in the garden", [&](TutorialPartTest& t) { inGarden(t), t.frame(); }, State::Waiting},
          {"in the hall", [&](TutorialPartTest& t) { inHall(t), t.frame(); }, State::Shown},
          {"a trigger used", send(GameMessageType::TransitionTriggerClicked, &TutorialPartTest::door), State::Shown},
          {"OK", press("btnOkClicked"), State::Finished}}},
        {"no loaded top view, the menu or the notebook up: it waits",
         [](TutorialPart&) {},
         {{"no view", [](TutorialPartTest& t) { t.top = nullptr, t.frame(); }, State::Waiting},
          {"not loaded", [](TutorialPartTest& t) { t.top = &t.hall, t.topLoaded = false, t.frame(); }, State::Waiting},
          {"the menu", [](TutorialPartTest& t) { t.topLoaded = true, t.menuShown = true, t.frame(); }, State::Waiting},
          {"the notebook", [](TutorialPartTest& t) { t.menuShown = false, t.notebookOpen = true, t.frame(); },
           State::Waiting},
          {"all clear", [](TutorialPartTest& t) { t.notebookOpen = false, t.frame(); }, State::Shown}}},
        {"started by its trigger in its view only",
         [](TutorialPart& p) {
             // Both conditions have to hold at the moment of the message: trigger 5 and the hall
             // on top. When they do, the message itself shows the part, with no frame in between.
             p.location = "hall";
             p.activateTrigger = 5;
             p.appendCode = 2;
         },
         {{"a frame", tick, State::Waiting},
          {"the trigger in the garden",
           [](TutorialPartTest& t) {
               // The right trigger in the wrong view is not remembered: the following steps move
               // to the hall and the part still waits there until the door is used again.
               t.top = &t.garden;
               t.message(GameMessageType::TransitionTriggerClicked, t.door);
           },
           State::Waiting},
          {"another trigger in the hall",
           [](TutorialPartTest& t) {
               // The hall stays on top for the rest of this case, so from here on only the choice
               // of trigger and message decides.
               t.top = &t.hall;
               t.message(GameMessageType::ItemTriggerActionDone, t.lock);
           },
           State::Waiting},
          {"a view message", send(GameMessageType::ViewActivated), State::Waiting},
          {"the trigger", send(GameMessageType::TransitionTriggerClicked, &TutorialPartTest::door), State::Shown},
          {"Next", press("btnNextClicked"), State::Finished}}},
        {"waiting for a window closed: an item flying in",
         [](TutorialPart& p) { p.waitCloseWindow = true; },
         {{"a frame", tick, State::Waiting},
          {"a view activated", send(GameMessageType::ViewActivated), State::Waiting},
          {"a frame", tick, State::Waiting},
          {"an item flies in", send(GameMessageType::ItemFlight), State::Waiting},
          {"the next frame", tick, State::Shown}}},
        {"waiting for a window closed: a view left",
         [](TutorialPart& p) { p.waitCloseWindow = true; },
         {{"a view left", send(GameMessageType::ViewDeactivated), State::Waiting},
          {"the next frame", tick, State::Shown}}},
        {"waiting for a window, but its trigger shows it first",
         [](TutorialPart& p) {
             // Either key could start the part. In the two cases above, a closed window only arms
             // it and the next frame shows it; the activating trigger skips that wait and shows it
             // at once, though no window has closed.
             p.waitCloseWindow = true;
             p.activateTrigger = 5;
         },
         {{"the trigger", send(GameMessageType::TransitionTriggerClicked, &TutorialPartTest::door), State::Shown}}},
        {"a target item already held ends on the next frame",
         [](TutorialPart& p) { p.targetItem = "key"; },
         {{"shown", [](TutorialPartTest& t) { t.items = {"key"}, t.frame(); }, State::Shown},
          {"the next frame", tick, State::Finished}}},
        {"a target item ends once it is held",
         [](TutorialPart& p) { p.targetItem = "key"; },
         {{"shown", tick, State::Shown},
          {"still not held", tick, State::Shown},
          {"held", [](TutorialPartTest& t) { t.items = {"key"}, t.frame(); }, State::Finished}}},
        {"a target trigger that is disabled or missing keeps it waiting",
         [](TutorialPart& p) { p.targetTrigger = 8; },
         {{"disabled", tick, State::Waiting},
          {"missing", [](TutorialPartTest& t) { t.tutorial.currentPart->targetTrigger = 99, t.frame(); },
           State::Waiting},
          {"enabled",
           [](TutorialPartTest& t) { t.tutorial.currentPart->targetTrigger = 8, t.shut->enabled = 1, t.frame(); },
           State::Shown},
          {"another trigger", send(GameMessageType::TransitionTriggerClicked, &TutorialPartTest::door), State::Shown},
          {"its trigger", send(GameMessageType::TransitionTriggerClicked, &TutorialPartTest::shut), State::Finished}}},
        {"with the menu up nothing finishes",
         [](TutorialPart& p) { p.targetTrigger = 5; },
         {{"shown", tick, State::Shown},
          {"used under the menu",
           [](TutorialPartTest& t) {
               // The menu blocks finishing as well as showing. The message sent under it is lost,
               // not kept for later, so the next step has to close the menu and use the door a
               // second time.
               t.menuShown = true;
               t.message(GameMessageType::TransitionTriggerClicked, t.door);
           },
           State::Shown},
          {"used",
           [](TutorialPartTest& t) {
               t.menuShown = false, t.message(GameMessageType::TransitionTriggerClicked, t.door);
           },
           State::Finished}}},
        {"each kind of trigger message finishes it",
         [](TutorialPart& p) { p.targetTrigger = 6; },
         {{"shown", tick, State::Shown},
          {"found", send(GameMessageType::HiddenObjectFound, &TutorialPartTest::lock), State::Finished}}},
        {"the notebook part ends on the notebook's opening only",
         [](TutorialPart& p) {
             // 12 is the action that the settings word NOTEBOOK_OPENED is read as. It is met by
             // the NotebookOpened message alone: a frame or another message while the notebook is
             // already open leaves the part shown.
             p.targetAction = 12;
             p.lockCode = TutorialPart::kLockNone;
         },
         {{"shown", tick, State::Shown},
          {"an item picked from the panel", send(GameMessageType::ItemPickedFromPanel), State::Shown},
          {"the menu opened", send(GameMessageType::InGameMenuOpened), State::Shown},
          {"a frame with the notebook open", [](TutorialPartTest& t) { t.notebookOpen = true, t.frame(); },
           State::Shown},
          {"a message with the notebook open", send(GameMessageType::NotebookClosed), State::Shown},
          {"opened", send(GameMessageType::NotebookOpened), State::Finished}}},
        {"a target item with its trigger ends on that item's use there",
         [](TutorialPart& p) {
             // Having both keys is stricter than having either. Holding the key would end a part
             // with only the item, and HiddenObjectFound from trigger 6 would end one with only
             // the trigger; here only ItemTriggerActionDone from trigger 6, the lock that takes
             // the key, finishes it.
             p.targetItem = "key";
             p.targetTrigger = 6;
         },
         {{"shown", tick, State::Shown},
          {"held does not end it", [](TutorialPartTest& t) { t.items = {"key"}, t.frame(); }, State::Shown},
          {"another item used", send(GameMessageType::ItemTriggerActionDone, &TutorialPartTest::rope), State::Shown},
          {"found, not used", send(GameMessageType::HiddenObjectFound, &TutorialPartTest::lock), State::Shown},
          {"the item used", send(GameMessageType::ItemTriggerActionDone, &TutorialPartTest::lock), State::Finished}}},
        {"no target: only a button ends it",
         [](TutorialPart& p) { p.appendCode = 1; },
         {{"shown", tick, State::Shown},
          {"a trigger", send(GameMessageType::TransitionTriggerClicked, &TutorialPartTest::door), State::Shown},
          {"the notebook", send(GameMessageType::NotebookOpened), State::Shown},
          {"Skip", press("btnSkipClicked"), State::Finished}}},
    };
    // All cases share one fixture, so whatever an earlier case may have changed is put back by
    // hand before the next part starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing destroys the previous case's part, so the raw currentPart pointer is nulled
        // right after it. With nextIndex back at 0, the advance in start() picks the new part,
        // which is then parts[0].
        tutorial.parts.clear();
        tutorial.currentPart = nullptr;
        tutorial.nextIndex = 0;
        top = &hall;
        topLoaded = true;
        menuShown = notebookOpen = false;
        items.clear();
        // An earlier case enables this trigger, and the disabled-target case relies on it being
        // off at its first frame.
        shut->enabled = 0;
        // A case may end with its part still shown. Without this the box could stay up into the
        // next case and fail its first Waiting step.
        box->hide();
        TutorialPart& part = start(c.keys);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.what);
            step.act(*this);
            EXPECT_STREQ(nameOf(stateOf(part)), nameOf(step.after));
            // The box is checked against the part after every step: it must be visible exactly
            // while the part is shown, so a part that finishes has to take its box down as well.
            EXPECT_EQ(box->isVisible(), step.after == State::Shown);
        }
    }
}

TEST_F(TutorialPartTest, ShowingHandsThePartToTheBox) {
    TutorialPart& part = start([](TutorialPart& p) {
        p.partText = "#TUT_KEY";
        p.targetItem = "key";
        p.targetTrigger = 6;
        p.arrow = true;
        // True is the default for a part, so false in the box proves that the value was handed
        // over.
        p.localeEnabled = false;
        p.lockCode = TutorialPart::kLockNotebook;
        p.targetPoint = {10, 20};
    });
    frame();
    ASSERT_TRUE(part.shown);
    EXPECT_EQ(box->text, "#TUT_KEY");
    EXPECT_EQ(box->targetItem, "key");
    EXPECT_EQ(box->targetTrigger, 6);
    EXPECT_TRUE(box->arrow);
    EXPECT_FALSE(box->localeEnabled);
    // The part's lock code and the box's lock mode are separate sets of constants, and the part
    // translates one into the other. In this mode the box also locks the notebook through the game
    // links.
    EXPECT_EQ(box->lockMode, TutorialMessageBox::kLockNotebook);
    EXPECT_TRUE(notebookLocked);
    EXPECT_EQ(box->targetPoint, QX::Vector2f(10, 20));
    // Skip is offered without being asked for. This part waits for its target, so neither OK nor
    // Next joins it.
    EXPECT_EQ(box->buttonMask, TutorialMessageBox::kButtonSkip);
    // The box only borrows the callback; the part owns it through boxCallback.
    EXPECT_EQ(box->callback, part.boxCallback.get());
    // The whole list is compared, so the order counts and so does the absence of a "clear": the
    // target triggers are filled for trigger 6 first, then the hint button is pressed, once each.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"fill 6", "hint"}));
    // A shown part holds one lock on changing views. Skipping or turning off brings the count back
    // to 0, as the next tests check.
    EXPECT_EQ(services.viewChangeLock(), 1);
}

TEST_F(TutorialPartTest, SkipTurnsTheTutorialOffForGoodAndFreesTheNotebook) {
    TutorialPart& first = start([](TutorialPart& p) { p.lockCode = TutorialPart::kLockNotebook; });
    // A part without keys shows on the first frame it is driven, which makes it a good witness: if
    // the tutorial went on after Skip, this part would appear.
    tutorial.addPart(std::make_unique<TutorialPart>());
    frame();
    ASSERT_TRUE(first.shown);
    ASSERT_TRUE(notebookLocked);
    actions.findFunction("btnSkipClicked")->invoke();
    EXPECT_FALSE(tutorial.enabled);
    EXPECT_TRUE(first.finished);
    // The release comes with Skip itself, before another frame, since a disabled tutorial gets no
    // later update in which to do it.
    EXPECT_FALSE(notebookLocked);
    EXPECT_EQ(box->lockMode, TutorialMessageBox::kLockNothing);
    EXPECT_EQ(services.viewChangeLock(), 0);
    // Not driven any more: the next part never shows.
    for (int i = 0; i < 3; ++i) frame();
    // Skip finishes the part but does not move past it. Leaving a finished part is done while the
    // tutorial is driven, and that has stopped.
    EXPECT_EQ(tutorial.currentPart, &first);
    EXPECT_FALSE(box->isVisible());
}

// After the last part no part sets the lock mode again: a notebook lock would outlast the tutorial.
TEST_F(TutorialPartTest, TheLastPartsEndReleasesTheNotebook) {
    start([](TutorialPart& p) {
        p.lockCode = TutorialPart::kLockNotebook;
        p.appendCode = 1;
    });
    frame();
    ASSERT_TRUE(notebookLocked);
    // OK finishes the part at once, but the tutorial leaves it only on the next frame. Until then
    // the lock is kept, so the notebook does not open up for a moment between two parts.
    actions.findFunction("btnOkClicked")->invoke();
    EXPECT_TRUE(notebookLocked) << "between parts the lock stays";
    // This frame leaves the finished part and finds no next one, so the tutorial ends and frees
    // the notebook.
    frame();
    EXPECT_TRUE(tutorial.isEnded());
    EXPECT_FALSE(notebookLocked);
    EXPECT_TRUE(tutorial.enabled) << "an ended tutorial was not skipped";
}

TEST_F(TutorialPartTest, TurningOffHidesOnlyABoxThatSpeaksForItsPart) {
    TutorialPart& part = start([](TutorialPart& p) { p.appendCode = 1; });
    frame();
    ASSERT_TRUE(box->isVisible());
    tutorial.turnOff();
    EXPECT_FALSE(tutorial.enabled);
    // Turning off undoes the showing completely: the box is hidden, the part is no longer marked
    // shown, the callback is taken out and the view lock is given back.
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(part.shown);
    EXPECT_EQ(box->callback, nullptr);
    EXPECT_EQ(services.viewChangeLock(), 0);

    // A box shown for someone else stays.
    box->show(TutorialMessageBox::kButtonOk, nullptr);
    tutorial.turnOff();
    EXPECT_TRUE(box->isVisible());
}

TEST_F(TutorialPartTest, ADisabledTutorialNeverShowsAPart) {
    // A part without keys would show on the first frame, so only the disabled flag can be what
    // holds it back here.
    TutorialPart& part = start([](TutorialPart&) {});
    tutorial.enabled = false;
    for (int i = 0; i < 3; ++i) frame();
    // Covers the second way in: messages, like frames, must not reach the part.
    message(GameMessageType::ViewDeactivated);
    EXPECT_FALSE(part.shown);
    EXPECT_FALSE(box->isVisible());
}

TEST_F(TutorialPartTest, AGonePartLeavesTheBoxNoCallback) {
    start([](TutorialPart& p) { p.appendCode = 1; });
    frame();
    ASSERT_NE(box->callback, nullptr);
    // Destroys the part, and its callback with it, while the box is still up. The part has to take
    // its pointer out of the box on the way, or the OK below would call into freed memory.
    tutorial.parts.clear();
    tutorial.currentPart = nullptr;
    EXPECT_EQ(box->callback, nullptr);
    actions.findFunction("btnOkClicked")->invoke();  // nothing left to call
    // The box closes itself on OK even when there is no callback to tell.
    EXPECT_FALSE(box->isVisible());
}

}  // namespace
