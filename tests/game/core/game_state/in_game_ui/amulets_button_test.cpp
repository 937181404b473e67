// The amulets button: its settings, the opening that leads to the amulets' view after its animation,
// the end of the opening when that view is left, the show and hide animations with the profile's
// flag, the input locks, the hover frames and the amulet scenes the scripts play.
#include "game/core/game_state/in_game_ui/amulets_button.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/core/game_state/saves/profile.h"
#include "game/core/game_state/services/game_message.h"
#include "game/core/game_state/services/input_snapshot.h"
#include "support/memory_file_reader.h"
#include "support/scene_builder.h"
#include "support/test_support.h"

namespace {

using HOG::AmuletsButton;
using HOG::GameMessage;
using HOG::GameMessageType;

// A button scene as the demo draws it: a root with a frame and the glow, keyed over 24 frames.
std::unique_ptr<AE::ISceneNode> buttonScene(bool withEffect = true) {
    auto root = QXTest::makeRoot("amulets_button");
    AE::ISceneNode& frame = QXTest::addNode(*root, "frame");
    QXTest::addKey(frame, 0, {});
    QXTest::addKey(frame, 24, {{10, 0}});
    if (withEffect) {
        AE::ISceneNode& effect = QXTest::addNode(*root, AmuletsButton::kEffectNode);
        QXTest::addKey(effect, 0, {});
        QXTest::addKey(effect, 24, {});
    }
    return root;
}

std::unique_ptr<AE::ISceneNode> keyedScene(const std::string& name, uint32_t lastFrame) {
    auto root = QXTest::makeRoot(name);
    AE::ISceneNode& part = QXTest::addNode(*root, name + "_part");
    QXTest::addKey(part, 0, {});
    QXTest::addKey(part, lastFrame, {{5, 5}});
    return root;
}

float timeOf(const AE::ISceneNode& node) { return node.getTrack().time; }

class AmuletsButtonPlay : public ::testing::Test {
protected:
    AmuletsButtonPlay() {
        HOG::FeatureGameLinks links;
        links.currentProfile = [this] { return withProfile ? &profile : nullptr; };
        links.topViewName = [this] { return topView; };
        links.hasView = [this](const std::string& name) { return name == "amulets"; };
        links.openViewWithFade = [this](const std::string& name) { opened.push_back(name); };
        button = std::make_unique<AmuletsButton>(links);
        button->location = "amulets";
        button->position = {1500, 40};
        button->size = {128, 128};
        profile.options.amuletsShown = 1;
    }

    void setUpScenes(bool withEffect = true, std::unique_ptr<AE::ISceneNode> show = nullptr,
                     std::unique_ptr<AE::ISceneNode> hide = nullptr) {
        button->setScenes(buttonScene(withEffect), std::move(show), std::move(hide));
    }

    HOG::InputSnapshot at(int x, int y, bool press = false) const {
        HOG::InputSnapshot input;
        input.x = x;
        input.y = y;
        input.leftPressed = press;
        input.leftDown = press;
        input.any = true;
        return input;
    }

    void deliver(GameMessageType type, int times = 1) {
        for (int i = 0; i < times; ++i) button->onGameMessage(GameMessage(type));
    }

    QXTest::LogCapture log;
    HOG::Profile profile;
    bool withProfile = true;
    std::string topView = "study";
    std::vector<std::string> opened;
    std::unique_ptr<AmuletsButton> button;
};

TEST_F(AmuletsButtonPlay, AClickOpensTheViewAfterTheAnimationAndLeavingItEndsTheOpening) {
    setUpScenes();
    EXPECT_FLOAT_EQ(button->openDuration, 10.0f / 24.0f);
    EXPECT_EQ(button->hitRect, QX::Rect(1500, 40, 1628, 168));
    EXPECT_TRUE(button->handleInput(at(1628, 168, true)));  // the corner belongs to the button
    EXPECT_TRUE(button->opening);
    EXPECT_FLOAT_EQ(timeOf(*button->scene()), 10.0f / 24.0f);
    EXPECT_TRUE(button->scene()->isPlaying());

    // Messages that arrive twice (the in-game UI and the game both forward them) change nothing more.
    deliver(GameMessageType::ViewDeactivated, 2);
    EXPECT_TRUE(button->opening);
    for (int frame = 0; frame < 10; ++frame) button->update(0.04f);
    EXPECT_TRUE(opened.empty());
    button->update(0.04f);
    EXPECT_EQ(opened, std::vector<std::string>{"amulets"});
    EXPECT_TRUE(button->timerStopped);
    button->update(1.0f);
    EXPECT_EQ(opened.size(), 1u);

    // Leaving the amulets' view (still on top while it is deactivated) plays the opening backwards.
    topView = "amulets";
    deliver(GameMessageType::ViewDeactivated, 2);
    EXPECT_FALSE(button->opening);
    EXPECT_FALSE(button->timerStopped);
    EXPECT_TRUE(button->scene()->isReverse());
    button->update(0.5f);
    EXPECT_TRUE(button->timerStopped);
    EXPECT_EQ(opened.size(), 1u);  // a closing timer opens nothing

    // And the next click opens it again.
    topView = "study";
    EXPECT_TRUE(button->handleInput(at(1550, 100, true)));
    button->update(0.5f);
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(AmuletsButtonPlay, TheScriptsOpenIsTheClicksWithoutATakenEvent) {
    setUpScenes();
    button->open();
    button->update(0.2f);
    button->open();  // opening already: the timer runs on
    EXPECT_FLOAT_EQ(button->openTimer, 0.2f);
    button->update(0.25f);
    EXPECT_EQ(opened, std::vector<std::string>{"amulets"});
}

TEST_F(AmuletsButtonPlay, ClicksAreIgnoredWhileLockedDisabledOrWithoutAView) {
    setUpScenes();
    struct Case {
        const char* what;
        GameMessageType lock;
        GameMessageType unlock;
    };
    for (const Case& c : {Case{"menu", GameMessageType::InGameMenuOpened, GameMessageType::InGameMenuClosed},
                          Case{"notebook", GameMessageType::NotebookOpened, GameMessageType::NotebookClosed}}) {
        deliver(c.lock, 2);
        EXPECT_FALSE(button->handleInput(at(1550, 100, true))) << c.what;
        EXPECT_FALSE(button->opening) << c.what;
        deliver(c.unlock);
        EXPECT_FALSE(button->inputLocked) << c.what;
    }
    profile.options.amuletsShown = 0;
    EXPECT_FALSE(button->handleInput(at(1550, 100, true)));
    withProfile = false;  // no profile reads as a disabled button
    profile.options.amuletsShown = 1;
    EXPECT_FALSE(button->handleInput(at(1550, 100, true)));
    withProfile = true;

    // A view that does not exist would never be left, and the interface would stay locked.
    button->location = "nowhere";
    EXPECT_FALSE(button->handleInput(at(1550, 100, true)));
    EXPECT_FALSE(button->opening);
    EXPECT_TRUE(log.contains("no view named 'nowhere'"));
    // A hover is never taken.
    button->location = "amulets";
    EXPECT_FALSE(button->handleInput(at(1550, 100)));
    EXPECT_FALSE(button->opening);
}

TEST_F(AmuletsButtonPlay, TheSceneShowsTheSelectFrameWhileHovered) {
    setUpScenes();
    AE::ISceneNode& frame = *AE::findSceneNode("frame", button->scene());
    button->handleInput(at(1550, 100));
    EXPECT_TRUE(button->hovered);
    EXPECT_FLOAT_EQ(timeOf(*button->scene()), 5.0f / 24.0f);
    button->update(0.0f);
    EXPECT_FLOAT_EQ(timeOf(frame), 5.0f / 24.0f);
    button->handleInput(at(10, 10));
    EXPECT_FALSE(button->hovered);
    button->update(0.0f);
    EXPECT_FLOAT_EQ(timeOf(frame), 0.0f);
    EXPECT_FLOAT_EQ(timeOf(*AE::findSceneNode(AmuletsButton::kEffectNode, button->scene())), 0.0f);
}

TEST_F(AmuletsButtonPlay, ASceneWithoutItsGlowOrItsFrameRateStillWorks) {
    setUpScenes(false);
    EXPECT_TRUE(log.contains("has no node amulets_fx"));
    button->update(0.1f);
    button->scene()->getTrack().framesPerSecond = 0.0f;
    button->open();
    button->update(0.5f);
    EXPECT_EQ(opened, std::vector<std::string>{"amulets"});
}

TEST_F(AmuletsButtonPlay, ShowAndHideSetTheProfilesFlag) {
    // Without a show animation the next update enables the button.
    setUpScenes();
    profile.options.amuletsShown = 0;
    button->show();
    EXPECT_EQ(profile.options.amuletsShown, 0);
    button->update(0.0f);
    EXPECT_EQ(profile.options.amuletsShown, 1);
    EXPECT_FALSE(button->showPlaying);
    button->hide();
    EXPECT_EQ(profile.options.amuletsShown, 0);
    // A hide right after a show, before an update: the update enables it all the same.
    button->show();
    button->hide();
    button->update(0.0f);
    EXPECT_EQ(profile.options.amuletsShown, 1);
}

TEST_F(AmuletsButtonPlay, TheShowAnimationEnablesTheButtonAtItsLastFrame) {
    setUpScenes(true, keyedScene("show", 30), keyedScene("hide", 12));
    profile.options.amuletsShown = 0;
    button->showLastFrame = 20;
    button->show();
    EXPECT_TRUE(button->showScene()->isEnabled());
    button->update(19.0f / 24.0f);
    EXPECT_EQ(profile.options.amuletsShown, 0);
    button->update(1.5f / 24.0f);
    EXPECT_EQ(profile.options.amuletsShown, 1);
    EXPECT_FALSE(button->showPlaying);
    EXPECT_FALSE(button->showScene()->isEnabled());

    // The hide scene keeps being shown once it has played, also after another show.
    button->hide();
    button->update(0.1f);
    button->show();
    button->update(0.1f);
    EXPECT_TRUE(button->hideVisible);
    EXPECT_GT(timeOf(*AE::findSceneNode("hide_part", button->hideScene())), 0.0f);
}

TEST_F(AmuletsButtonPlay, AmuletScenesPlayOnlyWhenTheScriptsSaySo) {
    setUpScenes();
    button->addScene("amulet_sun_xml", keyedScene("sun", 48));
    button->addScene("amulet_moon_xml", keyedScene("moon", 48));
    EXPECT_EQ(button->findScene("Amulet_sun_xml"), nullptr);
    EXPECT_FALSE(button->setScenePlay("amulet_star_xml", true));

    ASSERT_TRUE(button->setScenePlay("amulet_sun_xml", true));
    ASSERT_TRUE(button->setScenePlay("amulet_moon_xml", false));
    AE::ISceneNode& sun = *button->findScene("amulet_sun_xml")->scene;
    AE::ISceneNode& moon = *button->findScene("amulet_moon_xml")->scene;
    // Both were restarted by the call; only the playing one moves on.
    EXPECT_TRUE(moon.isPlaying());
    button->update(0.5f);
    EXPECT_GT(timeOf(*AE::findSceneNode("sun_part", &sun)), 0.0f);
    EXPECT_FLOAT_EQ(timeOf(*AE::findSceneNode("moon_part", &moon)), 0.0f);

    // Opening stops every amulet: the view's own script plays those the player has.
    button->open();
    EXPECT_FALSE(button->findScene("amulet_sun_xml")->playing);
    EXPECT_FALSE(sun.isPlaying());
}

TEST_F(AmuletsButtonPlay, SettingsWithTheirDefaultsAndAmuletScenesThatDoNotLoad) {
    QXTest::MemoryFileSystem files;
    const std::string longName(200, 'x');
    files.addFile(AmuletsButton::kConfigName,
                  "<root><AmuletsButton><X v='1520'/><Y v='24'/><width v='120'/><selectFrame v='4'/>"
                  "<location v='" +
                      longName +
                      "'/><openAnimEnd v='34'/>"
                      "<getAmuletsScenes><v0 v='missing_scene_xml'/><v1 v='also_missing_xml'/></getAmuletsScenes>"
                      "</AmuletsButton></root>");
    AmuletsButton configured;
    configured.loadConfig();
    EXPECT_EQ(configured.position, QX::Vector2f(1520, 24));
    EXPECT_EQ(configured.size, QX::Vector2f(120, 128));
    EXPECT_EQ(configured.selectFrame, 4);
    EXPECT_EQ(configured.openAnimStart, 10);
    EXPECT_EQ(configured.openAnimEnd, 34);
    EXPECT_EQ(configured.showLastFrame, 20);
    EXPECT_EQ(configured.location, std::string(127, 'x'));
    EXPECT_TRUE(configured.scenePath.empty());
    EXPECT_TRUE(configured.amuletScenes.empty());
    // Without a scene the button neither draws nor takes input.
    configured.load();
    EXPECT_EQ(configured.scene(), nullptr);
    EXPECT_FALSE(configured.handleInput(at(1530, 30, true)));
    configured.update(0.1f);
    configured.render();
}

}  // namespace
