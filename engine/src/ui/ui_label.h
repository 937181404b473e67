// A text in a bitmap font drawn inside the widget's box; also the caption of buttons, check boxes and
// text edits, and the item of list views.
#pragma once

#include <cstdint>
#include <string>

#include "base/color.h"
#include "base/string_utils.h"
#include "ui/ui_widget.h"

namespace QX {

class LuaScript;
class UIFont;
struct FontPreset;

class UILabel : public UIWidget {
public:
    UILabel(std::string name, UIWidget* parent);
    // Gives the font reference back.
    ~UILabel() override;

    // A label never takes input, whatever processMessageReturnValue says.
    int32_t processMessage(int32_t code) override { return (void)code, 0; }
    int32_t getType() override { return static_cast<int32_t>(UIWidgetKind::Label); }
    void render() override;
    // The common keys, then the label keys.
    void load(LuaScript& script) override;

    // "#id" shows the localised text of the id; anything else is read as UTF-8.
    void setText(const std::string& text);
    void setText(const WString& text) { mText = text; }
    const WString& text() const { return mText; }

    // Copies the preset's look and takes one reference to its font; the font held before is given
    // back. The preset keeps its own reference.
    void applyFontPreset(const FontPreset& preset);
    // Takes over one reference the caller already holds (null for none); the font held before is
    // given back.
    void adoptFont(UIFont* newFont);
    UIFont* font() const { return mFont; }

    // The label keys of a table, read into the label: "fontPreset", "text", "size", "halign",
    // "valign", "sizeof", "wordWrap", "font", "xcoeff", "ycoeff", "pixelPrecision", "color".
    static void loadLabelProperties(LuaScript& script, UILabel& label);

    int32_t halign = 0;
    int32_t valign = 0;
    uint8_t wordWrap = 0;
    float xcoeff = 0.0f;
    float ycoeff = 0.0f;
    uint8_t pixelPrecision = 1;
    Color color{0};

private:
    UIFont* mFont = nullptr;  // one reference held
    WString mText;
};

// The caption of a button, check box or text edit, run after the widget's children are built: the
// child "caption", made when there is none and inserted at "captionOrder" (a negative order at the
// front), sized to the widget, centred, then given the label keys of the widget's own table.
void linkCaption(LuaScript& script, UIWidget& w);

}  // namespace QX
