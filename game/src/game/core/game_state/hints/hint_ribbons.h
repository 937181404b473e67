// The ribbons a hint sends from the button to its target. Stands in until the game features are
// built: nothing flies and nothing is drawn.
#pragma once

namespace HOG {

class HintRibbons {
public:
    void render() {}
};

}  // namespace HOG
