// The text edit: keys, typed characters, the caption's text and the caret.
#include "ui/ui_text_edit.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/function.h"
#include "input/input_manager_win_mac.h"
#include "script/lua_script_2.h"
#include "text/ui_font.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"

namespace QX {

namespace {

constexpr uint32_t kBackspace = 0x08, kEnter = 0x0D, kLeft = 0x25, kRight = 0x27, kDelete = 0x2E;

}  // namespace

UITextEdit::UITextEdit(std::string name, UIWidget* parent) : UIWidget(std::move(name), parent) {}

UITextEdit::~UITextEdit() {
    // Out of the event queue before the list it points at goes.
    if (UIManager* ui = UIManager::instancePtr()) ui->forgetWidget(this);
    for (IFunction* f : listeners) delete f;
}

void UITextEdit::addEventListener(const std::string& event, IFunction* listener) {
    if (event != "textEntered") {
        delete listener;
        return;
    }
    // The list owns its listeners and the destructor deletes each entry, so a pointer held twice
    // would be deleted twice.
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) listeners.push_back(listener);
}

// Returns 1 for a message the edit has dealt with and 0 for one it leaves alone. Mouse codes are
// compared whole; a key message also carries its key in the upper half.
int32_t UITextEdit::processMessage(int32_t code) {
    UIManager* ui = UIManager::instancePtr();
    if (code == static_cast<int32_t>(UIMessage::MouseHeld)) {
        const auto* pc = ui ? dynamic_cast<const UIPCController*>(&ui->controller()) : nullptr;
        // The point where the press began decides, so a drag that started elsewhere and moves over
        // the edit does not capture it.
        if (!pc || !isPointInside(pc->pressPos)) return 0;
        // A capture held by another widget is left in place, and the release below clears only
        // this widget's own.
        if (!ui->getCaptured()) ui->setCaptured(this);
        return 1;
    }
    if (code == static_cast<int32_t>(UIMessage::MouseReleased)) {
        if (ui && ui->getCaptured() == this) ui->setCaptured(nullptr);
        return 1;
    }
    // The low 16 bits name the message and the high 16 the key: 0x25 in the high half is the left
    // arrow. The cast to unsigned before the shift keeps a set top bit from spreading into the key
    // code.
    if ((code & 0xFFFF) != static_cast<int32_t>(UIMessage::KeyPressed)) return 0;
    const uint32_t vk = static_cast<uint32_t>(code) >> 16;
    // Characters first: in one poll they were most likely typed before the editing key.
    typePolledKeys();
    switch (vk) {
        case kBackspace:
            deleteBackward();
            break;
        case kDelete:
            deleteForward();
            break;
        case kEnter:
            // The listeners are not called here. The queue gets a pointer to the list itself, so
            // the list has to outlive the queued event.
            if (ui) ui->queueEvent(this, &listeners);
            break;
        case kLeft:
            if (cursor > 0) --cursor;
            break;
        case kRight:
            // The caret may stand after the last character but no further: with a text of 3
            // characters it stops at 3.
            if (caption) cursor = std::min<uint32_t>(cursor + 1, static_cast<uint32_t>(caption->text().size()));
            break;
        default:
            break;
    }
    return 1;
}

void UITextEdit::load(LuaScript& script) {
    UIWidget::load(script);
    uint32_t length = 0;
    // initCaption sizes the edit from maxLength, so the value has to be read before the caption is
    // first resolved; a later change limits typing but does not resize the edit.
    if (script.readUnsigned("maxLength", length)) maxLength = std::min(length, kMaxLengthLimit);
    double filter = 0.0;
    if (script.readNumber("filterSpecialCharacters", filter)) filterSpecialCharacters = std::trunc(filter) != 0.0;
}

void UITextEdit::initCaption() {
    caption = dynamic_cast<UILabel*>(findChild("caption"));
    if (caption && caption->font()) {
        const UIFont& font = *caption->font();
        const float w = font.getTextWidth(WString(maxLength, static_cast<char16_t>(font.widestChar)), caption->xcoeff);
        const float h = font.tallestHeight;
        size = Vector2f(w, h);
        // Moving the edit back by half its size and the caption forward by the same amount cancels
        // out. With w = 200 an edit at x = 400 goes to 300 and a caption at 0 goes to 100, still
        // 400 on the screen.
        position.x -= w / 2.0f;
        position.y -= h / 2.0f;
        caption->position.x += w / 2.0f;
        caption->position.y += h / 2.0f;
    }
    // Set even when no caption was found, so resolveCaption does not search the tree again at each
    // key and frame.
    captionResolved = 1;
}

WString UITextEdit::getText() {
    resolveCaption();
    return caption ? caption->text() : WString();
}

void UITextEdit::typeKey(uint8_t vk) {
    const InputManager* input = InputManager::instancePtr();
    const KeyboardDevice* keyboard = input ? input->keyboard() : nullptr;
    // Without a keyboard the character is 0, which insertChar ignores.
    const char16_t c = keyboard ? keyboard->typedChar(vk) : 0;
    insertChar(c);
}

void UITextEdit::typePolledKeys() {
    const InputManager* input = InputManager::instancePtr();
    const KeyboardDevice* keyboard = input ? input->keyboard() : nullptr;
    // A second key message from the same poll stops here; otherwise two keys pressed together
    // would type "ab" twice, once for each message.
    if (!keyboard || typedPoll == keyboard->pollCount() + 1) return;
    typedPoll = keyboard->pollCount() + 1;
    for (const Platform::TypedKey& t : keyboard->typedKeys()) {
        // The space key types nothing; its space is not let in by the process key either.
        if (isAcceptedKey(t.vk) && !(t.vk == Platform::VK::ProcessKey && t.c == u' ')) insertChar(t.c);
    }
}

void UITextEdit::insertChar(char16_t c) {
    if (c == 0) return;
    if (filterSpecialCharacters && isSpecialCharacter(c)) return;
    resolveCaption();
    if (!caption) return;
    // The edit works on a copy and hands it back through setText, so a refused character leaves
    // the caption untouched.
    WString text = caption->text();
    if (text.size() >= maxLength) return;
    // Past the end (the owner shortened the text) the character goes at the end.
    const size_t at = std::min<size_t>(cursor, text.size());
    text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
    cursor = static_cast<uint32_t>(at + 1);
    caption->setText(text);
}

void UITextEdit::deleteBackward() {
    resolveCaption();
    if (!caption) return;
    WString text = caption->text();
    if (text.empty()) {
        cursor = 0;  // an owner emptied the text: nothing before the caret
        return;
    }
    // With the caret at the start there is nothing to delete, and the subtraction below would wrap
    // around.
    if (cursor == 0) return;
    // A caret past the end counts as standing at the end: with cursor 5 and the text "abc", at is
    // 2, the "c" goes and the cursor becomes 2.
    const size_t at = std::min<size_t>(cursor, text.size()) - 1;
    text.erase(at, 1);
    cursor = static_cast<uint32_t>(at);
    caption->setText(text);
}

void UITextEdit::deleteForward() {
    resolveCaption();
    if (!caption || cursor >= caption->text().size()) return;
    WString text = caption->text();
    // The caret stays where it is, since the rest of the text moves up to it.
    text.erase(cursor, 1);
    caption->setText(text);
}

bool UITextEdit::isAcceptedKey(uint8_t vk) {
    return (vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A) || (vk >= 0x61 && vk <= 0x7A) || vk >= 0x80;
}

// For example "_" (0x5F) and "@" (0x40) are special, while a space (0x20) and "é" (0xE9) are not.
bool UITextEdit::isSpecialCharacter(char16_t c) {
    return c <= 0x1F || (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
}

void UITextEdit::renderOverlay() {
    resolveCaption();
    if (!caption || !caption->font()) return;
    UIFont& font = *caption->font();
    // The timer gains 2 a second, so its whole part changes every half second: the caret is hidden
    // from 0 to 0.5 s and shown from 0.5 to 1 s. While hidden it is still drawn, with alpha 0.
    const bool on = (static_cast<int64_t>(std::trunc(blinkTimer)) & 1) != 0;
    font.color = Color::fromFloats(tint.r() / 255.0f, tint.g() / 255.0f, tint.b() / 255.0f,
                                   tint.a() / 255.0f * alpha * (on ? 1.0f : 0.0f));
    const WString& text = caption->text();
    // The caption's text can be shortened from outside, so the caret is pulled back to its end
    // before it is measured.
    cursor = std::min<uint32_t>(cursor, static_cast<uint32_t>(text.size()));
    const float wAll = font.getTextWidth(text, caption->xcoeff);
    const float wBefore = font.getTextWidth(text.substr(0, cursor), caption->xcoeff);
    const UIFont::Glyph* bar = font.glyphFor(u'|');
    const float wBar = bar ? bar->step() : 0.0f;
    // The text is taken as centred in the caption, and the bar is centred on the insertion point.
    // With a caption 200 wide, a text of 80, 30 of it before the caret and a bar of 4, x is 100 -
    // 40 + 30 - 2 = 88.
    const float x = caption->size.x / 2.0f - wAll / 2.0f + wBefore - wBar / 2.0f;
    const Vector2f at = caption->getAbsolutePosition();
    const Rect clip(clipRect.left, clipRect.top, clipRect.right, clipRect.bottom);
    font.drawText(clip, Vector2f(at.x + x, at.y), std::string("|"), false, 0, 1, caption->xcoeff, caption->ycoeff,
                  clipEnabled != 0, caption->size);
}

void registerTextEditKind(UIManager& ui) {
    ui.registerWidgetKind(
        "UITextEdit",
        [](LuaScript&, const std::string& id, UIWidget* parent) { return std::make_unique<UITextEdit>(id, parent); },
        [](LuaScript& script, UIWidget& w) { linkCaption(script, w); });
}

}  // namespace QX
