// The text edit: key scripts give text and cursor, typed characters come from the keyboard device,
// the length limit and the filter, Enter's listeners, the caption sizing and the caret's blink and place.
#include "ui/ui_text_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/function.h"
#include "engine/ui/ui_kinds_world.h"
#include "input/input_manager_win_mac.h"
#include "platform/sdl/mouse.h"
#include "script/lex_binder.h"
#include "support/font_fixtures.h"
#include "support/scripted_keys.h"
#include "text/ui_font.h"
#include "text/ui_font_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"

namespace {

class StillMouse : public QX::Platform::MouseSource {
public:
    bool read(QX::Platform::MouseState&) override { return false; }
    void cursorPosition(int& x, int& y) override { x = y = 0; }
};

class Counter : public QX::IFunction {
public:
    explicit Counter(int* count) : count(count) {}
    void call() override { ++*count; }
    int* count;
};

constexpr uint8_t kBack = 0x08, kEnter = 0x0D, kLeft = 0x25, kRight = 0x27, kDelete = 0x2E, kShift = 0x10;

int32_t keyCode(uint32_t vk, int32_t kind = 4) { return static_cast<int32_t>(vk << 16) | kind; }

class UITextEditTest : public ::testing::Test {
protected:
    UITextEditTest() : input(nullptr) {
        world.addMonospaceFont("system_font_fnt");
        input.startDevices(&mouseSource, &keys);
        root = new QX::UIWidget("root", nullptr);
        root->size = {800, 600};
        ui.registerRoot(root);
        edit = new QX::UITextEdit("edit", root);
        edit->position = {300, 200};
        edit->size = {100, 20};
        root->insertChild(0, edit);
    }

    // A new edit in place of the old one.
    void renewEdit() {
        delete edit;
        edit = new QX::UITextEdit("edit", root);
        edit->position = {300, 200};
        edit->size = {100, 20};
        root->insertChild(0, edit);
    }

    // A caption with the test font (10 × 20 cells), boxed like the loader boxes it.
    QX::UILabel* addCaption(QX::Vector2f box = {100, 20}) {
        auto* label = new QX::UILabel("caption", edit);
        label->adoptFont(world.fonts->getFont("system_font_fnt"));
        label->size = box;
        edit->insertChild(0, label);
        return label;
    }

    // One key press: the poll sees the key down with the character it typed, the edit hears the
    // press, then the key goes up again.
    void press(uint8_t vk, char16_t typed = 0) {
        keys.press(vk, typed);
        input.keyboard()->update();
        EXPECT_EQ(edit->processMessage(keyCode(vk)), 1);
        keys.table[vk] = 0;
        input.keyboard()->update();
    }
    void type(const std::u16string& text) {
        for (char16_t c : text) {
            const char16_t upper = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
            press(static_cast<uint8_t>(upper), c);
        }
    }

    QX::UIPCController& controller() { return static_cast<QX::UIPCController&>(ui.controller()); }

    QXTest::FontWorld world;
    QX::LexBindedFunctionManager actions;
    StillMouse mouseSource;
    QXTest::ScriptedKeys keys;
    QX::InputManager input;
    QX::UIManager ui;
    QX::UIWidget* root = nullptr;
    QX::UITextEdit* edit = nullptr;
};

TEST_F(UITextEditTest, KeyScriptsGiveTextAndCursor) {
    struct Step {
        uint8_t vk;
        char16_t typed;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::u16string text;
        uint32_t cursor;
    };
    const std::vector<Case> cases = {
        {"insert before the caret", {{'A', u'a'}, {'B', u'b'}, {kLeft, 0}, {'C', u'c'}}, u"acb", 2},
        {"Right at the end stays", {{'A', u'a'}, {kRight, 0}, {kRight, 0}}, u"a", 1},
        {"Left at 0 stays", {{'A', u'a'}, {kLeft, 0}, {kLeft, 0}}, u"a", 0},
        {"Delete at the end does nothing", {{'A', u'a'}, {kDelete, 0}}, u"a", 1},
        {"Backspace at 0 does nothing", {{'A', u'a'}, {kLeft, 0}, {kBack, 0}}, u"a", 0},
        {"Delete before the caret's character",
         {{'A', u'a'}, {'B', u'b'}, {kLeft, 0}, {kLeft, 0}, {kDelete, 0}},
         u"b",
         0},
        {"Backspace in the middle", {{'A', u'a'}, {'B', u'b'}, {'C', u'c'}, {kLeft, 0}, {kBack, 0}}, u"ac", 1},
        {"space and keypad 0 type nothing", {{0x20, u' '}, {0x60, u'0'}}, u"", 0},
        {"function keys type nothing", {{0x70, 0}, {0x7A, 0}}, u"", 0},
        {"an accepted key that typed nothing", {{'Q', 0}}, u"", 0},
        {"keypad digits and codes from 0x80 type", {{0x61, u'1'}, {0xC0, u'\u00f6'}}, u"1\u00f6", 2},
        {"Shift's character comes from the layout", {{'A', u'A'}, {'1', u'!'}}, u"A!", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        renewEdit();
        addCaption();
        for (const Step& s : c.steps) press(s.vk, s.typed);
        EXPECT_EQ(edit->getText(), c.text);
        EXPECT_EQ(edit->cursor, c.cursor);
    }
}

TEST_F(UITextEditTest, TheFieldStopsAtMaxLengthAndBackspaceFreesAPlace) {
    addCaption();
    type(u"abcdefghij");
    ASSERT_EQ(edit->getText(), u"abcdefghij");
    press('K', u'k');
    EXPECT_EQ(edit->getText(), u"abcdefghij");
    EXPECT_EQ(edit->cursor, 10u);
    press(kBack);
    press('K', u'k');
    EXPECT_EQ(edit->getText(), u"abcdefghik");
}

TEST_F(UITextEditTest, TheFilterRefusesControlAndPunctuation) {
    edit->filterSpecialCharacters = 1;
    addCaption();
    press(kShift);  // Shift alone types nothing
    press('1', u'!');
    press(0xBA, u';');
    press(0xDB, u'[');
    press(0xC0, u'~');
    EXPECT_EQ(edit->getText(), u"");
    type(u"a9");
    press(0xDE, u'\u00e4');
    press(0xE2, u'\u20ac');
    EXPECT_EQ(edit->getText(), u"a9\u00e4\u20ac");

    for (char16_t c : {u'\0', u'\x1f', u'!', u'/', u':', u'@', u'[', u'`', u'{', u'~'})
        EXPECT_TRUE(QX::UITextEdit::isSpecialCharacter(c)) << int(c);
    for (char16_t c : {u' ', u'0', u'9', u'A', u'Z', u'a', u'z', u'\x7f', u'\x80', u'\xffff'})
        EXPECT_FALSE(QX::UITextEdit::isSpecialCharacter(c)) << int(c);
}

TEST_F(UITextEditTest, AcceptedKeys) {
    for (int k = 0; k < 256; ++k) {
        const bool accepted =
            (k >= 0x30 && k <= 0x39) || (k >= 0x41 && k <= 0x5A) || (k >= 0x61 && k <= 0x7A) || k >= 0x80;
        EXPECT_EQ(QX::UITextEdit::isAcceptedKey(static_cast<uint8_t>(k)), accepted) << k;
    }
}

// An owner clears the text while the cursor stands at 5: Backspace is safe and the next character
// becomes the whole text with the caret after it.
TEST_F(UITextEditTest, AfterAClearTheCursorComesBack) {
    QX::UILabel* caption = addCaption();
    type(u"hello");
    ASSERT_EQ(edit->cursor, 5u);
    caption->setText(QX::WString());
    press(kBack);
    EXPECT_EQ(edit->getText(), u"");
    EXPECT_EQ(edit->cursor, 0u);

    type(u"hello");
    caption->setText(QX::WString());
    press('X', u'x');
    EXPECT_EQ(edit->getText(), u"x");
    EXPECT_EQ(edit->cursor, 1u);
    press(kBack);
    EXPECT_EQ(edit->getText(), u"");

    // Shortened rather than cleared: Backspace takes the last character and the caret follows.
    type(u"hello");
    caption->setText(QX::WString(u"he"));
    press(kBack);
    EXPECT_EQ(edit->getText(), u"h");
    EXPECT_EQ(edit->cursor, 1u);
}

TEST_F(UITextEditTest, EnterQueuesTheListenersEvenOnAnEmptyText) {
    addCaption();
    int entered = 0;
    int other = 0;
    auto* listener = new Counter(&entered);
    edit->addEventListener("textEntered", listener);
    edit->addEventListener("textEntered", listener);  // kept once
    edit->addEventListener("clicked", new Counter(&other));
    EXPECT_EQ(edit->listeners.size(), 1u);
    press(kEnter);
    EXPECT_EQ(entered, 0);  // queued, run after the dispatch
    ui.runQueuedEvents();
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(other, 0);
}

TEST_F(UITextEditTest, WithoutACaptionOnlyEnterAndLeftDoAnything) {
    int entered = 0;
    edit->addEventListener("textEntered", new Counter(&entered));
    edit->cursor = 2;
    type(u"ab");
    press(kRight);
    press(kDelete);
    press(kBack);
    EXPECT_EQ(edit->getText(), u"");
    EXPECT_EQ(edit->cursor, 2u);
    press(kLeft);
    EXPECT_EQ(edit->cursor, 1u);
    press(kEnter);
    ui.runQueuedEvents();
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(edit->size.x, 100.0f);  // no caption, no resizing
    edit->renderOverlay();
    EXPECT_TRUE(world.takeVertices().empty());
}

TEST_F(UITextEditTest, MessagesOtherThanKeyPressesAnswerZero) {
    addCaption();
    for (int32_t code : {1, 7, 8, keyCode('A', 5), keyCode('A', 6)}) EXPECT_EQ(edit->processMessage(code), 0) << code;
    keys.press('A', u'a');
    input.keyboard()->update();
    EXPECT_EQ(edit->processMessage(keyCode('A', 5)), 0);  // held: types nothing
    EXPECT_EQ(edit->getText(), u"");
}

TEST_F(UITextEditTest, APressInsideTakesTheCaptureAndTheReleaseDropsIt) {
    addCaption();
    controller().pressPos = {310, 205};
    EXPECT_EQ(edit->processMessage(2), 1);
    EXPECT_EQ(ui.getCaptured(), edit);
    EXPECT_EQ(edit->processMessage(3), 1);
    EXPECT_EQ(ui.getCaptured(), nullptr);
    controller().pressPos = {10, 10};
    EXPECT_EQ(edit->processMessage(2), 0);
    EXPECT_EQ(ui.getCaptured(), nullptr);
}

// The edit grows to maxLength of the widest glyph, centred where it was placed; the caption stays.
TEST_F(UITextEditTest, TheCaptionSizesTheEditOnce) {
    edit->maxLength = 8;
    QX::UILabel* caption = addCaption();
    caption->xcoeff = 1.0f;  // spacing 5 per character
    caption->position = {0, 0};
    edit->initCaption();
    EXPECT_EQ(edit->caption, caption);
    EXPECT_FLOAT_EQ(edit->size.x, 8 * 15.0f);
    EXPECT_FLOAT_EQ(edit->size.y, 20.0f);
    EXPECT_FLOAT_EQ(edit->position.x, 300 - 60.0f);
    EXPECT_FLOAT_EQ(edit->position.y, 200 - 10.0f);
    EXPECT_FLOAT_EQ(caption->getAbsolutePosition().x, 300.0f);
    EXPECT_FLOAT_EQ(caption->getAbsolutePosition().y, 200.0f);
    (void)edit->getText();  // resolved: no second move
    EXPECT_FLOAT_EQ(edit->position.x, 240.0f);
}

TEST_F(UITextEditTest, ANonLabelNamedCaptionIsNoCaption) {
    auto* fake = new QX::UIWidget("caption", edit);
    edit->insertChild(0, fake);
    type(u"a");
    EXPECT_EQ(edit->caption, nullptr);
    EXPECT_EQ(edit->getText(), u"");
}

TEST_F(UITextEditTest, TheCaretBlinksAndStandsBetweenCharacters) {
    QX::UILabel* caption = addCaption();
    edit->initCaption();  // 100 × 20 at (250, 190); the caption at (300, 200) in absolute terms
    type(u"abc");
    press(kLeft);
    press(kLeft);
    ASSERT_EQ(edit->cursor, 1u);
    edit->tint = QX::Color::fromBytes(255, 0, 0, 255);
    edit->alpha = 0.5f;

    // Seconds since the blink started: off for half a second, then on for half a second.
    struct Phase {
        float seconds;
        uint32_t alpha;
    };
    for (const Phase p : {Phase{0.0f, 0u}, Phase{0.49f, 0u}, Phase{0.5f, 127u}, Phase{0.99f, 127u}, Phase{1.0f, 0u},
                          Phase{1.5f, 127u}}) {
        SCOPED_TRACE(p.seconds);
        edit->blinkTimer = 0.0f;
        edit->update(p.seconds);
        edit->renderOverlay();
        const std::vector<QX::Vertex> v = world.takeVertices();
        // Off, the transparent caret is never drawn.
        ASSERT_EQ(v.size(), p.alpha ? 4u : 0u);
        if (!p.alpha) continue;
        EXPECT_EQ(v[0].color >> 24, p.alpha);
        EXPECT_EQ((v[0].color >> 16) & 0xFF, 255u);
        EXPECT_EQ(v[0].color & 0xFFFF, 0u);
        // W/2 - wAll/2 + wBefore - wBar/2 = 50 - 15 + 10 - 5.
        const QX::Vector2f at = caption->getAbsolutePosition();
        EXPECT_FLOAT_EQ(v[0].x, at.x + 40.0f);
        EXPECT_FLOAT_EQ(v[0].y, at.y);
    }

    // The timer runs at two a second.
    edit->blinkTimer = 0.0f;
    edit->update(0.3f);
    EXPECT_FLOAT_EQ(edit->blinkTimer, 0.6f);

    // A cursor past a shortened text is brought back by the draw.
    caption->setText(QX::WString(u"a"));
    edit->cursor = 5;
    edit->blinkTimer = 1.0f;  // shown: an off caret draws nothing
    edit->renderOverlay();
    EXPECT_EQ(edit->cursor, 1u);
    const std::vector<QX::Vertex> v = world.takeVertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].x, caption->getAbsolutePosition().x + 50.0f);  // 50 - 5 + 10 - 5
}

TEST_F(UITextEditTest, TheCaretIsClippedWithTheEdit) {
    addCaption();
    edit->initCaption();
    edit->blinkTimer = 1.0f;
    // The caret of an empty text starts at 300 + 50 - 5 and is 10 wide; the clip cuts it at 350.
    edit->setClipRect({0, 0, 350, 1000});
    edit->renderOverlay();
    const std::vector<QX::Vertex> v = world.takeVertices();
    ASSERT_EQ(v.size(), 4u);
    float right = 0.0f;
    for (const QX::Vertex& x : v) right = std::max(right, x.x);
    EXPECT_FLOAT_EQ(right, 350.0f);
}

// The whole path: the poll, the UI controller's key message, the edit.
TEST_F(UITextEditTest, TypedThroughTheUIManager) {
    addCaption();
    const auto frame = [&](uint8_t vk, char16_t c) {
        keys.press(vk, c);
        input.keyboard()->update();
        ui.update();
        keys.table[vk] = 0;
        input.keyboard()->update();
        ui.update();
    };
    frame('H', u'H');
    frame('I', u'i');
    frame(kBack, 0);
    frame('O', u'o');
    EXPECT_EQ(edit->getText(), u"Ho");
}

// Several presses in one poll: the UI hears only the lowest key (Shift here), yet every character
// of the poll is typed, once.
TEST_F(UITextEditTest, EveryCharacterOfAPollWithSeveralPressesIsTyped) {
    addCaption();
    keys.press(kShift, 0);
    keys.press('E', u'E');
    keys.press(0x20, u' ');  // the space bar types nothing
    keys.press(0xDE, u'\u00e4');
    input.keyboard()->update();
    ui.update();
    EXPECT_EQ(edit->getText(), u"E\u00e4");
    EXPECT_EQ(edit->cursor, 2u);
    EXPECT_EQ(edit->processMessage(keyCode('E')), 1);  // the same poll again types nothing more
    EXPECT_EQ(edit->getText(), u"E\u00e4");
    for (uint8_t vk : {kShift, uint8_t{'E'}, uint8_t{0x20}, uint8_t{0xDE}}) keys.table[vk] = 0;
    input.keyboard()->update();
    ui.update();
    keys.press(QX::Platform::VK::ProcessKey, u'\u00f6');  // text with no key of its own
    input.keyboard()->update();
    ui.update();
    EXPECT_EQ(edit->getText(), u"E\u00e4\u00f6");
}

}  // namespace

namespace {

// Read from a UI table: the length limit (a huge or negative value is cut to the longest text a font
// takes), the filter flag and the caption the loader adds.
TEST(UITextEditLoad, KeysAndCaption) {
    struct Case {
        const char* keys;
        uint32_t maxLength;
        uint8_t filter;
    };
    const std::vector<Case> cases = {
        {"", 10, 0},
        {"maxLength = 4, filterSpecialCharacters = 1,", 4, 1},
        {"maxLength = 7.9, filterSpecialCharacters = 0.5,", 7, 0},
        {"maxLength = 65535,", 65535, 0},
        {"maxLength = 65536,", 65535, 0},
        {"maxLength = -1,", 65535, 0},
        {"maxLength = 1e12,", 65535, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        uitest::KindsWorld world;
        const std::string name = "edit" + std::to_string(n++);
        world.addTable("ui.lua", name,
                       std::string("{ id = \"") + name + "\", class = \"UITextEdit\", position = {400, 300}, " +
                           c.keys + " text = \"hi\" }");
        auto* edit = dynamic_cast<QX::UITextEdit*>(world.load("ui.lua", name));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->getType(), 10);
        EXPECT_EQ(edit->maxLength, c.maxLength);
        EXPECT_EQ(edit->filterSpecialCharacters, c.filter);
        EXPECT_EQ(edit->getText(), u"hi");
        ASSERT_NE(edit->caption, nullptr);
        // Sized to maxLength of the widest 10-pixel glyph, without a huge text for a huge limit.
        EXPECT_FLOAT_EQ(edit->size.x, 10.0f * static_cast<float>(c.maxLength));
        EXPECT_FLOAT_EQ(edit->size.y, 20.0f);
    }
}

}  // namespace
