// The saved game over the hub with its real view list: a save loaded and saved again is the same
// bytes, the triggers and state values come back into the same blocks, the extensions are made
// afresh before their flags are applied, and a save of another view list is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "game/core/game_state/triggers/base_area_trigger.h"
#include "game/core/game_state/hub/game.h"
#include "game/core/game_state/hub/game_persistence.h"
#include "game/core/game_state/saves/profile_system.h"
#include "game/core/game_state/tutorial/tutorial.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_access.h"
#include "game/core/game_state/views/view_extension.h"
#include "game/core/game_state/views/view_factory.h"
#include "game_test_world.h"

namespace HOG::Testing {
namespace {

using Bytes = std::vector<uint8_t>;

// Binary mode and the raw stream iterator keep every byte, whitespace included. A file that cannot
// be opened gives an empty vector instead of an error.
Bytes slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Builds only the inside of one view's entry; the caller wraps it in v0, v1 and so on. Anything in
// extra lands between the size and the trigger list.
std::string viewEntry(const std::string& name, int id, const std::string& extra, const std::string& triggers) {
    return "<name v=\"" + name + "\"/><id v=\"" + std::to_string(id) +
           "\"/><position v0=\"0\" v1=\"0\"/><size v0=\"800\" v1=\"600\"/>" + extra + "<areaTriggers>" + triggers +
           "</areaTriggers>";
}

// The index only names the enclosing tag and is independent of type and id: (1, 2, 2) gives tag v1
// holding type 2 and trigger id 2.
std::string triggerEntry(int index, int type, int id) {
    const std::string v = "v" + std::to_string(index);
    return "<" + v + "><type v=\"" + std::to_string(type) + "\"/><triggerID v=\"" + std::to_string(id) +
           "\"/><center v0=\"100\" v1=\"100\"/><size v0=\"50\" v1=\"50\"/><enabled v=\"1\"/></" + v + ">";
}

// Redirects the data directory for the object's lifetime. The environment belongs to the whole
// process, so nested instances must end in reverse order to restore the right value.
class DataHome {
public:
    explicit DataHome(const std::string& path) {
        // Copied into a string at once, because the setenv below may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv("XDG_DATA_HOME")) mOld = old;
        setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~DataHome() {
        if (mOld)
            setenv("XDG_DATA_HOME", mOld->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

private:
    // Empty means the variable was not set at all, which the destructor restores with unsetenv; a
    // variable set to empty text is kept as such.
    std::optional<std::string> mOld;
};

class GameSaveViewListTest : public ::testing::Test {
protected:
    // Two views with three triggers each, using every type from 0 to 5 once. Trigger ids start
    // again at 1 in the second view, so an id is unique only within its view.
    GameSaveViewListTest() {
        w.world.files().addFile(
            "views_xml",
            "<?xml version=\"1.0\"?><root><views><v0>" +
                viewEntry("location01", 1, "", triggerEntry(0, 0, 1) + triggerEntry(1, 2, 2) + triggerEntry(2, 4, 3)) +
                "</v0><v1>" +
                viewEntry("location02", 2, "<extensionName v=\"TestViewExtension\"/>",
                          triggerEntry(0, 3, 1) + triggerEntry(1, 5, 2) + triggerEntry(2, 1, 3)) +
                "</v1></views></root>");
        persistence.addViewParts = viewFactoryParts(factory);
        GameSeams seams = w.seams();
        seams.views = &access;
        seams.viewFactory = &factory;
        seams.findViewByName = nullptr;
        seams.persistence = &persistence;
        w.game = std::make_unique<Game>(seams);
        // The game got the persistence through its seams; this closes the circle, and has to
        // happen before activation looks for a save.
        persistence.setGame(w.game.get());
        w.game->load();
        w.game->onActivate();  // no save yet: a new game at location01
    }
    // The members access and factory are declared after w and so are destroyed before it.
    // Resetting the game here lets it go while the views it points to still exist.
    ~GameSaveViewListTest() override { w.game.reset(); }

    std::string savePath() { return profiles.getSaveGamePath(profiles.currentIndex()); }
    IBaseAreaTrigger& trigger(size_t index) { return *factory.triggers().at(index); }
    // Only the second view names an extension. Ask again after each load, which replaces the
    // object, and do not keep the reference.
    IViewExtension& extension() { return *factory.views().at(1)->extension; }

    // Declaration order matters: the directory exists before home points to it, and the variable
    // is set before profiles is built.
    QXTest::TempDir dir;
    DataHome home{dir.path()};
    ProfileSystem profiles;
    GameSavePersistence persistence{profiles};
    GameTestWorld w;
    ViewAccess access;
    ViewFactory factory;
};

TEST_F(GameSaveViewListTest, ASaveLoadedAndSavedAgainIsTheSameBytes) {
    Game& game = *w.game;
    ASSERT_EQ(factory.triggers().size(), 6u);
    ASSERT_EQ(game.viewStack().size(), 1u);
    trigger(0).state[0] = 5;
    trigger(4).enabled = 0;
    factory.views()[1]->state.getValue(2)[0] = 77;
    extension().finished = true;
    extension().suspendable = true;
    // An ended tutorial comes back inactive by design, which a second save would show; this one
    // (no parts here) is saved inactive.
    for (const auto& tutorial : game.tutorials()) tutorial->enabled = false;
    ASSERT_TRUE(persistence.saveGame());
    const Bytes first = slurp(savePath());

    // Everything saved is overwritten with other values, so the checks after the load can only be
    // met from the file.
    trigger(0).state[0] = 9;
    trigger(4).enabled = 1;
    factory.views()[1]->state.getValue(2)[0] = 0;
    extension().finished = false;
    // A second open view makes the load also prove that it cuts the stack back to one.
    game.openView("location02");
    ASSERT_EQ(game.viewStack().size(), 2u);

    ASSERT_TRUE(persistence.loadGame());
    EXPECT_EQ(game.viewStack(), std::vector<View*>{factory.views()[0]});
    EXPECT_EQ(trigger(0).state[0], 5);
    EXPECT_EQ(trigger(4).enabled, 0);
    EXPECT_EQ(factory.views()[1]->state.getValue(2)[0], 77);
    EXPECT_TRUE(extension().finished);
    EXPECT_TRUE(extension().suspendable);
    EXPECT_EQ(extension().owner, factory.views()[1]);

    ASSERT_TRUE(persistence.saveGame());
    const Bytes second = slurp(savePath());
    // Checked first because the loop indexes second by the length of first.
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(second[i], first[i]) << "at " << i;
}

TEST_F(GameSaveViewListTest, APuzzleStateHeldInMemoryDoesNotSurviveALoad) {
    // Saved while the extension is fresh; changed afterwards in memory only.
    ASSERT_TRUE(persistence.saveGame());
    // Both flags are set opposite to their fresh values.
    extension().skipRequested = true;
    extension().hintSkipEnabled = false;
    ASSERT_TRUE(persistence.loadGame());
    EXPECT_FALSE(extension().skipRequested);
    EXPECT_TRUE(extension().hintSkipEnabled);
}

TEST_F(GameSaveViewListTest, ASaveOfAnotherViewListIsRefused) {
    ASSERT_TRUE(persistence.saveGame());
    // Changed after the save, so finding 3 again shows that the refused load wrote nothing into
    // the block.
    trigger(0).state[0] = 3;
    trigger(2).triggerId = 42;  // the running list differs from the one saved
    EXPECT_FALSE(persistence.loadGame());
    EXPECT_EQ(trigger(0).state[0], 3);
    // A refused load still clears the stack: location01, open since the constructor, is gone.
    EXPECT_TRUE(w.game->viewStack().empty());
}

}  // namespace
}  // namespace HOG::Testing
