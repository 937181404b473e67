// A widget showing an animated scene: a scene loaded for the widget (owned), or a node borrowed from
// the scene of an enclosing scene widget.
#pragma once

#include <memory>

#include "ui/ui_widget.h"

namespace AE {
class ISceneNode;
}

namespace QX {

class UISceneNode : public UIWidget {
public:
    // Sizes the widget to the node and starts the node's animation; an owned node goes with the
    // widget, a borrowed one stays its scene's.
    UISceneNode(std::string name, UIWidget* parent, AE::ISceneNode* node, bool ownsNode);
    ~UISceneNode() override;

    // The node's own hit test; never hit without a node.
    bool isPointInside(Vector2f point) override;
    // Also enables or disables the node, inside its own scene for a borrowed one.
    void setVisible(bool value) override;
    int32_t getType() override { return static_cast<int32_t>(UIWidgetKind::SceneNode); }
    // Draws an owned scene; a borrowed node is drawn by its own scene.
    void render() override;
    void update(float dt) override;

    AE::ISceneNode* node() const { return mNode; }
    bool ownsNode() const { return mOwnsNode; }

    // "@parent" anywhere in the value borrows the node at the path after the value's first seven
    // characters from the nearest enclosing scene widget that has it (null, silently, when none
    // does); any other value is a scene file loaded into a new tree, null with an error line when
    // it does not load.
    struct Made {
        AE::ISceneNode* node = nullptr;
        bool owned = false;
    };
    static Made resolveScene(const std::string& value, UIWidget* parent);

private:
    AE::ISceneNode* mNode = nullptr;
    bool mOwnsNode = false;
};

}  // namespace QX
