// The right-place minigame.
#include "game/core/game_state/minigames/right_place_minigame_view_extension.h"

#include <algorithm>
#include <cmath>

#include "animationeditor/scene_node.h"
#include "base/log_system.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/services/input_snapshot.h"
#include "sprite/animation.h"

namespace HOG {
namespace {

// Lets the player bring two turning controls to the quarters a zone asks for and then drop the
// matching element on it. readKeys() fills the zones, bindNodes() collects controls and elements
// on the first binding and only finds their nodes again on later ones, and linkZones() ties zones
// to controls by index. After that onMouse() changes the state: quarter counts, the dragged
// position and, on release, the verdict of drop(). step() turns that state into angles, node
// positions and the element rectangles that the next press is tested against. solution() writes
// the remaining moves as script steps.
MinigameFrame::Traits rightPlaceTraits() {
    MinigameFrame::Traits traits;
    traits.className = "RightPlaceMinigameViewExtension";
    traits.defaultFinishTime = 5.0f;
    traits.style = MinigameFrame::FinishStyle::Hold;
    traits.nodeLog = MinigameFrame::NodeLog::FindNode;
    traits.finishNameWidth = 32;
    return traits;
}

constexpr const char* kPosition = "Position";
// How far beside the straight way home the flight swings.
constexpr float kSwing = 150.0f;

bool inRect(const QX::Rect& r, float x, float y) { return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom; }

// Frames from the data may be negative; without this floor, -1 would become 4294967295 in the
// unsigned conversion.
uint32_t frameIndex(int32_t frame) { return frame > 0 ? static_cast<uint32_t>(frame) : 0u; }

}  // namespace

RightPlaceMinigameViewExtension::RightPlaceMinigameViewExtension() : MinigameFrame(rightPlaceTraits()) {}

// Defined here, where QX::Animation is complete: the header only declares that class, and
// destroying the unique_ptr in an Element needs its full definition.
RightPlaceMinigameViewExtension::~RightPlaceMinigameViewExtension() = default;

void RightPlaceMinigameViewExtension::readKeys(QX::XmlDataReader& reader) {
    float speed = 0.0f;
    // Degrees per second, as step() adds controlsW * dt to an angle: at 45 a quarter turn takes
    // two seconds.
    if (reader.readFloat("controlsW", &speed)) controlsW = speed;
    std::string name;
    if (reader.readString("controls", &name)) controlsName = boundedName(name, 32, "controls");
    if (reader.readString("elements", &name)) elementsName = boundedName(name, 32, "elements");
    int32_t frame = 0;
    if (reader.readInt("blockFrame", &frame)) blockFrame = frame;
    forEachItem(reader, "activeZones", [&] {
        Zone zone;
        reader.readString("firstControl", &zone.firstControl);
        reader.readString("secondControl", &zone.secondControl);
        reader.readInt("fControlAngleID", &zone.fControlAngleID);
        reader.readInt("sControlAngleID", &zone.sControlAngleID);
        reader.readString("elementName", &zone.elementName);
        reader.readRect("rect", &zone.rect);
        zones.push_back(zone);
    });
    if (reader.readString("putSound", &name)) putSoundName = boundedName(name, 32, "putSound");
}

void RightPlaceMinigameViewExtension::bindNodes(AE::ISceneNode* root) {
    putSoundNode = putSoundName.empty() ? nullptr : bindNode(root, putSoundName);
    if (putSoundNode) {
        if (!putSoundNode->isEnabled()) putSoundNode->setEnabled(true);
        putSoundNode->stop();
    }
    // The lists are built on the first binding only, so turned angles and placed elements outlive
    // a reload of the scene. Later bindings look the nodes up by name and put the saved state back
    // on them.
    if (!boundOnce) {
        buildControls(root);
        buildElements(root);
    } else {
        for (Control& control : controls) {
            control.node = AE::findSceneNode(root, control.name);
            if (control.node) control.node->setRotation(control.angle);
        }
        for (Element& element : elements) {
            element.node = AE::findSceneNode(root, element.name);
            if (element.node && element.placed) element.node->setFrameWithChildren(frameIndex(blockFrame));
        }
    }
    linkZones();
}

void RightPlaceMinigameViewExtension::buildControls(AE::ISceneNode* root) {
    AE::ISceneNode* parent = AE::findSceneNode(root, controlsName);
    if (!parent) {
        QX::log("MINIGAME: Can't find node %s in %s", controlsName.c_str(), root->getName().c_str());
        return;
    }
    controls.clear();
    for (AE::ISceneNode* child : parent->getChildren()) {
        child->stop();
        Control control;
        control.name = child->getName();
        control.node = child;
        control.angle = child->getGlobalRotation();
        // The quarter is the angle cut down to whole nineties: 185 degrees gives 2. The angle
        // itself is kept as found, and the first click sends it on to an exact multiple, here 270.
        control.angleId = truncToInt(control.angle / 90.0f);
        const QX::Vector2f at = screenPos(child);
        const QX::Vector2f size = child->getSize();
        control.rect = QX::Rect(at.x, at.y, at.x + size.x, at.y + size.y);
        controls.push_back(control);
    }
}

// Size and drawing depth come from the first child when there is one, otherwise from the element's
// own node. An element without a node gives null.
AE::ISceneNode* RightPlaceMinigameViewExtension::sizedNode(const Element& element) {
    if (!element.node) return nullptr;
    const auto& children = element.node->getChildren();
    return children.empty() ? element.node : children.front();
}

void RightPlaceMinigameViewExtension::buildElements(AE::ISceneNode* root) {
    AE::ISceneNode* parent = AE::findSceneNode(root, elementsName);
    if (!parent) {
        QX::log("MINIGAME: Can't find node %s in %s", elementsName.c_str(), root->getName().c_str());
        return;
    }
    elements.clear();
    elements.reserve(parent->getChildren().size());
    for (AE::ISceneNode* child : parent->getChildren()) {
        child->stop();
        Element element;
        element.name = child->getName();
        element.node = child;
        element.pos = element.home = screenPos(child);
        element.depth = sizedNode(element)->getPosZ();
        elements.push_back(std::move(element));
    }
    // Made once the list stands: each animation writes into its element's pos.
    for (Element& element : elements) {
        if (element.moveAnimation) continue;
        element.moveAnimation = std::make_unique<QX::Animation>();
        QX::Animation& animation = *element.moveAnimation;
        // The animation holds the address of this pos, so the list must not grow or be reordered
        // from here on: a moved element would leave its animation writing to the old place.
        animation.bindParameter<QX::Vector2f>(kPosition, &element.pos);
        for (const float duration : {0.2f, 0.2f, 0.0f}) animation.addFrame(duration);
        animation.loop = false;
        animation.playing = false;
        animation.time = animation.total;
    }
}

// Turns the control names of each zone into indices; where two controls share a name, the first is
// taken. A name without a match gives -1, which drop() treats as not fitting and solution() as
// unsolvable.
void RightPlaceMinigameViewExtension::linkZones() {
    auto find = [&](const std::string& name) {
        for (size_t i = 0; i < controls.size(); ++i)
            if (controls[i].name == name) return static_cast<int32_t>(i);
        QX::log("Can't find control %s", name.c_str());
        return -1;
    };
    for (Zone& zone : zones) {
        zone.firstControlRef = find(zone.firstControl);
        zone.secondControlRef = find(zone.secondControl);
    }
}

int32_t RightPlaceMinigameViewExtension::onMouse(const InputSnapshot& input) {
    const float x = static_cast<float>(input.x), y = static_cast<float>(input.y);
    if (input.leftPressed) {
        for (Control& control : controls) {
            // A turn under way ignores further clicks, so angleId rises once per turn. A locked
            // control starts no new turn, though one already begun still runs to its end in
            // step().
            if (control.rotating || control.locked || !inRect(control.rect, x, y)) continue;
            ++control.angleId;
            control.rotating = true;
        }
    }
    for (Element& element : elements) {
        if (input.leftPressed && !element.placed && inRect(element.rect, x, y)) {
            element.dragging = true;
            if (element.moveAnimation) {
                // An element can be caught in flight, because its rect follows it. The flight has
                // to stop here, or step() would go on overwriting the dragged pos.
                element.moveAnimation->playing = false;
                element.moveAnimation->time = 0.0f;
            }
            break;
        }
        if (input.leftReleased && element.dragging) {
            drop(element, {x, y});
        } else if (input.leftDown && element.dragging) {
            const AE::ISceneNode* sized = sizedNode(element);
            const QX::Vector2f size = sized ? sized->getSize() : QX::Vector2f{0, 0};
            // The element is centred on the cursor: at 80 by 60 with the cursor at (200, 150), its
            // corner goes to (160, 120).
            element.pos = {x - size.x / 2, y - size.y / 2};
        }
    }
    return kInputNotTaken;
}

// Judges the drop by the cursor point, not by the element's outline. Where zones overlap, the
// first in the list decides, even if it is filled already.
void RightPlaceMinigameViewExtension::drop(Element& element, QX::Vector2f point) {
    Zone* zone = nullptr;
    for (Zone& z : zones) {
        if (inRect(z.rect, point.x, point.y)) {
            zone = &z;
            break;
        }
    }
    const auto controlAt = [&](int32_t ref) {
        return ref >= 0 && static_cast<size_t>(ref) < controls.size() ? &controls[static_cast<size_t>(ref)] : nullptr;
    };
    Control* first = zone ? controlAt(zone->firstControlRef) : nullptr;
    Control* second = zone ? controlAt(zone->secondControlRef) : nullptr;
    // A control in mid-turn counts with the quarter it is heading for. One turning past 270
    // degrees holds 4 until step() wraps it to 0, so a zone asking for 0 refuses the element until
    // that turn ends.
    const bool fits = zone && !zone->filled && zone->elementName == element.name && first && second &&
                      first->angleId == zone->fControlAngleID && second->angleId == zone->sControlAngleID;
    element.dragging = false;
    if (!fits) {
        flyHome(element);
        return;
    }
    element.pos = {zone->rect.left, zone->rect.top};
    if (element.node) element.node->setFrameWithChildren(frameIndex(blockFrame));
    element.placed = true;
    first->locked = second->locked = true;
    zone->filled = true;
    restartNode(putSoundNode);
}

// Writes three keys: the present place, a point beside the middle of the straight line, and home.
// From (300, 0) to (0, 0) the middle is (150, 0), the side vector (0, -1) and the middle key (150,
// -150).
void RightPlaceMinigameViewExtension::flyHome(Element& element) {
    if (!element.moveAnimation) return;
    const QX::Vector2f d{element.home.x - element.pos.x, element.home.y - element.pos.y};
    const QX::Vector2f mid{element.pos.x + d.x / 2, element.pos.y + d.y / 2};
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // An element dropped exactly at home gives a zero length; the zero vector avoids the division
    // and leaves all three keys at home.
    const QX::Vector2f n = length > 0.0f ? QX::Vector2f{d.x / length, d.y / length} : QX::Vector2f{0, 0};
    const QX::Vector2f side{-n.y, n.x};
    QX::Animation& animation = *element.moveAnimation;
    animation.getParameterKey<QX::Vector2f>(kPosition, 0) = element.pos;
    animation.getParameterKey<QX::Vector2f>(kPosition, 1) = {mid.x + kSwing * side.x, mid.y + kSwing * side.y};
    animation.getParameterKey<QX::Vector2f>(kPosition, 2) = element.home;
    animation.time = 0.0f;
    animation.playing = true;
}

void RightPlaceMinigameViewExtension::step(float dt) {
    for (Control& control : controls) {
        // A control at rest keeps showing its angle, whatever its track would show.
        if (!control.rotating) {
            if (control.node && control.node->getRotation() != control.angle) control.node->setRotation(control.angle);
            continue;
        }
        // An angleId of 4 aims at 360 and not at 0, so the last quarter keeps turning forwards; on
        // arrival both count and angle wrap to 0. Taking the target itself also drops what the
        // last step overshot.
        float target = static_cast<float>(control.angleId) * 90.0f;
        // A speed of zero or less would never arrive: such a turn is done at once.
        if (control.angle >= target || controlsW <= 0.0f) {
            control.rotating = false;
            if (control.angleId > 3) {
                control.angleId = 0;
                target = 0.0f;
            }
            control.angle = target;
            QX::log("DEBUG: MINIGAMEmAngleID = %i", static_cast<int>(control.angleId));
        } else {
            control.angle += controlsW * dt;
        }
        if (control.node) control.node->setRotation(control.angle);
    }
    for (Element& element : elements) {
        AE::ISceneNode* sized = sizedNode(element);
        const float dx = element.pos.x - element.home.x, dy = element.pos.y - element.home.y;
        if (sized) {
            // An element on its way is drawn in front of everything.
            const bool resting = std::sqrt(dx * dx + dy * dy) < 5.0f || element.placed;
            sized->setPosZ(resting ? element.depth : -100000.0f);
        }
        // The flight writes pos first, so that the node and the rectangle below both take this
        // frame's place.
        if (element.moveAnimation && element.moveAnimation->isPlaying()) element.moveAnimation->update(dt);
        if (!element.node) continue;
        // pos is on the screen; the scene lies where the view has put it.
        const QX::Vector2f global = element.node->getGlobalPosition();
        const QX::Vector2f onScreen = screenPos(element.node);
        // The difference between screen and scene position is the view's shift: with the node at
        // 100 in the scene and 140 on the screen, a pos of 200 needs a scene position of 160.
        element.node->setGlobalPosition(
            {element.pos.x - (onScreen.x - global.x), element.pos.y - (onScreen.y - global.y)});
        const QX::Vector2f size = sized->getSize();
        element.rect = QX::Rect(element.pos.x, element.pos.y, element.pos.x + size.x, element.pos.y + size.y);
    }
}

// With no zones at all this is true, as all_of holds for an empty list.
bool RightPlaceMinigameViewExtension::isSolved() const {
    return std::all_of(zones.begin(), zones.end(), [](const Zone& z) { return z.filled; });
}

// Plans from the present state without changing it. An empty result means either that nothing is
// left to do or that some zone cannot be served, for want of a control or of a free element with a
// node.
std::vector<std::string> RightPlaceMinigameViewExtension::solution() const {
    std::vector<std::string> steps;
    if (isSolved()) return steps;
    // Seconds for a quarter turn with a small margin: at 45 degrees a second, 90 / 45 + 0.1 = 2.1.
    const float turn = controlsW > 0.0f ? 90.0f / controlsW + 0.1f : 0.1f;
    std::vector<int32_t> angles;
    // The quarters as they will be once the present turns end. Planned taps are counted on this
    // copy, so a control shared by two zones carries its angle from one to the next.
    for (const Control& c : controls) angles.push_back(c.rotating ? (c.angleId > 3 ? 0 : c.angleId) : c.angleId);
    if (std::any_of(controls.begin(), controls.end(), [](const Control& c) { return c.rotating; }))
        steps.push_back("wait " + std::to_string(turn));
    for (const Zone& zone : zones) {
        if (zone.filled) continue;
        for (const auto& [ref, want] : {std::pair{zone.firstControlRef, zone.fControlAngleID},
                                        std::pair{zone.secondControlRef, zone.sControlAngleID}}) {
            if (ref < 0 || static_cast<size_t>(ref) >= controls.size()) return {};
            const Control& control = controls[static_cast<size_t>(ref)];
            int32_t& angle = angles[static_cast<size_t>(ref)];
            // The wanted quarter is brought into 0 to 3, so -1 becomes 3. Controls turn one way
            // only: from 1 to 0 takes three taps, by way of 2 and 3.
            while (!control.locked && angle != ((want % 4) + 4) % 4) {
                tapAt(steps, control.rect);
                steps.push_back("wait " + std::to_string(turn));
                angle = (angle + 1) % 4;
            }
        }
        const Element* element = nullptr;
        for (const Element& e : elements)
            if (e.name == zone.elementName && !e.placed && e.node) element = &e;
        if (!element) return {};
        // Picked up where it rests (or will rest, once home).
        const float w = element->rect.right - element->rect.left, h = element->rect.bottom - element->rect.top;
        const QX::Vector2f from{element->home.x + w / 2, element->home.y + h / 2};
        const QX::Vector2f to{(zone.rect.left + zone.rect.right) / 2, (zone.rect.top + zone.rect.bottom) / 2};
        // Longer than the 0.4 seconds of the flight home, so an element on its way has landed
        // before the press.
        steps.push_back("wait 0.5");
        steps.push_back(stepAt("press", from.x, from.y));
        for (int k = 1; k <= 4; ++k)
            steps.push_back(stepAt("move", from.x + (to.x - from.x) * k / 4, from.y + (to.y - from.y) * k / 4));
        steps.push_back(stepAt("release", to.x, to.y));
    }
    steps.push_back("wait " + std::to_string(finishTime + 0.3f));
    return steps;
}

}  // namespace HOG
