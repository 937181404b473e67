// The profile dialogs in a temporary data folder: the profile list's six actions and its refusals,
// the name windows' checks and what they leave behind, the list's rows, and a hidden list that draws
// nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "game/core/main_menu_state/enter_profile_name_window.h"
#include "game/core/main_menu_state/info_message_box.h"
#include "game/core/main_menu_state/user_dialog.h"
#include "main_menu_world.h"
#include "ui/ui_label.h"
#include "ui/ui_list_view.h"
#include "ui/ui_scroll_area.h"
#include "ui/ui_text_edit.h"

namespace {

using menutest::MenuWorld;

// The names in the order of the profiles' indexes, which is also the order the list's rows have to
// follow.
std::vector<std::u16string> names(HOG::ProfileSystem& profiles) {
    std::vector<std::u16string> out;
    for (int i = 0; i < profiles.profileCount(); ++i) out.push_back(profiles.profile(i)->name);
    return out;
}

// The texts of the rows from top to bottom. Every item has to be a UILabel, since the result of
// the cast is used at once.
std::vector<std::u16string> rows(QX::UIListView& list) {
    std::vector<std::u16string> out;
    for (QX::UIWidget* item : list.scrollArea->children) out.push_back(dynamic_cast<QX::UILabel*>(item)->text());
    return out;
}

// Every file of the data folder with its bytes.
std::map<std::string, std::string> files(const std::string& folder) {
    // Keyed by path, so two snapshots compare equal whatever order the folder is walked in. Only
    // paths and bytes count, so rewriting a file with the same content does not show.
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        out[entry.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
}

struct DialogWorld : MenuWorld {
    // Makes P0, P1 and so on, the last of them current. The name has a single digit, so ten
    // players, up to P9, is the limit. The profiles come before the main menu is entered, because
    // the menu acts on what it finds: with none it makes a default profile and asks for a first
    // name.
    explicit DialogWorld(int players) {
        for (int i = 0; i < players; ++i) profiles.createProfile(u"P" + std::u16string(1, char16_t(u'0' + i)));
        states.setState("MainMenu");
    }
    // The two accessors go through the menu at every call, so they give the present windows even
    // after the menu was left and entered again.
    HOG::UserDialog& dialog() { return *menu->userDialog; }
    HOG::EnterProfileNameWindow& create() { return *menu->profileNameWindow; }
    // The text the message box shows, or empty while it is hidden.
    std::u16string message() {
        HOG::InfoMessageBox& box = *menu->infoMessageBox;
        return box.isShown() ? box.textLabel->text() : std::u16string();
    }
    // Puts the text straight into the caption, with no key presses, and replaces what was there.
    void type(HOG::EnterProfileNameWindow& window, const std::u16string& text) {
        window.textEdit->caption->setText(QX::WString(text));
    }
    // Moves the selection without a click, so nothing else happens until an action runs.
    void pick(int row) { dialog().userList->selectedIndex = row; }
};

TEST(ProfileDialogsTest, TheProfileListsActions) {
    // Names the window that has to be open once the actions have run. None covers a refusal as
    // well as a finished action.
    enum class Window { None, Create, Confirm };
    struct Case {
        const char* label;
        int players;
        std::vector<const char*> actions;
        int pickedRow;  // -1 leaves the selection as the list set it
        std::u16string message;
        Window opened;
        std::vector<std::u16string> left;
        std::u16string current;
    };
    const std::u16string tooMany = u"text of too_many_profiles", cantRemove = u"text of profile_cant_be_removed";
    // The current profile at the start is the last one made. Deleting row 1 of two removes the
    // current P1, and P0 takes its place. Deleting row 0 of three moves P2 from index 2 to index
    // 1, so the current index has to move along for P2 to stay current.
    const Case cases[] = {
        {"ten profiles: Create refuses", 10, {"userDialog_btnCreateClicked"}, -1, tooMany, Window::None,
         {u"P0", u"P1", u"P2", u"P3", u"P4", u"P5", u"P6", u"P7", u"P8", u"P9"}, u"P9"},
        {"nine profiles: Create opens the name window", 9, {"userDialog_btnCreateClicked"}, -1, u"", Window::Create,
         {u"P0", u"P1", u"P2", u"P3", u"P4", u"P5", u"P6", u"P7", u"P8"}, u"P8"},
        {"one profile: Delete refuses", 1, {"userDialog_btnDeleteClicked"}, -1, cantRemove, Window::None, {u"P0"}, u"P0"},
        {"two profiles: Delete asks first", 2, {"userDialog_btnDeleteClicked"}, 0, u"", Window::Confirm,
         {u"P0", u"P1"}, u"P1"},
        {"two profiles: the confirmed delete leaves one", 2,
         {"userDialog_btnDeleteClicked", "confirmDeleteDialog_btnOkClicked"}, 1, u"", Window::None, {u"P0"}, u"P0"},
        {"a delete above the current profile keeps it current", 3,
         {"userDialog_btnDeleteClicked", "confirmDeleteDialog_btnOkClicked"}, 0, u"", Window::None, {u"P1", u"P2"},
         u"P2"},
        {"Cancel deletes nothing", 2, {"userDialog_btnDeleteClicked", "confirmDeleteDialog_btnCancelClicked"}, 0, u"",
         Window::None, {u"P0", u"P1"}, u"P1"},
        {"OK makes the picked row current", 3, {"userDialog_btnOkClicked"}, 0, u"", Window::None,
         {u"P0", u"P1", u"P2"}, u"P0"},
        {"Exit leaves the current profile", 3, {"userDialog_btnExitClicked"}, 0, u"", Window::None,
         {u"P0", u"P1", u"P2"}, u"P2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DialogWorld w(c.players);
        ASSERT_TRUE(w.run("mm_profile"));
        EXPECT_TRUE(w.dialog().isShown());
        EXPECT_EQ(rows(*w.dialog().userList), names(w.profiles));
        // Opening the dialog selects the current profile, which is what a pickedRow of -1 relies
        // on.
        EXPECT_EQ(w.dialog().userList->selectedIndex, w.profiles.currentIndex());
        if (c.pickedRow >= 0) w.pick(c.pickedRow);
        // Run in the order given: a confirmation means something only after Delete has opened its
        // dialog.
        for (const char* action : c.actions) ASSERT_TRUE(w.run(action)) << action;
        EXPECT_EQ(w.message(), c.message);
        EXPECT_EQ(w.create().visible, c.opened == Window::Create);
        EXPECT_EQ(w.dialog().confirmDeleteDialog->shown != 0, c.opened == Window::Confirm);
        EXPECT_EQ(names(w.profiles), c.left);
        ASSERT_NE(w.profiles.getCurrentProfile(), nullptr);
        EXPECT_EQ(w.profiles.getCurrentProfile()->name, c.current);
        // The list shows what is left, with the current profile picked.
        EXPECT_EQ(rows(*w.dialog().userList), c.left);
        if (c.opened == Window::Create) {
            // The name window is handed the list of this dialog, so it can fill it again once a
            // profile is made.
            EXPECT_EQ(w.create().scrollList, w.dialog().userList);
        }
    }
}

TEST(ProfileDialogsTest, TheNameWindowsChecks) {
    struct Case {
        const char* label;
        int players;
        bool first;  // the first-profile window, else the create window
        std::u16string typed;
        std::u16string message;
        bool stays;
        std::vector<std::u16string> left;
    };
    // With no players the menu has already made "Player", and the first name replaces it, so one
    // profile remains and not two. Its own name is therefore not refused as taken. Names are
    // compared with their case, so "p0" stands beside "P0". At ten profiles the name window adds
    // nothing and stays silent; the message about too many belongs to the Create button.
    const Case cases[] = {
        {"the default profile's name replaces it", 0, true, u"Player", u"", false, {u"Player"}},
        {"a first name replaces the default profile", 0, true, u"Ada", u"", false, {u"Ada"}},
        {"an empty name keeps the window open", 0, true, u"", u"text of empty_name", true, {u"Player"}},
        {"a name differing in case is taken", 1, false, u"p0", u"", false, {u"P0", u"p0"}},
        {"a taken name is refused and the window closes", 2, false, u"P1", u"text of name_exist", false,
         {u"P0", u"P1"}},
        {"with ten profiles nothing is said", 10, false, u"New", u"", false,
         {u"P0", u"P1", u"P2", u"P3", u"P4", u"P5", u"P6", u"P7", u"P8", u"P9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DialogWorld w(c.players);
        HOG::EnterProfileNameWindow& window = c.first ? *w.menu->firstProfileNameWindow : w.create();
        // The first-name window is already open when the menu starts without profiles. The create
        // window has to be shown by hand.
        if (!c.first) window.show();
        ASSERT_TRUE(window.visible);
        w.type(window, c.typed);
        ASSERT_TRUE(w.run(c.first ? "first_name_ok" : "name_ok"));
        EXPECT_EQ(window.name, c.typed);
        EXPECT_EQ(w.message(), c.message);
        EXPECT_EQ(window.visible, c.stays);
        EXPECT_EQ(names(w.profiles), c.left);
        // A refused empty name leaves the window open, and the checks below are for a window that
        // has closed.
        if (c.stays) continue;
        // The current profile's options are on disk, and the list shows the profiles.
        EXPECT_TRUE(std::filesystem::exists(w.profiles.getProfileFilePath(w.profiles.currentIndex(), "opt")));
        EXPECT_EQ(rows(*w.dialog().userList), c.left);
    }
}

TEST(ProfileDialogsTest, ExitChangesNoFileAndOkAppliesTheProfilesSettings) {
    DialogWorld w(3);
    ASSERT_TRUE(w.run("userDialog_btnOkClicked"));  // the list and the options of P2 on disk
    // Puts P0's options on disk too, before the snapshot is taken, so the comparison also covers
    // the file of the row picked next.
    w.profiles.saveProfileOptions(0);
    const auto before = files(w.dataDir.path());
    ASSERT_TRUE(w.run("mm_profile"));
    w.pick(0);
    ASSERT_TRUE(w.run("userDialog_btnExitClicked"));
    // Picking a row and leaving by Exit must neither add a file nor change a byte of one.
    EXPECT_EQ(files(w.dataDir.path()), before);
    EXPECT_EQ(w.profiles.currentIndex(), 2);

    // P0's own file says windowed and quiet; OK takes it and applies it.
    w.profiles.profile(0)->options.fullscreen = 0;
    w.profiles.profile(0)->options.musicVolume = 0.25f;
    w.profiles.saveProfileOptions(0);
    // Memory now says fullscreen while the saved file says windowed. The 0 expected after OK can
    // then only come from the file.
    w.profiles.profile(0)->options.fullscreen = 1;
    // Set against P0's saved setting, so the flag changes only if OK really applies the options.
    QX::fullscreenRequested = true;
    ASSERT_TRUE(w.run("mm_profile"));
    w.pick(0);
    ASSERT_TRUE(w.run("userDialog_btnOkClicked"));
    EXPECT_EQ(w.profiles.currentIndex(), 0);
    EXPECT_EQ(w.profiles.profile(0)->options.fullscreen, 0);
    EXPECT_FLOAT_EQ(w.profiles.profile(0)->options.musicVolume, 0.25f);
    EXPECT_FALSE(QX::fullscreenRequested);
    EXPECT_FALSE(w.dialog().isShown());
    // The list on disk names P0 as current.
    HOG::ProfileSystem again;
    // A second profile system starts with nothing in memory, so the current name it gives comes
    // from the saved list.
    ASSERT_TRUE(again.loadProfileList());
    EXPECT_EQ(again.getCurrentProfile()->name, u"P0");
    // Leaves the program-wide flag off for the tests that follow.
    QX::fullscreenRequested = false;
}

TEST(ProfileDialogsTest, AHiddenListDrawsNoneOfItsItems) {
    DialogWorld w(1);
    QX::UIListView& list = *w.dialog().userList;
    ASSERT_EQ(list.scrollArea->children.size(), 1u);
    // Filled while hidden (as the main menu does on entry), no item shows.
    w.dialog().fillList();
    for (QX::UIWidget* item : list.scrollArea->children) EXPECT_FALSE(item->shown);
    ASSERT_TRUE(w.run("mm_profile"));
    // Opening the dialog has to reach the items as well as the list, and Exit below has to hide
    // them again.
    for (QX::UIWidget* item : list.scrollArea->children) EXPECT_TRUE(item->shown);
    ASSERT_TRUE(w.run("userDialog_btnExitClicked"));
    for (QX::UIWidget* item : list.scrollArea->children) EXPECT_FALSE(item->shown);
}

TEST(ProfileDialogsTest, ThreeVisitsOfTheMenuLeaveOneSetOfDialogWindows) {
    DialogWorld w(2);
    // Lets the manager settle first, so the count is that of a menu at rest.
    w.kinds.ui.update();
    const size_t roots = w.rootCount();
    for (int i = 0; i < 3; ++i) {
        w.states.setState("Game");
        w.kinds.ui.update();
        // Leaving the menu clears these pointers, so nothing can reach a window that is gone.
        EXPECT_EQ(w.menu->profileNameWindow->window, nullptr);
        EXPECT_EQ(w.dialog().confirmDeleteDialog, nullptr);
        w.states.setState("MainMenu");
        // Runs before the count, so windows still waiting to be removed are not counted. A set
        // left behind would make the count grow with each visit.
        w.kinds.ui.update();
        EXPECT_EQ(w.rootCount(), roots);
        EXPECT_TRUE(w.menu->profileNameWindow->loaded);
    }
    // The re-made windows work.
    w.create().show();
    w.type(w.create(), u"Cy");
    // The action has to reach the newest window: a binding left from an earlier visit would not
    // see the typed name. Two profiles and the new one make three.
    ASSERT_TRUE(w.run("name_ok"));
    EXPECT_EQ(w.profiles.profileCount(), 3);
}

}  // namespace
