// The one-line text entry: its text is the wide text of its child label "caption", edited by the keys
// the UI controller delivers (typed characters from the keyboard device), with a blinking caret.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/string_utils.h"
#include "ui/ui_widget.h"

namespace QX {

class UILabel;
class UIManager;

class UITextEdit : public UIWidget {
public:
    // Typing stops at maxLength; a larger value in a table is cut to this, the longest text a font
    // lays out.
    static constexpr uint32_t kMaxLengthLimit = 65535;

    UITextEdit(std::string name, UIWidget* parent);
    ~UITextEdit() override;

    // Accepts "textEntered" only; a repeated pointer is kept once. Others are deleted at once.
    void addEventListener(const std::string& event, IFunction* listener) override;
    int32_t processMessage(int32_t code) override;
    int32_t getType() override { return static_cast<int32_t>(UIWidgetKind::TextEdit); }
    // The caret, after the children.
    void renderOverlay() override;
    void update(float dt) override { blinkTimer += 2.0f * dt; }
    void load(LuaScript& script) override;

    // Finds the caption once and sizes the edit to hold maxLength of the font's widest character,
    // centred where it was placed (the caption keeps its place on the screen).
    void initCaption();
    // The caption's text; empty without a caption.
    WString getText();
    void typeKey(uint8_t vk);
    // Types every character of this poll's accepted keys, in the order typed, once a poll: a poll
    // can hold several presses (Shift with a letter, a fast typist) and the key message names one.
    void typePolledKeys();
    void deleteBackward();
    void deleteForward();

    // Letters, digits and codes from 0x80 up; space, the keypad's 0 and control keys are not.
    static bool isAcceptedKey(uint8_t vk);
    // Control characters and ASCII punctuation; space, DEL and codes from 0x80 up are not.
    static bool isSpecialCharacter(char16_t c);

    std::vector<IFunction*> listeners;  // owned
    UILabel* caption = nullptr;
    uint8_t captionResolved = 0;
    uint32_t maxLength = 10;
    float blinkTimer = 0.0f;
    uint32_t cursor = 0;  // characters of the caption's text before the insertion point
    uint8_t filterSpecialCharacters = 0;
    uint64_t typedPoll = 0;  // the keyboard poll last typed (+1; 0 = none yet)

private:
    void insertChar(char16_t c);
    void resolveCaption() {
        if (!captionResolved) initCaption();
    }
};

// Makes "UITextEdit" loadable from UI tables, with its caption label.
void registerTextEditKind(UIManager& ui);

}  // namespace QX
