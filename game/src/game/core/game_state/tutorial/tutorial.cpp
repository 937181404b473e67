// A tutorial and its parts.
#include "game/core/game_state/tutorial/tutorial.h"

#include <utility>

#include "files/xml_data_reader.h"
#include "game/core/game_state/tutorial/tutorial_message_box.h"

namespace HOG {

// Loads a tutorial's parts from its settings document and leads the player through them. Messages
// and frames go to the current part while the tutorial is enabled, and either can finish it and
// bring on the next. currentPart points into parts, and nextIndex names the part that advance()
// will take next. The message box is shared through a plain pointer, so ending or turning off the
// tutorial also releases the lock mode set on it.
Tutorial::Tutorial(std::string name) : mName(std::move(name)) {}

Tutorial::~Tutorial() = default;

namespace {

// Text other than the two words, the empty string included, gives 0.
int32_t appendCodeOf(const std::string& text) {
    if (text == "NEXT") return 2;
    if (text == "OK") return 1;
    return 0;
}

// The interface lock is the fallback: "INTERFACE", an empty string or an unknown word all end
// there.
int32_t lockCodeOf(const std::string& text) {
    if (text == "NOTEBOOK") return TutorialPart::kLockNotebook;
    if (text == "NO") return TutorialPart::kLockNone;
    return TutorialPart::kLockInGameUI;
}

}  // namespace

bool Tutorial::load() {
    // Cleared before the document is opened, so a failed load leaves no old parts behind;
    // currentPart would otherwise point to a destroyed one.
    parts.clear();
    currentPart = nullptr;
    nextIndex = 0;
    QX::XmlDataReader reader;
    if (mName.empty() || !reader.open(mName, "default")) return false;
    // A document without this list still loads: advance() then finds no part and the tutorial
    // counts as ended.
    if (const pugi::xml_node list = reader.cursor.child("parts")) {
        reader.cursor = list;
        for (auto it = QX::XmlDataReader::ArrayIterator::begin(reader); it != QX::XmlDataReader::ArrayIterator::end();
             ++it) {
            auto part = std::make_unique<TutorialPart>(this);
            // Fresh for each part, so a missing appendButton cannot inherit a word from the part
            // before.
            std::string text;
            reader.readString("partText", &part->partText);
            reader.readString("location", &part->location);
            reader.readBool("arrow", &part->arrow);
            reader.readString("targetItem", &part->targetItem);
            reader.readString("appendButton", &text);
            part->appendCode = appendCodeOf(text);
            reader.readBool("waitCloseWindow", &part->waitCloseWindow);
            reader.readVector2("targetPoint", &part->targetPoint);
            if (!reader.readString("lockInterface", &text)) text = "INTERFACE";
            part->lockCode = lockCodeOf(text);
            // A missing id becomes -1, which keeps 0 usable as a trigger id.
            if (!reader.readInt("activateTrigger", &part->activateTrigger)) part->activateTrigger = -1;
            if (!reader.readInt("targetTrigger", &part->targetTrigger)) part->targetTrigger = -1;
            if (!reader.readBool("localeEnabled", &part->localeEnabled)) part->localeEnabled = true;
            reader.readString("targetAction", &text);
            // When targetAction is missing, text may still hold the lock word, such as
            // "INTERFACE"; that does not match, so the result is -1.
            part->targetAction = text == "NOTEBOOK_OPENED" ? 12 : -1;
            addPart(std::move(part));
        }
    }
    advance();
    return true;
}

void Tutorial::onGameMessage(const GameMessage& message) {
    if (!enabled || !currentPart) return;
    currentPart->onGameMessage(message);
    // A message can finish the part, so the next one starts at once and not at the next frame. The
    // pointer is tested again because the call may have changed it.
    if (currentPart && currentPart->finished) advance();
}

void Tutorial::update(float dt) {
    if (!enabled || !currentPart) return;
    currentPart->update(dt);
    if (currentPart && currentPart->finished) advance();
}

void Tutorial::advance() {
    if (nextIndex < 0 || static_cast<size_t>(nextIndex) >= parts.size()) {
        currentPart = nullptr;
        // No part will set the lock mode again: a notebook lock would outlast the tutorial.
        if (mBox) mBox->setLockMode(TutorialMessageBox::kLockNothing);
        return;
    }
    // nextIndex stays one ahead of the part made current: with three parts, part 2 leaves it at 3,
    // and the next call ends the tutorial.
    currentPart = parts[static_cast<size_t>(nextIndex)].get();
    currentPart->resetState();
    ++nextIndex;
}

void Tutorial::restart() {
    nextIndex = 0;
    // Makes part 0 current at once; with no parts this releases the box's lock mode instead.
    // enabled is left as it was.
    advance();
}

void Tutorial::turnOff() {
    // Stops messages and updates. currentPart is kept, so isEnded() can still be false afterwards.
    enabled = false;
    if (!mBox) return;
    // The box is this tutorial's to hide only while it speaks for its part.
    if (currentPart && mBox->callback == currentPart->boxCallback.get()) {
        // Unhooked before hiding, so a later button press cannot call into this part.
        mBox->callback = nullptr;
        currentPart->shown = false;
        mBox->hide();
    }
    mBox->setLockMode(TutorialMessageBox::kLockNothing);
}

void Tutorial::attach(TutorialMessageBox* box, FeatureGameLinks links) {
    // A plain pointer that the tutorial does not delete; the box has to outlive its use here or be
    // replaced by another attach().
    mBox = box;
    mLinks = std::move(links);
}

void Tutorial::addPart(std::unique_ptr<TutorialPart> part) {
    part->owner = this;
    // Growing the vector moves the owning pointers and not the parts, so currentPart stays valid.
    parts.push_back(std::move(part));
}

int32_t Tutorial::currentPartIndex() const {
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i].get() == currentPart) return static_cast<int32_t>(i);
    return -1;
}

}  // namespace HOG
