// The pairs minigame.
#include "game/core/game_state/minigames/paires_minigame_view_extension.h"

#include <algorithm>
#include <map>

#include "animationeditor/scene_node.h"
#include "base/log_system.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/services/input_snapshot.h"

namespace HOG {
namespace {

// Plays a game of matching cards. onMouse opens a card and records its index as first or second,
// and the next updates compare the two ids, then either mark both cards matched or turn them back.
// While two picks are recorded no further card opens; clearTry ends that state. The cards keep
// their open and matched flags across resets, and bindNodes uses them to show newly bound nodes as
// they were left. Once the game is solved or skipped, update runs the finish itself, without the
// frame's update.
MinigameFrame::Traits pairsTraits() {
    MinigameFrame::Traits traits;
    traits.className = "PairesMinigameViewExtension";
    traits.defaultFinishTime = 0.0f;
    // The finish is run here (see update); the binding and loading are those of a locking hold.
    traits.style = MinigameFrame::FinishStyle::LockingHold;
    traits.nodeLog = MinigameFrame::NodeLog::FindNode;
    traits.readsEnableHint = true;
    traits.readsClickSound = true;
    return traits;
}

// A negative frame would become a huge number in the unsigned cast, so it is shown as frame 0.
uint32_t frameIndex(int32_t frame) { return frame > 0 ? static_cast<uint32_t>(frame) : 0u; }

}  // namespace

PairesMinigameViewExtension::PairesMinigameViewExtension() : MinigameFrame(pairsTraits()) {}

void PairesMinigameViewExtension::readKeys(QX::XmlDataReader& reader) {
    // loadConfig has already filled the name; here it is cut to at most 18 characters.
    clickSoundName = boundedName(clickSoundName, 19, "clickSound");
    // One local serves both keys, and it is copied only when the key is present, so a missing key
    // leaves the field as it was.
    int32_t value = 0;
    if (reader.readInt("openFrame", &value)) openFrame = value;
    if (reader.readInt("blockedFrame", &value)) blockedFrame = value;
    float seconds = 0.0f;
    if (reader.readFloat("visibleTime", &seconds)) visibleTime = seconds;
    forEachItem(reader, "elements", [&] {
        Card card;
        reader.readInt("id", &card.id);
        std::string name;
        reader.readString("name", &name);
        card.nodeName = boundedName(name, 64, "card");
        // The position in this list is the card's identity from here on: first and second are
        // indices into it.
        cards.push_back(std::move(card));
    });
}

void PairesMinigameViewExtension::bindNodes(AE::ISceneNode* root) {
    if (clickSoundNode) clickSoundNode->stop();
    // On return to a finished game the cards are hidden, and a card without a node is not logged.
    if (finished) {
        if (finishNode) finishNode->stop();
        for (Card& card : cards) {
            card.node = bindNode(root, card.nodeName, NodeLog::Silent);
            if (card.node) card.node->setEnabled(false);
        }
        return;
    }
    for (Card& card : cards) {
        card.node = bindNode(root, card.nodeName);
        if (!card.node) continue;
        const QX::Vector2f at = screenPos(card.node);
        const auto& children = card.node->getChildren();
        // The clickable size is the first child's when there is one, but it is laid out from the
        // card's own screen position. A card at (100, 50) with a child of 80 by 120 gets the area
        // (100, 50) to (180, 170).
        const QX::Vector2f size = children.empty() ? card.node->getSize() : children.front()->getSize();
        card.area = QX::Rect(at.x, at.y, at.x + size.x, at.y + size.y);
        // Stopped first: a stop winds the track back, and the frame set after it is what shows.
        card.node->stop();
        if (card.matched) {
            card.node->setFrameWithChildren(frameIndex(blockedFrame));
            card.node->update(0.0f);
        } else {
            // A card turned before the view was left still counts as open: it is shown open.
            card.node->setFrameWithChildren(card.open ? frameIndex(openFrame) : 0u);
        }
    }
}

int32_t PairesMinigameViewExtension::onMouse(const InputSnapshot& input) {
    if (!input.leftPressed) return kInputNotTaken;
    const float x = static_cast<float>(input.x);
    const float y = static_cast<float>(input.y);
    for (size_t i = 0; i < cards.size(); ++i) {
        Card& card = cards[i];
        if (!card.node) continue;
        const QX::Rect& r = card.area;
        if (!(r.left <= x && x <= r.right && r.top <= y && y <= r.bottom)) continue;
        const AE::SceneNodeAnimation& track = card.node->getTrack();
        const float fps = track.framesPerSecond;
        // Used by the log line alone. The rate is checked first to avoid a division by zero;
        // openFrame 12 at 24 frames a second is compared as 0.5 seconds.
        const bool opening = fps > 0 && track.time <= static_cast<float>(openFrame) / fps;
        QX::log("DEBUG: opened: %i, intersect %i, playing %i, blocked %i, secondSelect %i", card.open ? 1 : 0, 1,
                opening ? 1 : 0, card.matched ? 1 : 0, static_cast<int>(second));
        QX::log("DEBUG: FPS %i, currTime %f", static_cast<int>(truncToInt(fps)), static_cast<double>(track.time));
        // An open card is refused, so a card can't be paired with itself. The loop runs on after a
        // hit, and testing second here keeps a third card under the same press closed.
        if (card.open || card.matched || second != -1) continue;
        card.open = true;
        restartNode(clickSoundNode);
        if (first == -1) {
            first = static_cast<int32_t>(i);
            firstId = card.id;
        } else {
            second = static_cast<int32_t>(i);
            secondId = card.id;
        }
        card.node->setFrame(0);
        card.node->playRange(0, openFrame, false);
    }
    return kInputNotTaken;
}

void PairesMinigameViewExtension::clearTry() {
    // The picks, their ids and the timer go together: a timer left running would shorten the delay
    // of the next pair.
    first = second = firstId = secondId = -1;
    pairTimer = 0.0f;
}

bool PairesMinigameViewExtension::isSolved() const {
    const auto unmatched = std::count_if(cards.begin(), cards.end(), [](const Card& c) { return !c.matched; });
    // One card may remain because an odd count has a card without a partner: with 7 cards, three
    // pairs solve the game. An empty list counts as solved too.
    return unmatched <= 1;
}

void PairesMinigameViewExtension::update(float dt) {
    if (first >= 0 && second >= 0) {
        Card& a = cards[static_cast<size_t>(first)];
        Card& b = cards[static_cast<size_t>(second)];
        if (a.node && b.node) {
            pairTimer += dt;
            // Equal ids match on the first update after the second press, without waiting for
            // visibleTime. The cards keep their open flag.
            if (firstId == secondId) {
                a.matched = b.matched = true;
                a.node->play();
                b.node->play();
                clearTry();
            } else if (pairTimer >= visibleTime + b.node->getTrack().getDuration()) {
                for (Card* card : {&a, &b}) {
                    card->open = false;
                    // The closing range starts from the open frame, the opposite of the opening in
                    // onMouse.
                    card->node->setFrame(frameIndex(openFrame));
                    card->node->playRange(0, openFrame, true);
                }
                clearTry();
            }
        }
    }
    if (!isSolved() && !(skipRequested && hintSkipEnabled)) return;
    // Finishing: every card still closed is shown (a skip opens them all).
    for (Card& card : cards) {
        // Marking the card below makes this loop act once per card instead of restarting its track
        // on later updates. It also keeps isSolved true afterwards, so a finish begun by a skip
        // goes on.
        if (card.matched) continue;
        if (card.node) {
            if (card.id == -1)
                card.node->setFrameWithChildren(2);
            else
                card.node->play();
        }
        card.matched = true;
    }
    if (finishNode) {
        if (!finishStarted) {
            finishNode->play();
            if (finishTime > 0.0f) addLockTime(finishTime);
            finishStarted = true;
        } else {
            for (Card& card : cards)
                if (card.node) card.node->setEnabled(false);
            finishNode->rewindToEnd();
        }
    }
    if (!finished) {
        // Counts with or without a finish node; with a finishTime of 0 the game finishes in the
        // same update.
        finishTimer += dt;
        if (finishTimer >= finishTime) {
            finishTimer = 0.0f;
            finished = true;
            finish();
        }
    }
}

std::vector<std::string> PairesMinigameViewExtension::solution() const {
    std::vector<std::string> steps;
    if (isSolved()) return steps;
    // The extra second leaves room for the track length that update adds to visibleTime.
    const float wait = visibleTime + 1.0f;
    // The steps are written down, not played, so the cards' own flags don't change here; taken
    // stands in for them.
    std::vector<bool> taken(cards.size(), false);
    auto pressCard = [&](size_t i) {
        tapAt(steps, cards[i].area);
        taken[i] = true;
    };
    if (first >= 0 && second >= 0) {
        // The try in progress is let run out first.
        steps.push_back("wait " + std::to_string(wait));
    } else if (first >= 0) {
        // One card is open: its partner, when it has one, completes the pair.
        taken[static_cast<size_t>(first)] = true;
        for (size_t i = 0; i < cards.size(); ++i) {
            if (static_cast<int32_t>(i) == first || cards[i].matched || !cards[i].node || cards[i].id != firstId)
                continue;
            pressCard(i);
            break;
        }
        // Nothing was pressed, so the open card has no partner and no solution is given.
        if (steps.empty()) return {};
    }
    std::map<int32_t, std::vector<size_t>> byId;
    for (size_t i = 0; i < cards.size(); ++i)
        if (!cards[i].matched && cards[i].node && !taken[i]) byId[cards[i].id].push_back(i);
    for (const auto& [id, list] : byId)
        for (size_t k = 0; k + 1 < list.size(); k += 2) {
            // No wait is needed between pairs, since update clears a matching try as soon as it
            // sees it.
            pressCard(list[k]);
            pressCard(list[k + 1]);
        }
    steps.push_back("wait " + std::to_string(finishTime + 0.2f));
    return steps;
}

}  // namespace HOG
