// The symbol-queue minigame.
#include "game/core/game_state/minigames/queue_minigame_view_extension.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "animationeditor/scene_node.h"
#include "base/log_system.h"
#include "base/number_conversion.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/services/input_snapshot.h"

namespace HOG {
namespace {

// Runs a board of symbols grouped by type, where clicks build a chain and the chain's type numbers
// are compared with the combinations read from the data. The keys are read first, then binding
// turns type names into groups of symbols with hit rectangles. A press extends, restarts or cuts
// the chain, lights the glows of combinations it begins and marks those it spells. Once all are
// found, or a skip is granted, the update plays the finish. The chain's length, its list of
// symbols and its last symbol describe one state and have to change together.
MinigameFrame::Traits queueTraits() {
    MinigameFrame::Traits traits;
    traits.className = "QueueMinigameViewExtension";
    traits.defaultFinishTime = 2.0f;
    // The finish, delayed, is run here (see update); loading and binding are a locking hold's.
    traits.style = MinigameFrame::FinishStyle::LockingHold;
    traits.nodeLog = MinigameFrame::NodeLog::FindNode;
    traits.readsEnableHint = true;
    traits.readsClickSound = true;
    traits.finishNameWidth = 16;
    return traits;
}

// The probe's steps along one direction; a node of absurd size must not walk it for ever.
constexpr int kMaxProbeSteps = 4096;

// Edges count as inside, so a point on an edge shared by two rectangles lies in both.
bool inRect(const QX::Rect& r, float x, float y) { return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom; }

// The items' "v" of the list the cursor stands on.
std::vector<std::string> currentList(QX::XmlDataReader& reader) {
    std::vector<std::string> out;
    for (auto it = QX::XmlDataReader::ArrayIterator::begin(reader); it != QX::XmlDataReader::ArrayIterator::end();
         ++it) {
        std::string v;
        reader.readCurrentString(&v);
        out.push_back(v);
    }
    return out;
}

// A negative frame becomes 0; a bare cast would turn -1 into 4294967295.
uint32_t frameIndex(int32_t frame) { return frame > 0 ? static_cast<uint32_t>(frame) : 0u; }

}  // namespace

QueueMinigameViewExtension::QueueMinigameViewExtension() : MinigameFrame(queueTraits()) {}

// Keys that are absent leave the defaults standing. The order of the types matters: a
// combination's numbers are indices into that list.
void QueueMinigameViewExtension::readKeys(QX::XmlDataReader& reader) {
    clickSoundName = boundedName(clickSoundName, 19, "clickSound");
    float seconds = 0.0f;
    if (reader.readFloat("finishDelay", &seconds)) finishDelay = seconds;
    int32_t number = 0;
    if (reader.readInt("selectFrame", &number)) selectFrame = number;
    if (reader.readInt("selectCount", &number)) selectCount = number;
    forEachItem(reader, "types", [&] {
        std::string name;
        reader.readCurrentString(&name);
        types.push_back(name);
    });
    forEachItem(reader, "combinations", [&] {
        Combination combination;
        for (const std::string& v : currentList(reader)) combination.value.push_back(QX::parseInt32(v.c_str()));
        combinations.push_back(std::move(combination));
    });
    // Glow lists belong to combinations by position, so the combinations have to be read before
    // them.
    size_t glowLists = 0;
    forEachItem(reader, "symbolsGlow", [&] {
        const std::vector<std::string> names = currentList(reader);
        if (glowLists < combinations.size())
            for (const std::string& name : names) combinations[glowLists].glows.push_back({name, nullptr});
        ++glowLists;
    });
    if (glowLists > combinations.size())
        QX::log("WARNING: MINIGAME symbolsGlow gives %zu glow lists for %zu combinations: the rest are left out",
                glowLists, combinations.size());
    forEachItem(reader, "combinationAnim", [&] {
        std::string name;
        reader.readCurrentString(&name);
        combinationAnimNames.push_back(name);
    });
}

// Found marks are not reset here, so combinations already spelled stay found when the nodes are
// bound again.
void QueueMinigameViewExtension::bindNodes(AE::ISceneNode* root) {
    if (clickSoundNode) clickSoundNode->stop();
    // The lists are made anew at every activation, and a chain does not outlive them.
    clearChain();
    // Each type gets a group even if its node is missing, so that a group's index remains its type
    // number.
    symbolGroups.assign(types.size(), {});
    for (size_t k = 0; k < types.size(); ++k) {
        AE::ISceneNode* type = bindNode(root, types[k]);
        if (!type) continue;
        for (AE::ISceneNode* child : type->getChildren()) {
            child->stop();
            Symbol symbol;
            symbol.node = child;
            const QX::Vector2f at = screenPos(child);
            const QX::Vector2f size = child->getSize();
            // The hit rectangle is measured once, here; a symbol that moved later would still be
            // hit at its old place.
            symbol.rect = QX::Rect(at.x, at.y, at.x + size.x, at.y + size.y);
            symbol.typeNumber = static_cast<int32_t>(k);
            symbolGroups[k].push_back(symbol);
        }
    }
    for (Combination& combination : combinations) {
        for (GlowNode& glow : combination.glows) {
            glow.node = bindNode(root, glow.name);
            if (glow.node) glow.node->setEnabled(false);
        }
    }
    combinationAnimNodes.clear();
    for (const std::string& name : combinationAnimNames) {
        AE::ISceneNode* anim = name.empty() ? nullptr : bindNode(root, name, NodeLog::Silent);
        if (anim) anim->stop();
        // A null is stored for an empty name or a node not found, because animations are matched
        // to combinations by index.
        combinationAnimNodes.push_back(anim);
    }
}

// Drops the symbols without touching their nodes, unlike clearChain, which sets them back to frame
// 0.
void QueueMinigameViewExtension::onUnload() {
    for (std::vector<Symbol>& group : symbolGroups) group.clear();
    selection.clear();
    chainLength = 0;
    lastGroup = lastSymbol = -1;
}

// Gives null for a reference out of range, including the (-1, -1) that stands for no last symbol.
// The pointer holds only until the groups are rebuilt or cleared.
QueueMinigameViewExtension::Symbol* QueueMinigameViewExtension::symbolAt(const SymbolRef& ref) {
    if (ref.first < 0 || static_cast<size_t>(ref.first) >= symbolGroups.size()) return nullptr;
    std::vector<Symbol>& group = symbolGroups[static_cast<size_t>(ref.first)];
    if (ref.second < 0 || static_cast<size_t>(ref.second) >= group.size()) return nullptr;
    return &group[static_cast<size_t>(ref.second)];
}

// Diagonal neighbours are met only if the rectangle reaches one of the centre's two axes.
bool QueueMinigameViewExtension::nextTo(const AE::ISceneNode& node, const QX::Rect& last) {
    const QX::Vector2f size = node.getSize();
    const float w = size.x, h = size.y;
    const float cx = node.getPosition().x + w / 2, cy = node.getPosition().y + h / 2;
    const float directions[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& d : directions) {
        float px = cx, py = cy;
        for (int step = 0; step < kMaxProbeSteps; ++step) {
            px += d[0] * 5.0f;
            py += d[1] * 5.0f;
            // Tested before the range check, so the first step beyond the range still counts. With
            // a centre at 20 and a width of 40 the range ends at 60, yet a rectangle starting at
            // 65 is met.
            if (inRect(last, px, py)) return true;
            if (!(cx - w <= px && px <= cx + w && cy - h <= py && py <= cy + h)) break;
        }
    }
    return false;
}

bool QueueMinigameViewExtension::adjacentToLast(const Symbol& symbol) {
    const Symbol* last = symbolAt({lastGroup, lastSymbol});
    if (!last || !last->selected || !symbol.node) return false;
    return nextTo(*symbol.node, last->rect);
}

void QueueMinigameViewExtension::hideGlows(Combination& combination) {
    for (GlowNode& glow : combination.glows)
        if (glow.node) glow.node->setEnabled(false);
}

void QueueMinigameViewExtension::hideAllGlows() {
    for (Combination& combination : combinations) hideGlows(combination);
}

// Besides answering whether the chain begins combination k, lights one glow for each symbol
// matched: for the value 2, 0, 1 and a chain of types 2, 0 the first two glows go on. A found
// combination, or one shorter than the chain, gives false and lights nothing.
bool QueueMinigameViewExtension::prefix(size_t k) {
    Combination& combination = combinations[k];
    if (combination.found || selection.size() > combination.value.size()) return false;
    for (size_t i = 0; i < selection.size(); ++i)
        if (selection[i].first != combination.value[i]) return false;
    for (size_t i = 0; i < selection.size() && i < combination.glows.size(); ++i)
        if (combination.glows[i].node) combination.glows[i].node->setEnabled(true);
    return true;
}

// Resets only the symbol; the caller has to take the reference out of the selection.
void QueueMinigameViewExtension::deselect(const SymbolRef& ref) {
    Symbol* symbol = symbolAt(ref);
    if (!symbol) return;
    symbol->selected = false;
    if (symbol->node) symbol->node->setFrame(0);
}

void QueueMinigameViewExtension::clearChain() {
    for (const SymbolRef& ref : selection) deselect(ref);
    selection.clear();
    chainLength = 0;
    lastGroup = lastSymbol = -1;
}

int32_t QueueMinigameViewExtension::onMouse(const InputSnapshot& input) {
    if (!input.leftPressed) return kInputNotTaken;
    hideAllGlows();
    const float x = static_cast<float>(input.x), y = static_cast<float>(input.y);
    bool hit = false;
    for (size_t k = 0; k < symbolGroups.size(); ++k) {
        std::vector<Symbol>& group = symbolGroups[k];
        for (size_t i = 0; i < group.size(); ++i) {
            Symbol& symbol = group[i];
            // Selected symbols are passed over, so a press on one of them alone counts as a miss
            // and clears the chain.
            if (symbol.selected || !inRect(symbol.rect, x, y)) continue;
            hit = true;
            // A symbol that is no neighbour forces the restart below by filling up the count. With
            // selectCount 5 and a chain of 2, the count becomes 5, then 6, which exceeds the
            // limit, and the symbol starts a new chain of 1.
            if (chainLength != 0 && !adjacentToLast(symbol)) chainLength = selectCount;
            ++chainLength;
            if (chainLength > selectCount) {
                for (const SymbolRef& ref : selection) deselect(ref);
                selection.clear();
                chainLength = 1;
            }
            restartNode(clickSoundNode);
            symbol.selected = true;
            if (symbol.node) symbol.node->setFrame(frameIndex(selectFrame));
            lastGroup = static_cast<int32_t>(k);
            lastSymbol = static_cast<int32_t>(i);
            selection.emplace_back(lastGroup, lastSymbol);
            // Leaves only this type's list; the other groups are still searched, so overlapping
            // symbols of different types can both be taken by one press.
            break;
        }
    }
    if (!hit) {
        clearChain();
        hideAllGlows();
        return kInputNotTaken;
    }
    bool anyPrefix = false;
    for (size_t k = 0; k < combinations.size(); ++k) {
        // Has to run before the combination is marked found below, since prefix refuses found ones
        // and the completing press would then cut the chain.
        if (prefix(k)) anyPrefix = true;
        Combination& combination = combinations[k];
        if (selection.size() < combination.value.size()) continue;
        bool spells = true;
        for (size_t i = 0; i < combination.value.size() && spells; ++i)
            spells = selection[i].first == combination.value[i];
        if (!spells) continue;
        combination.found = true;
        if (k < combinationAnimNodes.size() && combinationAnimNodes[k]) combinationAnimNodes[k]->play();
        hideGlows(combination);
    }
    // For combinations 0, 1 and 2, 1, a chain of types 0, 2 begins neither; it is cut to 2, which
    // begins the second. Only the newest symbol is kept, with no longer tail tried.
    if (!anyPrefix) {
        // A chain that begins no combination is cut back to its newest symbol.
        while (selection.size() > 1) {
            deselect(selection.front());
            selection.erase(selection.begin());
        }
        chainLength = 1;
        for (size_t k = 0; k < combinations.size(); ++k) {
            hideGlows(combinations[k]);
            prefix(k);
        }
    }
    return kInputNotTaken;
}

// With no combinations at all this is true from the start.
bool QueueMinigameViewExtension::isSolved() const {
    if (finished) return true;
    return std::all_of(combinations.begin(), combinations.end(), [](const Combination& c) { return c.found; });
}

// Does nothing until the puzzle is solved or an allowed skip is requested. The finish node then
// waits for finishTimer to reach finishDelay, is started once together with the input lock, and is
// held at its end when it stops playing.
void QueueMinigameViewExtension::update(float dt) {
    if (!isSolved() && !(skipRequested && hintSkipEnabled)) return;
    if (finishNode) {
        if (!finished && finishTimer >= finishDelay) {
            if (!finishStarted) {
                finishNode->play();
                addLockTime(finishTime);
                finishStarted = true;
            } else if (!finishNode->isPlaying()) {
                finishNode->rewindToEnd();
            }
        } else if (finished && !finishNode->isPlaying()) {
            finishNode->rewindToEnd();
        }
    }
    // After a skip this makes isSolved true by itself, whatever becomes of the request.
    for (Combination& combination : combinations) combination.found = true;
    countFinish(dt);
}

// Plans taps by the same rules onMouse applies; an empty result means already solved, no symbols,
// or a combination that cannot be spelled.
std::vector<std::string> QueueMinigameViewExtension::solution() const {
    std::vector<std::string> steps;
    if (isSolved()) return steps;
    // A press beside the board clears any chain before each combination.
    QX::Rect board;
    bool any = false;
    for (const auto& group : symbolGroups)
        for (const Symbol& s : group) {
            // The first symbol seeds the bounds, so the default rectangle takes no part in them.
            if (!any) board = s.rect;
            board = QX::Rect(std::min(board.left, s.rect.left), std::min(board.top, s.rect.top),
                             std::max(board.right, s.rect.right), std::max(board.bottom, s.rect.bottom));
            any = true;
        }
    if (!any) return steps;
    // Lies 40 to 50 units right of the outermost symbol edge: for a board ending at 300, from 340
    // to 350, where no symbol can be hit.
    const QX::Rect beside(board.right + 40, board.top, board.right + 50, board.top + 10);
    for (const Combination& combination : combinations) {
        if (combination.found || combination.value.empty()) continue;
        // A chain of neighbours spelling the combination, found depth first.
        std::vector<const Symbol*> path;
        std::function<bool(size_t)> extend = [&](size_t at) {
            if (at == combination.value.size()) return true;
            const int32_t type = combination.value[at];
            if (type < 0 || static_cast<size_t>(type) >= symbolGroups.size()) return false;
            for (const Symbol& s : symbolGroups[static_cast<size_t>(type)]) {
                // A symbol may appear once in a path, as onMouse ignores those already selected.
                if (!s.node || std::find(path.begin(), path.end(), &s) != path.end()) continue;
                if (!path.empty() && !nextTo(*s.node, path.back()->rect)) continue;
                path.push_back(&s);
                if (extend(at + 1)) return true;
                // Backtracks: the symbol led to no full spelling, so the next one of the same type
                // is tried in its place.
                path.pop_back();
            }
            return false;
        };
        // A combination longer than selectCount could never be entered, because the chain restarts
        // beyond that length. One such failure gives up the whole plan, including steps already
        // gathered.
        if (static_cast<int32_t>(combination.value.size()) > selectCount || !extend(0)) return {};
        tapAt(steps, beside);
        for (const Symbol* s : path) tapAt(steps, s->rect);
    }
    steps.push_back("wait " + std::to_string(finishTime + 0.3f));
    return steps;
}

}  // namespace HOG
