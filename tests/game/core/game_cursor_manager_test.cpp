// The game cursors on the recording device: loading with a failed entry, the index guard, the
// previous cursor, which scene advances, and the draw at the mouse, scaled, with the view locked.
#include "game/core/game_cursor_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "animationeditor/scene_node.h"
#include "input/input_manager_win_mac.h"
#include "input/mouse_device_win.h"
#include "platform/sdl/mouse.h"
#include "render/render_system_dx8.h"
#include "support/scene_world.h"
#include "support/scripted_keys.h"
#include "support/test_support.h"

namespace {

// Builds cursor lists and scenes as XML in memory, lets GameCursorManager load them, and judges
// the drawing by the vertices that reach the recording frame. The fixture supplies an arrow 32 by
// 16 and a hand 16 by 16, so the width of what was drawn tells which cursor it was. A test makes a
// manager with make, picks an index with setCursor, and reads the result through drawAt. The mouse
// source reports nothing, which leaves the position to drawAt.
class StillMouse : public QX::Platform::MouseSource {
public:
    bool read(QX::Platform::MouseState&) override { return false; }
    void cursorPosition(int& x, int& y) override { x = y = 0; }
};

// A cursor scene: one sprite of the given image at the origin, keyed at frames 0 and 48 (looped)
// so the scene's clock runs.
std::string cursorScene(const std::string& image) {
    // Both frames use the same key, so the sprite keeps still while the clock runs and its bounds
    // do not depend on the time. With position and pivot at 0, the image's top left corner falls
    // on the mouse.
    const std::string key =
        "<Attributes X=\"0\" Y=\"0\" Z=\"0\" angle=\"0\" scaleX=\"1\" scaleY=\"1\" A=\"1\" B=\"1\" G=\"1\" R=\"1\" "
        "PivotPointX=\"0\" PivotPointY=\"0\" shear00=\"1\" shear01=\"0\" shear10=\"0\" shear11=\"1\"/>";
    return "<?xml version=\"1.0\"?>\n<Scene><Object type=\"Sprite\" tablename=\"default\" filename=\"" + image +
           "\" name=\"face\"><Parameters X=\"0\" Y=\"0\" scaleX=\"1\" scaleY=\"1\" A=\"1\" B=\"1\" G=\"1\" R=\"1\" "
           "Enable=\"1\" shear00=\"1\" shear11=\"1\"/><frames loop=\"1\"><frame StartFrame=\"0\">" +
           key + "</frame><frame StartFrame=\"48\">" + key + "</frame></frames></Object></Scene>";
}

std::string cursorList(const std::vector<std::string>& scenes) {
    std::string xml = "<root><cursors>";
    // Entries are named v0, v1 and so on in the order given: a list of arrow_xml alone becomes v0
    // with that scene file.
    for (size_t i = 0; i < scenes.size(); ++i)
        xml += "<v" + std::to_string(i) + "><sceneFile v=\"" + scenes[i] + "\"/></v" + std::to_string(i) + ">";
    return xml + "</cursors></root>";
}

struct Box {
    float left, top, right, bottom;
};

Box boundsOf(const std::vector<QX::Vertex>& vertices) {
    // Starts inside out, so the first vertex sets all four edges. Without vertices it stays that
    // way, with right far below left, and a check on its size fails.
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const QX::Vertex& v : vertices) {
        b.left = std::min(b.left, v.x);
        b.top = std::min(b.top, v.y);
        b.right = std::max(b.right, v.x);
        b.bottom = std::max(b.bottom, v.y);
    }
    return b;
}

class GameCursorManagerTest : public ::testing::Test {
protected:
    GameCursorManagerTest() : input(nullptr) {
        input.startDevices(&mouseSource, &keySource);
        world.addImage("arrow_png", 32, 16);
        world.addImage("hand_png", 16, 16);
        world.files().addFile("arrow_xml", cursorScene("arrow_png"));
        world.files().addFile("hand_xml", cursorScene("hand_png"));
    }
    std::unique_ptr<HOG::GameCursorManager> make(const std::vector<std::string>& scenes) {
        // The list has to be there before the constructor runs, since that is where it is read.
        // The fixture's constructor leaves it out, so a test can also begin without one.
        world.files().addFile("custom_cursors_xml", cursorList(scenes));
        // The option is read through the fixture at the time of the call, so a test can change
        // systemOption after the manager is made.
        return std::make_unique<HOG::GameCursorManager>([this] { return systemOption; });
    }
    std::vector<QX::Vertex> drawAt(HOG::GameCursorManager& cursors, int x, int y, float scale) {
        input.mouse()->x = x;
        input.mouse()->y = y;
        // Throws away vertices left from earlier draws, so the returned ones belong to this call.
        world.frame().takeVertices();
        cursors.drawCursor(scale);
        return world.frame().takeVertices();
    }

    QXTest::SceneWorld world;
    QXTest::LogCapture log;
    StillMouse mouseSource;
    QXTest::ScriptedKeys keySource;
    QX::InputManager input;
    bool systemOption = false;
};

TEST_F(GameCursorManagerTest, AFailedEntryShiftsTheOnesAfterItAndOutsideIndicesDrawNothing) {
    auto cursors = make({"arrow_xml", "missing_xml", "hand_xml"});
    EXPECT_TRUE(log.contains("Failed to load cursor missing_xml"));
    // Three entries with the middle one failing leave two cursors: the arrow at 0 and the hand at
    // 1, not at its place 2 in the document.
    ASSERT_EQ(cursors->cursorCount(), 2u);
    EXPECT_TRUE(cursors->cursorScene(0)->isPlaying());
    struct Case {
        int32_t index;
        float width;  // of what is drawn; 0 for nothing
    };
    // Index 2 is the first one past the end here. Negative and large indices go through update as
    // well as the draw, and neither may touch the list with them.
    for (const Case c : {Case{0, 32}, Case{1, 16}, Case{2, 0}, Case{-1, 0}, Case{-7, 0}, Case{1000, 0}}) {
        cursors->setCursor(c.index);
        cursors->update(0.1f);
        const std::vector<QX::Vertex> drawn = drawAt(*cursors, 10, 10, 1.0f);
        if (c.width == 0) {
            EXPECT_TRUE(drawn.empty()) << c.index;
            continue;
        }
        ASSERT_FALSE(drawn.empty()) << c.index;
        const Box b = boundsOf(drawn);
        EXPECT_FLOAT_EQ(b.right - b.left, c.width) << c.index;
    }
}

TEST_F(GameCursorManagerTest, MissingDocumentsAndListsAreLogged) {
    {
        HOG::GameCursorManager cursors;
        EXPECT_TRUE(log.contains("Failed to load 'custom_cursors_xml'"));
        EXPECT_EQ(cursors.cursorCount(), 0u);
        EXPECT_TRUE(drawAt(cursors, 0, 0, 1.0f).empty());
    }
    // Now the document loads but has no cursors element, which gives a message of its own, so the
    // one logged before cannot satisfy the check.
    world.files().addFile("custom_cursors_xml", "<root><other/></root>");
    HOG::GameCursorManager cursors;
    EXPECT_TRUE(log.contains("Failed to open table 'cursors' in 'custom_cursors_xml'"));
    EXPECT_EQ(cursors.cursorCount(), 0u);
}

TEST_F(GameCursorManagerTest, SettingACursorKeepsTheOneItReplaces) {
    auto cursors = make({"arrow_xml", "hand_xml"});
    EXPECT_EQ(cursors->currentCursor(), 0);
    EXPECT_EQ(cursors->previousCursor(), 0);
    cursors->setCursor(1);
    EXPECT_EQ(cursors->currentCursor(), 1);
    EXPECT_EQ(cursors->previousCursor(), 0);
    cursors->setCursor(1);  // the same again keeps what was before
    EXPECT_EQ(cursors->previousCursor(), 0);
    // setCursor stores an index outside the list as it is; update and the draw do the guarding.
    // The previous cursor becomes 1, the one just replaced.
    cursors->setCursor(-3);
    EXPECT_EQ(cursors->currentCursor(), -3);
    EXPECT_EQ(cursors->previousCursor(), 1);
}

TEST_F(GameCursorManagerTest, OnlyTheCurrentCursorsSceneAdvances) {
    auto cursors = make({"arrow_xml", "hand_xml"});
    cursors->setCursor(1);
    // The hand's clock goes from 0 to 0.5 while the arrow's stays at 0.
    cursors->update(0.5f);
    EXPECT_FLOAT_EQ(cursors->cursorScene(0)->getChildren().at(0)->getTrack().time, 0.0f);
    EXPECT_FLOAT_EQ(cursors->cursorScene(1)->getChildren().at(0)->getTrack().time, 0.5f);
    cursors->setCursor(-1);
    cursors->update(0.5f);  // an index outside the list advances nothing
    EXPECT_FLOAT_EQ(cursors->cursorScene(0)->getChildren().at(0)->getTrack().time, 0.0f);
    EXPECT_FLOAT_EQ(cursors->cursorScene(1)->getChildren().at(0)->getTrack().time, 0.5f);
}

TEST_F(GameCursorManagerTest, DrawnAtTheMouseInWindowPixelsAtTheWindowsScaleWithTheViewLocked) {
    auto cursors = make({"arrow_xml", "hand_xml"});
    cursors->update(0.0f);
    // The scale changes the size but not the position: at 2 the arrow covers 300 to 364 across and
    // 200 to 232 down.
    for (const float scale : {1.0f, 2.0f}) {
        const Box b = boundsOf(drawAt(*cursors, 300, 200, scale));
        EXPECT_FLOAT_EQ(b.left, 300.0f) << scale;
        EXPECT_FLOAT_EQ(b.top, 200.0f) << scale;
        EXPECT_FLOAT_EQ(b.right - b.left, 32.0f * scale) << scale;
        EXPECT_FLOAT_EQ(b.bottom - b.top, 16.0f * scale) << scale;
    }
    // The lock is taken for the draw and given back as it was.
    QX::RenderSystem& rs = world.renderSystem();
    EXPECT_FALSE(rs.isViewLocked());
    // Locked beforehand, to tell restoring the old value apart from simply unlocking after the
    // draw.
    rs.setViewLocked(true);
    drawAt(*cursors, 1, 1, 1.0f);
    EXPECT_TRUE(rs.isViewLocked());
    rs.setViewLocked(false);
}

TEST_F(GameCursorManagerTest, WithTheSystemArrowTheNormalCursorDrawsNoScene) {
    auto cursors = make({"arrow_xml", "hand_xml"});
    systemOption = true;
    EXPECT_TRUE(cursors->wantsSystemArrow());
    EXPECT_TRUE(drawAt(*cursors, 5, 5, 1.0f).empty());
    // The option concerns index 0 alone, so another cursor is still drawn while it is on.
    cursors->setCursor(1);
    const Box b = boundsOf(drawAt(*cursors, 5, 5, 1.0f));
    EXPECT_FLOAT_EQ(b.right - b.left, 16.0f);  // the hand over the arrow
    systemOption = false;
    EXPECT_FALSE(cursors->wantsSystemArrow());
    HOG::GameCursorManager noOption;  // no option source: no profile counts as off
    EXPECT_FALSE(noOption.wantsSystemArrow());
}

}  // namespace
