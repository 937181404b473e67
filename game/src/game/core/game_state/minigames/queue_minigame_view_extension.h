// The symbol-queue minigame: chains of neighbouring symbols clicked one after another spell
// combinations of symbol types; glows show how much of a combination the chain has matched, and the
// minigame is solved when every combination has been found.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/rect.h"
#include "game/core/game_state/minigames/minigame_frame.h"

namespace HOG {

class QueueMinigameViewExtension : public MinigameFrame {
public:
    struct Symbol {
        AE::ISceneNode* node = nullptr;
        bool selected = false;
        QX::Rect rect;
        int32_t typeNumber = 0;
    };
    struct GlowNode {
        std::string name;
        AE::ISceneNode* node = nullptr;
    };
    struct Combination {
        std::vector<int32_t> value;
        std::vector<GlowNode> glows;
        bool found = false;
    };
    // A selected symbol: its type and its place in that type's list.
    using SymbolRef = std::pair<int32_t, int32_t>;

    QueueMinigameViewExtension();

    void update(float dt) override;
    void onUnload() override;
    int32_t onMouse(const InputSnapshot& input) override;
    bool isSolved() const override;
    std::vector<std::string> solution() const override;

    // Whether the symbol of that node lies next to the rectangle: a probe walked in steps of 5 units
    // from the node's centre along each axis, one node size each way, meets it.
    static bool nextTo(const AE::ISceneNode& node, const QX::Rect& last);

    std::vector<std::string> types;
    std::vector<std::vector<Symbol>> symbolGroups;
    int32_t selectCount = 5;
    int32_t chainLength = 0;
    std::vector<SymbolRef> selection;
    int32_t lastGroup = -1;
    int32_t lastSymbol = -1;
    std::vector<Combination> combinations;
    std::vector<std::string> combinationAnimNames;
    std::vector<AE::ISceneNode*> combinationAnimNodes;
    int32_t selectFrame = 10;
    float finishDelay = 3.0f;

protected:
    void readKeys(QX::XmlDataReader& reader) override;
    void bindNodes(AE::ISceneNode* root) override;

private:
    Symbol* symbolAt(const SymbolRef& ref);
    bool adjacentToLast(const Symbol& symbol);
    bool prefix(size_t k);
    void hideGlows(Combination& combination);
    void hideAllGlows();
    void deselect(const SymbolRef& ref);
    void clearChain();
};

}  // namespace HOG
