// Scene trees built in code for tests: named nodes with their placement and keyed tracks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "animationeditor/scene_node.h"

namespace QXTest {

struct NodePlacement {
    QX::Vector2f position{0, 0};
    float rotation = 0;  // degrees
    QX::Vector2f scale{1, 1};
    QX::Vector2f pivot{0, 0};
    float z = 0;
    QX::Color color = QX::kWhite;
    AE::Matrix3 shear{};
};

// Gives a node the placement and refreshes the world matrices of its subtree.
void place(AE::ISceneNode& node, const NodePlacement& placement);

// A root node of that name with the placement.
std::unique_ptr<AE::ISceneNode> makeRoot(const std::string& name = "root", const NodePlacement& placement = {});

// A node of kind T (plain by default) named so, placed and appended to the parent (keeping its
// local values); the parent owns it.
template <typename T = AE::ISceneNode>
T& addNode(AE::ISceneNode& parent, const std::string& name, const NodePlacement& placement = {}) {
    T* node = new T();
    node->setName(name);
    AE::ISceneNode::addChild(&parent, node, true);
    place(*node, placement);
    return *node;
}

// A key at the frame holding the placement's values.
void addKey(AE::ISceneNode& node, uint32_t frame, const NodePlacement& placement);

}  // namespace QXTest
