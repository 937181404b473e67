// A check box: a click over it flips its flag, and a "thumb" child shows only while the flag is set.
#pragma once

#include <string>

#include "ui/ui_widget.h"

namespace QX {

class UICheckBox : public UIWidget {
public:
    UICheckBox(std::string name, UIWidget* parent);

    int32_t processMessage(int32_t code) override;
    int32_t getType() override { return static_cast<int32_t>(UIWidgetKind::CheckBox); }
    // Finds the thumb on the first call, then shows it while ticked; the flag may be written
    // directly and shows at the next update.
    void update(float dt) override;
    // The common keys, then "thumb".
    void load(LuaScript& script) override;

    uint8_t ticked = 0;
    std::string thumbName;
    UIWidget* thumb() const { return mThumb; }

private:
    UIWidget* mThumb = nullptr;
    bool mThumbResolved = false;
};

}  // namespace QX
