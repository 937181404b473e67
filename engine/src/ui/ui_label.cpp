// The label widget: text, font reference, drawing and the label keys of UI tables.
#include "ui/ui_label.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/rect.h"
#include "script/lua_script_2.h"
#include "text/font_preset.h"
#include "text/text_manager.h"
#include "text/ui_font.h"
#include "text/ui_font_manager.h"

namespace QX {

namespace {

constexpr const char* kSystemFont = "system_font_fnt";

bool readFlag(LuaScript& script, const char* key, bool& out) {
    double value = 0.0;
    if (!script.readNumber(key, value)) return false;
    out = std::trunc(value) != 0.0;
    return true;
}

}  // namespace

UILabel::UILabel(std::string name, UIWidget* parent) : UIWidget(std::move(name), parent) {}

UILabel::~UILabel() { adoptFont(nullptr); }

void UILabel::adoptFont(UIFont* newFont) {
    // Given back after the new one is in place, so the same font offered again keeps living with
    // the one reference the caller brought.
    UIFont* previous = mFont;
    mFont = newFont;
    if (!previous) return;
    if (UIFontManager* fonts = UIFontManager::instancePtr()) fonts->releaseFont(previous);
}

void UILabel::applyFontPreset(const FontPreset& preset) {
    halign = static_cast<int32_t>(preset.halign);
    valign = static_cast<int32_t>(preset.valign);
    wordWrap = preset.wordWrap ? 1 : 0;
    xcoeff = preset.xcoeff;
    ycoeff = preset.ycoeff;
    color = preset.color;
    UIFont* taken = nullptr;
    if (preset.font) {
        if (UIFontManager* fonts = UIFontManager::instancePtr()) taken = fonts->addReference(preset.font);
    }
    adoptFont(taken);
}

void UILabel::setText(const std::string& text) {
    mText.clear();
    if (text.size() > 1 && text[0] == '#') {
        const TextManager* texts = TextManager::instancePtr();
        mText = texts ? texts->getText(text.substr(1)) : TextManager::errorText();
        return;
    }
    mText = toWideString(text);
}

void UILabel::render() {
    if (!mFont || mText.empty()) return;
    const float scaled = std::clamp(static_cast<float>(color.a()) * alpha, 0.0f, 255.0f);
    mFont->color = Color((color.value & 0x00FFFFFFu) | (static_cast<uint32_t>(scaled) << 24));
    const Rect clip(clipRect.left, clipRect.top, clipRect.right, clipRect.bottom);
    mFont->drawText(clip, getAbsolutePosition(), mText, wordWrap != 0, halign, valign, xcoeff, ycoeff, clipEnabled != 0,
                    pixelPrecision != 0, size);
}

void UILabel::load(LuaScript& script) {
    UIWidget::load(script);
    loadLabelProperties(script, *this);
}

void UILabel::loadLabelProperties(LuaScript& script, UILabel& label) {
    std::string text;
    if (script.readString("fontPreset", text)) {
        const size_t colon = text.find(':');
        if (colon != std::string::npos) {
            FontPreset preset;
            if (UIFontManager::instancePtr() &&
                FontPreset::load(&preset, text.substr(0, colon), text.substr(colon + 1)) == 0) {
                label.applyFontPreset(preset);
            }
            // The label took its own reference; the temporary gives its one back.
            preset.release();
        }
    }
    if (script.readString("text", text)) label.setText(text);
    Vector2f vector;
    if (script.readVector2("size", vector)) label.size = vector;
    uint32_t number = 0;
    if (script.readUnsigned("halign", number)) label.halign = static_cast<int32_t>(number);
    if (script.readUnsigned("valign", number)) label.valign = static_cast<int32_t>(number);
    if (script.readString("sizeof", text) && label.parent) {
        if (UIWidget* other = label.parent->findChild(text)) label.size = other->getBoundingSize();
    }
    bool flag = false;
    if (readFlag(script, "wordWrap", flag)) label.wordWrap = flag ? 1 : 0;
    // Without a font manager (tools, fuzzing) a label simply has no font and draws nothing.
    UIFontManager* fonts = UIFontManager::instancePtr();
    if (script.readString("font", text)) {
        if (UIFont* named = fonts ? fonts->getFont(text) : nullptr) label.adoptFont(named);
    } else if (!label.font() && fonts) {
        label.adoptFont(fonts->getFont(kSystemFont));
    }
    float value = 0.0f;
    if (script.readFloat("xcoeff", value)) label.xcoeff = value;
    if (script.readFloat("ycoeff", value)) label.ycoeff = value;
    if (readFlag(script, "pixelPrecision", flag)) label.pixelPrecision = flag ? 1 : 0;
    Color colour;
    if (script.readColor("color", colour)) label.color = colour;
}

void linkCaption(LuaScript& script, UIWidget& w) {
    UIWidget* existing = w.findChild("caption");
    UILabel* caption = dynamic_cast<UILabel*>(existing);
    std::unique_ptr<UILabel> made;
    if (!existing) {
        made = std::make_unique<UILabel>("caption", &w);
        made->hideStateDuration = w.hideStateDuration;
        caption = made.get();
    }
    if (!caption) return;  // a child named "caption" of another kind is left as it is
    caption->size = w.getBoundingSize();
    caption->halign = 1;
    caption->valign = 1;
    caption->wordWrap = 0;
    UILabel::loadLabelProperties(script, *caption);
    if (!made) return;
    // Its own hide state: a button whose table brings its states keeps the loader's default one
    // from reaching its children, and the caption would stay drawn over the hidden window.
    made->addDefaultHideState();
    made->addDefaultIdleState();
    int32_t order = static_cast<int32_t>(w.children.size());
    int32_t given = 0;
    if (script.readInt("captionOrder", given)) order = given;
    // A negative order would be refused and leave the caption nowhere.
    if (order < 0) order = 0;
    if (w.insertChild(order, made.get()) == 0) made.release();
}

}  // namespace QX
