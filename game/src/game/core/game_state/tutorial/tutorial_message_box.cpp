// The tutorial's message box: its window and arrow from the settings, the layout beside the target,
// the button row, and the locks it holds while it is up.
#include "game/core/game_state/tutorial/tutorial_message_box.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "animationeditor/scene_loader.h"
#include "animationeditor/scene_node.h"
#include "base/function.h"
#include "base/log_system.h"
#include "files/config_manager.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/triggers/base_area_trigger.h"
#include "game/core/game_state/views/view.h"
#include "script/lex_binder.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

// Puts up the tutorial's message window beside its target and holds the game back while it is
// open. load() builds the window and the arrow and measures both; the caller then sets text,
// target and arrow, and show() lays them out, limits clicks to the target and takes the view lock.
// A button press stores its result, calls the callback and hides the box, which gives the lock
// back. Angles are in degrees, with y growing downward, so 90 points down the screen.
constexpr float kPi = 3.14159265358979f;
// Degrees in one radian, about 57.3; radians() divides by it, so 90 becomes about 1.571.
constexpr float kDegrees = 180.0f / kPi;

float radians(float degrees) { return degrees / kDegrees; }

// Toward zero to a whole number, past the float error of a sine that should be 0 (a target straight
// beside the centre would land a pixel off).
float whole(float value) { return std::trunc(value + (value < 0.0f ? -1e-3f : 1e-3f)); }

}  // namespace

// The result lies from 0 up to but not including 360. From (0, 0) to (1, -1) atan2 gives -45,
// which becomes 315.
float tutorialDirectionAngle(QX::Vector2f from, QX::Vector2f to) {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    // Straight up and down are answered exactly, without rounding; two equal points give 0.
    if (dx == 0.0f) {
        if (dy > 0.0f) return 90.0f;
        if (dy < 0.0f) return 270.0f;
        return 0.0f;
    }
    float angle = std::atan2(dy, dx) * kDegrees;
    if (angle < 0.0f) angle += 360.0f;
    // A tiny negative angle plus 360 can round to 360 itself, which is the same direction as 0.
    return angle >= 360.0f ? 0.0f : angle;
}

TutorialMessageBox::TutorialMessageBox(FeatureGameLinks links) : mLinks(std::move(links)) {
    bindAction("btnOkClicked", &TutorialMessageBox::btnOkClicked);
    bindAction("btnSkipClicked", &TutorialMessageBox::btnSkipClicked);
    bindAction("btnNextClicked", &TutorialMessageBox::btnNextClicked);
}

// The binders hold a pointer to this box, so they are unregistered before anything else is taken
// down.
TutorialMessageBox::~TutorialMessageBox() {
    // Only the bindings this box won are its own to remove.
    if (QX::LexBindedFunctionManager* registry = QX::LexBindedFunctionManager::instancePtr())
        for (const auto& [name, binder] : mActions) registry->unregisterFunction(name, binder);
    mActions.clear();
    removeWindow();
    arrowScene.reset();
}

void TutorialMessageBox::bindAction(const char* name, void (TutorialMessageBox::*method)()) {
    QX::LexBindedFunctionManager* registry = QX::LexBindedFunctionManager::instancePtr();
    if (!registry) return;
    // Keeps this as a plain pointer, so the box must stay at its address while the action is
    // registered.
    auto* binder = new QX::LexBinder<TutorialMessageBox>(this, method);
    // A binder that loses to an earlier registration is deleted by the manager.
    if (registry->registerFunction(name, binder)) mActions.emplace_back(name, binder);
}

void TutorialMessageBox::removeWindow() {
    if (window) {
        if (QX::UIManager* ui = QX::UIManager::instancePtr()) ui->removeWidget(window);
    }
    window = nullptr;
    // These point to children of the window and are dropped together with it.
    buttonOk = buttonSkip = buttonNext = textLabel = nullptr;
}

bool TutorialMessageBox::load(const std::string& configName) {
    QX::XmlDataReader reader;
    // Returns before anything is replaced, so a box loaded earlier keeps its window and arrow.
    if (!reader.open(configName, "default")) return false;
    std::string uiFile;
    std::string sceneFile;
    reader.readString("uiFile", &uiFile);
    reader.readString("arrowScene", &sceneFile);

    removeWindow();
    QX::UIManager* ui = QX::UIManager::instancePtr();
    // A missing window is logged but does not fail the load; show() then refuses to open the box.
    if (ui && !uiFile.empty()) window = ui->load(uiFile, kWindowTable, nullptr, "default");
    if (window) {
        buttonOk = window->findChild("buttonOk");
        buttonSkip = window->findChild("buttonSkip");
        buttonNext = window->findChild("buttonNext");
        textLabel = window->findChild("textLabel");
        // The size comes from the background widget and not from the window. Without that widget
        // boxSize keeps its earlier value.
        if (QX::UIWidget* back = window->findChild("messageBoxBack")) boxSize = back->getBoundingSize();
    } else {
        QX::log("ERROR: TutorialMessageBox::load(...), no window \"%s\" in \"%s\"", kWindowTable, uiFile.c_str());
    }

    arrowScene.reset();
    arrowHeight = arrowWidth = 0.0f;
    if (!sceneFile.empty()) {
        // A sceneMaker, when set, takes the place of the loader; arrowScene owns the result either
        // way.
        arrowScene.reset(sceneMaker ? sceneMaker(sceneFile) : AE::loadScene(sceneFile.c_str()));
        if (!arrowScene)
            QX::log("ERROR: TutorialMessageBox::load(...), the arrow scene \"%s\" did not load", sceneFile.c_str());
    }
    if (arrowScene) {
        arrowScene->play();
        // A scene without a node has no arrow to measure: its sizes stay 0.
        const std::vector<AE::ISceneNode*>& children = arrowScene->getChildren();
        if (!children.empty() && children.front()) {
            const QX::Vector2f size = children.front()->getSize();
            arrowHeight = size.y;
            arrowWidth = size.x;
        }
        arrowScene->setPivot({arrowHeight / 2.0f, arrowWidth / 2.0f});
    }

    // The angle of the box's diagonal, which layout() compares with the direction to the target. A
    // box of 400 by 300 gives about 36.9 degrees.
    diagonalAngle = tutorialDirectionAngle({0.0f, 0.0f}, boxSize);
    sideLimitAngle = 180.0f - 2.0f * diagonalAngle;
    if (window) window->hideForcibly();
    mVisible = false;
    return true;
}

// The current platform's resolution, or fallbackScreenSize when there is no configuration or no
// platform is chosen.
QX::Vector2f TutorialMessageBox::screenSize() const {
    const QX::ConfigManager* config = QX::ConfigManager::instancePtr();
    if (config && config->currentPlatform)
        return {static_cast<float>(config->currentPlatform->resolution.x),
                static_cast<float>(config->currentPlatform->resolution.y)};
    return fallbackScreenSize;
}

QX::Vector2f TutorialMessageBox::targetPosition() const {
    if (targetTrigger >= 0 && mLinks.activeView) {
        if (View* top = mLinks.activeView()) {
            if (const IBaseAreaTrigger* trigger = top->findTrigger(targetTrigger)) {
                // Starts as targetPoint, which is also the answer when there is no active view or
                // the trigger is not in it.
                QX::Vector2f centre = targetPoint;
                trigger->getScreenCenter(*top, centre);
                return centre;
            }
        }
    }
    return targetPoint;
}

void TutorialMessageBox::layout() {
    const QX::Vector2f screen = screenSize();
    const QX::Vector2f centre{screen.x / 2.0f, screen.y / 2.0f};
    if (window) {
        // With neither a trigger nor an arrow the box goes to the middle and targetPoint is not
        // used: on a 1024 by 768 screen a 400 by 300 box lands at (312, 234).
        if (targetTrigger < 0 && !arrow) {
            window->position = {centre.x - boxSize.x / 2.0f, centre.y - boxSize.y / 2.0f};
        } else {
            const QX::Vector2f target = targetPosition();
            const float theta = tutorialDirectionAngle(centre, target);
            // Opposite directions meet the box in the same way, so they are folded together: 200
            // becomes 20.
            const float phi = theta >= 180.0f ? theta - 180.0f : theta;
            // Against a side edge the distance runs at the direction's angle from the horizontal,
            // against the top or bottom edge at its angle from the vertical.
            const bool sideEdge = phi < diagonalAngle || phi > sideLimitAngle;
            const float half = sideEdge ? boxSize.x / 2.0f : boxSize.y / 2.0f;
            const float psi = sideEdge ? std::min(phi, 180.0f - phi) : std::fabs(90.0f - phi);
            const float cosine = std::cos(radians(psi));
            // The distance from the box's centre to its edge along the direction, plus a gap. With
            // half 200 and psi 30 it is 200 / 0.866, about 231. A cosine near 0 would make it
            // huge, so half is used as it is.
            float reach = (cosine > 1e-3f ? half / cosine : half) + kTargetGap;
            // Makes room for the arrow between the target and the box.
            if (arrow) reach += arrowHeight + kArrowGap;
            // Points from the target back to the screen's centre, so the box lies on the inner
            // side of the target. For a target straight to the right this is 180 degrees, a
            // direction of (-1, 0) but for the float error that whole() removes.
            const float back = radians(tutorialDirectionAngle(target, centre));
            const QX::Vector2f direction{std::cos(back), std::sin(back)};
            const QX::Vector2f boxCentre{target.x + reach * direction.x, target.y + reach * direction.y};
            window->position = {whole(boxCentre.x - boxSize.x / 2.0f), whole(boxCentre.y - boxSize.y / 2.0f)};
            if (arrow && arrowScene) {
                const QX::Vector2f at{target.x + kArrowDistance * direction.x, target.y + kArrowDistance * direction.y};
                // The arrow is placed while unrotated and turned last, so that a rotation left
                // from an earlier layout does not enter the placing.
                arrowScene->setRotation(0.0f);
                arrowScene->setGlobalX(at.x - arrowHeight / 2.0f);
                arrowScene->setGlobalY(at.y - arrowWidth / 2.0f);
                arrowScene->setRotation(theta);
            }
        }
    }

    // The button row, in window units: the first button there stands for every button's size.
    QX::UIWidget* const row[] = {buttonOk, buttonNext, buttonSkip};
    // Runs parallel to row; the shared order also sets the buttons from left to right as OK, Next,
    // Skip.
    const int32_t bits[] = {kButtonOk, kButtonNext, kButtonSkip};
    QX::Vector2f buttonSize{};
    for (QX::UIWidget* button : row) {
        if (button) {
            buttonSize = button->getBoundingSize();
            break;
        }
    }
    int count = 0;
    for (const int32_t bit : bits) count += (buttonMask & bit) ? 1 : 0;
    const float cx = std::trunc(boxSize.x / 2.0f);
    const float height = window ? window->getBoundingSize().y : boxSize.y;
    const float bottom = std::trunc(height - kButtonsBottom);
    // Starts half the buttons' total width left of the centre: two buttons 100 wide in a 400 wide
    // box start at 200 - 100 = 100.
    float x = cx - static_cast<float>(count) * buttonSize.x / 2.0f;
    const float y = count > 0 ? bottom - buttonSize.y : bottom;
    for (size_t i = 0; i < 3; ++i) {
        // A button that is masked out or was not found in the window takes no place in the row.
        if (!(buttonMask & bits[i]) || !row[i]) continue;
        row[i]->position = {x, y};
        x += row[i]->getBoundingSize().x + kButtonSpacing;
    }
}

void TutorialMessageBox::show(int32_t mask, QX::IFunction* onClosed) {
    if (!window) {
        // Without a window the box would lock views and clicks with nothing on screen.
        if (!mToldNoWindow) QX::log("ERROR: TutorialMessageBox::show(...), the box has no window");
        // Keeps the error to one log line, however often show() is called without a window.
        mToldNoWindow = true;
        return;
    }
    // Stored before layout(), which reads it for the row. The text, the arrow flag and the target
    // have to be set before show() for the same reason.
    buttonMask = mask;
    if (buttonOk) buttonOk->setVisible((mask & kButtonOk) != 0);
    if (buttonSkip) buttonSkip->setVisible((mask & kButtonSkip) != 0);
    if (buttonNext) buttonNext->setVisible((mask & kButtonNext) != 0);
    if (arrowScene) arrowScene->setEnabled(arrow);
    if (auto* label = dynamic_cast<QX::UILabel*>(textLabel)) label->setText(text);
    // A plain pointer that must stay valid until it is replaced or cleared; null is allowed, as
    // press() tests it.
    callback = onClosed;
    layout();

    // Only the target trigger takes clicks; without one no trigger does.
    if (mLinks.fillTargetTriggers) mLinks.fillTargetTriggers(targetTrigger);
    if (!targetItem.empty() && mLinks.pressHintButton) mLinks.pressHintButton();
    // One lock while the box is up, however often it is shown.
    if (!mHoldsViewLock) {
        mLinks.raiseViewChangeLock();
        mHoldsViewLock = true;
    }
    window->show();
    mVisible = true;
}

void TutorialMessageBox::hide() {
    // The callback and the lock mode are left alone here; setLockMode() is what ends a notebook
    // lock.
    if (window) window->hideForcibly();
    if (mLinks.clearTargetTriggers) mLinks.clearTargetTriggers();
    // Only the lock this box took: the menu's and the script's stay.
    if (mHoldsViewLock) {
        mLinks.lowerViewChangeLock();
        mHoldsViewLock = false;
    }
    mVisible = false;
}

void TutorialMessageBox::setLockMode(int32_t mode) {
    lockMode = mode;
    // Any mode other than kLockNotebook unlocks the notebook; the mode itself is kept in lockMode
    // for others to read.
    if (mLinks.setNotebookLocked) mLinks.setNotebookLocked(mode == kLockNotebook);
}

void TutorialMessageBox::btnOkClicked() { press(kButtonOk); }
void TutorialMessageBox::btnSkipClicked() { press(kButtonSkip); }
void TutorialMessageBox::btnNextClicked() { press(kButtonNext); }

void TutorialMessageBox::press(int32_t button) {
    // Stored before the callback runs, so the callback can read which button was pressed.
    result = button;
    if (callback) callback->call();
    // Comes after the callback, so the box ends hidden whatever the callback did to it. If the
    // callback has already hidden it, the view lock is not lowered twice.
    hide();
}

void TutorialMessageBox::render() {
    if (!mVisible) return;
    if (window) {
        window->renderTree(true);
        window->resetRenderedFlag();
    }
    // Drawn after the window, so the arrow lies on top where the two overlap.
    if (arrow && arrowScene) AE::renderSceneTree(arrowScene.get());
}

}  // namespace HOG
