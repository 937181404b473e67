// The combination puzzle.
#include "game/core/game_state/minigames/comb_puzzle_minigame_view_extension.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "animationeditor/scene_node.h"
#include "base/log_system.h"
#include "base/number_conversion.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/services/input_snapshot.h"
#include "sprite/animation.h"

namespace HOG {
namespace {

// Lets the player drag pieces into zones until every listed combination of filled zones has been
// formed once. onMouse changes a piece's pos and home and the zones' occupied flags; step then
// moves the nodes and refreshes the bounds that the next press is tested against. A drop into a
// free zone calls testCombinations, and any other drop sends the piece back through flyHome. The
// first bind collects the pieces, while later ones only look up their nodes again, so places and
// progress are kept. A book beside the pieces turns its pages independently.
MinigameFrame::Traits combPuzzleTraits() {
    MinigameFrame::Traits traits;
    traits.className = "CombPuzzleMinigameViewExtension";
    traits.defaultFinishTime = 5.0f;
    traits.style = MinigameFrame::FinishStyle::Hold;
    traits.nodeLog = MinigameFrame::NodeLog::FindNode;
    traits.readsEnableHint = false;
    traits.readsClickSound = false;
    traits.finishNameWidth = 32;
    return traits;
}

uint32_t frameIndex(int32_t frame) { return frame > 0 ? static_cast<uint32_t>(frame) : 0u; }

// Edges count as inside. A dropped piece's home is the top left corner of its zone, and zoneAt
// finds the zone again from that very point, so excluding the edges would lose it.
bool contains(const QX::Rect& rect, QX::Vector2f p) {
    return rect.left <= p.x && p.x <= rect.right && rect.top <= p.y && p.y <= rect.bottom;
}

// The node that shows a piece: its first child, or the node itself without one.
AE::ISceneNode* picture(AE::ISceneNode* node) {
    if (!node) return nullptr;
    return node->getChildren().empty() ? node : node->getChildren().front();
}

}  // namespace

// The special members are defined here because destroying the owned QX::Animation needs its
// complete type, which sprite/animation.h supplies.
CombPuzzleMinigameViewExtension::Element::Element() = default;
CombPuzzleMinigameViewExtension::Element::~Element() = default;
CombPuzzleMinigameViewExtension::Element::Element(Element&&) noexcept = default;
CombPuzzleMinigameViewExtension::Element& CombPuzzleMinigameViewExtension::Element::operator=(Element&&) noexcept =
    default;

CombPuzzleMinigameViewExtension::CombPuzzleMinigameViewExtension() : MinigameFrame(combPuzzleTraits()) {}

CombPuzzleMinigameViewExtension::~CombPuzzleMinigameViewExtension() = default;

void CombPuzzleMinigameViewExtension::readKeys(QX::XmlDataReader& reader) {
    int32_t value = 0;
    if (reader.readInt("selectedFrame", &value)) selectedFrame = value;
    std::string name;
    if (reader.readString("elements", &name)) elementsName = boundedName(name, 64, "elements");
    // The order of the zones matters: a combination names them by their position in this list,
    // starting at 0.
    forEachItem(reader, "activeZones", [&] {
        Zone zone;
        reader.readRect("rect", &zone.rect);
        zones.push_back(zone);
    });
    forEachItem(reader, "combinations", [&] {
        // A combination lists the zones to be filled, not the pieces to fill them, so any piece
        // will do.
        Combination combination;
        forEachItem(reader, "value", [&] {
            std::string text;
            reader.readCurrentString(&text);
            combination.value.push_back(QX::parseInt32(text.c_str()));
        });
        reader.readString("finish", &combination.finishName);
        combinations.push_back(std::move(combination));
    });
    if (reader.readString("dropSound", &name)) dropSoundName = boundedName(name, 32, "dropSound");
    if (reader.readString("book", &name)) bookName = boundedName(name, 32, "book");
    if (reader.readInt("frames", &value)) frames = value;
    if (reader.readInt("bookStep", &value)) bookStep = value;
}

void CombPuzzleMinigameViewExtension::bindNodes(AE::ISceneNode* root) {
    dropSoundNode = dropSoundName.empty() ? nullptr : bindNode(root, dropSoundName);
    if (dropSoundNode) dropSoundNode->stop();
    // Collecting the pieces anew would send each one's home back to where the scene places it and
    // lose the player's moves.
    if (!boundOnce) {
        bindPieces(root);
    } else {
        // The pieces keep where they are, their homes and flights.
        for (Element& element : elements) {
            element.node = AE::findSceneNode(root, element.name);
            if (element.node) element.node->stop();
        }
    }
    // Has to follow the pieces, as it marks the zones from their positions.
    fillZones();
    bindCombinations(root);
    bindBook(root);
}

// Builds one piece for every child of the container node. The name is kept because later binds
// find the node by it. Without the container there are no pieces, and the rest of the binding
// still goes on.
void CombPuzzleMinigameViewExtension::bindPieces(AE::ISceneNode* root) {
    elements.clear();
    AE::ISceneNode* container = AE::findSceneNode(root, elementsName);
    if (!container) {
        QX::log("Can't find node %s in %s", elementsName.c_str(), root->getName().c_str());
        return;
    }
    for (AE::ISceneNode* child : container->getChildren()) {
        if (!child) continue;
        Element element;
        element.name = child->getName();
        element.node = child;
        // Where the scene places a piece is its first home, whether that lies in a zone or not.
        element.home = element.pos = screenPos(child);
        const QX::Vector2f size = child->getSize();
        element.bounds = QX::Rect(element.pos.x, element.pos.y, element.pos.x + size.x, element.pos.y + size.y);
        // The depth is read from the same node that step writes it to, so a piece at home gets its
        // own depth back.
        element.depth = picture(child)->getPosZ();
        // The animation holds the address of this value, so it lives on the heap: moving the
        // element into the vector, or growing the vector, leaves that address valid.
        element.flightPos = std::make_unique<QX::Vector2f>(element.pos);
        element.returnAnimation = std::make_unique<QX::Animation>();
        QX::Animation& flight = *element.returnAnimation;
        flight.bindParameter<QX::Vector2f>("pos", element.flightPos.get());
        // Two keys make up the flight. They stay unset here, as flyHome writes the start into key
        // 0 and the home into key 1 before each flight.
        flight.addFrame(kFlightSeconds);
        flight.addFrame(0.0f);
        flight.playing = false;
        elements.push_back(std::move(element));
    }
}

void CombPuzzleMinigameViewExtension::fillZones() {
    // Only ever marks zones as filled. The top left corner of a piece decides which zone it is in,
    // and one beside all zones marks none.
    for (const Element& element : elements) {
        const int32_t zone = zoneAt(element.pos);
        if (zone >= 0) zones[static_cast<size_t>(zone)].occupied = true;
    }
}

void CombPuzzleMinigameViewExtension::bindCombinations(AE::ISceneNode* root) {
    for (Combination& combination : combinations) {
        // A combination without a finish node can still be found; it just has nothing to play.
        combination.finishNode = AE::findSceneNode(root, combination.finishName);
        if (combination.finishNode)
            combination.finishNode->stop();
        else
            QX::log("Can't find node %s in %s", combination.finishName.c_str(), root->getName().c_str());
    }
}

void CombPuzzleMinigameViewExtension::bindBook(AE::ISceneNode* root) {
    AE::ISceneNode* book = AE::findSceneNode(root, bookName);
    if (!book) {
        QX::log("Can't find %s in %s", bookName.c_str(), root->getName().c_str());
        return;
    }
    book->stop();
    bookNode = book;
    // A bind puts the book back on its first page.
    page = 0;
    if (!book->getChildren().empty()) {
        const QX::Vector2f at = screenPos(book);
        // The clickable area starts at the book's position but takes its size from the first
        // child; a book without children gets no area here.
        const QX::Vector2f size = book->getChildren().front()->getSize();
        bookRect = QX::Rect(at.x, at.y, at.x + size.x, at.y + size.y);
    }
}

// The first zone in the list wins where zones overlap or touch.
int32_t CombPuzzleMinigameViewExtension::zoneAt(QX::Vector2f point) const {
    for (size_t z = 0; z < zones.size(); ++z)
        if (contains(zones[z].rect, point)) return static_cast<int32_t>(z);
    return -1;
}

void CombPuzzleMinigameViewExtension::step(float dt) {
    for (Element& element : elements) {
        if (!element.node) continue;
        // The flight first, so that a piece grabbed while it flies is drawn on its way, not at the
        // pointer, until it is home.
        QX::Animation* flight = element.returnAnimation.get();
        if (flight && flight->isPlaying()) {
            flight->update(dt);
            element.pos = *element.flightPos;
        }
        // The one place where pos reaches the node; onMouse and the flight only change the number.
        element.node->setGlobalPosition(element.pos);
        // Home stays at the old place during a drag, so a piece comes to the front once it is
        // carried kFrontDistance away and drops back to its own depth when it lands or returns.
        const float away = std::hypot(element.pos.x - element.home.x, element.pos.y - element.home.y);
        picture(element.node)->setPosZ(away >= kFrontDistance ? kFrontDepth : element.depth);
        // Read back from the node after the move, so that the next press is tested against the
        // place where the piece is drawn.
        const QX::Vector2f at = element.node->getGlobalPosition();
        const QX::Vector2f size = element.node->getSize();
        element.bounds = QX::Rect(at.x, at.y, at.x + size.x, at.y + size.y);
    }
}

bool CombPuzzleMinigameViewExtension::isSolved() const {
    // Found combinations stay found, so they are formed one after another and need not stand
    // together. With no combinations at all the minigame counts as solved.
    return std::all_of(combinations.begin(), combinations.end(), [](const Combination& c) { return c.found; });
}

void CombPuzzleMinigameViewExtension::turnPage() {
    // With 3 frames the pages run 0, 1, 2, 0. With a bookStep of 5, page 2 shows frame 10.
    page = page < frames - 1 ? page + 1 : 0;
    if (!bookNode) return;
    bookNode->setFrameWithChildren(frameIndex(bookStep * page));
    const auto& children = bookNode->getChildren();
    // The second child is played from its start on every turn; a book with fewer children turns
    // without it.
    if (children.size() > 1) restartNode(children[1]);
}

void CombPuzzleMinigameViewExtension::testCombinations() {
    for (Combination& combination : combinations) {
        if (combination.found) continue;
        bool matches = true;
        for (size_t z = 0; z < zones.size() && matches; ++z) {
            const bool listed = std::find(combination.value.begin(), combination.value.end(),
                                          static_cast<int32_t>(z)) != combination.value.end();
            // Every zone has to agree, so an extra filled zone spoils the match just as a missing
            // one does. With three zones and the list 0, 2, zones 0 and 2 must be filled and zone
            // 1 empty. Numbers that fit no zone are never looked at.
            matches = listed == zones[z].occupied;
        }
        // An empty list is formed by no drop: a drop always fills a zone.
        if (!matches) continue;
        // The loop goes on after a match, so one drop can complete several combinations that ask
        // for the same zones.
        combination.found = true;
        if (combination.finishNode) combination.finishNode->play();
    }
}

// Starts the flight from the current place to home. Both keys are written each time, since either
// point may have changed since the last flight. No combination is tested, because the piece only
// takes back the zone it had.
void CombPuzzleMinigameViewExtension::flyHome(Element& element) {
    QX::Animation* flight = element.returnAnimation.get();
    if (flight) {
        flight->getParameterKey<QX::Vector2f>("pos", 0) = element.pos;
        flight->getParameterKey<QX::Vector2f>("pos", 1) = element.home;
        flight->time = 0.0f;
        flight->playing = true;
    } else {
        element.pos = element.home;
    }
    // The piece is on its way back to the zone it left: no other piece may land there meanwhile.
    const int32_t zone = zoneAt(element.home);
    if (zone >= 0) zones[static_cast<size_t>(zone)].occupied = true;
}

// Press, release and hold are handled in this order, so a piece grabbed by this input can already
// follow the pointer in the same call, and one just released no longer does.
int32_t CombPuzzleMinigameViewExtension::onMouse(const InputSnapshot& input) {
    const QX::Vector2f point{static_cast<float>(input.x), static_cast<float>(input.y)};
    if (input.leftPressed) {
        for (Element& element : elements) {
            if (!contains(element.bounds, point)) continue;
            element.dragging = true;
            if (element.node) picture(element.node)->setFrameWithChildren(frameIndex(selectedFrame));
            // The zone the piece rests in is free while it is held.
            const int32_t zone = zoneAt(element.home);
            // Home itself is left unchanged, so that a failed drop still knows where to return. As
            // the zone is now free, the piece may also be dropped straight back into it.
            if (zone >= 0) zones[static_cast<size_t>(zone)].occupied = false;
            // One press grabs one piece, the first in the list under the pointer.
            break;
        }
        if (contains(bookRect, point)) turnPage();
    }
    if (input.leftReleased) {
        for (Element& element : elements) {
            if (!element.dragging) continue;
            element.dragging = false;
            if (element.node) picture(element.node)->setFrameWithChildren(0);
            // The pointer decides which zone is meant, not the corner of the piece, although the
            // corner is what gets aligned with the zone afterwards.
            const int32_t zone = zoneAt(point);
            if (zone >= 0 && !zones[static_cast<size_t>(zone)].occupied) {
                restartNode(dropSoundNode);
                Zone& into = zones[static_cast<size_t>(zone)];
                element.pos = element.home = {into.rect.left, into.rect.top};
                // Must be set before the test, which reads the zones' flags and would otherwise
                // miss the piece just dropped.
                into.occupied = true;
                testCombinations();
            } else {
                flyHome(element);
            }
        }
    }
    if (input.leftDown) {
        for (Element& element : elements) {
            if (!element.dragging) continue;
            if (!element.node) {
                element.pos = point;
                continue;
            }
            const QX::Vector2f size = picture(element.node)->getSize();
            // Centres the piece on the pointer: at 100, 100 a piece of 40 by 60 gets the corner
            // 80, 70.
            element.pos = {point.x - 0.5f * size.x, point.y - 0.5f * size.y};
        }
    }
    return kInputNotTaken;
}

std::vector<std::string> CombPuzzleMinigameViewExtension::solution() const {
    std::vector<std::string> steps;
    if (isSolved() || zones.empty()) return steps;
    // A piece without a node cannot be dragged, and one already held would upset the plan, so
    // either gives no solution.
    for (const Element& element : elements)
        if (!element.node || element.dragging) return {};
    if (std::any_of(elements.begin(), elements.end(),
                    [](const Element& e) { return e.returnAnimation && e.returnAnimation->isPlaying(); }))
        steps.push_back("wait " + std::to_string(kFlightSeconds + 0.2f));
    // Where each piece rests: the zone holding its home, or -1 beside the zones.
    std::vector<int32_t> in(elements.size());
    std::vector<bool> occupied(zones.size());
    // A flying piece counts as already home, since the wait above lets it arrive first.
    for (size_t e = 0; e < elements.size(); ++e) in[e] = zoneAt(elements[e].home);
    for (size_t z = 0; z < zones.size(); ++z) occupied[z] = zones[z].occupied;
    auto centre = [](const QX::Rect& r) { return QX::Vector2f{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
    auto drag = [&](size_t e, size_t z) {
        // A piece picked up from a zone is carried from where it rests there.
        const QX::Vector2f from = in[e] >= 0 ? QX::Vector2f{zones[static_cast<size_t>(in[e])].rect.left,
                                                            zones[static_cast<size_t>(in[e])].rect.top} +
                                                   elements[e].node->getSize() * 0.5f
                                             : centre(elements[e].bounds);
        const QX::Vector2f to = centre(zones[z].rect);
        steps.push_back(stepAt("drag", from.x, from.y) + " " + std::to_string(truncToInt(to.x)) + " " +
                        std::to_string(truncToInt(to.y)));
        // The pause gives step time to move the bounds to the new place before the next press is
        // tested against them.
        steps.push_back("wait 0.2");
        // Keeps the planned occupancy in line with what a real drag would do, so that the
        // following drags and the check below build on it.
        if (in[e] >= 0) occupied[static_cast<size_t>(in[e])] = false;
        in[e] = static_cast<int32_t>(z);
        occupied[z] = true;
    };
    // The combinations in the order of their sizes: a piece leaves one zone only for another, so the
    // pieces in the zones never grow fewer.
    std::vector<const Combination*> order;
    for (const Combination& c : combinations)
        if (!c.found) order.push_back(&c);
    auto wantedOf = [&](const Combination& c) {
        // The set drops repeated numbers, and the range test drops those that fit no zone, so the
        // sizes compared below count real zones.
        std::set<size_t> wanted;
        for (const int32_t z : c.value)
            if (z >= 0 && static_cast<size_t>(z) < zones.size()) wanted.insert(static_cast<size_t>(z));
        return wanted;
    };
    // Combinations of equal size keep the order of the settings.
    std::stable_sort(order.begin(), order.end(), [&](const Combination* a, const Combination* b) {
        return wantedOf(*a).size() < wantedOf(*b).size();
    });
    for (const Combination* c : order) {
        const std::set<size_t> wanted = wantedOf(*c);
        if (wanted.empty()) return {};
        std::vector<size_t> free;
        for (const size_t z : wanted)
            if (!occupied[z]) free.push_back(z);
        // Pieces in zones the combination leaves empty move into the zones it wants filled.
        for (size_t e = 0; e < elements.size() && !free.empty(); ++e) {
            if (in[e] < 0 || wanted.count(static_cast<size_t>(in[e]))) continue;
            drag(e, free.back());
            free.pop_back();
        }
        // Pieces from beside the zones are used only when those already in zones do not suffice,
        // as each one brought in raises the number of filled zones for good.
        for (size_t e = 0; e < elements.size() && !free.empty(); ++e) {
            if (in[e] >= 0) continue;
            drag(e, free.back());
            free.pop_back();
        }
        // Fails when pieces run short or too many lie in zones: with three zones filled and two
        // wanted, one piece has nowhere to go and no solution is given.
        for (size_t z = 0; z < zones.size(); ++z)
            if (occupied[z] != (wanted.count(z) > 0)) return {};
    }
    // The last wait covers the finish that follows the final drop, with a small margin.
    steps.push_back("wait " + std::to_string(finishTime + 0.3f));
    return steps;
}

}  // namespace HOG
