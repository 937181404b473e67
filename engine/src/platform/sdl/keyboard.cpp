// The SDL keyboard turned into the virtual-key table. Key state is kept from the events (SDL resets
// held keys with release events when focus leaves), so scripted events are seen like real ones. A press
// or a release since the last read is latched, so a tap shorter than a frame is still read: down in one
// frame, up in the next. Typed characters are also kept in the order typed, so a frame with several
// presses (Shift and a letter together) loses none; text that belongs to no press shown is typed
// with a tap of the process key.
#include "platform/sdl/keyboard.h"

#include <SDL.h>

#include <array>

#include "base/string_utils.h"
#include "platform/sdl/sdl_window.h"

namespace QX::Platform {

namespace {

struct KeyboardState {
    std::array<uint8_t, SDL_NUM_SCANCODES> heldVk{};  // the code each held key had when pressed; 0 = up
    std::array<bool, 256> pressedSinceRead{};         // by code
    std::array<bool, 256> releasedSinceRead{};
    std::array<bool, 256> reported{};         // down in the last table read
    std::array<char16_t, 256> pendingText{};  // by code, typed since the last table read
    std::array<char16_t, 256> frameTextByVk{};
    std::vector<TypedKey> pendingKeys;  // typed since the last read, in order
    std::vector<TypedKey> frameKeys;
    std::u16string pending;
    std::u16string frame;
    uint8_t lastPressedVk = 0;  // the key whose press text input belongs to; 0 after a repeat
    bool afterRepeat = false;   // text now is a held key's repeat, which types nothing
};

// More typed and unread characters than any frame can hold are dropped (a window left unread).
constexpr size_t kMaxPendingKeys = 1024;

KeyboardState gKeys;

uint8_t keypadCode(int scancode, bool numLock) {
    if (numLock) {
        if (scancode == SDL_SCANCODE_KP_0) return 0x60;
        if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
            return 0x61 + (scancode - SDL_SCANCODE_KP_1);
        if (scancode == SDL_SCANCODE_KP_PERIOD) return 0x6E;
        return 0;
    }
    // Without Num Lock the keypad moves the caret, as the navigation block does.
    static constexpr uint8_t kNavigation[9] = {0x23, 0x28, 0x22, 0x25, 0x0C, 0x27, 0x24, 0x26, 0x21};
    if (scancode == SDL_SCANCODE_KP_0) return 0x2D;
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return kNavigation[scancode - SDL_SCANCODE_KP_1];
    if (scancode == SDL_SCANCODE_KP_PERIOD) return 0x2E;
    return 0;
}

class SdlKeyboard : public KeySource {
public:
    void readKeyTable(uint8_t table[256]) override {
        const bool processKeyWasDown = gKeys.reported[VK::ProcessKey];
        std::array<bool, 256> held{};
        for (uint8_t vk : gKeys.heldVk) {
            if (vk) held[vk] = true;
        }
        for (int i = 0; i < 256; ++i) {
            // Down last time: a release since then shows now, even when the key went down again (that
            // press shows next time). Up last time: a press since then shows now.
            const bool down =
                gKeys.reported[i] ? held[i] && !gKeys.releasedSinceRead[i] : held[i] || gKeys.pressedSinceRead[i];
            gKeys.reported[i] = down;
            table[i] = down ? 0x80 : 0;
        }
        // A press that shows only next time (released and pressed again since the last read) keeps
        // its typed character until then.
        std::array<char16_t, 256> deferredText{};
        for (int i = 0; i < 256; ++i) {
            if (held[i] && !table[i] && gKeys.pressedSinceRead[i]) deferredText[i] = gKeys.pendingText[i];
        }
        gKeys.pressedSinceRead.fill(false);
        gKeys.releasedSinceRead.fill(false);
        // Text of no press: the process key taps (down in one read, up in the next) for it.
        bool haveLoneText = false;
        for (const TypedKey& t : gKeys.pendingKeys) haveLoneText |= t.vk == VK::ProcessKey;
        if (haveLoneText && !processKeyWasDown) {
            table[VK::ProcessKey] = 0x80;
            gKeys.reported[VK::ProcessKey] = true;
        }
        // The characters whose press shows now; from the first that waits on, all wait, to keep the order.
        gKeys.frameKeys.clear();
        size_t shown = 0;
        for (const TypedKey& t : gKeys.pendingKeys) {
            const bool showsNow = t.vk == VK::ProcessKey ? table[VK::ProcessKey] != 0 : !deferredText[t.vk];
            if (!showsNow) break;
            gKeys.frameKeys.push_back(t);
            ++shown;
        }
        gKeys.pendingKeys.erase(gKeys.pendingKeys.begin(),
                                gKeys.pendingKeys.begin() + static_cast<std::ptrdiff_t>(shown));
        // The generic modifiers are down while either side is.
        if (table[VK::LShift] | table[VK::RShift]) table[VK::Shift] = 0x80;
        if (table[VK::LControl] | table[VK::RControl]) table[VK::Control] = 0x80;
        if (table[VK::LMenu] | table[VK::RMenu]) table[VK::Menu] = 0x80;
        const SDL_Keymod mods = SDL_GetModState();
        if (mods & KMOD_CAPS) table[0x14] |= 0x01;
        if (mods & KMOD_NUM) table[0x90] |= 0x01;
        if (mods & KMOD_SCROLL) table[0x91] |= 0x01;
        gKeys.frame.swap(gKeys.pending);
        gKeys.pending.clear();
        gKeys.frameTextByVk = gKeys.pendingText;
        for (int i = 0; i < 256; ++i) {
            if (deferredText[i]) gKeys.frameTextByVk[i] = 0;
        }
        gKeys.pendingText = deferredText;
        gKeys.lastPressedVk = 0;  // text in a later frame without a new press belongs to no key
    }

    void readTypedChars(char16_t chars[256]) override {
        for (int i = 0; i < 256; ++i) chars[i] = gKeys.frameTextByVk[i];
    }

    void readTypedKeys(const char16_t[256], std::vector<TypedKey>& typed) override { typed = gKeys.frameKeys; }
};

bool isSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

}  // namespace

KeySource& keyboard() {
    static SdlKeyboard source;
    return source;
}

uint8_t virtualKeyFromScancode(int scancode, int keycode, bool numLock) {
    // Letters follow the layout, as Windows' codes do.
    if (keycode >= 'a' && keycode <= 'z') return static_cast<uint8_t>('A' + (keycode - 'a'));
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<uint8_t>('A' + (scancode - SDL_SCANCODE_A));
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return static_cast<uint8_t>('1' + (scancode - SDL_SCANCODE_1));
    if (scancode == SDL_SCANCODE_0) return '0';
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return static_cast<uint8_t>(0x70 + (scancode - SDL_SCANCODE_F1));
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return static_cast<uint8_t>(0x7C + (scancode - SDL_SCANCODE_F13));
    if (const uint8_t pad = keypadCode(scancode, numLock)) return pad;
    switch (scancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
        case SDL_SCANCODE_RETURN2:
            return 0x0D;
        case SDL_SCANCODE_ESCAPE:
            return 0x1B;
        case SDL_SCANCODE_BACKSPACE:
            return 0x08;
        case SDL_SCANCODE_TAB:
            return 0x09;
        case SDL_SCANCODE_SPACE:
            return 0x20;
        case SDL_SCANCODE_MINUS:
            return 0xBD;
        case SDL_SCANCODE_EQUALS:
            return 0xBB;
        case SDL_SCANCODE_LEFTBRACKET:
            return 0xDB;
        case SDL_SCANCODE_RIGHTBRACKET:
            return 0xDD;
        case SDL_SCANCODE_BACKSLASH:
        case SDL_SCANCODE_NONUSHASH:
            return 0xDC;
        case SDL_SCANCODE_SEMICOLON:
            return 0xBA;
        case SDL_SCANCODE_APOSTROPHE:
            return 0xDE;
        case SDL_SCANCODE_GRAVE:
            return 0xC0;
        case SDL_SCANCODE_COMMA:
            return 0xBC;
        case SDL_SCANCODE_PERIOD:
            return 0xBE;
        case SDL_SCANCODE_SLASH:
            return 0xBF;
        case SDL_SCANCODE_NONUSBACKSLASH:
            return 0xE2;
        case SDL_SCANCODE_CAPSLOCK:
            return 0x14;
        case SDL_SCANCODE_PRINTSCREEN:
            return 0x2C;
        case SDL_SCANCODE_SCROLLLOCK:
            return 0x91;
        case SDL_SCANCODE_PAUSE:
            return 0x13;
        case SDL_SCANCODE_INSERT:
            return 0x2D;
        case SDL_SCANCODE_HOME:
            return 0x24;
        case SDL_SCANCODE_PAGEUP:
            return 0x21;
        case SDL_SCANCODE_DELETE:
            return 0x2E;
        case SDL_SCANCODE_END:
            return 0x23;
        case SDL_SCANCODE_PAGEDOWN:
            return 0x22;
        case SDL_SCANCODE_RIGHT:
            return 0x27;
        case SDL_SCANCODE_LEFT:
            return 0x25;
        case SDL_SCANCODE_DOWN:
            return 0x28;
        case SDL_SCANCODE_UP:
            return 0x26;
        case SDL_SCANCODE_NUMLOCKCLEAR:
            return 0x90;
        case SDL_SCANCODE_KP_DIVIDE:
            return 0x6F;
        case SDL_SCANCODE_KP_MULTIPLY:
            return 0x6A;
        case SDL_SCANCODE_KP_MINUS:
            return 0x6D;
        case SDL_SCANCODE_KP_PLUS:
            return 0x6B;
        case SDL_SCANCODE_KP_COMMA:
            return 0x6C;
        case SDL_SCANCODE_CLEAR:
        case SDL_SCANCODE_KP_CLEAR:
            return 0x0C;
        case SDL_SCANCODE_APPLICATION:
            return 0x5D;
        case SDL_SCANCODE_LGUI:
            return 0x5B;
        case SDL_SCANCODE_RGUI:
            return 0x5C;
        case SDL_SCANCODE_LSHIFT:
            return VK::LShift;
        case SDL_SCANCODE_RSHIFT:
            return VK::RShift;
        case SDL_SCANCODE_LCTRL:
            return VK::LControl;
        case SDL_SCANCODE_RCTRL:
            return VK::RControl;
        case SDL_SCANCODE_LALT:
            return VK::LMenu;
        case SDL_SCANCODE_RALT:
            return VK::RMenu;
        case SDL_SCANCODE_HELP:
            return 0x2F;
        case SDL_SCANCODE_SELECT:
            return 0x29;
        case SDL_SCANCODE_EXECUTE:
            return 0x2B;
        case SDL_SCANCODE_SLEEP:
            return 0x5F;
        case SDL_SCANCODE_AC_BACK:
            return 0xA6;
        case SDL_SCANCODE_AC_FORWARD:
            return 0xA7;
        case SDL_SCANCODE_AC_REFRESH:
            return 0xA8;
        case SDL_SCANCODE_AC_STOP:
            return 0xA9;
        case SDL_SCANCODE_AC_SEARCH:
            return 0xAA;
        case SDL_SCANCODE_AC_BOOKMARKS:
            return 0xAB;
        case SDL_SCANCODE_AC_HOME:
            return 0xAC;
        case SDL_SCANCODE_MUTE:
        case SDL_SCANCODE_AUDIOMUTE:
            return 0xAD;
        case SDL_SCANCODE_VOLUMEDOWN:
            return 0xAE;
        case SDL_SCANCODE_VOLUMEUP:
            return 0xAF;
        case SDL_SCANCODE_AUDIONEXT:
            return 0xB0;
        case SDL_SCANCODE_AUDIOPREV:
            return 0xB1;
        case SDL_SCANCODE_AUDIOSTOP:
            return 0xB2;
        case SDL_SCANCODE_AUDIOPLAY:
            return 0xB3;
        case SDL_SCANCODE_MAIL:
            return 0xB4;
        case SDL_SCANCODE_MEDIASELECT:
            return 0xB5;
        case SDL_SCANCODE_APP1:
            return 0xB6;
        case SDL_SCANCODE_APP2:
            return 0xB7;
        case SDL_SCANCODE_LANG1:
            return 0x15;
        case SDL_SCANCODE_LANG2:
            return 0x19;
        default:
            return 0;
    }
}

void noteKeyboardEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN: {
            const int scancode = event.key.keysym.scancode;
            if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) break;
            const bool numLock = (event.key.keysym.mod & KMOD_NUM) != 0;
            const uint8_t vk = virtualKeyFromScancode(scancode, event.key.keysym.sym, numLock);
            if (!gKeys.heldVk[scancode] && vk) gKeys.pressedSinceRead[vk] = true;
            if (!event.key.repeat || !gKeys.heldVk[scancode]) gKeys.heldVk[scancode] = vk;
            // Text that follows a repeat belongs to no press.
            if (vk) gKeys.lastPressedVk = event.key.repeat ? 0 : vk;
            gKeys.afterRepeat = event.key.repeat != 0;
            break;
        }
        case SDL_KEYUP: {
            const int scancode = event.key.keysym.scancode;
            if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) break;
            if (const uint8_t vk = gKeys.heldVk[scancode]) gKeys.releasedSinceRead[vk] = true;
            gKeys.heldVk[scancode] = 0;
            break;
        }
        case SDL_TEXTINPUT: {
            const WString text = toWideString(std::string(event.text.text));
            gKeys.pending += text;
            // Only the first text after a press is that press's character; half a surrogate pair is none.
            const uint8_t vk = gKeys.lastPressedVk;
            gKeys.lastPressedVk = 0;
            if (gKeys.afterRepeat) break;
            size_t next = 0;
            if (!text.empty() && vk && !gKeys.pendingText[vk] && !isSurrogate(text.front())) {
                gKeys.pendingText[vk] = text.front();
                if (gKeys.pendingKeys.size() < kMaxPendingKeys) gKeys.pendingKeys.push_back({vk, text.front()});
                next = 1;
            }
            // The rest, or text with no press before it in this poll (an input method's, a key with
            // no code, or text that came a poll after its press), is typed on its own.
            for (; next < text.size(); ++next) {
                if (isSurrogate(text[next]) || gKeys.pendingKeys.size() >= kMaxPendingKeys) continue;
                gKeys.pendingKeys.push_back({VK::ProcessKey, text[next]});
            }
            break;
        }
        case SDL_WINDOWEVENT:
            // Typed characters need text input on; make sure it is whenever the window comes back.
            if ((event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.window.event == SDL_WINDOWEVENT_SHOWN) &&
                !SDL_IsTextInputActive())
                SDL_StartTextInput();
            break;
        default:
            break;
    }
}

char16_t translateKey(uint8_t vk) { return gKeys.frameTextByVk[vk]; }

const std::u16string& frameText() { return gKeys.frame; }

void resetKeyboard() { gKeys = KeyboardState{}; }

}  // namespace QX::Platform
