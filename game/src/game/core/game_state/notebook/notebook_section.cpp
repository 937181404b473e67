// The notebook's records, pages and section: placement, spreads, turning and the saved layout.
#include "game/core/game_state/notebook/notebook_section.h"

#include <algorithm>
#include <cmath>
#include <pugixml.hpp>

#include "animationeditor/scene_node.h"
#include "base/log_system.h"
#include "files/xml_data_reader.h"
#include "ui/ui_label.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

// A scalar of the settings convention: the child's attribute "v".
std::string readText(const pugi::xml_node& element, const char* key) {
    return element.child(key).attribute("v").as_string("");
}

// A missing child or attribute reads as 0, since pugixml lets calls chain on an empty node.
float readNumber(const pugi::xml_node& element, const char* key) {
    return element.child(key).attribute("v").as_float(0.0f);
}

void setShown(QX::UIWidget* widget, bool shown) {
    if (widget) widget->setVisible(shown);
}

}  // namespace

// The size counts the terminating zero of the saved field, so 127 characters pass unchanged and a
// text of 128 is cut to its first 127.
std::string fitNotebookName(const std::string& text, const char* what) {
    if (text.size() < kNotebookNameSize) return text;
    QX::log("WARNING: notebook %s '%s' is longer than %d characters; cut\n", what, text.c_str(),
            static_cast<int>(kNotebookNameSize - 1));
    return text.substr(0, kNotebookNameSize - 1);
}

// ---- records ----

NotebookRecord::NotebookRecord(NotebookSection& owner) : section(&owner) {}

NotebookRecord::~NotebookRecord() = default;

// Safe to repeat: a loaded record returns at once, and a failed load leaves the flag false, so the
// next placement tries again.
bool NotebookRecord::load() {
    if (loaded) return true;
    AE::ISceneNode* root = section->makeScene ? section->makeScene(file) : nullptr;
    if (!root) {
        QX::log("ERROR: Can't load xml file (%s) for notebook record! (%s)\n", file.c_str(), name.c_str());
        return false;
    }
    scene.reset(root);
    // Nothing plays or shows until its page is shown.
    scene->setEnabled(false);
    scene->update(0.0f);
    // The authored place must be read before addRecord moves the scene. Its x is kept later as the
    // indent from the page's left edge, while its y gives way to the page's used height.
    origin = scene->getGlobalPosition();
    height = scene->getBoundingSize().y;
    loaded = true;
    return true;
}

// The file, name and double-page flag stay, so the same record can be loaded and placed again
// after a reset.
void NotebookRecord::unload() {
    scene.reset();
    loaded = false;
    placed = false;
    page = nullptr;
}

// ---- pages ----

NotebookPage::NotebookPage(NotebookSection& owner, QX::UIWidget* pageWidget, QX::Vector2f size, int number)
    : section(&owner), widget(pageWidget), width(size.x), height(size.y), index(number) {}

NotebookPage::~NotebookPage() = default;

// A refusal tells placeRecord to try the next page. A record may end up on another page than this
// one: a double-page record offered to a right page goes to the left page of the spread.
bool NotebookPage::addRecord(NotebookRecord& record) {
    if (full || !record.loaded) return false;
    const float h = record.height;
    std::vector<std::unique_ptr<NotebookPage>>& pages = section->pages;
    const auto at = std::find_if(pages.begin(), pages.end(), [this](const auto& p) { return p.get() == this; });
    if (at == pages.end()) return false;
    // Position and partner are worked out before any record is moved, because placeRecord below
    // can add pages and so invalidate the iterator. The page pointers survive that, as each page
    // has its own allocation.
    const size_t position = static_cast<size_t>(at - pages.begin());
    NotebookPage* partner = isLeft() ? (position + 1 < pages.size() ? pages[position + 1].get() : nullptr) : nullptr;

    NotebookPage* target = this;
    // A double-page record needs an empty left page. Reaching a right page, or a left page with
    // records, means the left page has to be cleared first and its records sent on to later pages.
    if (record.doublePage && (!isLeft() || !records.empty())) {
        full = true;
        if (partner) partner->full = true;
        target = isLeft() ? this : (position > 0 ? pages[position - 1].get() : this);
        // The target stays full while its records find other pages, so none comes back to it; only
        // then is it emptied for the double page.
        target->full = true;
        // The loop walks a copy, as the page's own list is emptied before the new record goes in.
        const std::vector<NotebookRecord*> moving = target->records;
        target->records.clear();
        for (NotebookRecord* moved : moving) {
            // placeRecord does nothing for a record still marked as placed, so the mark has to go
            // first.
            moved->placed = false;
            moved->page = nullptr;
            section->placeRecord(*moved);
        }
        target->used = 0.0f;
        target->full = false;
    }

    // With a height of 600 and 500 used, a record of 150 would reach 650: it is refused and the
    // page closed. A page with at most 10 used takes even a record taller than itself; otherwise
    // no page ever would, and placeRecord would add spreads without end.
    if (used + h > height && used > 10.0f) {
        full = true;
        return false;
    }

    target->records.push_back(&record);
    record.page = target;
    record.placed = true;
    if (record.scene) {
        const QX::Vector2f base = target->widget ? target->widget->getAbsolutePosition() : QX::Vector2f{0, 0};
        // For a page at y 50 with 120 used, the record's top lands at y 170.
        record.scene->setGlobalPosition({base.x + record.origin.x, base.y + target->used});
        record.scene->update(0.0f);
    }
    // The gap is counted after the record, so used is already the offset at which the next one
    // starts.
    target->used += h + section->recordsDistance;

    // A double-page record closes both pages of its spread. When the call came to the right page,
    // that page was already marked full above.
    if (record.doublePage) {
        target->full = true;
        if (isLeft() && partner) partner->full = true;
    } else {
        // The page closes when a second record of the same height would not fit: at height 600,
        // with 460 used after a record of 150, 610 is too much. Later records then go to later
        // pages, even short ones that would still fit here.
        target->full = target->used + h > target->height;
    }
    return true;
}

void NotebookPage::show() {
    shown = true;
    setShown(widget, true);
    for (NotebookRecord* record : records)
        if (record->scene) record->scene->setEnabled(true);
    // The two labels belong to the section and are shared by its pages, so the page shown last on
    // a side sets that side's number.
    QX::UILabel* label = isLeft() ? section->leftPageLabel : section->rightPageLabel;
    if (label) label->setText(std::to_string(index));
}

void NotebookPage::hide() { setShown(widget, false); }

void NotebookPage::update(float dt) {
    for (NotebookRecord* record : records)
        if (record->scene) record->scene->update(dt);
}

// ---- the section ----

NotebookSection::NotebookSection() = default;

// Pages do not delete their widgets themselves; reset does, so it has to run here.
NotebookSection::~NotebookSection() { reset(); }

// Widget names are looked up in two steps: the section's element under the window, then the rest
// under that element. A missing name or widget gives null, which the code using it checks for.
void NotebookSection::configure(const pugi::xml_node& settings, QX::UIWidget* window) {
    name = fitNotebookName(readText(settings, "name"), "section name");
    const std::string elementName = readText(settings, "UIElement");
    element = window && !elementName.empty() ? window->findChild(elementName) : nullptr;
    auto inside = [&](const char* key) -> QX::UIWidget* {
        const std::string widgetName = readText(settings, key);
        return element && !widgetName.empty() ? element->findChild(widgetName) : nullptr;
    };
    button = inside("UIButton");
    leftPagesWidget = inside("UILeftPagesWidget");
    rightPagesWidget = inside("UIRightPagesWidget");
    cover = inside("UICover");
    recordsDistance = readNumber(settings, "recordsDistance");
    pageLeftId = fitNotebookName(readText(settings, "UIPageLeftId"), "page table");
    pageRightId = fitNotebookName(readText(settings, "UIPageRightId"), "page table");
    const pugi::xml_node list = settings.child("records");
    // Records are named v0, v1, v2 and so on, and reading stops at the first gap: with v0, v1 and
    // v3, two records are declared.
    for (int i = 0;; ++i) {
        const pugi::xml_node item = list.child(("v" + std::to_string(i)).c_str());
        if (!item) break;
        const pugi::xml_node flag = item.child("doublePage");
        const bool doublePage = flag && QX::parseTruth(flag.attribute("v").as_string(""));
        declareRecord(readText(item, "SceneFile"), readText(item, "id"), doublePage);
    }
    configured = true;
    showCover(true);
}

// The returned reference stays valid while more records are declared, because the list holds
// pointers and not the records themselves.
NotebookRecord& NotebookSection::declareRecord(const std::string& file, const std::string& recordName,
                                               bool doublePage) {
    auto record = std::make_unique<NotebookRecord>(*this);
    record->file = fitNotebookName(file, "record file");
    record->name = fitNotebookName(recordName, "record id");
    record->doublePage = doublePage;
    records.push_back(std::move(record));
    return *records.back();
}

NotebookRecord* NotebookSection::findRecord(const std::string& recordName) const {
    for (const auto& record : records)
        if (record->name == recordName) return record.get();
    return nullptr;
}

// Offers the record to the pages from the first on, and adds a spread when none takes it. The loop
// ends because a new left page is empty and open, and so accepts a record of any height. A record
// already placed stays where it is.
void NotebookSection::placeRecord(NotebookRecord& record) {
    // Without a tree there is nothing to measure or move: no page is added for it.
    if (!record.load()) return;
    while (!record.placed) {
        bool taken = false;
        for (size_t i = 0; i < pages.size() && !taken; ++i) taken = pages[i]->addRecord(record);
        if (!taken) addPage();
    }
}

// Pages come in pairs: with two pages present, the new ones are numbered 3 and 4. Left pages thus
// have odd numbers and even positions, which addRecord, showPage and restoreLayout rely on.
void NotebookSection::addPage() {
    const int n = static_cast<int>(pages.size());
    for (int side = 0; side < 2; ++side) {
        const bool left = side == 0;
        QX::UIWidget* container = left ? leftPagesWidget : rightPagesWidget;
        QX::UIWidget* widget = makePage ? makePage(left ? pageLeftId : pageRightId, container) : nullptr;
        setShown(widget, false);
        pages.push_back(std::make_unique<NotebookPage>(*this, widget, pageSize, n + side + 1));
    }
}

int NotebookSection::positionOf(const NotebookPage* page) const {
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].get() == page) return static_cast<int>(i);
    return -1;
}

// Either page of a spread may be given; the other is found beside it. Page 4, at position 3,
// brings page 3 at position 2 as its left neighbour.
void NotebookSection::showPage(NotebookPage* page) {
    if (!page) {
        QX::log("ERROR: Cant show NULL page!\n");
        return;
    }
    if (currentLeft) currentLeft->hide();
    if (currentRight) currentRight->hide();
    const int at = positionOf(page);
    if (page->isLeft()) {
        currentLeft = page;
        currentRight = at >= 0 && at + 1 < static_cast<int>(pages.size()) ? pages[at + 1].get() : nullptr;
    } else {
        currentRight = page;
        currentLeft = at > 0 ? pages[at - 1].get() : nullptr;
    }
    if (currentLeft) currentLeft->show();
    if (currentRight) currentRight->show();
}

// Goes back a whole spread: from page 3 at position 2 to position 0. On the first spread nothing
// changes, and with no current page the first spread is shown.
void NotebookSection::showPreviousPage() {
    const int at = positionOf(currentLeft);
    if (at >= 0) {
        if (currentLeft->index >= 3 && at >= 2) showPage(pages[at - 2].get());
    } else if (!pages.empty()) {
        showPage(pages.front().get());
    }
}

void NotebookSection::showNextPage() {
    const int at = positionOf(currentLeft);
    // With no current left page, positionOf gives -1 and the first spread comes next. Past the
    // last spread the check below leaves the view as it is.
    const int next = at >= 0 ? at + 2 : 0;
    if (next < static_cast<int>(pages.size())) showPage(pages[next].get());
}

void NotebookSection::open() {
    if (pages.empty()) addPage();
    // Without a current spread the newest one is opened: the last page is a right page, and
    // showPage adds its left neighbour.
    showPage(currentLeft ? currentLeft : pages.back().get());
    showCover(false);
}

void NotebookSection::select() {
    if (currentSection) {
        // currentSection points to the window's own pointer, so the assignment below also changes
        // which section the window updates and draws.
        if (*currentSection && *currentSection != this) (*currentSection)->showCover(true);
        *currentSection = this;
    }
    open();
}

// The cover and the page containers exclude each other.
void NotebookSection::showCover(bool coverShown) {
    setShown(cover, coverShown);
    setShown(leftPagesWidget, !coverShown);
    setShown(rightPagesWidget, !coverShown);
}

int NotebookSection::getCurrentPageIndex() const {
    return currentLeft && positionOf(currentLeft) >= 0 ? currentLeft->index : -1;
}

void NotebookSection::render() {
    for (NotebookPage* page : {currentLeft, currentRight}) {
        if (!page) continue;
        for (NotebookRecord* record : page->records)
            if (record->scene) AE::renderSceneTree(record->scene.get());
    }
}

void NotebookSection::reset() {
    for (const auto& page : pages) {
        // Nothing else refers to a page's widget: it goes with the page, or every new game and every
        // load would leave another spread of widgets in the containers.
        if (page->widget) {
            // The widget is taken out of its container before it is deleted, so the container
            // keeps no pointer to it.
            if (page->widget->parent) page->widget->parent->removeChild(page->widget);
            page->widget->parent = nullptr;
            delete page->widget;
            page->widget = nullptr;
        }
    }
    pages.clear();
    // Records stay declared and are only unloaded. This also clears their page pointers, which
    // would otherwise lead to the pages just destroyed.
    for (const auto& record : records) record->unload();
    currentLeft = nullptr;
    currentRight = nullptr;
}

std::vector<NotebookSection::SavedPage> NotebookSection::savedLayout() const {
    std::vector<SavedPage> layout;
    for (const auto& page : pages) {
        SavedPage saved;
        // Records are saved by name, since pointers mean nothing in a later session; restoreLayout
        // finds them again through findRecord.
        for (const NotebookRecord* record : page->records) saved.records.push_back(record->name);
        saved.full = page->full;
        saved.used = page->used;
        layout.push_back(std::move(saved));
    }
    return layout;
}

void NotebookSection::restoreLayout(const std::vector<SavedPage>& layout) {
    for (size_t i = 0; i < layout.size(); ++i) {
        // Each call adds two pages, so it is made for saved pages 0, 2, 4 and so on. Saved page i
        // matches pages[i] only if the section was empty before.
        if (i % 2 == 0) addPage();
        NotebookPage& page = *pages[i];
        page.used = 0.0f;
        for (const std::string& recordName : layout[i].records) {
            NotebookRecord* record = findRecord(recordName);
            if (!record) {
                QX::log("ERROR: Can't find notebook record '%s' for loading!\n", recordName.c_str());
                continue;
            }
            // A record named twice would lie on two pages.
            if (record->placed) {
                QX::log("ERROR: Notebook record '%s' is already placed; skipped\n", recordName.c_str());
                continue;
            }
            if (record->load()) page.addRecord(*record);
        }
        float used = layout[i].used;
        bool full = layout[i].full;
        // A used height that is not a number would make each comparison with the page height
        // false, so the page would never count as full.
        if (!std::isfinite(used) || used < 0.0f) {
            QX::log("ERROR: Notebook page %d has a bad used height; taken as 0 and full\n", static_cast<int>(i + 1));
            used = 0.0f;
            full = true;
        }
        // The saved values replace what addRecord worked out while placing, so the next new record
        // goes where it would have gone before saving.
        page.used = used;
        page.full = full;
    }
}

}  // namespace HOG
