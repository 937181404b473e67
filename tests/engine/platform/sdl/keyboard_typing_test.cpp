// Typing through SDL's event queue in the orders an X server delivers it: every character reaches the
// keyboard device once, in order, in a poll where some key is newly pressed (so the UI hears it).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "input/input_manager_win_mac.h"
#include "platform/sdl/keyboard.h"
#include "platform/sdl/mouse.h"
#include "platform/sdl/window.h"

namespace {

// Lists of Ev values describe a key sequence. push turns a key or text entry into an SDL event on
// the queue. A Poll entry stands for a frame, which empties the queue through takeEvent and then
// updates the keyboard once. play runs a whole list and joins what the frames typed into one
// string. The input manager lives as long as the fixture, so a test that plays several lists has
// to reset the keyboard between them.
struct Ev {
    enum Kind { Down, Up, Repeat, Text, Poll } kind;
    SDL_Scancode code = SDL_SCANCODE_UNKNOWN;
    SDL_Keycode sym = 0;
    const char* text = "";
};

Ev down(SDL_Scancode c, SDL_Keycode s) { return {Ev::Down, c, s, ""}; }
Ev up(SDL_Scancode c, SDL_Keycode s) { return {Ev::Up, c, s, ""}; }
Ev repeat(SDL_Scancode c, SDL_Keycode s) { return {Ev::Repeat, c, s, ""}; }
Ev text(const char* utf8) { return {Ev::Text, SDL_SCANCODE_UNKNOWN, 0, utf8}; }
Ev poll() { return {Ev::Poll, SDL_SCANCODE_UNKNOWN, 0, ""}; }

class KeyboardTypingTest : public ::testing::Test {
protected:
    // The driver has to be in the environment before SDL_Init, which is where SDL picks its video
    // driver. The last argument of setenv replaces a value that is already set, so a developer's
    // own setting does not open a real display.
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }
    // The two resets are free functions, not members of the fixture, so they clear state that a
    // new fixture object would not. They run before startDevices so that the devices start from
    // the cleared state.
    void SetUp() override {
        QX::Platform::resetMouse();
        QX::Platform::resetKeyboard();
        SDL_StartTextInput();
        input.startDevices();
    }

    // Must not be given a Poll entry: the else branch would queue it as a press of an unknown key.
    // play sorts those out first.
    static void push(const Ev& ev) {
        SDL_Event e{};
        if (ev.kind == Ev::Text) {
            e.type = SDL_TEXTINPUT;
            // The copy is bounded by the event's own array and ends in a zero. One event can carry
            // several characters: the input method case sends six UTF-8 bytes that make two.
            SDL_strlcpy(e.text.text, ev.text, sizeof e.text.text);
        } else {
            e.type = ev.kind == Ev::Up ? SDL_KEYUP : SDL_KEYDOWN;
            e.key.state = ev.kind == Ev::Up ? SDL_RELEASED : SDL_PRESSED;
            // SDL reports a held key as further key-down events marked as repeats, so Repeat
            // shares type and state with Down and differs in this field.
            e.key.repeat = ev.kind == Ev::Repeat ? 1 : 0;
            e.key.keysym.scancode = ev.code;
            e.key.keysym.sym = ev.sym;
        }
        // SDL copies the event into its queue, so the local variable may go out of scope.
        SDL_PushEvent(&e);
    }
    // Everything pushed since the last frame falls into one poll, because the queue is emptied
    // before the single update. The window messages are dropped, as these tests look at the
    // keyboard alone.
    void frame() {
        std::vector<QX::Platform::WindowMessage> messages;
        while (QX::Platform::takeEvent(messages)) {
        }
        input.keyboard()->update();
    }
    bool anyPressed() const {
        for (int k = 0; k < 256; ++k) {
            if (input.keyboard()->wasPressed(static_cast<uint8_t>(k))) return true;
        }
        return false;
    }
    // Runs the events with a frame at every poll mark and a few more after; returns what was typed.
    std::u16string play(const std::vector<Ev>& events) {
        std::u16string typed;
        // One poll: the press check runs when the poll typed something, so an empty poll needs no
        // new key. EXPECT lets the run go on after a failure, and the full text is still compared.
        const auto collect = [&] {
            frame();
            const auto& keys = input.keyboard()->typedKeys();
            if (!keys.empty()) {
                EXPECT_TRUE(anyPressed()) << "typed in a poll with no new press";
            }
            for (const QX::Platform::TypedKey& t : keys) typed += t.c;
        };
        for (const Ev& e : events) {
            if (e.kind == Ev::Poll) {
                collect();
            } else {
                push(e);
            }
        }
        // Events after the last poll mark are still in the queue, so at least one more frame is
        // needed. The others leave room for characters that come out in later polls.
        for (int i = 0; i < 6; ++i) collect();
        return typed;
    }

    QX::InputManager input{nullptr};
};

constexpr SDL_Scancode kShift = SDL_SCANCODE_LSHIFT;

TEST_F(KeyboardTypingTest, EveryTypedCharacterArrivesOnceInOrder) {
    struct Case {
        const char* what;
        std::vector<Ev> events;
        std::u16string typed;
    };
    // In the case with Shift in one poll, the first frame reads the Shift press, the second reads
    // E with its text, and the releases wait for the closing frames. The text-only cases push no
    // key event at all, yet play still demands a new press in the poll that types them.
    const std::vector<Case> cases = {
        {"a tap inside one frame", {down(SDL_SCANCODE_E, 'e'), text("e"), up(SDL_SCANCODE_E, 'e')}, u"e"},
        {"Shift and a letter inside one frame",
         {down(kShift, SDLK_LSHIFT), down(SDL_SCANCODE_E, 'e'), text("E"), up(SDL_SCANCODE_E, 'e'),
          up(kShift, SDLK_LSHIFT)},
         u"E"},
        {"Shift in one poll, the letter in the next",
         {down(kShift, SDLK_LSHIFT), poll(), down(SDL_SCANCODE_E, 'e'), text("E"), poll(), up(SDL_SCANCODE_E, 'e'),
          up(kShift, SDLK_LSHIFT)},
         u"E"},
        {"a word typed faster than the frames",
         {down(kShift, SDLK_LSHIFT), down(SDL_SCANCODE_E, 'e'), text("E"), up(SDL_SCANCODE_E, 'e'),
          up(kShift, SDLK_LSHIFT), down(SDL_SCANCODE_V, 'v'), text("v"), up(SDL_SCANCODE_V, 'v'),
          down(SDL_SCANCODE_E, 'e'), text("e"), up(SDL_SCANCODE_E, 'e')},
         u"Eve"},
        {"the same key twice inside one frame",
         {down(SDL_SCANCODE_O, 'o'), text("o"), up(SDL_SCANCODE_O, 'o'), down(SDL_SCANCODE_O, 'o'), text("o"),
          up(SDL_SCANCODE_O, 'o')},
         u"oo"},
        {"the press in one poll, its text in the next",
         {down(SDL_SCANCODE_Z, 'z'), poll(), text("z"), up(SDL_SCANCODE_Z, 'z')},
         u"z"},
        {"a late text, then the next key",
         {down(SDL_SCANCODE_Z, 'z'), poll(), text("z"), up(SDL_SCANCODE_Z, 'z'), down(SDL_SCANCODE_A, 'a'), text("a"),
          up(SDL_SCANCODE_A, 'a')},
         u"za"},
        {"a national key",
         {down(SDL_SCANCODE_APOSTROPHE, 0xE4), text("\xc3\xa4"), up(SDL_SCANCODE_APOSTROPHE, 0xE4)},
         u"\u00e4"},
        {"AltGr with a letter",
         {down(SDL_SCANCODE_RALT, SDLK_RALT), down(SDL_SCANCODE_L, 'l'), text("\xc5\x82"), up(SDL_SCANCODE_L, 'l'),
          up(SDL_SCANCODE_RALT, SDLK_RALT)},
         u"\u0142"},
        {"a key with no code of its own",
         {down(SDL_SCANCODE_UNKNOWN, 0), text("\xc3\xb6"), up(SDL_SCANCODE_UNKNOWN, 0)},
         u"\u00f6"},
        {"an input method's text of two characters", {text("\xe6\x97\xa5\xe6\x9c\xac")}, u"\u65e5\u672c"},
        {"two lone texts in following polls", {text("x"), poll(), text("y")}, u"xy"},
        {"a held key's repeats type nothing more",
         {down(SDL_SCANCODE_K, 'k'), text("k"), poll(), repeat(SDL_SCANCODE_K, 'k'), text("k"), poll(),
          up(SDL_SCANCODE_K, 'k')},
         u"k"},
    };
    // All cases share one input manager, so the reset keeps a key or character of one case out of
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QX::Platform::resetKeyboard();
        input.startDevices();
        EXPECT_EQ(play(c.events), c.typed);
        // Each press in the table has its release, so a code still down here is stuck, modifiers
        // included. This also covers presses reported for text that came without a key.
        for (int k = 0; k < 256; ++k) EXPECT_FALSE(input.keyboard()->isDown(static_cast<uint8_t>(k))) << k;
    }
}

// The character keeps the key that typed it, so a reader can tell a letter from the space bar.
TEST_F(KeyboardTypingTest, TypedKeysNameTheirKeys) {
    // Nothing is released, so both characters come from presses in a single frame. Shift types
    // nothing, which is why three presses give two entries. The codes are Windows virtual keys:
    // 0x45 is E for either case of the letter, 0x20 the space bar, 0x10 Shift.
    push(down(kShift, SDLK_LSHIFT));
    push(down(SDL_SCANCODE_E, 'e'));
    push(text("E"));
    push(down(SDL_SCANCODE_SPACE, ' '));
    push(text(" "));
    frame();
    const auto& keys = input.keyboard()->typedKeys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].vk, 0x45);
    EXPECT_EQ(keys[0].c, u'E');
    EXPECT_EQ(keys[1].vk, 0x20);
    EXPECT_TRUE(input.keyboard()->wasPressed(0x10));
    EXPECT_TRUE(input.keyboard()->wasPressed(0x45));
    // No event is waiting now, so the list must be empty: typed keys belong to one poll and do not
    // pile up.
    frame();
    EXPECT_TRUE(input.keyboard()->typedKeys().empty());
}

// Text input is stopped and checked to be off in each round, so the second event cannot pass on
// what the first one switched on. The event takes effect while frame runs.
TEST_F(KeyboardTypingTest, TextInputIsOnAgainWhenTheWindowComesBack) {
    for (Uint8 event : {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_SHOWN}) {
        SDL_StopTextInput();
        ASSERT_FALSE(SDL_IsTextInputActive());
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        SDL_PushEvent(&e);
        frame();
        EXPECT_TRUE(SDL_IsTextInputActive()) << int(event);
    }
}

}  // namespace
