// The list view: items added as labels, their layout, the selection and its sprite, selection by a
// click, the scroll area the loader gives it, its keys, and the font references its items hold.
#include "ui/ui_list_view.h"

#include <gtest/gtest.h>

#include "engine/ui/ui_kinds_world.h"
#include "engine/ui/ui_probe.h"
#include "sound_system/sound_manager.h"
#include "sprite/sprite.h"
#include "support/image_fixtures.h"
#include "support/sound_world.h"
#include "text/ui_font.h"
#include "ui/ui_controller.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_scroll_area.h"
#include "writers/png_writer.h"

namespace {

// The kinds world with the few things these tests read.
class ListWorld : public uitest::KindsWorld {
public:
    // The manager hands its controller out through a wider type. The cast is unchecked, so these
    // tests depend on the manager having made a UIPCController; they need it to write mousePos
    // directly.
    QX::UIPCController& controller() { return static_cast<QX::UIPCController&>(ui.controller()); }
    // This and load below fix the script to ui.lua and hide the base versions of the same name, so
    // the calls to the base must be qualified.
    void addTable(const std::string& name, const std::string& table) { KindsWorld::addTable("ui.lua", name, table); }
    QX::UIWidget* load(const std::string& table) { return KindsWorld::load("ui.lua", table); }
    // References held on the system font, not counting the one taken to look.
    int fontReferences() {
        // Looking adds a reference of its own. The count is therefore lowered by one, and the font
        // is released before returning, so repeated looks leave the count as they found it.
        QX::UIFont* f = fonts.fonts->getFont("system_font_fnt");
        const int count = f->referenceCount - 1;
        fonts.fonts->releaseFont(f);
        return count;
    }
};

// A list view at (100, 50) over a made scroll area of visible size 300 x 96, as a root.
QX::UIListView* makeList(ListWorld& world, float lineHeight = 32.0f) {
    // The raw pointer is taken before registerRoot receives the list, because made is empty after
    // release and the tests still have to reach the widget.
    auto made = std::make_unique<QX::UIListView>("list", nullptr);
    QX::UIListView* list = made.get();
    world.ui.registerRoot(made.release());
    list->position = {100, 50};
    list->lineHeight = lineHeight;
    auto area = std::make_unique<QX::UIScrollArea>("childScrollArea", list);
    area->orientation = 0;
    // At the default line height of 32, a height of 96 shows exactly three lines.
    area->visibleSize = {300, 96};
    list->setScrollArea(area.release());
    return list;
}

TEST(UIListViewTest, AddLabelNamesPlacesAndSelectsTheNewItem) {
    ListWorld world;
    QX::UIListView* list = makeList(world);
    // The area was built with the list as its parent and then also passed to setScrollArea. It
    // must still appear among the children once, not twice.
    ASSERT_EQ(list->children.size(), 1u);
    EXPECT_EQ(list->children[0], list->scrollArea);
    EXPECT_EQ(list->scrollArea->parent, list);
    QX::UILabel* last = nullptr;
    for (int i = 0; i < 3; ++i) last = list->addLabel();
    ASSERT_NE(last, nullptr);
    // Numbers in names start at one and are padded to two digits, while selectedIndex starts at
    // zero: the third label is label_03 at index 2.
    EXPECT_EQ(last->name, "label_03");
    EXPECT_EQ(last->parent, list->scrollArea);
    // Positions are relative to the scroll area: two lines of 32 lie above the third item, so y is
    // 64. The size is the area's visible width by one line height.
    EXPECT_EQ(last->position, (QX::Vector2f{0, 64}));
    EXPECT_EQ(last->size, (QX::Vector2f{300, 32}));
    EXPECT_TRUE(last->text().empty());
    EXPECT_EQ(list->selectedIndex, 2);
    // Nothing here gives the label any states, so addLabel itself must supply the pair used to
    // hide and show it.
    EXPECT_TRUE(last->states.count("onHide"));
    EXPECT_TRUE(last->states.count("onIdle"));
    // The items clip to the visible rectangle.
    EXPECT_EQ(last->clipEnabled, 1);
    // The clip rectangle is in screen coordinates, unlike the label's position: the list's y of 50
    // plus the visible height of 96 gives 146.
    EXPECT_FLOAT_EQ(last->clipRect.bottom, 50 + 96);
}

TEST(UIListViewTest, ItemNumbersCountOnAndKeepTwoDigits) {
    ListWorld world;
    QX::UIListView* list = makeList(world);
    QX::UILabel* item = nullptr;
    // A hundred items carry the number past two digits, so both the padding (label_09) and the
    // growth to three digits (label_100) are seen.
    for (int i = 0; i < 100; ++i) item = list->addLabel();
    EXPECT_EQ(list->scrollArea->children[8]->name, "label_09");
    EXPECT_EQ(item->name, "label_100");
    // Removing an item does not reuse its number.
    list->scrollArea->deleteChildren();
    // The name comes from a running counter, but the selection comes from the items now present.
    // After the area is emptied the next label is number 101 and yet sits at index 0.
    EXPECT_EQ(list->addLabel()->name, "label_101");
    EXPECT_EQ(list->selectedIndex, 0);
}

TEST(UIListViewTest, ItemsTakeThePresetWithOneFontReferenceEach) {
    ListWorld world;
    // The baseline is read before the list exists, so the later checks compare differences and do
    // not depend on who else holds the font.
    const int before = world.fontReferences();
    {
        QX::UIListView* list = makeList(world);
        // The reference taken by getFont passes to the preset. The test never releases it, so the
        // list has to give it back when it is destroyed.
        list->itemPreset.font = world.fonts.fonts->getFont("system_font_fnt");
        list->itemPreset.halign = 2;
        list->itemPreset.valign = 1;
        list->itemPreset.xcoeff = 0.5f;
        list->itemPreset.color = QX::Color(0x80FF0000u);
        QX::UILabel* a = list->addLabel();
        list->addLabel();
        EXPECT_EQ(a->font(), list->itemPreset.font);
        EXPECT_EQ(a->halign, 2);
        EXPECT_EQ(a->valign, 1);
        EXPECT_FLOAT_EQ(a->xcoeff, 0.5f);
        EXPECT_EQ(a->color, QX::Color(0x80FF0000u));
        // One reference belongs to the preset and one to each of the two labels, which makes three
        // above the baseline.
        EXPECT_EQ(world.fontReferences(), before + 3);
        world.ui.removeWidget(list);
        // The count is compared only after the removal has been followed by an update, by which
        // time the list and its labels must be gone along with their references.
        world.ui.update();
    }
    EXPECT_EQ(world.fontReferences(), before);
}

TEST(UIListViewTest, LayoutItemsRestacksByLineHeight) {
    ListWorld world;
    QX::UIListView* list = makeList(world, 20);
    for (int i = 0; i < 3; ++i) list->addLabel();
    // Both coordinates are spoiled on purpose. Restacking rewrites only y, to 0, 20 and 40 at a
    // line height of 20, and must leave x at 7.
    for (QX::UIWidget* item : list->scrollArea->children) item->position = {7, 500};
    list->layoutItems();
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list->scrollArea->children[i]->position, (QX::Vector2f{7, 20.0f * i}));
    }
}

TEST(UIListViewTest, SelectionSpriteIsCentredOnItsLineAndClipped) {
    ListWorld world;
    QX::UIListView* list = makeList(world);
    // The cast gives the null pointer a type, which picks the createSprite overload taking a
    // texture. The sprite has no picture, so its size is set by hand below.
    list->setSelectionSprite(world.fonts.sprites->createSprite(static_cast<QX::TextureBase*>(nullptr)));
    ASSERT_NE(list->selectionSprite, nullptr);
    list->selectionSprite->setSize({200, 20});
    for (int i = 0; i < 3; ++i) list->addLabel();
    // Adding labels left the last one selected; the middle line is chosen so that the line offset
    // shows up in the expected position.
    list->selectedIndex = 1;
    list->update(0.0f);
    // The list was never given a size here; update takes it from the scroll area's visible size.
    EXPECT_EQ(list->size, (QX::Vector2f{300, 96}));
    EXPECT_EQ(list->selectionSprite->position, (QX::Vector2f{100 + 150 - 100, 50 + 32 + 16 - 10}));
    EXPECT_TRUE(list->selectionSprite->clipEnabled);
    // The edges are the list's position and that position plus the visible size: 100 + 300 = 400
    // and 50 + 96 = 146.
    EXPECT_EQ(list->selectionSprite->clipRect, QX::Rect(100, 50, 400, 146));
    // A selection past the items clamps to the last.
    list->selectedIndex = 5;
    list->update(0.0f);
    EXPECT_EQ(list->selectedIndex, 2);
    // It is drawn tinted by the widget's alpha.
    list->alpha = 0.5f;
    list->render();
    // Half of 255 is 127.5, and the fraction is dropped rather than rounded up to 128.
    EXPECT_EQ(list->selectionSprite->vertexColors[0]->a(), 127);
}

TEST(UIListViewTest, ReleaseOverAnItemSelectsItAndBetweenItemsChangesNothing) {
    ListWorld world;
    QX::UIListView* list = makeList(world);
    // This has to be set before the labels are added, since addLabel takes each item's height from
    // it.
    list->lineHeight = 40;
    for (int i = 0; i < 2; ++i) list->addLabel();
    // Item 0 covers y 50..90 on screen, item 1 110..140: a gap between them.
    list->scrollArea->children[1]->position.y = 60;
    list->scrollArea->children[1]->size.y = 30;
    // The expected hits need the positions set by hand to survive this call, so update must not
    // restack the items; only layoutItems does.
    list->update(0.0f);
    list->selectedIndex = 0;
    const QX::Vector2f first{150, 60};
    const QX::Vector2f gap{150, 100};
    const QX::Vector2f second{150, 120};
    // The gap is clicked once with item 1 selected and once with item 0 selected. A miss that
    // reset the selection to either fixed index would fail one of the two.
    const std::pair<QX::Vector2f, int32_t> clicks[] = {{second, 1}, {gap, 1}, {first, 0}, {gap, 0}};
    for (const auto& [mouse, expected] : clicks) {
        world.controller().mousePos = mouse;
        // Message 2 takes the capture. Message 3 drops it and does the selecting, and both return
        // 1 even when the mouse is over a gap.
        EXPECT_EQ(list->processMessage(2), 1);
        EXPECT_EQ(world.ui.getCaptured(), list);
        EXPECT_EQ(list->processMessage(3), 1);
        EXPECT_EQ(world.ui.getCaptured(), nullptr);
        EXPECT_EQ(list->selectedIndex, expected) << mouse.x << "," << mouse.y;
    }
}

TEST(UIListViewTest, WithoutAScrollAreaNothingHappens) {
    ListWorld world;
    auto made = std::make_unique<QX::UIListView>("bare", nullptr);
    QX::UIListView* list = made.get();
    world.ui.registerRoot(made.release());
    list->size = {50, 60};
    EXPECT_EQ(list->addLabel(), nullptr);
    list->layoutItems();
    // There are no items to clamp against, so update must leave this index alone, just as it
    // leaves the size set by hand.
    list->selectedIndex = 3;
    list->update(0.0f);
    EXPECT_EQ(list->size, (QX::Vector2f{50, 60}));
    EXPECT_EQ(list->processMessage(3), 1);
    EXPECT_EQ(list->selectedIndex, 3);
    // An area an owner took away is not used afterwards.
    QX::UIListView* other = makeList(world);
    QX::UIScrollArea* area = other->scrollArea;
    // Removing the child gives the area back to the caller, which deletes it. The list has to
    // forget its own pointer too, or addLabel would reach into freed memory.
    other->removeChild(area);
    delete area;
    EXPECT_EQ(other->addLabel(), nullptr);
}

TEST(UIListViewTest, LoaderGivesTheListItsScrollAreaAndKeys) {
    ListWorld world;
    world.addTable("list", R"({
        id = "list", class = "UIListView", position = {10, 20}, lineHeight = 24, size = {200, 120},
        kinetic = 1, kineticSpeed = 50, progressBar = "bar", hideStateDuration = 0.5,
    })");
    world.addTable("plain", R"({ id = "plain", class = "UIListView" })");
    auto* list = dynamic_cast<QX::UIListView*>(world.load("list"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getType(), 4);
    EXPECT_FLOAT_EQ(list->lineHeight, 24.0f);
    ASSERT_NE(list->scrollArea, nullptr);
    EXPECT_EQ(list->scrollArea->name, "childScrollArea");
    EXPECT_EQ(list->scrollArea->parent, list);
    // The size key of the list's table ends up as the visible size of its scroll area. The kinetic
    // and bar keys checked below are passed on in the same way.
    EXPECT_EQ(list->scrollArea->visibleSize, (QX::Vector2f{200, 120}));
    EXPECT_EQ(list->scrollArea->orientation, 0);
    EXPECT_EQ(list->scrollArea->kinetic, 1);
    EXPECT_FLOAT_EQ(list->scrollArea->kineticSpeed, 50.0f);
    EXPECT_EQ(list->scrollArea->barName, "bar");
    EXPECT_TRUE(list->scrollArea->states.count("onIdle"));
    // Without a preset the items are centred in the system font.
    EXPECT_EQ(list->itemPreset.halign, 1u);
    EXPECT_EQ(list->itemPreset.valign, 1u);
    ASSERT_NE(list->itemPreset.font, nullptr);
    EXPECT_EQ(list->itemPreset.color, QX::Color(0u));
    EXPECT_EQ(list->selectionSprite, nullptr);
    // A table with nothing but an id and a class still gets a line height of 32 and a scroll area,
    // so labels can be added at once.
    auto* plain = dynamic_cast<QX::UIListView*>(world.load("plain"));
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->lineHeight, 32.0f);
    ASSERT_NE(plain->scrollArea, nullptr);
    EXPECT_EQ(plain->addLabel()->name, "label_01");
}

TEST(UIListViewTest, LoaderLinksAScrollAreaTheTableBuilds) {
    ListWorld world;
    world.addTable("list", R"({
        id = "list", class = "UIListView", size = {90, 40},
        childs = { { id = "childScrollArea", class = "UIScrollArea", size = {10, 10} } },
    })");
    auto* list = dynamic_cast<QX::UIListView*>(world.load("list"));
    ASSERT_NE(list, nullptr);
    // The loader adopts the child the table already built under the name childScrollArea. Making
    // another as well would leave two children.
    ASSERT_EQ(list->children.size(), 1u);
    EXPECT_EQ(list->scrollArea, list->children[0]);
    // The list view's own keys are read over it.
    EXPECT_EQ(list->scrollArea->visibleSize, (QX::Vector2f{90, 40}));
}

TEST(UIListViewTest, LoaderMakesTheSelectionSpriteFromBothNames) {
    ListWorld world;
    const auto rgba = QXTest::solidRGBA(40, 10, 0xFFFFFFFF);
    world.fonts.files.addFile("sel_png", QX::encodePng(QX::PngPicture::fromRGBA(rgba.data(), 40, 10)));
    world.fonts.files.addFile("sel_lua", "bar = { Image0 = 'sel_png' }");
    world.addTable("both", R"({ id = "both", class = "UIListView", selectionImagename = "sel_lua",
                                selectionTablename = "bar" })");
    world.addTable("half", R"({ id = "half", class = "UIListView", selectionImagename = "sel_lua" })");
    world.addTable("missing", R"({ id = "missing", class = "UIListView", selectionImagename = "sel_lua",
                                   selectionTablename = "absent" })");
    // The count is taken before any load, so both the sprite that is made and its return can be
    // measured against it.
    const size_t before = world.fonts.sprites->count();
    auto* both = dynamic_cast<QX::UIListView*>(world.load("both"));
    ASSERT_NE(both, nullptr);
    ASSERT_NE(both->selectionSprite, nullptr);
    // The size comes from the 40 by 10 picture; the table gives none.
    EXPECT_EQ(both->selectionSprite->size, (QX::Vector2f{40, 10}));
    EXPECT_EQ(world.fonts.sprites->count(), before + 1);
    auto* half = dynamic_cast<QX::UIListView*>(world.load("half"));
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->selectionSprite, nullptr);
    // A description that does not load leaves the list without a selection sprite.
    auto* missing = dynamic_cast<QX::UIListView*>(world.load("missing"));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->selectionSprite, nullptr);
    // The list view gives its sprite back.
    world.ui.removeWidget(both);
    world.ui.update();
    // The other two lists are still loaded at this point, so a return to the first count also
    // shows that neither of them left a sprite behind.
    EXPECT_EQ(world.fonts.sprites->count(), before);
}

TEST(UIListViewSoundTest, ClickOnAnItemPlaysTheClickSoundAndAMissIsSilent) {
    QXTest::SoundWorld sound;
    sound.addFile("button_clicked_sound", QXTest::oggTone(100));
    // Locals are destroyed in reverse order, so ui goes before the action manager and the sound
    // world declared above it.
    QX::LexBindedFunctionManager actions;
    QX::UIManager ui;
    auto made = std::make_unique<QX::UIListView>("list", nullptr);
    QX::UIListView* list = made.get();
    ui.registerRoot(made.release());
    auto area = std::make_unique<QX::UIScrollArea>("childScrollArea", list);
    area->visibleSize = {100, 100};
    QX::UIScrollArea* a = area.get();
    list->setScrollArea(area.release());
    for (int i = 0; i < 2; ++i) {
        // Items need not be labels: plain probes under the area are hit in the same way. They
        // cover y 0 to 30 and 60 to 90, so 45 is a miss and 70 lands on the second.
        uitest::Probe* item = uitest::addProbe(a, "item");
        item->position = {0, 60.0f * i};
        item->size = {100, 30};
    }
    list->update(0.0f);
    list->selectedIndex = 0;
    auto& controller = static_cast<QX::UIPCController&>(ui.controller());
    controller.mousePos = {50, 45};  // between the items
    // Message 3 is sent without a message 2 before it; selecting does not need the list to hold
    // the capture.
    list->processMessage(3);
    EXPECT_EQ(list->selectedIndex, 0);
    // Silence is checked before the hit, because a click sound still playing would hide whether
    // the miss had made one.
    EXPECT_TRUE(sound.sounds().audibleHandles().empty());
    controller.mousePos = {50, 70};
    list->processMessage(3);
    EXPECT_EQ(list->selectedIndex, 1);
    EXPECT_EQ(sound.sounds().audibleHandles().size(), 1u);
}

}  // namespace
