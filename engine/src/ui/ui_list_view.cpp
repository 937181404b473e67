// The list view: items added as labels of its scroll area, the selection and its sprite, and the
// list-view keys of a table.
#include "ui/ui_list_view.h"

#include <algorithm>
#include <cstdio>

#include "base/color.h"
#include "script/lua_script_2.h"
#include "sound_system/sound_manager.h"
#include "sprite/sprite.h"
#include "sprite/sprite_manager.h"
#include "text/ui_font_manager.h"
#include "ui/ui_controller.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_scroll_area.h"

namespace QX {

namespace {

// Lets the user pick one of a column of labels and marks the pick with a sprite. addLabel appends
// a label and selects it, and processMessage moves selectedIndex when the button is released over
// an item. Each update takes the area's visible size as the list's own and has placeSelection
// clamp the index and move the sprite, which render then colours and draws. Code that reaches into
// the scroll area asks liveArea first, because the area may have left the children list. load
// fills itemPreset, which shapes only labels added afterwards.
Vector2f mousePosition() {
    UIManager* ui = UIManager::instancePtr();
    if (!ui) return {};
    auto* pc = dynamic_cast<UIPCController*>(&ui->controller());
    return pc ? pc->mousePos : Vector2f{};
}

}  // namespace

UIListView::UIListView(std::string name, UIWidget* parent) : UIWidget(std::move(name), parent) {
    itemPreset.color = Color(0u);
}

UIListView::~UIListView() {
    setSelectionSprite(nullptr);
    itemPreset.release();
}

void UIListView::setSelectionSprite(Sprite* sprite) {
    // Without this test, setting the held sprite again would release it and then keep the pointer.
    if (sprite == selectionSprite) return;
    if (selectionSprite) {
        if (auto* sprites = SpriteManager<Sprite>::instancePtr()) sprites->releaseSprite(selectionSprite);
    }
    selectionSprite = sprite;
}

void UIListView::setScrollArea(UIScrollArea* area) {
    // An area that cannot hang here (an ancestor of the list) is not taken.
    if (area && std::find(children.begin(), children.end(), area) == children.end() &&
        insertChild(static_cast<int32_t>(children.size()), area) != 0) {
        return;
    }
    // Null also arrives here: the list forgets its area, but the old one stays among the children.
    scrollArea = area;
}

// Only pointers are compared, so a stale scrollArea is never dereferenced.
UIScrollArea* UIListView::liveArea() {
    // An area an owner took out of the tree (and perhaps deleted) is no longer used.
    if (scrollArea && std::find(children.begin(), children.end(), scrollArea) == children.end()) scrollArea = nullptr;
    return scrollArea;
}

UILabel* UIListView::addLabel() {
    if (!liveArea()) return nullptr;
    scrollArea->updateContentSize();
    // Nothing here lowers the counter, so a name is not reused after items are removed; the first
    // item is "label_01".
    ++itemCounter;
    // The count before the insertion is both the child index and the line: with 3 items and a
    // lineHeight of 32 the new one sits at y = 96.
    const int32_t n = static_cast<int32_t>(scrollArea->children.size());
    char name[32];
    std::snprintf(name, sizeof name, "label_%.2i", static_cast<int>(itemCounter));
    auto label = std::make_unique<UILabel>(name, scrollArea);
    label->addDefaultHideState();
    label->addDefaultIdleState();
    label->applyFontPreset(itemPreset);
    label->position = {0.0f, static_cast<float>(n) * lineHeight};
    label->size = {scrollArea->visibleSize.x, lineHeight};
    UILabel* item = label.get();
    // If the area refuses the label, the unique_ptr still owns it and frees it; ownership passes
    // to the area only with the release below.
    if (scrollArea->insertChild(n, item) != 0) return nullptr;
    label.release();
    scrollArea->updateContentSize();
    selectedIndex = static_cast<int32_t>(scrollArea->children.size()) - 1;
    return item;
}

// addLabel sets y once, so after items are removed or lineHeight changes the lines stay put until
// this runs.
void UIListView::layoutItems() {
    if (!liveArea()) return;
    for (size_t i = 0; i < scrollArea->children.size(); ++i) {
        scrollArea->children[i]->position.y = static_cast<float>(i) * lineHeight;
    }
}

void UIListView::placeSelection() {
    if (selectedIndex < 0 || !selectionSprite || !liveArea() || scrollArea->children.empty()) return;
    // An index of 4 with 3 items left becomes 2. An empty area has already returned, so the result
    // cannot be -1.
    selectedIndex = std::min(selectedIndex, static_cast<int32_t>(scrollArea->children.size()) - 1);
    const UIWidget* item = scrollArea->children[static_cast<size_t>(selectedIndex)];
    const Vector2f size = selectionSprite->size;
    const Vector2f p = item->getAbsolutePosition() +
                       Vector2f{scrollArea->visibleSize.x * 0.5f - size.x * 0.5f, lineHeight * 0.5f - size.y * 0.5f};
    selectionSprite->setPosition(p);
    if (!selectionSprite->clipEnabled) {
        selectionSprite->clipEnabled = true;
        selectionSprite->invalidateTransform();
    }
    const UIClipRect& clip = scrollArea->clipRect;
    selectionSprite->clipRect = Rect(clip.left, clip.top, clip.right, clip.bottom);
}

void UIListView::update(float dt) {
    (void)dt;
    if (liveArea()) size = scrollArea->visibleSize;
    placeSelection();
}

void UIListView::render() {
    if (selectedIndex < 0 || !selectionSprite) return;
    selectionSprite->setColor(Color::fromFloats(1.0f, 1.0f, 1.0f, alpha));
    selectionSprite->updateTransform();
    selectionSprite->render();
}

int32_t UIListView::processMessage(int32_t code) {
    UIManager* ui = UIManager::instancePtr();
    if (code == static_cast<int32_t>(UIMessage::MouseHeld)) {
        setState("onPress");
        if (ui && !ui->getCaptured()) ui->setCaptured(this);
    } else if (code == static_cast<int32_t>(UIMessage::MouseReleased)) {
        const Vector2f m = mousePosition();
        if (ui && ui->getCaptured() == this) ui->setCaptured(nullptr);
        // The point must be inside the list as well as the item, so the part of an item that
        // sticks out of the list's box cannot be clicked.
        if (liveArea() && isPointInside(m)) {
            for (size_t i = 0; i < scrollArea->children.size(); ++i) {
                if (!scrollArea->children[i]->isPointInside(m)) continue;
                selectedIndex = static_cast<int32_t>(i);
                SoundManager* sounds = SoundManager::instancePtr();
                if (sounds && ui) sounds->playSoundByName(ui->clickSoundName);
                break;
            }
        }
    }
    return 1;
}

void UIListView::load(LuaScript& script) {
    UIManager::loadWidgetProperties(script, *this);
    std::string presetName;
    if (script.readString("fontPreset", presetName)) {
        // A preset that does not load leaves the items' look as it was.
        const size_t colon = presetName.find(':');
        if (colon != std::string::npos && UIFontManager::instancePtr()) {
            FontPreset::load(&itemPreset, presetName.substr(0, colon), presetName.substr(colon + 1));
        }
    } else {
        // No preset named: centred items in the system font, transparent until an owner colours them.
        itemPreset.halign = 1;
        itemPreset.valign = 1;
        itemPreset.xcoeff = 0.0f;
        itemPreset.ycoeff = 0.0f;
        itemPreset.wordWrap = false;
        itemPreset.color = Color(0u);
        if (UIFontManager* fonts = UIFontManager::instancePtr()) {
            UIFont* previous = itemPreset.font;
            // Fetched before the old font is released, so if both are the same font its count does
            // not fall to zero in between.
            itemPreset.font = fonts->getFont("system_font_fnt");
            fonts->releaseFont(previous);
        }
    }
    std::string image, table;
    script.readString("selectionImagename", image);
    script.readString("selectionTablename", table);
    if (!image.empty() && !table.empty()) {
        if (auto* sprites = SpriteManager<Sprite>::instancePtr()) {
            // A missing description is logged and leaves the list without a selection sprite.
            setSelectionSprite(sprites->loadSprite(image, table, "default"));
        }
    }
    float height = 0.0f;
    // Items already in the area keep their old y until layoutItems is called.
    if (script.readFloat("lineHeight", height)) lineHeight = height;
}

}  // namespace QX
