// Reads the animation editor's scene documents (XML) into trees of scene nodes: one node per
// "Object", of the kind its "type" names, with its starting values, key frames, children and markers.
#pragma once

#include <memory>
#include <pugixml.hpp>

namespace AE {

class ISceneNode;
class IFrameData;

// Objects nested deeper than this are skipped, so a hostile file cannot exhaust the stack.
inline constexpr int kMaxSceneDepth = 256;

// A new tree for the scene of that logical file ("default" package, else a path on disk); null when
// the file is missing or not valid XML. The caller owns the tree.
ISceneNode* loadScene(const char* fileName);

// Loads into root (a new plain root when it is null); false, root untouched, when the file is missing,
// cannot be read or is not valid XML. The document is scratch space, left empty.
bool loadSceneInto(const char* fileName, ISceneNode*& root, pugi::xml_document& document);

// The depth of the objects being read and whether a too deep one was reported, for one document.
struct SceneReadState {
    const char* fileName = "";
    int depth = 0;
    bool depthReported = false;
};

// Reads one Object with its children and markers and appends it to parent (values kept local);
// returns the node, or null when its kind could not be made or it lies too deep.
ISceneNode* createSceneNode(ISceneNode& parent, const pugi::xml_node& element, SceneReadState& state);

// The kind readers: a complete node (values and keys, no children); the sprite reader gives null
// when the sprite cannot be made.
std::unique_ptr<ISceneNode> loadPlainNode(const pugi::xml_node& element);
std::unique_ptr<ISceneNode> loadSpriteNode(const pugi::xml_node& element);
std::unique_ptr<ISceneNode> loadTextNode(const pugi::xml_node& element);
std::unique_ptr<ISceneNode> loadParticleNode(const pugi::xml_node& element);
std::unique_ptr<ISceneNode> loadSoundNode(const pugi::xml_node& element);
std::unique_ptr<ISceneNode> loadMovieCamera(const pugi::xml_node& element);

// Fills a key-frame record from a frame's Attributes and hands it to the node's setParametersAtFrame.
void readFrameAttributes(ISceneNode& node, const pugi::xml_node& attributes, uint32_t frame);
void fillFrameRecord(const pugi::xml_node& attributes, IFrameData& record);

// The named node sets of the element's "markers", resolved by paths from the node.
void loadMarkers(ISceneNode& node, const pugi::xml_node& element);

}  // namespace AE
