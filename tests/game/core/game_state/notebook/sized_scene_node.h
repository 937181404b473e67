// A record's scene for the notebook tests: a plain root whose bounding box is a given size.
#pragma once

#include <map>
#include <string>

#include "animationeditor/scene_node.h"

namespace HOGTest {

class SizedSceneNode : public AE::ISceneNode {
public:
    explicit SizedSceneNode(QX::Vector2f size) : mSize(size) {}
    QX::Vector2f getBoundingSize() const override { return mSize; }

private:
    QX::Vector2f mSize;
};

// Makes the scenes of files named in the table by their heights; other files do not load.
struct SizedScenes {
    std::map<std::string, float> heights;
    int made = 0;

    AE::ISceneNode* operator()(const std::string& file) {
        const auto found = heights.find(file);
        if (found == heights.end()) return nullptr;
        ++made;
        return new SizedSceneNode({100.0f, found->second});
    }
};

}  // namespace HOGTest
