// The notebook: a book in the in-game window that rises under the pointer, opens into two facing
// pages of the records the story adds, turns its spreads, and greets a new record with an effect.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/vector2.h"
#include "game/core/game_state/notebook/notebook_section.h"
#include "game/core/game_state/services/game_message_dispatcher.h"

namespace QX {
class Animation;
class ILexBinder;
class ParticleFX;
class Sprite;
class UILabel;
class UIWidget;
}  // namespace QX

namespace pugi {
class xml_node;
}

namespace HOG {

struct InputSnapshot;

class NotebookUI : public GameMessageListener {
public:
    static constexpr const char* kConfigName = "notebook_config_xml";

    // The book's states.
    enum BookState { kResting = 0, kRising = 1, kOpening = 2, kClosing = 3, kRaised = 4, kOpen = 5, kSinking = 6 };

    NotebookUI() = default;
    ~NotebookUI() override;

    // The in-game window's "book" widget, whose place the book takes.
    void setBookWidget(QX::UIWidget* widget) { mBook = widget; }
    // Binds the page-turning actions and reads the settings; false without a usable document.
    bool load(const std::string& configName = kConfigName);
    void update(float dt);
    void render();
    // True when the notebook takes the event: every event while it is open, and the book's hover.
    bool handleInput(const InputSnapshot& input);
    void onGameMessage(const GameMessage& message) override;

    // Opens or closes the book; nothing when it is already so. Sends message 12 or 13 to every
    // listener.
    void setOpened(bool opened);
    bool isOpened() const { return mOpened; }
    // The window's alpha; the game draws no view while the book is open above 0.99.
    float windowAlpha() const;
    void setWindowAlpha(float alpha);

    NotebookSection* findSection(std::string_view sectionName) const;
    void clearRecords();
    void pushRecord(const std::string& sectionName, const std::string& recordName);
    void pushRecordImmediately(const std::string& sectionName, const std::string& recordName);
    // Opens the book at the spread of a record already placed (it adds nothing).
    void openAtRecord(const std::string& sectionName, const std::string& recordName);
    bool hasRecord(std::string_view sectionName, std::string_view recordName) const;

    // The named actions of the arrows.
    void notebookListLeft();
    void notebookListRight();

    // The layout as the saved game keeps it, and its rebuilding after a reset.
    std::vector<NotebookSection::SavedPage> savedPages() const;
    void restorePages(const std::vector<NotebookSection::SavedPage>& pages);

    // Set while the tutorial box locks the notebook (its lock mode 1).
    bool locked = false;

    NotebookSection* section() const { return mSection.get(); }
    // Takes a section made elsewhere in place of the loaded one (a notebook without settings).
    void setSection(std::unique_ptr<NotebookSection> section);
    NotebookSection* currentSection() const { return mCurrentSection; }
    QX::UIWidget* window() const { return mWindow; }
    QX::UIWidget* leftArrow() const { return mLeftArrow; }
    QX::UIWidget* rightArrow() const { return mRightArrow; }
    int bookState() const { return mBookState; }
    bool recordPending() const { return mRecordPending; }
    bool arrivalRunning() const { return mArrivalRunning; }
    QX::Animation* openingAnimation() const { return mOpening.get(); }
    QX::Animation* closingAnimation() const { return mClosing.get(); }
    QX::Animation* hoverUpAnimation() const { return mHoverUp.get(); }
    QX::Sprite* bookSprite() const { return mBookSprite; }

    // The section's page and scene makers, replaceable for tests before load.
    NotebookSection::SceneMaker sceneMaker;

private:
    struct AnimationDelete {
        void operator()(QX::Animation* animation) const;
    };
    using AnimationPtr = std::unique_ptr<QX::Animation, AnimationDelete>;

    void bindAction(const char* name, void (NotebookUI::*method)());
    void loadBook(const pugi::xml_node& config);
    AnimationPtr makeAnimation(const std::string& file, const std::string& table, float start, float end);
    void writePositions(QX::Animation& animation, QX::Vector2f base, float upping);
    void startArrival();
    void restartParticles();
    void updateArrows();
    void openCurrentSection();
    void playSound(uint32_t type);

    QX::UIWidget* mBook = nullptr;
    QX::UIWidget* mWindow = nullptr;
    QX::UILabel* mLeftPageLabel = nullptr;
    QX::UILabel* mRightPageLabel = nullptr;
    QX::UIWidget* mLeftArrow = nullptr;
    QX::UIWidget* mRightArrow = nullptr;
    QX::Sprite* mBookSprite = nullptr;
    AnimationPtr mOpening, mHoverUp, mHoverDown, mClosing, mArrivalUp, mArrivalDown;
    float mUpping = 0.0f;
    int mBookState = kResting;
    std::string mPageUiFile;
    QX::Vector2f mPageSize{0, 0};
    std::unique_ptr<NotebookSection> mSection;
    NotebookSection* mCurrentSection = nullptr;
    bool mOpened = false;
    bool mRecordPending = false;
    QX::ParticleFX* mTopParticle = nullptr;
    QX::ParticleFX* mBottomParticle = nullptr;
    uint8_t mArrivalPhase = 0;
    bool mArrivalRunning = false;
    float mArrivalTimer = 0.0f;
    // Without a window (no settings) the alpha is the notebook's own.
    float mAlpha = 0.0f;
    std::vector<std::pair<std::string, const QX::ILexBinder*>> mActions;
};

}  // namespace HOG
