// The input devices: what one poll sees, from a scripted source and from SDL events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>

#include "input/input_manager_win_mac.h"
#include "input/mouse_device_win.h"
#include "platform/sdl/keyboard.h"
#include "platform/sdl/mouse.h"
#include "platform/sdl/window.h"
#include "support/scripted_keys.h"

namespace {

// Plays back one queued state per read. Once frames is empty, a read leaves the caller's state
// untouched and still succeeds unless a failure is queued.
class ScriptedMouse : public QX::Platform::MouseSource {
public:
    std::deque<QX::Platform::MouseState> frames;
    // One entry is used up per read, in step with frames; true makes that read fail. When the
    // queue is empty, reads succeed.
    std::deque<bool> failures;
    int acquires = 0;
    void acquire() override { ++acquires; }
    bool read(QX::Platform::MouseState& state) override {
        const bool fail = !failures.empty() && failures.front();
        if (!failures.empty()) failures.pop_front();
        if (frames.empty()) return !fail;
        // Stored before the failure is reported, so cursorPosition() moves on even when the read
        // fails, while the buttons and wheel of that frame never reach the caller.
        current = frames.front();
        frames.pop_front();
        if (fail) return false;
        state = current;
        return true;
    }
    void cursorPosition(int& x, int& y) override {
        x = current.x;
        y = current.y;
    }
    QX::Platform::MouseState current;
};

// Builds one frame for the script: button 0 is the left one, button 1 the right one, and 0x80
// means down.
QX::Platform::MouseState at(int x, int y, bool left = false, bool right = false, int wheel = 0) {
    QX::Platform::MouseState s;
    s.x = x;
    s.y = y;
    s.buttons[0] = left ? 0x80 : 0;
    s.buttons[1] = right ? 0x80 : 0;
    s.wheel = wheel;
    return s;
}

}  // namespace

using QXTest::ScriptedKeys;

TEST(MouseDeviceTest, ButtonsPressPositionAndWheel) {
    ScriptedMouse source;
    QX::MouseDevice mouse(nullptr, &source);
    // One state for each of the seven polls below, in order.
    source.frames = {at(5, 6),
                     at(10, 20, true, true),
                     at(30, 40, true, true),
                     at(50, 60, false, true),
                     at(70, 80, false, false, 120),
                     at(0, 0, false, false, -240),
                     at(1, 1)};

    mouse.poll();
    EXPECT_EQ(mouse.x, 5);
    EXPECT_FALSE(mouse.leftPressed());

    // Both buttons go down at once: one press position, the left button's test.
    mouse.poll();
    EXPECT_TRUE(mouse.leftPressed());
    EXPECT_TRUE(mouse.rightPressed());
    EXPECT_EQ(mouse.pressX, 10);
    EXPECT_EQ(mouse.pressY, 20);

    mouse.poll();  // held: no new press
    EXPECT_FALSE(mouse.leftPressed());
    // The press position stays where the button went down, although the pointer is at 30 by now.
    EXPECT_EQ(mouse.pressX, 10);

    mouse.poll();
    EXPECT_TRUE(mouse.leftReleased());
    EXPECT_FALSE(mouse.rightReleased());
    // The value of the poll before is kept; a release is 0x80 there and 0 now.
    EXPECT_EQ(mouse.previousLeftButton, 0x80);

    mouse.poll();  // the wheel is this frame's, not a running total
    EXPECT_TRUE(mouse.rightReleased());
    EXPECT_EQ(mouse.wheel, 120);
    mouse.poll();
    EXPECT_EQ(mouse.wheel, -240);
    mouse.poll();
    EXPECT_EQ(mouse.wheel, 0);
    // Each poll may acquire the source more than once, so this is only a lower bound: at least one
    // for each of the seven polls.
    EXPECT_GE(source.acquires, 7);
    EXPECT_FALSE(mouse.relative);
}

TEST(MouseDeviceTest, ALostReadSeesNoButtonsButStillThePointer) {
    ScriptedMouse source;
    QX::MouseDevice mouse(nullptr, &source);
    source.frames = {at(1, 2, true), at(3, 4, true, false, 120), at(5, 6, true)};
    // The second read fails. Its frame has the left button down and the wheel at 120, and neither
    // may show up in the device.
    source.failures = {false, true, false};
    mouse.poll();
    EXPECT_TRUE(mouse.leftPressed());
    mouse.poll();
    EXPECT_EQ(mouse.leftButton, 0);
    EXPECT_EQ(mouse.wheel, 0);
    // Comes from cursorPosition(), since the failed read filled in no state.
    EXPECT_EQ(mouse.x, 3);
    mouse.poll();  // reads normally again; the button counts as pressed anew
    EXPECT_TRUE(mouse.leftPressed());
    EXPECT_EQ(mouse.pressX, 5);
}

TEST(KeyboardDeviceTest, EscapeHeldAcrossPollsIsReleasedOnceAndMouseEntriesStayClear) {
    ScriptedKeys source;
    QX::KeyboardDevice keys(&source);
    // The mouse buttons have virtual key codes too, 1 and 2, in the same table as the keys. The
    // source reports them as down, and the device must still keep both entries at 0.
    source.table[QX::Platform::VK::LButton] = 0x80;
    source.table[QX::Platform::VK::RButton] = 0x80;
    source.table[0x1B] = 0x80;
    int releases = 0;
    for (int frame = 0; frame < 4; ++frame) {
        // Escape is down in frames 0 and 1 and up from frame 2 on. The one release belongs to
        // frame 2; frame 3 shows that it is not counted again.
        if (frame == 2) source.table[0x1B] = 0;
        keys.update();
        releases += keys.wasReleased(0x1B);
        EXPECT_EQ(keys.keys[1], 0);
        EXPECT_EQ(keys.keys[2], 0);
        if (frame == 0) {
            EXPECT_TRUE(keys.wasPressed(0x1B));
        } else if (frame == 1) {
            EXPECT_TRUE(keys.isDown(0x1B) && !keys.wasPressed(0x1B));
        }
    }
    EXPECT_EQ(releases, 1);
}

TEST(KeyTableTest, VirtualKeySpotChecks) {
    using QX::Platform::virtualKeyFromScancode;
    // The last argument is the state of Num Lock. Letters and digits map to their ASCII codes,
    // letters as capitals, so A is 0x41 and 0 is 0x30.
    EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_A, SDLK_a, true), 0x41);
    EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_Q, SDLK_a, true), 0x41);  // the layout's letter
    EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_Z, SDLK_z, true), 0x5A);
    EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_0, SDLK_0, true), 0x30);
    EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_9, SDLK_9, true), 0x39);
    EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true), 0x1B);
    EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_F1, SDLK_F1, true), 0x70);
    EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_F12, SDLK_F12, true), 0x7B);
    // With Num Lock on, the keypad digits run from 0x60 to 0x69; with it off, the same keys act as
    // navigation keys.
    EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_KP_0, SDLK_KP_0, true), 0x60);
    EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_KP_9, SDLK_KP_9, true), 0x69);
    EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_KP_7, SDLK_KP_7, false), 0x24);  // Home without Num Lock
    EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, true), 0x6A);
    EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, true), 0xBA);
    EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_SLASH, SDLK_SLASH, true), 0xBF);
    EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, true), 0xC0);
    // Left and right modifiers get codes of their own here. The generic code 0x10 for Shift is
    // checked through the device in a later test.
    EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true), 0xA0);
    EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_RALT, SDLK_RALT, true), 0xA5);
    EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_LEFT, SDLK_LEFT, true), 0x25);
    // A key without a counterpart gives 0.
    EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, true), 0);
}

// The whole path: SDL events in the queue, the window's pump, then one poll of each device.
class SdlInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // SDL picks its video driver during SDL_Init, so the variable has to be set first. The
        // dummy driver needs no display.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }
    // googletest builds a new fixture for each test, but the mouse and keyboard state behind these
    // two calls lies outside it. Without the resets, a key left down by one test would still be
    // down in the next.
    void SetUp() override {
        QX::Platform::resetMouse();
        QX::Platform::resetKeyboard();
        input.startDevices();
    }

    // Takes events until none is left. The collected messages are thrown away, because these tests
    // look only at what the devices see afterwards.
    void drain() {
        std::vector<QX::Platform::WindowMessage> messages;
        while (QX::Platform::takeEvent(messages)) {
        }
    }
    // One frame is one poll of each device. The queue is emptied first, so events pushed before
    // the call count for this very frame.
    void frame() {
        drain();
        input.mouse()->poll();
        input.keyboard()->update();
    }
    // SDL_PushEvent copies the event into the queue, so a local one will do here and in the
    // helpers below.
    static void button(Uint32 type, Uint8 which, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = which;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    // Positive notches turn the wheel away from the user. With flipped set, SDL marks the
    // direction as reversed and the sign has to be turned round.
    static void wheel(int notches, bool flipped = false) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = notches;
        e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&e);
    }
    // The repeat field stays 0, so a key-down made here is a fresh press; a test that needs a
    // repeat builds the event itself.
    static void key(Uint32 type, SDL_Scancode code, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = KMOD_NUM;
        SDL_PushEvent(&e);
    }

    // Built before SetUp() runs; the devices are started there, ahead of any use in a test.
    QX::InputManager input{nullptr};
};

// A click or a tap quicker than a frame (both events before one poll) is pressed in that frame and
// released in the next.
TEST_F(SdlInputTest, APressAndReleaseBetweenTwoPollsIsPressedThenReleased) {
    // Gives the devices one poll with everything up, so that the next one has a previous state to
    // compare with.
    frame();
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 40, 50);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 41, 51);
    frame();
    // The button is already up again when this poll runs, but the press is shown first and the
    // release waits for the next poll.
    EXPECT_EQ(input.mouse()->leftButton, 0x80);
    EXPECT_TRUE(input.mouse()->leftPressed());
    // The pointer is not held back: it is where the last event put it, at 41, not at the 40 of the
    // press.
    EXPECT_EQ(input.mouse()->x, 41);
    frame();
    EXPECT_TRUE(input.mouse()->leftReleased());
    // With no further events the release is over after one poll, and nothing is left waiting.
    frame();
    EXPECT_EQ(input.mouse()->leftButton, 0);
    EXPECT_FALSE(input.mouse()->leftReleased());

    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 7, 8);
    frame();
    EXPECT_TRUE(input.mouse()->rightPressed());
    EXPECT_EQ(input.mouse()->pressX, 7);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 900, 900);  // released outside: capture still reports it
    frame();
    EXPECT_TRUE(input.mouse()->rightReleased());
}

TEST_F(SdlInputTest, AKeyTappedBetweenTwoPollsIsPressedThenReleased) {
    // A reference to the live device, so the checks after each frame() see its new state.
    const QX::KeyboardDevice& k = *input.keyboard();
    frame();
    key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    key(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    frame();
    // Both events were taken before this single update, and the tap is still not lost.
    EXPECT_TRUE(k.wasPressed(0x1B));
    frame();
    EXPECT_TRUE(k.wasReleased(0x1B));
    frame();
    EXPECT_FALSE(k.isDown(0x1B));
    EXPECT_FALSE(k.wasReleased(0x1B));
}

// Held, let go and pressed again within one frame: the release is seen, then the second press.
TEST_F(SdlInputTest, AReleaseAndPressBetweenTwoPollsOfAHeldButtonOrKeyIsSeenInOrder) {
    const QX::KeyboardDevice& k = *input.keyboard();
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1);
    key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE);
    frame();
    ASSERT_TRUE(input.mouse()->leftPressed());
    ASSERT_TRUE(k.wasPressed(0x20));
    // At the end of these four events the button and the key are down, just as in the poll before.
    // Comparing only the final states would miss both changes.
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 1);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1);
    key(SDL_KEYUP, SDL_SCANCODE_SPACE, SDLK_SPACE);
    key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE);
    frame();
    EXPECT_TRUE(input.mouse()->leftReleased());
    EXPECT_TRUE(k.wasReleased(0x20));
    // No new events: this poll shows the presses held back by the one before.
    frame();
    EXPECT_TRUE(input.mouse()->leftPressed());
    EXPECT_TRUE(k.wasPressed(0x20));
    // A press lasts for one poll; from here on the button and the key are merely held.
    frame();
    EXPECT_EQ(input.mouse()->leftButton, 0x80);
    EXPECT_TRUE(k.isDown(0x20));
    EXPECT_FALSE(k.wasPressed(0x20));
}

TEST_F(SdlInputTest, TheWheelCountsPerFrameIn120s) {
    wheel(1);
    frame();
    EXPECT_EQ(input.mouse()->wheel, 120);
    // Notches within one frame add up: two times -120 is -240.
    wheel(-1);
    wheel(-1);
    frame();
    EXPECT_EQ(input.mouse()->wheel, -240);
    // One notch forward, marked as flipped, counts as one notch back: -120.
    wheel(1, true);
    frame();
    EXPECT_EQ(input.mouse()->wheel, -120);
    frame();
    EXPECT_EQ(input.mouse()->wheel, 0);
}

TEST_F(SdlInputTest, KeysFromEventsWithGenericModifiersAndTypedText) {
    // Shift and A go down before the text arrives, in the order in which SDL sends them for a
    // typed character.
    key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
    key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "\xc3\xa4", sizeof text.text.text);  // a-umlaut
    SDL_PushEvent(&text);
    frame();
    const QX::KeyboardDevice& k = *input.keyboard();
    // The left Shift key sets its own code 0xA0 and the generic 0x10 together, but not 0xA1, the
    // right one.
    EXPECT_TRUE(k.isDown(0xA0));
    EXPECT_TRUE(k.isDown(0x10));
    EXPECT_FALSE(k.isDown(0xA1));
    EXPECT_TRUE(k.wasPressed(0x41));
    // The character comes from the text event, not from the key code: key 0x41 gives the a-umlaut
    // that was typed with it.
    EXPECT_EQ(QX::Platform::translateKey(0x41), u'\u00e4');
    EXPECT_EQ(QX::Platform::frameText(), u"\u00e4");

    key(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
    key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    frame();
    // Letting go of the left key releases both codes. A got no key-up, so it stays down.
    EXPECT_TRUE(k.wasReleased(0x10));
    EXPECT_TRUE(k.wasReleased(0xA0));
    EXPECT_TRUE(k.isDown(0x41));
    EXPECT_TRUE(k.wasPressed(0x1B));
    EXPECT_EQ(QX::Platform::translateKey(0x41), 0);  // typed text lasts one frame

    // A poll with Escape simply held, so that the release below is seen only after its key-up.
    frame();
    key(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    frame();
    EXPECT_TRUE(k.wasReleased(0x1B));
    frame();
    EXPECT_FALSE(k.wasReleased(0x1B));
    for (int i = 1; i <= 2; ++i) EXPECT_EQ(k.keys[i], 0);
}

TEST(KeyboardDeviceTest, TypedCharactersFromTheSourceLastOnePoll) {
    ScriptedKeys source;
    QX::KeyboardDevice keys(&source);
    // Each key keeps its own character, so two keys pressed before one update do not overwrite
    // each other.
    source.press(0x41, u'A');
    source.press(0x31, u'!');
    keys.update();
    EXPECT_EQ(keys.typedChar(0x41), u'A');
    EXPECT_EQ(keys.typedChar(0x31), u'!');
    EXPECT_EQ(keys.typedChar(0x42), 0);
    keys.update();  // still held, typed nothing new
    EXPECT_TRUE(keys.isDown(0x41));
    EXPECT_EQ(keys.typedChar(0x41), 0);
    EXPECT_EQ(keys.typedChar(0x31), 0);
}

// Text input events pair with the press before them; a repeat, a character outside the BMP or text
// with no press in that poll gives no character.
TEST_F(SdlInputTest, TypedCharPairsTextWithThePressBeforeIt) {
    const QX::KeyboardDevice& k = *input.keyboard();
    // Pushes one text event. The text is UTF-8, and SDL_strlcpy cuts it to the event's fixed
    // buffer and ends it with a zero.
    const auto text = [](const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
        SDL_PushEvent(&e);
    };
    // The order in the queue decides the pairing: "a" goes to the A key and the e-acute to the 1
    // key, because each follows that key's press.
    key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
    text("a");
    key(SDL_KEYDOWN, SDL_SCANCODE_1, SDLK_1);
    text("\xc3\xa9");  // e-acute
    text("x");         // a second text of the same press is not its character
    frame();
    EXPECT_EQ(k.typedChar(0x41), u'a');
    EXPECT_EQ(k.typedChar(0x31), u'\u00e9');

    frame();  // nothing new: both reset
    EXPECT_EQ(k.typedChar(0x41), 0);
    EXPECT_EQ(k.typedChar(0x31), 0);

    text("z");  // no press in this poll
    frame();
    EXPECT_EQ(k.typedChar(0x41), 0);
    EXPECT_EQ(k.typedChar(0x31), 0);

    // Needs two UTF-16 units, which a single char16_t cannot hold. The key therefore counts as
    // pressed, but its character is 0.
    key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a);
    key(SDL_KEYDOWN, SDL_SCANCODE_B, SDLK_b);
    text("\xf0\x9f\x98\x80");  // outside the BMP
    frame();
    EXPECT_TRUE(k.wasPressed(0x42));
    EXPECT_EQ(k.typedChar(0x42), 0);

    // B is still down from before, so this event is an auto-repeat and not a press; the text after
    // it finds no press to belong to.
    SDL_Event repeat{};
    repeat.type = SDL_KEYDOWN;
    repeat.key.keysym.scancode = SDL_SCANCODE_B;
    repeat.key.keysym.sym = SDLK_b;
    repeat.key.repeat = 1;
    SDL_PushEvent(&repeat);
    text("b");
    frame();
    EXPECT_EQ(k.typedChar(0x42), 0);
}

// Released and pressed again within one poll: the second press shows in the next poll with its text.
TEST_F(SdlInputTest, ADeferredPressKeepsItsCharacterUntilItShows) {
    const QX::KeyboardDevice& k = *input.keyboard();
    // The first press has no text, so any character seen later can only come from the second one.
    key(SDL_KEYDOWN, SDL_SCANCODE_C, SDLK_c);
    frame();
    ASSERT_TRUE(k.wasPressed(0x43));
    // The key-up is shown in the next poll and the second key-down in the one after it. The text
    // belongs to that key-down and has to wait with it.
    key(SDL_KEYUP, SDL_SCANCODE_C, SDLK_c);
    key(SDL_KEYDOWN, SDL_SCANCODE_C, SDLK_c);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, "C", sizeof e.text.text);
    SDL_PushEvent(&e);
    frame();
    EXPECT_TRUE(k.wasReleased(0x43));
    // The character must not appear early, together with the release.
    EXPECT_EQ(k.typedChar(0x43), 0);
    frame();
    EXPECT_TRUE(k.wasPressed(0x43));
    EXPECT_EQ(k.typedChar(0x43), u'C');
    // Once shown, the delayed character lasts one poll like any other.
    frame();
    EXPECT_EQ(k.typedChar(0x43), 0);
}
