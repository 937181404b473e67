// Scene trees built in code for tests.
#include "support/scene_builder.h"

namespace QXTest {

// Copies a NodePlacement onto scene nodes, as current values through place or as a key through
// addKey. Rotation must stay the last setter in place, or values set after it would miss the
// refresh.
void place(AE::ISceneNode& node, const NodePlacement& p) {
    node.setPosition(p.position);
    node.setPivot(p.pivot);
    node.setPosZ(p.z);
    node.setColor(p.color);
    node.setShearMatrix(p.shear);
    node.setScaleX(p.scale.x);
    node.setScaleY(p.scale.y);
    node.setRotation(p.rotation);  // refreshes the world matrices
}

std::unique_ptr<AE::ISceneNode> makeRoot(const std::string& name, const NodePlacement& placement) {
    auto root = std::make_unique<AE::ISceneNode>();
    root->setName(name);
    place(*root, placement);
    return root;
}

// The argument order matters: neighbouring floats such as z and rotation would swap without a
// compile error.
void addKey(AE::ISceneNode& node, uint32_t frame, const NodePlacement& p) {
    node.setKeyValues(frame, p.position.x, p.position.y, p.z, p.rotation, p.scale.x, p.scale.y, p.color, p.shear,
                      p.pivot);
}

}  // namespace QXTest
