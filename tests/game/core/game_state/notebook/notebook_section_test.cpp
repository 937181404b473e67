// The notebook's pages: the placement table, double pages, failed loads, turning, reset and the
// saved layout.
#include "game/core/game_state/notebook/notebook_section.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "animationeditor/scene_node.h"
#include "game/core/game_state/notebook/sized_scene_node.h"
#include "support/test_support.h"
#include "ui/ui_widget.h"

using HOG::NotebookRecord;
using HOG::NotebookSection;

namespace {

// Pages of 400 x 500 with a gap of 20 below each record; records named by their heights.
struct Book {
    // Scenes get their heights from the table below, and a file not listed there fails to load.
    // The scene maker keeps a pointer to this Book, so a Book must stay where it was built and not
    // be copied or moved. Without widgets no page maker is set, and record positions are then
    // relative to the page's top.
    explicit Book(bool withWidgets = false) {
        section.name = "notes";
        section.pageSize = {400.0f, 500.0f};
        section.recordsDistance = 20.0f;
        scenes.heights = {{"h200", 200.0f}, {"h300", 300.0f}, {"h600", 600.0f}, {"double", 150.0f}};
        section.makeScene = [this](const std::string& file) { return scenes(file); };
        section.leftPagesWidget = &left;
        section.rightPagesWidget = &right;
        if (withWidgets)
            section.makePage = [](const std::string& table, QX::UIWidget* container) {
                auto* page = new QX::UIWidget(table, nullptr);
                // Left pages stand at 100, 50 and right pages at 600, 50, so a record's global
                // position shows which side it lies on.
                page->position = {table == "left" ? 100.0f : 600.0f, 50.0f};
                container->insertChild(static_cast<int32_t>(container->children.size()), page);
                return page;
            };
        section.pageLeftId = "left";
        section.pageRightId = "right";
    }

    // The name ends in the number of records declared before it, as in h200#0, so that the same
    // file can be added repeatedly under different names. The records are held through pointers,
    // which keeps the returned reference good while more are added.
    NotebookRecord& add(const std::string& file, bool doublePage = false) {
        NotebookRecord& record =
            section.declareRecord(file, file + "#" + std::to_string(section.records.size()), doublePage);
        section.placeRecord(record);
        return record;
    }

    // The record names on each page.
    std::vector<std::vector<std::string>> layout() const {
        std::vector<std::vector<std::string>> pages;
        for (const auto& page : section.pages) {
            pages.emplace_back();
            for (const NotebookRecord* record : page->records) pages.back().push_back(record->name);
        }
        return pages;
    }

    QX::UIWidget left{"left pages", nullptr};
    QX::UIWidget right{"right pages", nullptr};
    HOGTest::SizedScenes scenes;
    // Declared after the containers and the scene maker it refers to, so it is destroyed before
    // them.
    NotebookSection section;
};

TEST(NotebookPlacement, TableOfLayouts) {
    struct Placed {
        int page;  // 1-based
        float y;
    };
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::vector<Placed> placed;  // per record
        std::vector<bool> full;      // per page
        std::vector<float> used;     // per page
    };
    // A record takes its height plus the gap of 20. Two of 200 use 440, and a third would end at
    // 640, past 500, so it goes to the right page. After a 300 the page has used 320, and a 200
    // would end at 520. A 600 fits no page, yet an empty one accepts it. Pages come in pairs, so
    // three records of 300 leave an empty fourth page.
    const Case cases[] = {
        {"200/200/200: 0 and 220, then the right page",
         {"h200", "h200", "h200"},
         {{1, 0.0f}, {1, 220.0f}, {2, 0.0f}},
         {true, false},
         {440.0f, 220.0f}},
        {"300 fills a page alone", {"h300", "h200"}, {{1, 0.0f}, {2, 0.0f}}, {true, false}, {320.0f, 220.0f}},
        {"600 goes onto an empty page", {"h600"}, {{1, 0.0f}}, {true, false}, {620.0f, 0.0f}},
        {"a third spread", {"h300", "h300", "h300"}, {{1, 0.0f}, {2, 0.0f}, {3, 0.0f}},
         {true, true, true, false}, {320.0f, 320.0f, 320.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book book;
        std::vector<NotebookRecord*> records;
        for (const std::string& file : c.files) records.push_back(&book.add(file));
        // This must stop the case on failure, as the checks below index the pages by the expected
        // count.
        ASSERT_EQ(book.section.pages.size(), c.full.size());
        for (size_t i = 0; i < records.size(); ++i) {
            ASSERT_TRUE(records[i]->placed);
            ASSERT_NE(records[i]->page, nullptr);
            // Page indices start at 1, while the vector of pages starts at 0.
            EXPECT_EQ(records[i]->page->index, c.placed[i].page) << i;
            EXPECT_FLOAT_EQ(records[i]->scene->getGlobalPosition().y, c.placed[i].y) << i;
        }
        for (size_t p = 0; p < c.full.size(); ++p) {
            EXPECT_EQ(book.section.pages[p]->full, c.full[p]) << p;
            EXPECT_FLOAT_EQ(book.section.pages[p]->used, c.used[p]) << p;
        }
    }
}

TEST(NotebookPlacement, TheFirstRecordLiesAtTheTopOfPageOneShiftedByItsOrigin) {
    Book book(true);
    book.scenes.heights["offset"] = 100.0f;
    // Wraps the usual maker to give the scene an authored position away from zero, as a real scene
    // file might have.
    book.section.makeScene = [&book](const std::string& file) {
        AE::ISceneNode* node = book.scenes(file);
        if (node) node->setPosition({35.0f, 80.0f});
        return node;
    };
    NotebookRecord& record = book.add("offset");
    ASSERT_EQ(book.section.pages.size(), 2u);
    EXPECT_EQ(record.page, book.section.pages[0].get());
    EXPECT_FLOAT_EQ(record.origin.x, 35.0f);
    // The page's x of 100 plus the authored 35 gives 135. The authored y of 80 is not added: the
    // record lies at the page's top, 50.
    EXPECT_FLOAT_EQ(record.scene->getGlobalPosition().x, 135.0f);
    EXPECT_FLOAT_EQ(record.scene->getGlobalPosition().y, 50.0f);
    // The height is the one measured where the scene was authored, not after the move.
    EXPECT_FLOAT_EQ(record.height, 100.0f);
    // The section has not been opened, so a placed scene stays disabled.
    EXPECT_FALSE(record.scene->isEnabled());
}

TEST(NotebookPlacement, DoublePagesLoseNoRecord) {
    {
        SCOPED_TRACE("offered to a left page holding records");
        Book book;
        book.add("h200");
        NotebookRecord& twoPages = book.add("double", true);
        // Page 1 held a record: the record moves on and the double page takes the spread's top.
        EXPECT_EQ(twoPages.page->index, 1);
        // The double page needs both sides of a spread. The record that was on page 1 moves to
        // page 3, on a new spread, and page 2 stays empty but is marked full so that nothing is
        // put under the double page.
        EXPECT_EQ(book.layout(), (std::vector<std::vector<std::string>>{{"double#1"}, {}, {"h200#0"}, {}}));
        EXPECT_TRUE(book.section.pages[0]->full);
        EXPECT_TRUE(book.section.pages[1]->full);
    }
    {
        SCOPED_TRACE("offered to a right page while its left page is not full");
        Book book;
        NotebookRecord& first = book.add("h200");
        book.section.addPage();
        // A saved layout may put a (now) double-page record on a right page.
        NotebookRecord& twoPages = book.section.declareRecord("double", "late", true);
        // Loaded by hand, because the record goes straight to a page here and not through
        // placeRecord.
        ASSERT_TRUE(twoPages.load());
        // Offered to the right page, the record ends up on the left page of the same spread, and
        // the record already there has to give way.
        EXPECT_TRUE(book.section.pages[1]->addRecord(twoPages));
        EXPECT_TRUE(first.placed);
        ASSERT_NE(first.page, nullptr);
        EXPECT_NE(first.page->index, 1);
        EXPECT_EQ(twoPages.page->index, 1);
        // Counting over all the pages would show a record that was dropped or one left behind on
        // its old page.
        size_t onPages = 0;
        for (const auto& page : book.section.pages) onPages += page->records.size();
        EXPECT_EQ(onPages, 2u);
    }
}

TEST(NotebookPlacement, AnUnloadableRecordAddsNoPage) {
    QXTest::LogCapture log;
    Book book;
    // No height is listed for this name, so its scene cannot be made. The record remains declared,
    // but the failure leaves no empty page behind.
    NotebookRecord& broken = book.add("missing");
    EXPECT_FALSE(broken.placed);
    EXPECT_FALSE(broken.loaded);
    EXPECT_TRUE(book.section.pages.empty());
    EXPECT_TRUE(log.contains("ERROR: Can't load xml file (missing) for notebook record! (missing#0)"));
}

TEST(NotebookTurning, SpreadsArrowsAndEnds) {
    QXTest::LogCapture log;
    Book book;
    // Each 300 takes a page of its own, which gives the spreads (1, 2) and (3, 4). The current
    // page index is that of the spread's left page, so it can be 1 or 3 here.
    for (int i = 0; i < 3; ++i) book.add("h300");  // pages 1..4
    NotebookSection& s = book.section;
    s.open();
    // Opening without a current spread shows the last one.
    EXPECT_EQ(s.getCurrentPageIndex(), 3);
    s.showNextPage();
    EXPECT_EQ(s.getCurrentPageIndex(), 3);  // forward from the last spread does nothing
    s.showPreviousPage();
    EXPECT_EQ(s.getCurrentPageIndex(), 1);
    EXPECT_EQ(s.currentRight, s.pages[1].get());
    s.showPreviousPage();
    EXPECT_EQ(s.getCurrentPageIndex(), 1);  // back from (1, 2) does nothing
    s.showPage(s.pages[3].get());           // a right page shows its spread
    EXPECT_EQ(s.currentLeft, s.pages[2].get());
    EXPECT_TRUE(s.pages[2]->shown);
    // A null page is logged and leaves the spread that was showing in place.
    s.showPage(nullptr);
    EXPECT_TRUE(log.contains("ERROR: Cant show NULL page!"));
    EXPECT_EQ(s.getCurrentPageIndex(), 3);
}

TEST(NotebookReset, KeepsTheRecordsDeclaredAndTheContainersClean) {
    Book book(true);
    for (int round = 0; round < 20; ++round) {
        book.add("h300");
        book.add("h300");
        book.add("h300");
        // Four pages put two widgets in each container. Finding exactly two in later rounds also
        // shows that the previous reset left none behind.
        EXPECT_EQ(book.left.children.size(), 2u);
        book.section.reset();
        EXPECT_TRUE(book.left.children.empty());
        EXPECT_TRUE(book.right.children.empty());
    }
    // Twenty rounds of three: a reset unloads and unplaces the records but does not forget them.
    EXPECT_EQ(book.section.records.size(), 60u);
    for (const auto& record : book.section.records) {
        EXPECT_FALSE(record->loaded);
        EXPECT_FALSE(record->placed);
    }
    // The next placement loads the scene again.
    const int made = book.scenes.made;
    book.section.placeRecord(*book.section.records[0]);
    EXPECT_EQ(book.scenes.made, made + 1);
}

TEST(NotebookSavedLayout, SixPagesRebuildThreeSpreads) {
    Book book;
    // Both 200s go on page 1, using 440, and the 300 on page 2. The 600 takes the empty page 3,
    // and the next 200 goes on page 4. The last 300 would end there at 220 + 300 = 520, so it
    // starts page 5, and page 6 is its empty partner.
    for (const char* file : {"h200", "h200", "h300", "h600", "h200", "h300"}) book.add(file);
    const auto saved = book.section.savedLayout();
    ASSERT_EQ(saved.size(), 6u);

    // The saved layout holds record names, not scenes, so the second book must declare the same
    // records before it can restore them.
    Book other;
    for (const auto& record : book.section.records)
        other.section.declareRecord(record->file, record->name, record->doublePage);
    other.section.restoreLayout(saved);
    EXPECT_EQ(other.layout(), book.layout());
    const auto again = other.section.savedLayout();
    for (size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(again[i].records, saved[i].records);
        EXPECT_EQ(again[i].full, saved[i].full);
        EXPECT_FLOAT_EQ(again[i].used, saved[i].used);
    }
}

TEST(NotebookSavedLayout, BadEntriesAreLoggedAndMadeSafe) {
    QXTest::LogCapture log;
    Book book;
    book.section.declareRecord("h200", "clue", false);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first page names clue twice and then an unknown record, and the second page names clue
    // again. The used heights are not a number and negative; a plain test for less than zero would
    // let the first of these through.
    book.section.restoreLayout({{{"clue", "clue", "nobody"}, false, nan}, {{"clue"}, false, -5.0f}});
    EXPECT_EQ(book.layout(), (std::vector<std::vector<std::string>>{{"clue"}, {}}));
    EXPECT_TRUE(log.contains("ERROR: Can't find notebook record 'nobody' for loading!"));
    EXPECT_TRUE(log.contains("already placed"));
    // A bad used height becomes 0, and the page is marked full although it was saved as not full.
    // No further record is then placed by a height that cannot be relied on.
    for (int p = 0; p < 2; ++p) {
        EXPECT_FLOAT_EQ(book.section.pages[p]->used, 0.0f);
        EXPECT_TRUE(book.section.pages[p]->full);
    }
}

TEST(NotebookNames, LongTextIsCutToItsField) {
    QXTest::LogCapture log;
    // The text is cut from 200 characters to the first 127 with a log line, while a name that fits
    // comes back unchanged.
    EXPECT_EQ(HOG::fitNotebookName(std::string(200, 'a'), "record id"), std::string(127, 'a'));
    EXPECT_TRUE(log.contains("longer than 127"));
    EXPECT_EQ(HOG::fitNotebookName("short", "record id"), "short");
}

}  // namespace
