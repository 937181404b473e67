// The notebook window: the book and its animations, opening and closing, the arrows, and the
// records the scripts add.
#include "game/core/game_state/notebook/notebook_ui.h"

#include <cmath>
#include <cstdlib>
#include <pugixml.hpp>

#include "animationeditor/scene_loader.h"
#include "animationeditor/scene_node.h"
#include "base/log_system.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/services/input_snapshot.h"
#include "game/core/game_state/sound/event_sound_player.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "script/lex_binder.h"
#include "sprite/animation.h"
#include "sprite/sprite.h"
#include "sprite/sprite_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

// Runs the in-game notebook: a book sprite that rises and sinks, a window with one section of
// pages, and two particle effects. Loading builds these from the settings. Input starts the hover
// animations and opens the notebook; setOpened then starts the book's animation, and update shows
// the window when that has finished. Drawing goes from the lower effect over the book and records
// to the upper effect. Records pushed by section and name are laid on pages at once, while the
// book's arrival animation may wait for a message. The section's select also writes the
// current-section pointer kept here.
std::string readText(const pugi::xml_node& element, const char* key) {
    return element.child(key).attribute("v").as_string("");
}

float readNumber(const pugi::xml_node& element, const char* key) {
    return element.child(key).attribute("v").as_float(0.0f);
}

QX::Vector2f readVector(const pugi::xml_node& element, const char* key) {
    const pugi::xml_node node = element.child(key);
    return {node.attribute("v0").as_float(0.0f), node.attribute("v1").as_float(0.0f)};
}

// Effects are created stopped; restartParticles sets them going when a record arrives. Null stands
// for no particle system or no file, and the callers check for it.
QX::ParticleFX* makeEffect(const std::string& file) {
    QX::ParticleSystem* particles = QX::ParticleSystem::instancePtr();
    if (!particles || file.empty()) return nullptr;
    QX::ParticleFX* effect = particles->createFX(file);
    if (effect) effect->mPlaying = false;
    return effect;
}

void renderEffect(QX::ParticleFX* effect) {
    if (!effect) return;
    for (QX::ParticleEmitter* emitter : effect->mParticleEmitters)
        if (emitter) emitter->render(nullptr);
}

void rewindAndPlay(QX::Animation& animation) {
    animation.rewind();
    animation.playing = true;
}

}  // namespace

// The deleter of AnimationPtr, so resetting such a pointer also clears the animation before
// freeing it.
void NotebookUI::AnimationDelete::operator()(QX::Animation* animation) const {
    if (!animation) return;
    animation->clear();
    delete animation;
}

// Takes things down in order of dependence. The script actions go first, as they call into this
// object. The managers are looked up again for each step, and a step is skipped when its manager
// no longer exists.
NotebookUI::~NotebookUI() {
    if (QX::LexBindedFunctionManager* registry = QX::LexBindedFunctionManager::instancePtr())
        for (const auto& [name, binder] : mActions) registry->unregisterFunction(name, binder);
    // The section goes before the window, because its reset detaches page widgets from containers
    // that belong to the window.
    mSection.reset();
    if (mWindow)
        if (QX::UIManager* ui = QX::UIManager::instancePtr()) ui->removeWidget(mWindow);
    mWindow = nullptr;
    if (QX::ParticleSystem* particles = QX::ParticleSystem::instancePtr()) {
        if (mTopParticle) particles->destroyFX(mTopParticle);
        if (mBottomParticle) particles->destroyFX(mBottomParticle);
    }
    mTopParticle = mBottomParticle = nullptr;
    // The animations write into the sprite: they go first.
    mOpening.reset();
    mHoverUp.reset();
    mHoverDown.reset();
    mClosing.reset();
    mArrivalUp.reset();
    mArrivalDown.reset();
    if (mBookSprite)
        if (auto* sprites = QX::SpriteManager<QX::Sprite>::instancePtr()) sprites->releaseSprite(mBookSprite);
    mBookSprite = nullptr;
}

void NotebookUI::bindAction(const char* name, void (NotebookUI::*method)()) {
    QX::LexBindedFunctionManager* registry = QX::LexBindedFunctionManager::instancePtr();
    if (!registry) return;
    auto* binder = new QX::LexBinder<NotebookUI>(this, method);
    // Only a binding this notebook won is its own to remove.
    if (registry->registerFunction(name, binder)) mActions.emplace_back(name, binder);
}

// Fails only when the settings cannot be opened or lack their root element. A missing window, book
// or particle file still gives true, and the other methods check for the absent parts.
bool NotebookUI::load(const std::string& configName) {
    // A repeated load does not bind the script actions a second time.
    if (mActions.empty()) {
        bindAction("notebookListLeft", &NotebookUI::notebookListLeft);
        bindAction("notebookListRight", &NotebookUI::notebookListRight);
    }
    QX::XmlDataReader reader;
    if (!reader.open(configName, "default")) return false;
    const pugi::xml_node config = reader.cursor.child("NotebookConfig");
    if (!config) return false;

    mPageSize = readVector(config, "pageSize");
    mPageUiFile = fitNotebookName(readText(config, "UIWidgetFile"), "UI file");
    const std::string table = readText(config, "UIWidgetTable");
    mTopParticle = makeEffect(readText(config, "topParticle"));
    mBottomParticle = makeEffect(readText(config, "bottomParticle"));

    QX::UIManager* ui = QX::UIManager::instancePtr();
    if (ui && !mPageUiFile.empty() && !table.empty()) mWindow = ui->load(mPageUiFile, table, nullptr, "default");
    if (mWindow) {
        // The window stays hidden until the notebook is opened.
        mWindow->hideForcibly();
        mRightArrow = mWindow->findChild("notebookRight");
        mLeftArrow = mWindow->findChild("notebookLeft");
        const std::string leftLabel = readText(config, "UILeftPageLabel");
        const std::string rightLabel = readText(config, "UIRightPageLabel");
        // A widget that is not a label gives null here, and the pages then set no number on that
        // side.
        if (!leftLabel.empty()) mLeftPageLabel = dynamic_cast<QX::UILabel*>(mWindow->findChild(leftLabel));
        if (!rightLabel.empty()) mRightPageLabel = dynamic_cast<QX::UILabel*>(mWindow->findChild(rightLabel));
    }

    loadBook(config);

    // The single section; without "Sections" its keys are looked up on the settings themselves.
    pugi::xml_node settings = config;
    if (const pugi::xml_node sections = config.child("Sections"))
        if (const pugi::xml_node first = sections.child("section1")) settings = first;
    mSection = std::make_unique<NotebookSection>();
    mSection->pageSize = mPageSize;
    mSection->leftPageLabel = mLeftPageLabel;
    mSection->rightPageLabel = mRightPageLabel;
    mSection->currentSection = &mCurrentSection;
    // A sceneMaker set before loading takes the place of the normal scene loader. For an empty
    // file name the default gives null, which makes the record's load fail with a message.
    mSection->makeScene = sceneMaker ? sceneMaker : [](const std::string& file) -> AE::ISceneNode* {
        return file.empty() ? nullptr : AE::loadScene(file.c_str());
    };
    const std::string pageFile = mPageUiFile;
    // The file name is captured as a copy, so the maker does not depend on this object. Null for a
    // missing table or container gives a page without a widget, which can still hold records.
    mSection->makePage = [pageFile](const std::string& pageTable, QX::UIWidget* container) -> QX::UIWidget* {
        QX::UIManager* manager = QX::UIManager::instancePtr();
        if (!manager || pageTable.empty() || !container) return nullptr;
        return manager->load(pageFile, pageTable, container, "default");
    };
    mSection->configure(settings, mWindow);
    if (mSection->button) {
        mSection->button->addEventListener(
            "clicked", new QX::Function<NotebookSection>(mSection.get(), &NotebookSection::select));
    }
    return true;
}

// The opening settings have to be read first: they create the sprite, and the hover and closing
// animations are made only when it exists.
void NotebookUI::loadBook(const pugi::xml_node& config) {
    if (!mBook) return;
    mBook->hideForcibly();
    const QX::Vector2f base = mBook->getAbsolutePosition();
    auto* sprites = QX::SpriteManager<QX::Sprite>::instancePtr();

    if (const pugi::xml_node opening = config.child("OpeningBookAnimation")) {
        const std::string file = readText(opening, "file");
        const std::string table = readText(opening, "table");
        mUpping = readNumber(opening, "upping");
        if (sprites && !file.empty() && !table.empty()) mBookSprite = sprites->createSprite(file, table, "default");
        if (mBookSprite) {
            // Showing the in-game window shows its children again: the picture the book stands for is
            // kept out of drawing for good, or it lies beside the book whenever the book moves.
            mBook->setVisible(false);
            mBookSprite->setPosition(base);
            mOpening = makeAnimation(file, table, readNumber(opening, "start"), readNumber(opening, "end"));
            if (mOpening) writePositions(*mOpening, base, mUpping);
        }
    }
    if (const pugi::xml_node hover = config.child("PreOpeningBookAnimation"); hover && mBookSprite) {
        const std::string file = readText(hover, "file");
        const std::string table = readText(hover, "table");
        const float start = readNumber(hover, "start");
        const float end = readNumber(hover, "end");
        // Down is up with start and end exchanged. The arrival has its own pair, so it keeps its
        // progress apart from the hover animations and does not touch the book state.
        mHoverUp = makeAnimation(file, table, start, end);
        mHoverDown = makeAnimation(file, table, end, start);
        mArrivalUp = makeAnimation(file, table, start, end);
        mArrivalDown = makeAnimation(file, table, end, start);
        // A rise of 0 puts the book at its base place in each frame, so hovering changes the
        // picture but not the position.
        for (QX::Animation* animation : {mHoverUp.get(), mHoverDown.get(), mArrivalUp.get(), mArrivalDown.get()})
            if (animation) writePositions(*animation, base, 0.0f);
    }
    if (const pugi::xml_node closing = config.child("ClosingBookAnimation"); closing && mBookSprite) {
        mClosing = makeAnimation(readText(closing, "file"), readText(closing, "table"), readNumber(closing, "start"),
                                 readNumber(closing, "end"));
        // Closing gets the same places per frame as opening: base at the first frame, raised at
        // the last. Its start and end settings decide how these are run through.
        if (mClosing) writePositions(*mClosing, base, mUpping);
    }
}

// Needs the book sprite, which loadBook checks before calling. The animation is left stopped and
// without looping, so that it can finish; update waits for that to change the book state.
NotebookUI::AnimationPtr NotebookUI::makeAnimation(const std::string& file, const std::string& table, float start,
                                                   float end) {
    AnimationPtr animation(new QX::Animation());
    mBookSprite->bindAnimation(*animation);
    animation->load(file, "default", table);
    animation->loop = false;
    animation->playing = false;
    animation->rangeStart = start;
    animation->rangeEnd = end;
    animation->rewind();
    return animation;
}

void NotebookUI::writePositions(QX::Animation& animation, QX::Vector2f base, float upping) {
    const int frames = animation.getFrameCount();
    auto* parameter = dynamic_cast<QX::Animation::Container<QX::Vector2f>*>(animation.findParameter("pos"));
    // A first frame without "pos" leaves the parameter without keys: nothing to write.
    if (!parameter || static_cast<int>(parameter->keys.size()) != frames) {
        QX::log("WARNING: notebook book animation has no position keys; the book stays in place\n");
        return;
    }
    // Spreads the rise evenly over the frames. With base y 400, a rise of 50 and 6 frames, frame 0
    // stands at 400, frame 2 at 380 and frame 5 at 350; smaller y is higher on the screen.
    for (int i = 0; i < frames; ++i) {
        // A single frame stands at the top of the rise.
        const float share = frames > 1 ? static_cast<float>(i) / static_cast<float>(frames - 1) : 1.0f;
        parameter->keys[static_cast<size_t>(i)] = {base.x, base.y - upping * share};
    }
}

// Without a window mAlpha stands in for its alpha; setOpened then sets it straight to 1 or 0.
float NotebookUI::windowAlpha() const { return mWindow ? mWindow->alpha : mAlpha; }

void NotebookUI::setWindowAlpha(float alpha) {
    if (mWindow)
        mWindow->alpha = alpha;
    else
        mAlpha = alpha;
}

void NotebookUI::playSound(uint32_t type) {
    if (EventSoundPlayer* sounds = EventSoundPlayer::instancePtr()) sounds->play(type);
}

void NotebookUI::openCurrentSection() {
    // The first opening picks the single section; later ones keep the section chosen through
    // select.
    if (!mCurrentSection) mCurrentSection = mSection.get();
    if (mCurrentSection) mCurrentSection->open();
}

// Asking for the present state does nothing, so sounds, animations and messages come once per
// change.
void NotebookUI::setOpened(bool open) {
    if (mOpened == open) return;
    if (open) {
        // With an opening animation the window is not shown here: update does it after the book
        // has finished rising. Without one, section and window open at once.
        if (mOpening) {
            rewindAndPlay(*mOpening);
            mBookState = kOpening;
            playSound(EventSoundPlayer::kNotebookOpened);
        } else {
            openCurrentSection();
            if (mWindow) mWindow->show();
            if (!mBookSprite) playSound(EventSoundPlayer::kNotebookOpened);
        }
        if (!mWindow) mAlpha = 1.0f;
    } else {
        if (mClosing) {
            rewindAndPlay(*mClosing);
            mBookState = kClosing;
            if (mWindow) mWindow->hideForcibly();
            playSound(EventSoundPlayer::kNotebookClosed);
        } else {
            if (mWindow) mWindow->hide();
            if (!mBookSprite) playSound(EventSoundPlayer::kNotebookClosed);
        }
        if (!mWindow) mAlpha = 0.0f;
    }
    // Told to every listener: nobody is named as the sender.
    GameMessage message(open ? GameMessageType::NotebookOpened : GameMessageType::NotebookClosed);
    if (GameMessageDispatcher* bus = dispatcher()) bus->sendMessage(message);
    // The flag changes after the message is sent, so a listener called during the sending still
    // finds the old state.
    mOpened = open;
}

// The result tells whether the notebook takes the input. An open notebook takes it wherever the
// pointer is, a closed one only while the pointer is over the book.
bool NotebookUI::handleInput(const InputSnapshot& input) {
    // The tutorial's notebook lock lets everything through.
    if (locked) return false;
    bool taken = mOpened;
    if (!mBook) return taken;
    const QX::Vector2f centre = mBook->getAbsolutePosition() + mBook->getBoundingSize() * 0.5f;
    // The sensitive area is fixed around the book's centre, whatever the size of the picture: for
    // a centre at x 100, the pointer counts from just above 10 to just below 190.
    const bool hovering = std::fabs(static_cast<float>(input.x) - centre.x) < 90.0f &&
                          std::fabs(static_cast<float>(input.y) - centre.y) < 60.0f;
    if (hovering) {
        taken = true;
        // Rising starts only from rest. A pointer that comes back while the book sinks has to wait
        // until update has returned it to rest.
        if (mBookState == kResting && mHoverUp) {
            rewindAndPlay(*mHoverUp);
            mBookState = kRising;
        }
        if (input.leftPressed) {
            setOpened(true);
            // A press on the book ends the arrival animation, which would otherwise go on writing
            // into the same sprite during the opening.
            mArrivalRunning = false;
        }
    } else if (mBookState == kRaised && mHoverDown) {
        // Sinking starts only from the raised state, so a pointer that leaves early lets the rise
        // finish first.
        rewindAndPlay(*mHoverDown);
        mBookState = kSinking;
    }
    return taken;
}

void NotebookUI::update(float dt) {
    // This is tested before the opening animation is advanced below, so the window appears one
    // update after the animation ends. The check on shown keeps it from being opened again while
    // it is up.
    if (mOpening && mOpened && mOpening->isFinished() && mWindow && !mWindow->shown) {
        // The window fades in once the book has risen.
        openCurrentSection();
        mWindow->hideForcibly();
        mWindow->show();
    }
    // The records wait until the section's element is almost opaque. render uses the same limit,
    // so records start moving and being drawn together; change both values together.
    if (mOpened && mCurrentSection && mCurrentSection->element && mCurrentSection->element->alpha > 0.96f) {
        if (mCurrentSection->currentLeft) mCurrentSection->currentLeft->update(dt);
        if (mCurrentSection->currentRight) mCurrentSection->currentRight->update(dt);
    }
    // The animations are used without a null check because each of these states is entered only
    // where its animation was found to exist. Any new way into a state has to keep to that.
    switch (mBookState) {
        case kOpening:
            mOpening->update(dt);
            // From kOpen neither hover animation can start; the closing animation is what brings
            // the book back to rest.
            if (mOpening->isFinished()) mBookState = kOpen;
            break;
        case kClosing:
            mClosing->update(dt);
            if (mClosing->isFinished()) mBookState = kResting;
            break;
        case kRising:
            mHoverUp->update(dt);
            if (mHoverUp->isFinished()) mBookState = kRaised;
            break;
        case kSinking:
            mHoverDown->update(dt);
            if (mHoverDown->isFinished()) mBookState = kResting;
            break;
        default:
            break;
    }
    if (mBottomParticle) mBottomParticle->update(dt);
    if (mTopParticle) mTopParticle->update(dt);
    if (mArrivalRunning && mArrivalUp && mArrivalDown) {
        if (mArrivalPhase == 0) {
            mArrivalTimer += dt;
            // The book stays up until its rise has finished and more than 2 seconds have passed
            // since the start. A rise of 0.5 seconds is held until the timer passes 2, while one
            // of 3 seconds is followed by the way down as soon as it ends.
            if (mArrivalUp->isFinished() && !mArrivalDown->playing && mArrivalTimer > 2.0f) {
                rewindAndPlay(*mArrivalDown);
                mArrivalTimer = 0.0f;
                mArrivalPhase = 1;
            }
        }
        // Both are advanced outside the phase check, so the way down keeps running in phase 1,
        // where the timer stands still.
        if (mArrivalUp->playing) mArrivalUp->update(dt);
        if (mArrivalDown->playing) mArrivalDown->update(dt);
    }
    updateArrows();
}

void NotebookUI::updateArrows() {
    if (!mCurrentSection) return;
    const int page = mCurrentSection->getCurrentPageIndex();
    if (page == -1) return;
    // Pages come in pairs, so the number of the last left page is one less than their count: 4
    // pages give 3.
    const int lastLeft = static_cast<int>(mCurrentSection->pages.size()) - 1;
    auto set = [](QX::UIWidget* arrow, bool shown) {
        if (arrow) arrow->setVisible(shown);
    };
    // With a single spread there is nowhere to turn, so both arrows go. This case has to come
    // before the test for page 1, which would show the right arrow.
    if (lastLeft == 1) {
        set(mLeftArrow, false);
        set(mRightArrow, false);
    } else if (page == 1) {
        set(mLeftArrow, false);
        set(mRightArrow, true);
    } else if (page == lastLeft) {
        set(mLeftArrow, true);
        set(mRightArrow, false);
    } else {
        set(mLeftArrow, true);
        set(mRightArrow, true);
    }
}

void NotebookUI::render() {
    renderEffect(mBottomParticle);
    if (mBookSprite) {
        // The animations may have moved the sprite since the last frame, so its transform is
        // renewed before drawing.
        mBookSprite->updateTransform();
        mBookSprite->render();
    }
    // The window itself is drawn with the interface's other windows; the records lie on top of it.
    if (mOpened && mCurrentSection && mCurrentSection->element && mCurrentSection->element->alpha > 0.96f)
        mCurrentSection->render();
    renderEffect(mTopParticle);
}

void NotebookUI::restartParticles() {
    if (mTopParticle) mTopParticle->restart();
    if (mBottomParticle) mBottomParticle->restart();
}

// Starting over during a running arrival rewinds it and sets phase and timer back, so a second
// record gets the full animation.
void NotebookUI::startArrival() {
    if (!mHoverUp || !mArrivalUp) return;
    rewindAndPlay(*mArrivalUp);
    mArrivalPhase = 0;
    mArrivalTimer = 0.0f;
    mArrivalRunning = true;
}

void NotebookUI::onGameMessage(const GameMessage& message) {
    // Clearing the mark below makes the first deactivated view after a push start the arrival, and
    // later ones do nothing. Several records pushed before it share one arrival.
    if (message.type != GameMessageType::ViewDeactivated || !mRecordPending) return;
    mRecordPending = false;
    restartParticles();
    startArrival();
}

void NotebookUI::setSection(std::unique_ptr<NotebookSection> section) {
    // The pointer is cleared before the old section is destroyed by the assignment below. The next
    // opening then picks the new section.
    mCurrentSection = nullptr;
    mSection = std::move(section);
    // Only this link is made here; page size, labels and the makers of pages and scenes have to be
    // set on the section by the caller.
    if (mSection) mSection->currentSection = &mCurrentSection;
}

NotebookSection* NotebookUI::findSection(std::string_view sectionName) const {
    return mSection && mSection->name == sectionName ? mSection.get() : nullptr;
}

void NotebookUI::clearRecords() {
    if (mSection) mSection->reset();
    // Without this, the next deactivated view would announce a record that is no longer on any
    // page.
    mRecordPending = false;
    mArrivalRunning = false;
}

// Lays the record on a page right away but leaves the effects and the arrival animation to
// onGameMessage. An unknown section or record is logged and changes nothing.
void NotebookUI::pushRecord(const std::string& sectionName, const std::string& recordName) {
    NotebookSection* section = findSection(sectionName);
    if (!section) {
        QX::log("ERROR: Bad section name specified! %s\n", sectionName.c_str());
        return;
    }
    NotebookRecord* record = section->findRecord(recordName);
    if (!record) {
        QX::log("ERROR: Bad record name specified! %s\n", recordName.c_str());
        return;
    }
    section->placeRecord(*record);
    mRecordPending = true;
}

void NotebookUI::pushRecordImmediately(const std::string& sectionName, const std::string& recordName) {
    NotebookSection* section = findSection(sectionName);
    if (!section) {
        QX::log("ERROR: Bad section name specified! %s\n", sectionName.c_str());
        return;
    }
    NotebookRecord* record = section->findRecord(recordName);
    if (!record) {
        QX::log("ERROR: Bad record name specified! %s\n", recordName.c_str());
        return;
    }
    section->placeRecord(*record);
    // Here the effects do not wait for a view to close. The pending mark is left alone, so an
    // arrival already waiting still follows later.
    restartParticles();
    startArrival();
}

void NotebookUI::openAtRecord(const std::string& sectionName, const std::string& recordName) {
    setOpened(true);
    NotebookSection* section = findSection(sectionName);
    NotebookRecord* record = section ? section->findRecord(recordName) : nullptr;
    if (!section || !record) return;
    // The record's spread is made current before select, whose open keeps the current left page.
    // The other way round, the spread shown before would be opened first.
    section->showPage(record->page);
    section->select();
}

bool NotebookUI::hasRecord(std::string_view sectionName, std::string_view recordName) const {
    const NotebookSection* section = findSection(sectionName);
    const NotebookRecord* record = section ? section->findRecord(std::string(recordName)) : nullptr;
    // A declared record counts only once it lies on a page.
    return record && record->placed;
}

void NotebookUI::notebookListRight() {
    if (!mCurrentSection) return;
    mCurrentSection->showNextPage();
    // With 4 pages the last left page is number 3; on reaching it there is nothing further to turn
    // to. updateArrows settles both arrows again in the next update.
    if (mCurrentSection->getCurrentPageIndex() == static_cast<int>(mCurrentSection->pages.size()) - 1 && mRightArrow)
        mRightArrow->setVisible(false);
    if (mLeftArrow) mLeftArrow->setVisible(true);
    playSound(EventSoundPlayer::kNotebookPageTurned);
}

void NotebookUI::notebookListLeft() {
    if (!mCurrentSection) return;
    mCurrentSection->showPreviousPage();
    // Page 1 is the left page of the first spread, so the way back ends there.
    if (mCurrentSection->getCurrentPageIndex() == 1 && mLeftArrow) mLeftArrow->setVisible(false);
    if (mRightArrow) mRightArrow->setVisible(true);
    playSound(EventSoundPlayer::kNotebookPageTurned);
}

std::vector<NotebookSection::SavedPage> NotebookUI::savedPages() const {
    return mSection ? mSection->savedLayout() : std::vector<NotebookSection::SavedPage>();
}

void NotebookUI::restorePages(const std::vector<NotebookSection::SavedPage>& pages) {
    if (!mSection) return;
    // The reset has to come first: restoreLayout matches saved pages to new ones by position,
    // counted from an empty section.
    mSection->reset();
    mSection->restoreLayout(pages);
}

}  // namespace HOG
