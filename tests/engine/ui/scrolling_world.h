// What the progress bar, scroll area and list view tests share: the loader world, a picture widget
// standing in for the sprite kind over a bare fast sprite, and the mouse of the controller.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/ui_loader_world.h"
#include "sprite/fast_sprite.h"
#include "ui/ui_controller.h"
#include "ui/ui_scrolling_widget_kinds.h"
#include "ui/ui_widget.h"

namespace uitest {

// Kind 9 over its own fast sprite of the given size and source rectangle.
class PictureProbe : public QX::UIWidget {
public:
    PictureProbe(std::string name, QX::UIWidget* parent, QX::Vector2f spriteSize, QX::Rect source)
        : UIWidget(std::move(name), parent) {
        sprite.size = spriteSize;
        sprite.frames.push_back(source);
        size = spriteSize;
    }
    int32_t getType() override { return static_cast<int32_t>(QX::UIWidgetKind::Sprite); }
    QX::FastSprite* shownSprite() override { return withSprite ? &sprite : nullptr; }

    QX::FastSprite sprite;
    bool withSprite = true;
};

template <typename Kind>
Kind* addChild(QX::UIWidget* parent, std::unique_ptr<Kind> child) {
    Kind* raw = child.release();
    parent->insertChild(static_cast<int32_t>(parent->children.size()), raw);
    return raw;
}

class ScrollingWorld : public LoaderWorld {
public:
    ScrollingWorld() { QX::registerScrollingWidgetKinds(ui); }
    QX::UIPCController& controller() { return static_cast<QX::UIPCController&>(ui.controller()); }
    void moveMouse(QX::Vector2f p) { controller().mousePos = p; }
};

}  // namespace uitest
