// The creators of the kinds that show something without input of their own.
#include <memory>
#include <string>

#include "base/assertion.h"
#include "particles/particle_system.h"
#include "script/lua_script_2.h"
#include "sprite/fast_sprite.h"
#include "sprite/sprite_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_particle_fx.h"
#include "ui/ui_scene_node.h"
#include "ui/ui_sprite.h"
#include "ui/ui_widget_kinds.h"

namespace QX {

namespace {

std::unique_ptr<UIWidget> createSpriteWidget(LuaScript& script, const std::string& id, UIWidget* parent) {
    std::string image, table, package = "default";
    script.readString("imagename", image);
    script.readString("tablename", table);
    script.readString("package", package);
    FastSprite* sprite = nullptr;
    if (!image.empty() && !table.empty()) {
        sprite = SpriteManager<FastSprite>::instance().createSprite(image, table, package);
    }
    // Held by the widget from here, so a failure below gives the sprite back.
    auto widget = std::make_unique<UISprite>(id, parent, sprite);
    if (sprite) {
        Vector2f size;
        if (script.readVector2("size", size)) {
            sprite->size = size;
            widget->size = size;
        }
        Color color;
        if (script.readColor("color", color)) sprite->setColor(color);
    }
    return widget;
}

std::unique_ptr<UIWidget> createSceneNodeWidget(LuaScript& script, const std::string& id, UIWidget* parent) {
    std::string scene, package = "default";
    script.readString("scene", scene);
    // Scene files come through the scene loader's own package rule.
    script.readString("package", package);
    const UISceneNode::Made made = UISceneNode::resolveScene(scene, parent);
    return std::make_unique<UISceneNode>(id, parent, made.node, made.owned);
}

std::unique_ptr<UIWidget> createParticleFXWidget(LuaScript& script, const std::string& id, UIWidget* parent) {
    std::string file;
    if (!script.readString("filename", file)) {
        QX_FAIL("Failed to read filename for UIParticleFX");
        return nullptr;
    }
    ParticleSystem* system = ParticleSystem::instancePtr();
    return std::make_unique<UIParticleFX>(id, parent, system ? system->createFX(file) : nullptr);
}

}  // namespace

void registerBasicWidgetKinds(UIManager& ui) {
    ui.registerWidgetKind("UILabel", [](LuaScript&, const std::string& id, UIWidget* parent) {
        return std::make_unique<UILabel>(id, parent);
    });
    ui.registerWidgetKind("UISprite", createSpriteWidget);
    ui.registerWidgetKind("UISceneNode", createSceneNodeWidget);
    ui.registerWidgetKind("UIParticleFX", createParticleFXWidget);
}

}  // namespace QX
