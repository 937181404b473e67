// What the progress bar and scroll area tests share: the kinds world, image widgets over fast sprites
// of a given size and source rectangle, and the mouse of the controller.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/ui_kinds_world.h"
#include "sprite/fast_sprite.h"
#include "sprite/sprite_manager.h"
#include "ui/ui_controller.h"
#include "ui/ui_sprite.h"
#include "ui/ui_widget.h"

namespace uitest {

template <typename Kind>
Kind* addChild(QX::UIWidget* parent, std::unique_ptr<Kind> child) {
    Kind* raw = child.release();
    parent->insertChild(static_cast<int32_t>(parent->children.size()), raw);
    return raw;
}

class ScrollingWorld : public KindsWorld {
public:
    QX::UIPCController& controller() { return static_cast<QX::UIPCController&>(ui.controller()); }
    void moveMouse(QX::Vector2f p) { controller().mousePos = p; }

    // An image widget under parent over a fast sprite of that size and first source rectangle
    // (none with withSprite false).
    QX::UISprite* addPicture(QX::UIWidget* parent, const std::string& name, QX::Vector2f spriteSize, QX::Rect source,
                             bool withSprite = true) {
        QX::FastSprite* sprite = nullptr;
        if (withSprite) {
            QX::FastSprite bare;
            bare.size = spriteSize;
            bare.frames.push_back(source);
            sprite = fonts.fastSprites->createSprite(bare);
        }
        auto* picture = addChild(parent, std::make_unique<QX::UISprite>(name, parent, sprite));
        picture->size = spriteSize;
        return picture;
    }
};

}  // namespace uitest
