// A scene tree as canonical text: each node's kind, name, flags, fields, key frames and the keys of
// every track parameter, so loaded scenes can be compared with stored expectations.
#pragma once

#include <string>

namespace AE {

class ISceneNode;

// The node and its subtree, children indented by two spaces a level.
std::string dumpSceneTree(ISceneNode& root);

}  // namespace AE
