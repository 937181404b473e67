// The hub with its real view access and view list: entering the game opens "location01" from the
// list, a new game reloads the list under the streamer's lock, the tutorial's target triggers, and
// the close-up mask and dim quads drawn where they were placed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/config_manager.h"
#include "game/core/game_state/triggers/area_trigger.h"
#include "game/core/game_state/hub/game.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_access.h"
#include "game/core/game_state/views/view_factory.h"
#include "game_test_world.h"
#include "sprite/sprite.h"

namespace HOG::Testing {
namespace {

std::string viewEntry(const std::string& name, int id, const std::string& triggers) {
    return "<name v=\"" + name + "\"/><id v=\"" + std::to_string(id) +
           "\"/><position v0=\"0\" v1=\"0\"/><size v0=\"800\" v1=\"600\"/><areaTriggers>" + triggers +
           "</areaTriggers>";
}

std::string areaEntry(int index, int id, int x, int y) {
    const std::string v = "v" + std::to_string(index);
    return "<" + v + "><type v=\"0\"/><triggerID v=\"" + std::to_string(id) + "\"/><center v0=\"" + std::to_string(x) +
           "\" v1=\"" + std::to_string(y) + "\"/><size v0=\"100\" v1=\"100\"/><enabled v=\"1\"/></" + v + ">";
}

// Records its lock and the views the factory holds at that moment.
class LockingStreamer : public FakeStreamer {
public:
    LockingStreamer(Journal& journal, ViewFactory& factory)
        : FakeStreamer(journal), mJournal(journal), mFactory(factory) {}
    void lock() override { mJournal.push_back("streamer lock, views " + std::to_string(mFactory.views().size())); }
    void unlock() override { mJournal.push_back("streamer unlock, views " + std::to_string(mFactory.views().size())); }

private:
    Journal& mJournal;
    ViewFactory& mFactory;
};

class GameViewListTest : public ::testing::Test {
protected:
    GameViewListTest() {
        w.world.files().addFile("views_xml",
                                "<?xml version=\"1.0\"?><root><views><v0>" +
                                    viewEntry("location01", 1, areaEntry(0, 1, 100, 100) + areaEntry(1, 2, 300, 100)) +
                                    "</v0><v1>" + viewEntry("location02", 2, areaEntry(0, 1, 100, 100)) +
                                    "</v1></views></root>");
        w.world.files().addFile("views_lua",
                                "clicks = 0\nfunction __Generated_L1AT1_onClick() clicks = clicks + 1 end\n"
                                "function __Generated_L1AT2_onClick() clicks = clicks + 10 end\n"
                                "function clickCount(x) return clicks end\n");
    }

    // The game goes before the parts it was built with.
    ~GameViewListTest() override { w.game.reset(); }

    Game& makeGame() {
        GameSeams seams = w.seams();
        seams.views = &access;
        seams.viewFactory = &factory;
        seams.findViewByName = nullptr;
        seams.streamer = &streamer;
        w.game = std::make_unique<Game>(seams);
        w.game->load();
        return *w.game;
    }

    int32_t clicks() { return w.game->scriptState().callIntFunctionWithNumber("clickCount", 0); }

    GameTestWorld w;
    ViewAccess access;
    ViewFactory factory;
    LockingStreamer streamer{w.journal, factory};
};

TEST_F(GameViewListTest, EnteringTheGameOpensTheFirstLocationOfTheList) {
    Game& game = makeGame();
    ASSERT_EQ(factory.views().size(), 2u);
    EXPECT_EQ(IBaseAreaTrigger::services(), &game);
    EXPECT_EQ(game.findView(2), factory.views()[1]);
    EXPECT_EQ(game.findView(5), nullptr);
    w.journal.clear();
    game.onActivate();
    View* top = game.getActiveView();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->nameString(), "location01");
    EXPECT_EQ(top, factory.findViewByName("location01"));
    // The new game's reload ran under the streamer's lock, over the old views.
    std::vector<std::string> locks;
    for (const std::string& line : w.journal)
        if (line.rfind("streamer lock", 0) == 0 || line.rfind("streamer unlock", 0) == 0) locks.push_back(line);
    EXPECT_EQ(locks, (std::vector<std::string>{"streamer lock, views 2", "streamer unlock, views 2"}));

    // Loaded (the streamer's work), updated and clicked through the hub's own input.
    top->loadContent();
    game.update(0.1f);
    EXPECT_TRUE(top->active);
    w.mouseAt(110, 100, true);
    game.update(0.1f);
    w.mouseAt(110, 100, false);
    game.update(0.1f);
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(top->lastInputResult, 1);
}

TEST_F(GameViewListTest, TheTargetTriggerListFiltersClicksAndStopsAtSixteen) {
    Game& game = makeGame();
    game.onActivate();
    View* top = game.getActiveView();
    ASSERT_NE(top, nullptr);
    top->loadContent();
    game.update(0.1f);

    EXPECT_EQ(game.addTargetTrigger(7, 1), 1);  // no such view
    EXPECT_EQ(game.targetTriggerCount(), 0u);
    EXPECT_EQ(game.addTargetTrigger(1, 2), 0);
    game.setTargetTriggersActive(true);
    InputSnapshot click;
    click.x = click.downX = 110;
    click.y = click.downY = 100;
    click.leftReleased = true;
    EXPECT_EQ(top->processInput(click), 0);  // trigger 1 is not a target
    click.x = click.downX = 310;
    EXPECT_EQ(top->processInput(click), 1);
    EXPECT_EQ(clicks(), 10);

    // An unknown trigger adds a null entry: still 0, and no trigger of it is clickable.
    game.clearTargetTriggers();
    EXPECT_EQ(game.addTargetTrigger(1, 99), 0);
    game.setTargetTriggersActive(true);
    EXPECT_EQ(top->processInput(click), 0);
    click.x = click.downX = 110;
    EXPECT_EQ(top->processInput(click), 0);

    for (size_t i = game.targetTriggerCount(); i < Game::kMaxTargetTriggers; ++i)
        EXPECT_EQ(game.addTargetTrigger(1, 1), 0);
    EXPECT_EQ(game.addTargetTrigger(1, 1), 1);
    EXPECT_EQ(game.targetTriggerCount(), Game::kMaxTargetTriggers);
    game.clearTargetTriggers();
    EXPECT_EQ(top->processInput(click), 1);
}

TEST(GameQuadTest, TheCloseUpMaskAndTheDimQuadDrawWhereTheyWerePlaced) {
    // The world's frame ends with the configuration still there.
    QX::ConfigManager config(QXTest::platformOfSize({800, 600}), "en");
    GameTestWorld w;
    Game& game = w.makeGame();
    FakeView l1{"L1", 1};
    FakeView c1{"C1", 11, GameViewAccess::kCloseUp};
    c1.rect = {100.0f, 50.0f, 500.0f, 350.0f};
    w.push(l1);
    w.push(c1);
    game.render();
    QX::Sprite* mask = game.maskQuad();
    ASSERT_NE(mask, nullptr);
    const QX::Vector2f first = mask->cornerPosition(0);
    const QX::Vector2f last = mask->cornerPosition(mask->cornerCount() - 1);
    EXPECT_FLOAT_EQ(first.x, 100.0f);
    EXPECT_FLOAT_EQ(first.y, 50.0f);
    EXPECT_FLOAT_EQ(last.x, 500.0f);
    EXPECT_FLOAT_EQ(last.y, 350.0f);
    QX::Sprite* dim = game.dimQuad();
    ASSERT_NE(dim, nullptr);
    const QX::Vector2f dimLast = dim->cornerPosition(dim->cornerCount() - 1);
    EXPECT_FLOAT_EQ(dimLast.x, 800.0f);
    EXPECT_FLOAT_EQ(dimLast.y, 600.0f);
}

}  // namespace
}  // namespace HOG::Testing
