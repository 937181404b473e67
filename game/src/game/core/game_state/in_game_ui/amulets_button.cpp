// The amulets button.
#include "game/core/game_state/in_game_ui/amulets_button.h"

#include <algorithm>
#include <utility>

#include "animationeditor/scene_loader.h"
#include "animationeditor/scene_node.h"
#include "base/log_system.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/saves/profile.h"
#include "game/core/game_state/services/game_message.h"
#include "game/core/game_state/services/input_snapshot.h"

namespace HOG {

namespace {

// Runs the amulets button through appearing, idle, hovered, opening and hidden. loadConfig() reads
// the paths, geometry and frame numbers and load() builds the scenes from them, so they are called
// in that order. Input and messages set flags and scene times; update() then advances the
// animations and, when the opening timer runs out, asks the game to open the view named by
// location. The profile's amuletsShown value must be 1 for the button to be drawn or to take
// input.
std::string bounded(std::string text) {
    if (text.size() > AmuletsButton::kMaxName) text.resize(AmuletsButton::kMaxName);
    return text;
}

// Takes ownership of the loaded root and stops it, so the scene waits until something plays it.
// Null stands for both an empty path and a scene that did not load.
std::unique_ptr<AE::ISceneNode> loadStopped(const std::string& file) {
    if (file.empty()) return nullptr;
    std::unique_ptr<AE::ISceneNode> root(AE::loadScene(file.c_str()));
    if (root) root->stop();
    return root;
}

// The latest track time anywhere in the tree.
float latestTime(const AE::ISceneNode& node) {
    // Starts from the node's own time, so a leaf returns just that; a root at 0.4 with children at
    // 0.9 and 0.7 gives 0.9.
    float latest = node.getTrack().time;
    for (const AE::ISceneNode* child : node.getChildren()) latest = std::max(latest, latestTime(*child));
    return latest;
}

}  // namespace

AmuletsButton::AmuletsButton(FeatureGameLinks links) : mLinks(std::move(links)) {}

AmuletsButton::~AmuletsButton() {
    // mEffect is a bare pointer into mScene's tree, so it is dropped before the scene that owns
    // the node.
    mEffect = nullptr;
    mScene.reset();
    mShowScene.reset();
    mHideScene.reset();
    amuletScenes.clear();
}

// Without the file or its section, every setting keeps its former value. With the section, a
// missing number gets the default given here, while a missing string leaves the old one in place.
void AmuletsButton::loadConfig() {
    QX::XmlDataReader reader;
    if (!reader.open(kConfigName, "default")) return;
    const pugi::xml_node section = reader.cursor.child("AmuletsButton");
    if (!section) return;
    reader.cursor = section;
    std::string text;
    if (reader.readString("animScene", &text)) scenePath = bounded(text);
    if (!reader.readFloat("X", &position.x)) position.x = 0.0f;
    if (!reader.readFloat("Y", &position.y)) position.y = 0.0f;
    if (!reader.readFloat("width", &size.x)) size.x = 128.0f;
    if (!reader.readFloat("height", &size.y)) size.y = 128.0f;
    if (!reader.readInt("selectFrame", &selectFrame)) selectFrame = 5;
    if (!reader.readInt("openAnimStart", &openAnimStart)) openAnimStart = 10;
    if (!reader.readInt("openAnimEnd", &openAnimEnd)) openAnimEnd = 20;
    if (reader.readString("location", &text)) location = bounded(text);
    if (reader.readString("showAnim", &text)) showScenePath = bounded(text);
    if (reader.readString("hideAnim", &text)) hideScenePath = bounded(text);
    if (!reader.readInt("showLastFrame", &showLastFrame)) showLastFrame = 20;
    if (const pugi::xml_node list = section.child("getAmuletsScenes")) {
        // The cursor leaves the section here, so the section's own values have to be read before
        // this point.
        reader.cursor = list;
        for (auto it = QX::XmlDataReader::ArrayIterator::begin(reader); it != QX::XmlDataReader::ArrayIterator::end();
             ++it) {
            std::string file;
            reader.readCurrentString(&file);
            file = bounded(file);
            // The shortened path is both what gets loaded and the name that findScene() later
            // matches.
            std::unique_ptr<AE::ISceneNode> root = loadStopped(file);
            // A scene that does not load is left out.
            if (root) addScene(file, std::move(root));
        }
    }
    reader.close();
}

void AmuletsButton::load() {
    mScene = loadStopped(scenePath);
    if (!mScene) return;
    // Set here as well because the early return below skips placeScene().
    mScene->setPosition(position);
    if (!showScenePath.empty()) {
        mShowScene = loadStopped(showScenePath);
        // Without its show animation the button keeps no hit box: it never takes input.
        if (!mShowScene) return;
    }
    if (!hideScenePath.empty()) mHideScene = loadStopped(hideScenePath);
    placeScene();
}

void AmuletsButton::setScenes(std::unique_ptr<AE::ISceneNode> scene, std::unique_ptr<AE::ISceneNode> showScene,
                              std::unique_ptr<AE::ISceneNode> hideScene) {
    // The old node belongs to the scene about to be replaced; placeScene() looks it up again in
    // the new one.
    mEffect = nullptr;
    mScene = std::move(scene);
    mShowScene = std::move(showScene);
    mHideScene = std::move(hideScene);
    if (mScene) {
        mScene->stop();
        placeScene();
    }
}

// Needs a non-null mScene; both callers test it first.
void AmuletsButton::placeScene() {
    mScene->setPosition(position);
    hitRect = QX::Rect(position.x, position.y, position.x + size.x, position.y + size.y);
    // Frames turned into seconds: from 10 to 20 at 25 frames a second gives 10 / 25 = 0.4.
    openDuration = static_cast<float>(openAnimEnd - openAnimStart) / frameRate();
    // Looked up once: a scene without it simply has no effect to restart.
    mEffect = AE::findSceneNode(kEffectNode, mScene.get());
    if (!mEffect) QX::log("WARNING: AmuletsButton: the scene %s has no node %s", scenePath.c_str(), kEffectNode);
}

float AmuletsButton::frameRate() const {
    // A scene without a track would make the opening endless.
    const float rate = mScene ? mScene->getTrack().framesPerSecond : 0.0f;
    // Callers divide by this result, so a zero rate from the track must not get through.
    return rate > 0.0f ? rate : kFrameRate;
}

// With no profile the flag reads 0, so the button is neither drawn nor takes input.
int32_t AmuletsButton::profileFlag() const {
    const Profile* profile = mLinks.profile();
    return profile ? profile->options.amuletsShown : 0;
}

void AmuletsButton::setProfileFlag(int32_t value) {
    if (Profile* profile = mLinks.profile()) profile->options.amuletsShown = value;
}

// True is returned only for a press on the button when its view exists; mere hovering changes the
// picture but leaves the input to others.
bool AmuletsButton::handleInput(const InputSnapshot& input) {
    if (inputLocked || profileFlag() != 1) return false;
    const QX::Vector2f point{static_cast<float>(input.x), static_cast<float>(input.y)};
    if (!hitRect.contains(point)) {
        hovered = false;
        // Left alone while opening or while the timer runs, so that moving the mouse does not
        // rewind an animation in progress.
        if (!opening && timerStopped && mScene) mScene->setTime(0.0f);
        return false;
    }
    hovered = true;
    // Shows the highlighted frame: frame 5 at 25 frames a second is time 0.2.
    if (timerStopped && !opening && mScene) mScene->setTime(static_cast<float>(selectFrame) / frameRate());
    if (!input.leftPressed || !mScene) return false;
    // Taking the click locks the rest of the interface until the view is left: a view that does not
    // exist would never be left.
    if (!mLinks.viewExists(location)) {
        QX::log("WARNING: AmuletsButton: no view named '%s' to open", location.c_str());
        return false;
    }
    // A second click during the opening is still taken, but does not restart it.
    if (!opening) open();
    return true;
}

void AmuletsButton::update(float dt) {
    if (!mScene) return;
    const float rate = frameRate();
    if (showPlaying) {
        if (mShowScene) {
            mShowScene->update(dt);
            // Time is turned into frames with the main scene's rate: at 25 frames a second, a
            // showLastFrame of 20 is reached at 0.8 seconds. The whole tree is checked because a
            // child's track may be ahead of the root's.
            if (latestTime(*mShowScene) * rate >= static_cast<float>(showLastFrame)) {
                mShowScene->setTime(0.0f);
                mShowScene->setEnabled(false);
                setProfileFlag(1);
                showPlaying = false;
            }
        } else {
            // With no show animation to wait for, the button appears on the first update after
            // show().
            setProfileFlag(1);
            showPlaying = false;
        }
    }
    if (hideVisible && mHideScene) mHideScene->update(dt);
    mScene->update(dt);
    if (!timerStopped) openTimer += dt;
    if (openTimer > openDuration) {
        openTimer = 0.0f;
        timerStopped = true;
        // The timer also runs after the amulets' view is left, with opening already false, and
        // then no view is requested. After a request, opening stays true until ViewDeactivated
        // arrives for that view, which keeps the button from going back to idle.
        if (opening && mLinks.openViewWithFade) mLinks.openViewWithFade(location);
    }
    if (!opening) {
        // The cast to unsigned would turn a selectFrame of -1 into 4294967295, so negative values
        // are raised to 0 first.
        if (hovered)
            mScene->setFrameWithChildren(static_cast<uint32_t>(std::max(selectFrame, 0)));
        else
            mScene->rewindToBegin();
        if (mEffect) mEffect->setFrame(0);
    }
    for (AmuletScene& entry : amuletScenes)
        if (entry.playing && entry.scene) entry.scene->update(dt);
}

void AmuletsButton::render() {
    if (showPlaying && mShowScene) AE::renderSceneTree(mShowScene.get());
    if (hideVisible && mHideScene) AE::renderSceneTree(mHideScene.get());
    for (AmuletScene& entry : amuletScenes)
        if (entry.playing && entry.scene) AE::renderSceneTree(entry.scene.get());
    // While the button first appears the flag is still 0, so only the show scene is drawn; the
    // button itself follows once update() sets the flag.
    if (mScene && profileFlag() == 1) AE::renderSceneTree(mScene.get());
}

void AmuletsButton::onGameMessage(const GameMessage& message) {
    switch (message.type) {
        case GameMessageType::ViewDeactivated:
            // The view being left is still on top: the opening ends when it is the amulets' view.
            if (opening && !location.empty() && mLinks.activeViewName() == location) {
                openTimer = 0.0f;
                if (mScene) {
                    mScene->setTime(static_cast<float>(openAnimEnd) / frameRate());
                    mScene->playRange(openAnimStart, openAnimEnd, true);
                }
                opening = false;
                timerStopped = false;
            }
            break;
        case GameMessageType::InGameMenuOpened:
        case GameMessageType::NotebookOpened:
            inputLocked = true;
            break;
        case GameMessageType::InGameMenuClosed:
        case GameMessageType::NotebookClosed:
            inputLocked = false;
            break;
        default:
            break;
    }
}

void AmuletsButton::show() {
    if (mShowScene) {
        // update() disables the show scene when it finishes, so it has to be enabled and rewound
        // before it can play again.
        mShowScene->setEnabled(true);
        mShowScene->setTime(0.0f);
        mShowScene->play();
    }
    showPlaying = true;
}

void AmuletsButton::hide() {
    if (mHideScene) {
        mHideScene->setEnabled(true);
        mHideScene->setTime(0.0f);
        mHideScene->play();
    }
    hideVisible = true;
    // Cleared at once, not at the end of the animation, so the button stops taking input while the
    // hide scene plays.
    setProfileFlag(0);
}

void AmuletsButton::open() {
    if (!opening) {
        openTimer = 0.0f;
        if (mScene) {
            mScene->setTime(static_cast<float>(openAnimStart) / frameRate());
            mScene->play();
        }
        opening = true;
        // Opening switches every amulet scene off; setScenePlay() turns one on again.
        for (AmuletScene& entry : amuletScenes) {
            entry.playing = false;
            if (entry.scene) entry.scene->stop();
        }
    }
    // Outside the test, so a repeated call lets the timer run without restarting the animation.
    timerStopped = false;
}

// Entries are kept in the order they were added, so the first one wins if a name occurs twice.
AmuletsButton::AmuletScene* AmuletsButton::findScene(std::string_view name) {
    for (AmuletScene& entry : amuletScenes)
        if (entry.name == name) return &entry;
    return nullptr;
}

bool AmuletsButton::setScenePlay(std::string_view name, bool play) {
    AmuletScene* entry = findScene(name);
    if (!entry) return false;
    if (entry->scene) {
        // The stop and play happen for either value of play; it is the playing flag that decides
        // whether update() and render() touch the scene.
        entry->scene->stop();
        entry->scene->play();
    }
    entry->playing = play;
    return true;
}

// A new scene starts with playing false, so it is not drawn until setScenePlay() asks for it.
AmuletsButton::AmuletScene& AmuletsButton::addScene(std::string name, std::unique_ptr<AE::ISceneNode> scene) {
    amuletScenes.push_back(AmuletScene{std::move(name), std::move(scene), false});
    return amuletScenes.back();
}

}  // namespace HOG
