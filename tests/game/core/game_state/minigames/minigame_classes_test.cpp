// The minigame classes as the game makes them: by class name through the view factory once the
// hub has registered them, and made anew (puzzle state dropped, playable again) as a saved game loads.
#include <gtest/gtest.h>

#include "game/core/game_state/hub/view_extension_classes.h"
#include "game/core/game_state/minigames/bqueue_minigame_view_extension.h"
#include "game/core/game_state/minigames/buttons_minigame_view_extension.h"
#include "game/core/game_state/minigames/color_minigame_view_extension.h"
#include "game/core/game_state/minigames/minigame_harness.h"
#include "game/core/game_state/minigames/paires_minigame_view_extension.h"
#include "game/core/game_state/views/view_factory.h"

namespace HOG::Testing {
namespace {

// The alias adds no state of its own. It gives these tests their own suite name, while the world,
// the view and the input helpers come from the harness.
class MinigameClassesTest : public MinigameTest {};

TEST_F(MinigameClassesTest, TheViewFactoryMakesEachByItsClassName) {
    registerViewExtensionClasses();
    ViewFactory factory;
    const char* const names[] = {"BQueueMinigameViewExtension",     "ButtonsMinigameViewExtension",
                                 "ColorMinigameViewExtension",      "PairesMinigameViewExtension",
                                 "ChainsMinigameViewExtension",     "CircleMinigameViewExtension",
                                 "CombPuzzleMinigameViewExtension", "CombSliderMinigameViewExtension",
                                 "KeyMinigameViewExtension",        "RPairesMinigameViewExtension",
                                 "PuzzleMinigameViewExtension",     "QueueMinigameViewExtension",
                                 "RightPlaceMinigameViewExtension", "RPuzzleMinigameViewExtension",
                                 "RotationMiniGameViewExtension",   "SliderMinigameViewExtension",
                                 "SuperSwapMinigameViewExtension",  "SwapTypeMinigameViewExtension"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // Each pass uses a fresh view, so the owner check below can only match the view handed
        // over in this pass.
        View other;
        IViewExtension* made = factory.createViewExtension(other, name, "");
        ASSERT_NE(made, nullptr);
        // traits() belongs to MinigameFrame, so the cast both proves the common base and gives
        // access to the class name that must match the registered one.
        const auto* minigame = dynamic_cast<MinigameFrame*>(made);
        ASSERT_NE(minigame, nullptr);
        EXPECT_STREQ(minigame->traits().className, name);
        EXPECT_EQ(made->getType(), IViewExtension::kTypeMinigame);
        EXPECT_EQ(made->owner, &other);
        // Detached before `other` goes out of scope at the end of the pass, so the view is
        // destroyed holding no extension.
        other.extension = nullptr;
    }
}

TEST_F(MinigameClassesTest, ALoadRemakesAMinigameHalfPlayedAndItPlaysAgain) {
    registerViewExtensionClasses();
    // The nodes are 64 units square, so the presses below at x 132 and 232 land 32 units inside
    // btn1 and btn2.
    scene(nodeXml("btn1", 100, 100) + nodeXml("btn2", 200, 100));
    settings(
        "<correct v=\"1,2\"/><finishTime v=\"0\"/><buttons><v0><name v=\"btn1\"/><id v=\"1\"/></v0>"
        "<v1><name v=\"btn2\"/><id v=\"2\"/></v1></buttons>");
    // Set up by hand because start() attaches a minigame that already exists, and here the factory
    // has to make it.
    ViewDesc desc;
    desc.name = "Minigame";
    desc.id = kViewId;
    desc.sceneFile = kSceneFile;
    desc.sizeX = 1024;
    desc.sizeY = 768;
    view.initFromDesc(desc);
    ViewFactory factory;
    ASSERT_NE(factory.createViewExtension(view, "BQueueMinigameViewExtension", kSettingsFile), nullptr);
    view.loadContent();
    activate();
    // Only the first of the two correct ids is pressed, which leaves the puzzle half played.
    press(132, 132);
    auto* before = dynamic_cast<BQueueMinigameViewExtension*>(view.extension);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->pressedIds, (std::vector<int32_t>{1}));

    // `before` is not used past this call; the extension is fetched from the view again.
    factory.remakeExtensions();
    auto* after = dynamic_cast<BQueueMinigameViewExtension*>(view.extension);
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->pressedIds.empty());
    // The settings come back with the new object although the pressed ids do not.
    EXPECT_EQ(after->correctIds, (std::vector<int32_t>{1, 2}));
    activate();
    press(132, 132);
    press(232, 132);
    idle();
    EXPECT_TRUE(after->finished);
    EXPECT_EQ(finishCalls(), 1u);
    // The factory is local and goes away before TearDown runs, so the view lets go of the
    // extension here.
    view.extension = nullptr;
}

}  // namespace
}  // namespace HOG::Testing
