// The button and the check box: the press and release rules frame by frame, the listeners they
// keep, the click sound on OpenAL's loopback device, the capture, the thumb that follows the flag,
// and the caption a table gives them.
#include "ui/ui_button.h"

#include <gtest/gtest.h>

#include "engine/ui/ui_kinds_world.h"
#include "script/lex_binder.h"
#include "support/sound_world.h"
#include "ui/ui_check_box.h"
#include "ui/ui_controller.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"

namespace {

using QX::UIMessage;
using QX::Vector2f;

// Drives a button and a check box with hand-made mouse messages and checks clicks, capture, sound
// and listener lifetime. ClickWorld::at writes the press and current positions into the
// controller, and it has to run before the message that is judged by them. Button tests go through
// frame, which also runs the queued listeners; these count their calls and deletions through
// pointers into the fixture. Check box tests send messages directly and call update to see the
// thumb change. The last test builds both widgets from a Lua table instead.
class CountingListener : public QX::IFunction {
public:
    CountingListener(int* calls, int* deletes) : mCalls(calls), mDeletes(deletes) {}
    ~CountingListener() override { ++*mDeletes; }
    void call() override { ++*mCalls; }

private:
    int* mCalls;
    int* mDeletes;
};

int32_t code(UIMessage m) { return static_cast<int32_t>(m); }

// The UI manager over the sound world, with the click sound in its files.
class ClickWorld {
public:
    // The file is there from the start, so a false clickSoundLoaded means that the sound was not
    // requested, not that it could not be found.
    ClickWorld() { sound.addFile("button_clicked_sound", QXTest::oggTone(4096)); }
    QX::UIPCController& pointer() { return dynamic_cast<QX::UIPCController&>(ui.controller()); }
    // Where the press happened and where the pointer is now.
    void at(Vector2f pressed, Vector2f now) {
        pointer().pressPos = pressed;
        pointer().mousePos = now;
    }
    bool clickSoundLoaded() {
        const unsigned int id = sound.sounds().getSoundId(ui.clickSoundName);
        // The id obtained for the check is given back at once, so asking does not itself keep the
        // sound in use.
        if (id) sound.sounds().releaseSound(id);
        return id != 0;
    }

    // Members are destroyed in reverse order, so ui goes before the actions and the sound world.
    QXTest::SoundWorld sound;
    QX::LexBindedFunctionManager actions;
    QX::UIManager ui;
};

class UIButtonTest : public ::testing::Test {
protected:
    UIButtonTest() {
        button = new QX::UIButton("button", nullptr);
        // With the position below, the button covers x 10 to 110 and y 10 to 50: (20, 20), (90,
        // 30) and (50, 20) are on it, (300, 300) is off.
        button->size = {100, 40};
        button->position = {10, 10};
        world.ui.registerRoot(button);
        button->addEventListener("clicked", new CountingListener(&calls, &deletes));
    }
    // One frame of the controller's messages: the code, then the queued listeners.
    int32_t frame(UIMessage m) {
        const int32_t result = button->processMessage(code(m));
        // A click only queues its listeners, so calls would stay at 0 without this.
        world.ui.runQueuedEvents();
        return result;
    }
    ClickWorld world;
    QX::UIButton* button = nullptr;
    int calls = 0;
    int deletes = 0;
};

TEST_F(UIButtonTest, AClickOverTheButtonFiresOnceWithTheSound) {
    world.at({20, 20}, {20, 20});
    EXPECT_EQ(frame(UIMessage::MousePressed), 1);
    EXPECT_EQ(world.ui.getCaptured(), nullptr);  // the press frame changes nothing
    EXPECT_EQ(frame(UIMessage::MouseHeld), 1);
    EXPECT_EQ(world.ui.getCaptured(), button);
    // The release point differs from the press point but is still on the button, which is enough
    // for a click.
    world.at({20, 20}, {90, 30});
    EXPECT_EQ(frame(UIMessage::MouseReleased), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(world.clickSoundLoaded());
    EXPECT_EQ(world.ui.getCaptured(), nullptr);
}

TEST_F(UIButtonTest, AReleaseOffTheButtonFiresNothing) {
    // The button gets real states here so that the end of the test can read which one it was left
    // in.
    button->addState("onSelect", std::make_unique<QX::UIState>("onSelect"));
    button->addState("onIdle", std::make_unique<QX::UIState>("onIdle"));
    world.at({20, 20}, {20, 20});
    frame(UIMessage::MousePressed);
    frame(UIMessage::MouseHeld);
    world.at({20, 20}, {300, 300});
    frame(UIMessage::MouseHeld);
    EXPECT_EQ(world.ui.getCaptured(), button);
    EXPECT_EQ(frame(UIMessage::MouseReleased), 1);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(world.clickSoundLoaded());
    ASSERT_NE(button->currentState, nullptr);
    // The release off the button clears the capture but leaves the state at onSelect, not onIdle.
    EXPECT_EQ(button->currentState->name, "onSelect");
    EXPECT_EQ(world.ui.getCaptured(), nullptr);
}

TEST_F(UIButtonTest, MovingOffAndBackOnStillClicks) {
    world.at({20, 20}, {20, 20});
    frame(UIMessage::MousePressed);
    frame(UIMessage::MouseHeld);
    // Leaving the button while the mouse is held does not cancel the press; only the position at
    // release decides.
    world.at({20, 20}, {300, 300});
    frame(UIMessage::MouseHeld);
    world.at({20, 20}, {50, 20});
    frame(UIMessage::MouseHeld);
    frame(UIMessage::MouseReleased);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(world.clickSoundLoaded());
}

TEST_F(UIButtonTest, APressStartedElsewhereNeverFires) {
    // The pointer is over the button but the press position is not, so holding takes no capture
    // and the release has nothing to complete.
    world.at({300, 300}, {20, 20});
    EXPECT_EQ(frame(UIMessage::MouseHeld), 0);
    EXPECT_EQ(world.ui.getCaptured(), nullptr);
    frame(UIMessage::MouseReleased);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(world.clickSoundLoaded());
}

TEST_F(UIButtonTest, AnswersOnlyTheMouseButtonCodes) {
    world.at({20, 20}, {20, 20});
    for (UIMessage m : {UIMessage::None, UIMessage::KeyPressed, UIMessage::KeyHeld, UIMessage::KeyReleased,
                        UIMessage::WheelUp, UIMessage::WheelDown}) {
        EXPECT_EQ(button->processMessage(code(m)), 0) << code(m);
    }
    EXPECT_EQ(button->getType(), 1);
}

TEST_F(UIButtonTest, KeepsEachListenerOnceAndDeletesOthersAtOnce) {
    auto* twice = new CountingListener(&calls, &deletes);
    button->addEventListener("clicked", twice);
    button->addEventListener("clicked", twice);
    // The fixture's listener plus this one; adding the same pointer again must not store it twice,
    // or it would be deleted twice.
    EXPECT_EQ(button->listeners().size(), 2u);
    button->addEventListener("textEntered", new CountingListener(&calls, &deletes));
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(button->listeners().size(), 2u);
    world.ui.removeWidget(button);
    world.ui.update();
    // One deletion came from the refused "textEntered" listener, and two come from the kept ones
    // when update frees the removed button: 1 + 2 = 3.
    EXPECT_EQ(deletes, 3);  // each kept listener once
}

class UICheckBoxTest : public ::testing::Test {
protected:
    UICheckBoxTest() {
        box = new QX::UICheckBox("box", nullptr);
        box->size = {20, 20};
        // The box finds its thumb by this name among its children, so it has to match the name of
        // the widget created below.
        box->thumbName = "tick";
        thumb = new QX::UIWidget("tick", box);
        box->insertChild(0, thumb);
        world.ui.registerRoot(box);
    }
    // Unlike the button, the box takes the capture on the press itself, without a held frame. The
    // release gives it up wherever the pointer is, so the helper serves clicks and misses alike.
    void click(Vector2f releasedAt) {
        world.at({5, 5}, {5, 5});
        EXPECT_EQ(box->processMessage(code(UIMessage::MousePressed)), 1);
        EXPECT_EQ(world.ui.getCaptured(), box);
        world.at({5, 5}, releasedAt);
        EXPECT_EQ(box->processMessage(code(UIMessage::MouseReleased)), 1);
        EXPECT_EQ(world.ui.getCaptured(), nullptr);
    }
    ClickWorld world;
    QX::UICheckBox* box = nullptr;
    QX::UIWidget* thumb = nullptr;
};

TEST_F(UICheckBoxTest, AClickFlipsTheFlagAndTheThumbFollowsAtTheNextUpdate) {
    box->update(0.0f);
    EXPECT_EQ(thumb->visible, 0);
    click({10, 10});
    EXPECT_EQ(box->ticked, 1);
    EXPECT_TRUE(world.clickSoundLoaded());
    // The flag has already flipped, but the thumb's visibility is only written in update.
    EXPECT_EQ(thumb->visible, 0);
    box->update(0.0f);
    EXPECT_EQ(thumb->visible, 1);
    click({10, 10});
    EXPECT_EQ(box->ticked, 0);
    box->update(0.0f);
    EXPECT_EQ(thumb->visible, 0);
}

TEST_F(UICheckBoxTest, AReleaseOutsideKeepsTheFlagSilently) {
    click({100, 100});
    EXPECT_EQ(box->ticked, 0);
    EXPECT_FALSE(world.clickSoundLoaded());
    EXPECT_EQ(box->processMessage(code(UIMessage::MouseHeld)), 0);
}

TEST_F(UICheckBoxTest, AFlagWrittenDirectlyShowsAtTheNextUpdate) {
    box->ticked = 1;
    box->update(0.0f);
    EXPECT_EQ(thumb->visible, 1);
    EXPECT_EQ(box->thumb(), thumb);
}

TEST_F(UICheckBoxTest, WithoutAThumbStillFlips) {
    // Changed before the first update, while the box has not yet looked up its thumb; no child has
    // this name.
    box->thumbName = "none";
    box->update(0.0f);
    click({10, 10});
    EXPECT_EQ(box->ticked, 1);
    box->update(0.0f);
    EXPECT_EQ(box->thumb(), nullptr);
    EXPECT_EQ(thumb->visible, 1);  // never touched
}

TEST_F(UICheckBoxTest, AThumbMovedOutOfTheBoxIsLetGo) {
    // This update makes the box find and remember the thumb. The widget is then freed outside the
    // box, so a pointer kept past that point would make the last update write to freed memory.
    box->update(0.0f);
    ASSERT_EQ(box->thumb(), thumb);
    world.ui.reparentWidget(thumb, nullptr);
    world.ui.removeWidget(thumb);
    world.ui.update();  // the thumb is freed
    box->ticked = 1;
    box->update(0.0f);
    EXPECT_EQ(box->thumb(), nullptr);
}

TEST(UIClickableTablesTest, ButtonsAndCheckBoxesGetTheirCaptionAndKeys) {
    uitest::KindsWorld world;
    world.addTable("ui.lua", "panel", R"({
        id = "panel", class = "UIWidget",
        childs = {
            { id = "ok", class = "UIButton", text = "OK", childs = { { id = "face", class = "UIWidget" } },
              captionOrder = 0 },
            { id = "sound", class = "UICheckBox", thumb = "tick", text = "Sound",
              childs = { { id = "tick", class = "UIWidget" } } },
        },
        events = { { element = "ok", slot = "clicked", command = "show:panel" } },
    })");
    QX::UIWidget* panel = world.load("ui.lua", "panel");
    ASSERT_NE(panel, nullptr);
    auto* ok = dynamic_cast<QX::UIButton*>(panel->findChild("ok"));
    auto* sound = dynamic_cast<QX::UICheckBox*>(panel->findChild("sound"));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(ok->listeners().size(), 1u);
    // captionOrder = 0 puts the caption ahead of the "face" child, while the check box has no such
    // key and gets its caption after "tick".
    EXPECT_EQ(ok->children.front()->name, "caption");
    EXPECT_EQ(dynamic_cast<QX::UILabel*>(ok->findChild("caption"))->text(), u"OK");
    EXPECT_EQ(sound->thumbName, "tick");
    EXPECT_EQ(sound->children.back()->name, "caption");
    EXPECT_EQ(dynamic_cast<QX::UILabel*>(sound->findChild("caption"))->text(), u"Sound");
    EXPECT_EQ(sound->ticked, 0);
}

}  // namespace
