// The notebook's model: the records its settings declare, the pages they are laid on from top to
// bottom as the story adds them, spreads of a left and a right page, and the section owning both.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/vector2.h"

namespace AE {
class ISceneNode;
}

namespace pugi {
class xml_node;
}

namespace QX {
class UIWidget;
class UILabel;
}  // namespace QX

namespace HOG {

class NotebookPage;
class NotebookSection;

// Names and files are kept to what the saved game's 128-byte fields hold.
inline constexpr size_t kNotebookNameSize = 128;

class NotebookRecord {
public:
    explicit NotebookRecord(NotebookSection& owner);
    ~NotebookRecord();
    NotebookRecord(const NotebookRecord&) = delete;
    NotebookRecord& operator=(const NotebookRecord&) = delete;

    // Loads the scene once, disabled until its page shows; false when there is none to load.
    bool load();
    void unload();

    std::unique_ptr<AE::ISceneNode> scene;
    std::string file;
    std::string name;
    NotebookPage* page = nullptr;
    NotebookSection* section;
    bool placed = false;
    bool loaded = false;
    bool doublePage = false;
    QX::Vector2f origin{0, 0};
    // Measured once at the authored place: measured again after a move the box would take in the
    // page's offset, since it always holds the point (0, 0).
    float height = 0.0f;
};

class NotebookPage {
public:
    NotebookPage(NotebookSection& owner, QX::UIWidget* pageWidget, QX::Vector2f size, int number);
    ~NotebookPage();
    NotebookPage(const NotebookPage&) = delete;
    NotebookPage& operator=(const NotebookPage&) = delete;

    // True when this page (or its spread, for a double-page record) took the record.
    bool addRecord(NotebookRecord& record);
    void show();
    void hide();
    void update(float dt);
    bool isLeft() const { return index % 2 == 1; }

    NotebookSection* section;
    QX::UIWidget* widget;
    std::vector<NotebookRecord*> records;
    float width;
    float height;
    float used = 0.0f;
    bool full = false;
    int index;
    bool shown = false;
};

class NotebookSection {
public:
    // Makes a page's widget from a UI table, hung under the container; null when it cannot.
    using PageMaker = std::function<QX::UIWidget*(const std::string& table, QX::UIWidget* container)>;
    // Makes a record's scene tree from its file; null when it cannot.
    using SceneMaker = std::function<AE::ISceneNode*(const std::string& file)>;

    // One page as the saved game keeps it.
    struct SavedPage {
        std::vector<std::string> records;
        bool full = false;
        float used = 0.0f;
    };

    NotebookSection();
    ~NotebookSection();
    NotebookSection(const NotebookSection&) = delete;
    NotebookSection& operator=(const NotebookSection&) = delete;

    // Reads the section's keys from the element; the widgets are found under the window.
    void configure(const pugi::xml_node& element, QX::UIWidget* window);

    NotebookRecord* findRecord(const std::string& recordName) const;
    void placeRecord(NotebookRecord& record);
    void addPage();
    void showPage(NotebookPage* page);
    void showPreviousPage();
    void showNextPage();
    void open();
    // Hides the cover of the section shown before (when any) and opens this one.
    void select();
    // The number of the current left page, or -1.
    int getCurrentPageIndex() const;
    void render();
    void reset();
    // Adds a declared record (for the loader and for tests).
    NotebookRecord& declareRecord(const std::string& file, const std::string& recordName, bool doublePage);

    std::vector<SavedPage> savedLayout() const;
    // Rebuilds the pages of a saved layout after a reset.
    void restoreLayout(const std::vector<SavedPage>& layout);

    // What the notebook hands over: how to make pages and scenes, the page size, the labels, and
    // the section shown before this one (to put its cover back).
    PageMaker makePage;
    SceneMaker makeScene;
    QX::Vector2f pageSize{0, 0};
    QX::UILabel* leftPageLabel = nullptr;
    QX::UILabel* rightPageLabel = nullptr;
    NotebookSection** currentSection = nullptr;

    QX::UIWidget* element = nullptr;
    QX::UIWidget* leftPagesWidget = nullptr;
    QX::UIWidget* rightPagesWidget = nullptr;
    QX::UIWidget* cover = nullptr;
    QX::UIWidget* button = nullptr;
    float recordsDistance = 0.0f;
    std::string pageLeftId;
    std::string pageRightId;
    std::vector<std::unique_ptr<NotebookRecord>> records;
    std::vector<std::unique_ptr<NotebookPage>> pages;
    std::string name;
    bool configured = false;
    NotebookPage* currentLeft = nullptr;
    NotebookPage* currentRight = nullptr;

private:
    int positionOf(const NotebookPage* page) const;
    void showCover(bool coverShown);
};

// Cuts a text to what a 128-byte field holds, with a warning naming what it is.
std::string fitNotebookName(const std::string& text, const char* what);

}  // namespace HOG
