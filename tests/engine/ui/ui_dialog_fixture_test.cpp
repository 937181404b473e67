// The save dialog of fixtures/dialog.lua, a realistic table of every kind: the dump of its tree (names,
// kinds, shown, alpha, current states) as it loads, once shown and once hidden again, and its bound
// actions run by a click.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/ui/ui_kinds_world.h"
#include "script/lex_binder.h"
#include "support/image_fixtures.h"
#include "support/particle_test_world.h"
#include "ui/ui_button.h"
#include "ui/ui_check_box.h"
#include "ui/ui_list_view.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scroll_area.h"
#include "ui/ui_text_edit.h"
#include "writers/png_writer.h"

namespace {

// Binary mode keeps the bytes as they are, with no line ending translation. A file that cannot be
// opened gives an empty string and no error here.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every byte of the pixels is 0xFF, so the picture is opaque white whatever the channel order;
// only its size differs between callers.
std::string png(uint32_t w, uint32_t h) {
    const auto rgba = QXTest::solidRGBA(w, h, 0xFFFFFFFF);
    return QX::encodePng(QX::PngPicture::fromRGBA(rgba.data(), w, h));
}

// One looped emitter of white dots.
std::string glowEffect() {
    // The emitter draws the "tick" entry of "dialog_parts_lua", which the fixture registers in its
    // constructor, so renaming either of them there means changing this text too.
    return "<root><ParticleFX class_name=\"\"><mPosition x=\"0\" y=\"0\"/>"
           "<mParticleEmitters sz=\"1\"><e0 class_name=\"ParticlePointEmitter\">"
           "<mMaxParticlesCount v=\"20\"/><mSpriteFileName v=\"dialog_parts_lua\"/><mSpriteTableName v=\"tick\"/>" +
           QXTest::flatCurve("mEmitRate", "10") + QXTest::flatCurve("mInitialLifeTime", "0.5") +
           QXTest::flatColorCurve("mParticleColor", 255, 255, 255, 255) + QXTest::flatCurve("mInitialScaleX", "1") +
           QXTest::flatCurve("mInitialScaleY", "1") +
           "<mEmitterLifeTime v=\"-1\"/><mLooped v=\"true\"/></e0></mParticleEmitters>"
           "<mAnimationFilename v=\"\"/><mLoopedAnimation v=\"true\"/></ParticleFX></root>";
}

// The scroll area is picked out by a cast first because the switch has no case for it; asked
// later, it would come out under whatever kind its getType() returns. The switch has no default
// label, so a compiler that checks enum switches can point out a kind that is added later.
std::string kindOf(QX::UIWidget* w) {
    if (dynamic_cast<QX::UIScrollArea*>(w)) return "UIScrollArea";
    switch (static_cast<QX::UIWidgetKind>(w->getType())) {
        case QX::UIWidgetKind::Widget: return "UIWidget";
        case QX::UIWidgetKind::Button: return "UIButton";
        case QX::UIWidgetKind::CheckBox: return "UICheckBox";
        case QX::UIWidgetKind::Label: return "UILabel";
        case QX::UIWidgetKind::ListView: return "UIListView";
        case QX::UIWidgetKind::ParticleFX: return "UIParticleFX";
        case QX::UIWidgetKind::ProgressBar: return "UIProgressBar";
        case QX::UIWidgetKind::SceneNode: return "UISceneNode";
        case QX::UIWidgetKind::Sprite: return "UISprite";
        case QX::UIWidgetKind::TextEdit: return "UITextEdit";
    }
    // Reached when getType() matches none of the cases, so an unexpected kind shows in the dump as
    // "?" and fails the comparison there.
    return "?";
}

// One line a widget, depth first: name, kind, shown, visible, alpha, current state and the states it has.
void dump(QX::UIWidget* w, std::ostringstream& out, int depth = 0) {
    // Two spaces a level, so a widget at depth 2 starts after four. int() makes the flags print as
    // digits, where a byte-sized flag would come out as a raw character. "shown" and "visible" are
    // separate columns because they can differ: the unticked autosave_tick ends up shown 1 but
    // visible 0. Alpha uses the stream's default format, so a finished fade prints "1" or "0" and
    // an unfinished one prints a fraction.
    out << std::string(depth * 2, ' ') << w->name << " " << kindOf(w) << " shown " << int(w->shown) << " visible " << int(w->visible) << " alpha "
        << w->alpha << " state " << (w->currentState ? w->currentState->name : "-") << " [";
    // Puts a space before each name but the first, so a single state prints as "[onHide]" and two
    // as "[onHide onIdle]".
    bool first = true;
    // The names come in the container's own order, and the expected texts depend on it: onHide
    // stands before onIdle.
    for (const auto& [name, state] : w->states) {
        out << (first ? "" : " ") << name;
        first = false;
    }
    out << "]\n";
    // Children follow their parent in list order, so moving a widget in the table or changing
    // where the loader inserts a caption changes the expected text as well.
    for (QX::UIWidget* child : w->children) dump(child, out, depth + 1);
}

// Gives the dump as a string, so one taken early can be kept and compared with a later one.
std::string dumpOf(QX::UIWidget* w) {
    std::ostringstream out;
    dump(w, out);
    return out.str();
}

// Stands in for the game's side of a bound action. It keeps the argument of each call in order, so
// a test can check both how often the action ran and what it was given.
class Recorder {
public:
    void record(std::string argument) { calls.push_back(argument); }
    std::vector<std::string> calls;
};

// The constructor prepares everything the dialog refers to, namely pictures, sprite and preset
// tables, a scene, an effect, a text and an action. Each test then loads a dialog of its own, and
// anything the table names must be registered before that load.
class DialogFixtureTest : public ::testing::Test {
protected:
    DialogFixtureTest() {
        auto& files = world.fonts.files;
        // The dialog table is the one entry read from the source tree, so that folder must be
        // there when the test runs; the other entries are built in this constructor.
        files.addFile("dialog_ui", slurp(std::string(QX_TEST_SOURCE_DIR) + "/tests/engine/ui/fixtures/dialog.lua"));
        files.addFile("frame_png", png(400, 300));
        files.addFile("small_png", png(20, 20));
        files.addFile("wide_png", png(100, 30));
        // Image0 refers to the names the pictures were added under just above. Several entries
        // share one picture, and "tick" alone sets a size of its own, 12 x 12 for a 20 x 20
        // picture.
        files.addFile("dialog_parts_lua", R"(
            frame = { Image0 = 'frame_png' }
            knob = { Image0 = 'small_png' }
            box = { Image0 = 'small_png' }
            tick = { Image0 = 'small_png', Size = { 12, 12 } }
            selection = { Image0 = 'wide_png' }
            fill = { Image0 = 'wide_png' }
            button = { Image0 = 'wide_png' })");
        files.addFile("dialog_presets_lua", R"(
            heading = { font = "system_font_fnt", halign = 1, valign = 1, color = { 255, 230, 160, 255 } }
            item = { font = "system_font_fnt", halign = 1, valign = 1, color = { 255, 255, 255, 255 } })");
        // The nested object matters: in the dump "lamp" becomes a scene node child of the
        // "preview" widget, while the outer "room" gets no line of its own.
        files.addFile("preview_xml", "<?xml version=\"1.0\"?>\n<Scene><Object name=\"room\"><Childs>"
                                     "<Object name=\"lamp\"/></Childs></Object></Scene>");
        files.addFile("glow_fx", glowEffect());
        world.addText("save_title", "Save the game");
        world.particles.setAutoUpdate(false);
        // The name must match the one the dialog table uses for its OK button. The binder passes
        // its string argument to saved.record(), which is how the second test sees the click.
        world.actions.registerFunction("saveGame",
                                       new QX::LexBinder1<std::string, Recorder>(&saved, &Recorder::record));
    }
    // Built before the constructor body runs, which then fills its files, texts and actions.
    uitest::KindsWorld world;
    Recorder saved;
};

// Takes three dumps of one tree: after loading, after showing and after hiding. The first two are
// checked against written-out text and the third against the first, so a show and hide round trip
// must bring back every flag, alpha and state.
TEST_F(DialogFixtureTest, LoadsHiddenShowsEveryKindAndHidesAgain) {
    QX::UIWidget* dialog = world.load("dialog_ui", "save_dialog");
    ASSERT_NE(dialog, nullptr);
    // A key or file the loader complains about fails here with the log line itself, before the
    // long dump comparison makes the cause harder to find.
    for (const std::string& line : world.log.lines()) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
    // The same update comes before each of the three dumps, so they are taken at the same point
    // and can be compared.
    dialog->updateTree(0.0f);
    const std::string loaded = dumpOf(dialog);
    // Without "initialState" the whole tree loads hidden; "wait" (enabled = 0) has no "onDisable" of its
    // own and keeps its default "onHide"; the loader made the captions and the list's scroll area.
    EXPECT_EQ(loaded, R"(save_dialog UIWidget shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
  frame UISprite shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
  title UILabel shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
  preview UISceneNode shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
    lamp UISceneNode shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
  glow UIParticleFX shown 0 visible 1 alpha 0 state onHide [onHide]
  slots UIListView shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
    childScrollArea UIScrollArea shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
  slots_bar UIProgressBar shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
    slots_knob UISprite shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
  slot_name UITextEdit shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
    caption UILabel shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
  notes UIScrollArea shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
    notes_text UILabel shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
  autosave UICheckBox shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
    autosave_box UISprite shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
    autosave_tick UISprite shown 0 visible 0 alpha 0 state onHide [onHide onIdle]
    caption UILabel shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
  autosave_label UILabel shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
  progress UIProgressBar shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
    progress_fill UISprite shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
  ok UIButton shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
    caption UILabel shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
    ok_face UISprite shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
  cancel UIButton shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
    cancel_face UISprite shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
    caption UILabel shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
  wait UIWidget shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
)") << loaded;

    world.ui.show("save_dialog");
    // Runs the states that show() started to their end. Without it the dump could catch a fade
    // halfway and print an alpha between 0 and 1.
    uitest::finishStates(dialog);
    dialog->updateTree(0.0f);
    const std::string shown = dumpOf(dialog);
    // Shown: every widget with an "onIdle" fades in; the glow, which has none, stays out, and so does
    // the disabled "wait". The unticked box hides its tick.
    EXPECT_EQ(shown, R"(save_dialog UIWidget shown 1 visible 1 alpha 1 state onIdle [onHide onIdle]
  frame UISprite shown 1 visible 1 alpha 1 state onIdle [onHide onIdle]
  title UILabel shown 1 visible 1 alpha 1 state onIdle [onHide onIdle]
  preview UISceneNode shown 1 visible 1 alpha 1 state onIdle [onHide onIdle]
    lamp UISceneNode shown 1 visible 1 alpha 1 state onIdle [onHide onIdle]
  glow UIParticleFX shown 0 visible 1 alpha 0 state onHide [onHide]
  slots UIListView shown 1 visible 1 alpha 1 state onIdle [onHide onIdle]
    childScrollArea UIScrollArea shown 1 visible 1 alpha 1 state onIdle [onHide onIdle]
  slots_bar UIProgressBar shown 1 visible 1 alpha 1 state onIdle [onHide onIdle]
    slots_knob UISprite shown 1 visible 1 alpha 1 state onIdle [onHide onIdle]
  slot_name UITextEdit shown 1 visible 1 alpha 1 state onIdle [onHide onIdle]
    caption UILabel shown 1 visible 1 alpha 1 state onIdle [onHide onIdle]
  notes UIScrollArea shown 1 visible 1 alpha 1 state onIdle [onHide onIdle]
    notes_text UILabel shown 1 visible 1 alpha 1 state onIdle [onHide onIdle]
  autosave UICheckBox shown 1 visible 1 alpha 1 state onIdle [onHide onIdle]
    autosave_box UISprite shown 1 visible 1 alpha 1 state onIdle [onHide onIdle]
    autosave_tick UISprite shown 1 visible 0 alpha 1 state onIdle [onHide onIdle]
    caption UILabel shown 1 visible 1 alpha 1 state onIdle [onHide onIdle]
  autosave_label UILabel shown 1 visible 1 alpha 1 state onIdle [onHide onIdle]
  progress UIProgressBar shown 1 visible 1 alpha 1 state onIdle [onHide onIdle]
    progress_fill UISprite shown 1 visible 1 alpha 1 state onIdle [onHide onIdle]
  ok UIButton shown 1 visible 1 alpha 1 state onIdle [onHide onIdle]
    caption UILabel shown 1 visible 1 alpha 1 state onIdle [onHide onIdle]
    ok_face UISprite shown 1 visible 1 alpha 1 state onIdle [onHide onIdle]
  cancel UIButton shown 1 visible 1 alpha 1 state onIdle [onHide onIdle]
    cancel_face UISprite shown 1 visible 1 alpha 1 state onIdle [onHide onIdle]
    caption UILabel shown 1 visible 1 alpha 1 state onIdle [onHide onIdle]
  wait UIWidget shown 0 visible 1 alpha 0 state onHide [onHide onIdle]
)") << shown;

    world.ui.hide("save_dialog");
    uitest::finishStates(dialog);
    dialog->updateTree(0.0f);
    // Comparing with the kept dump leaves no second copy of the text to maintain; a widget still
    // in onIdle, or an alpha not quite back at 0, makes the two strings differ.
    EXPECT_EQ(dumpOf(dialog), loaded);
}

// Checks what the dump cannot show: the scroll bar a list is tied to, the lock of a bar, the
// length limit of a field and the listeners of the buttons.
TEST_F(DialogFixtureTest, KindKeysAndBoundActionsReachTheirWidgets) {
    QX::UIWidget* dialog = world.load("dialog_ui", "save_dialog");
    ASSERT_NE(dialog, nullptr);
    dialog->updateTree(0.0f);
    // A missing name and a widget of the wrong kind both end as null here, and the assertion after
    // it stops the test before the pointer is used.
    auto* slots = dynamic_cast<QX::UIListView*>(dialog->findChild("slots"));
    ASSERT_NE(slots, nullptr);
    ASSERT_NE(slots->scrollArea, nullptr);
    ASSERT_NE(slots->scrollArea->bar, nullptr);
    // In the tree "slots_bar" is a sibling of "slots" and not its child, so the link is not given
    // by nesting and has to be checked on its own.
    EXPECT_EQ(slots->scrollArea->bar->name, "slots_bar");
    auto* progress = dynamic_cast<QX::UIProgressBar*>(dialog->findChild("progress"));
    ASSERT_NE(progress, nullptr);
    EXPECT_NE(progress->locked, 0);
    auto* name = dynamic_cast<QX::UITextEdit*>(dialog->findChild("slot_name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->maxLength, 20u);
    // "OK" runs the registered action with its argument; "Cancel" hides the dialog by name.
    auto* ok = dynamic_cast<QX::UIButton*>(dialog->findChild("ok"));
    auto* cancel = dynamic_cast<QX::UIButton*>(dialog->findChild("cancel"));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    // front() on an empty list is undefined, so the size is asserted first; it also shows that
    // each button got one listener and no duplicate.
    ASSERT_EQ(ok->listeners().size(), 1u);
    ASSERT_EQ(cancel->listeners().size(), 1u);
    // Calls the listener directly, with no mouse or dispatch involved, so it works although the
    // dialog has not been shown yet.
    ok->listeners().front()->call();
    // One call only, and the argument is the text "slot_name", which is the name of the edit field
    // and not what was typed into it.
    EXPECT_EQ(saved.calls, std::vector<std::string>{"slot_name"});
    // The dialog loads hidden, so it has to be shown before Cancel is tried; otherwise the final
    // check for shown 0 would pass without Cancel doing anything.
    world.ui.show("save_dialog");
    uitest::finishStates(dialog);
    EXPECT_EQ(dialog->shown, 1);
    cancel->listeners().front()->call();
    uitest::finishStates(dialog);
    dialog->updateTree(0.0f);
    EXPECT_EQ(dialog->shown, 0);
}

}  // namespace
