// The scene widget: placement, fading and advancing of its node, and where the node comes from.
#include "ui/ui_scene_node.h"

#include <cmath>
#include <string>

#include "animationeditor/scene_loader.h"
#include "animationeditor/scene_node.h"
#include "base/log_system.h"

namespace QX {

// Ownership is recorded only for a real node. The widget takes its size from the node and starts
// it playing.
UISceneNode::UISceneNode(std::string name, UIWidget* parent, AE::ISceneNode* node, bool ownsNode)
    : UIWidget(std::move(name), parent), mNode(node), mOwnsNode(node != nullptr && ownsNode) {
    if (!mNode) return;
    size = mNode->getSize();
    mNode->play();
}

UISceneNode::~UISceneNode() {
    if (mOwnsNode) delete mNode;
}

bool UISceneNode::isPointInside(Vector2f point) {
    if (!mNode) return false;
    // Coordinates are truncated toward zero, so 10.9 tests as 10.
    return mNode->hitTest(static_cast<int32_t>(point.x), static_cast<int32_t>(point.y));
}

void UISceneNode::setVisible(bool value) {
    UIWidget::setVisible(value);
    if (mNode) mNode->setEnabled(value);
}

void UISceneNode::render() {
    // A borrowed node is drawn by the scene it belongs to; drawing it here too would show it
    // twice.
    if (mNode && mOwnsNode) AE::renderSceneTree(mNode);
}

void UISceneNode::update(float dt) {
    if (!mNode) return;
    const Color colour = mNode->getColor();
    // Red, green and blue pass through unchanged, while the widget's alpha replaces the node's
    // own.
    mNode->setColor(Color::fromFloats(static_cast<float>(colour.r()) / 255.0f, static_cast<float>(colour.g()) / 255.0f,
                                      static_cast<float>(colour.b()) / 255.0f, alpha));
    if (mOwnsNode) {
        mNode->setPosition(getAbsolutePosition());
        mNode->update(dt);
        return;
    }
    // The borrowed node's own scene advances it; this pass only places it with the widget's offset,
    // so it moves no further in time.
    const Vector2f own = mNode->getPosition();
    // With a node at 100 and an offset of 10, the update sees 110 and the node then returns to
    // 100. Without that restore the offset would add up on every frame.
    mNode->setPosition(own + offset);
    mNode->update(0.0f);
    mNode->setPosition(own);
}

UISceneNode::Made UISceneNode::resolveScene(const std::string& value, UIWidget* parent) {
    Made made;
    if (value.find("@parent") != std::string::npos) {
        // "@parent" has seven characters, so "@parent/body" leaves "/body" and the bare marker
        // leaves an empty path.
        const std::string path = value.size() > 7 ? value.substr(7) : std::string();
        // Searches outward from the nearest scene widget and goes on past those where the path
        // isn't found. The node found stays owned by its scene, so owned remains false.
        for (UIWidget* w = parent; w; w = w->parent) {
            if (w->getType() != static_cast<int32_t>(UIWidgetKind::SceneNode)) continue;
            auto* scene = dynamic_cast<UISceneNode*>(w);
            if (!scene || !scene->node()) continue;
            if (AE::ISceneNode* found = scene->node()->findByPath(path)) {
                made.node = found;
                return made;
            }
        }
        return made;
    }
    made.node = value.empty() ? nullptr : AE::loadScene(value.c_str());
    if (!made.node) {
        log("ERROR: Can't load scene node from %s!", value.c_str());
        return made;
    }
    // A node loaded from a file belongs to whoever receives the result.
    made.owned = true;
    return made;
}

}  // namespace QX
