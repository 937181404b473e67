// The smaller game features: on-screen messages and their ages, the item disappearance effects'
// eight slots, the event sounds' table, and the amulets button's scenes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/core/game_state/in_game_ui/amulets_button.h"
#include "game/core/game_state/sound/event_sound_player.h"
#include "game/core/game_state/services/feature_call_journal.h"
#include "game/core/game_state/hidden_objects/hos_item_disapperence_effect_manager.h"
#include "game/core/game_state/in_game_ui/ui_message_manager.h"
#include "support/memory_file_reader.h"
#include "support/scene_builder.h"
#include "support/test_support.h"

namespace {

// Showing a message first drops the ones already up, so the list holds one at most here. A
// localized message keeps its key as the text and a flag that says so.
TEST(UIMessageManagerTest, AShownMessageReplacesTheOthersAndLivesItsTime) {
    HOG::UIMessageManager messages;
    messages.init();
    EXPECT_TRUE(messages.isInitialized());
    messages.showNonLocalizedMessage("first", 1.0f);
    messages.showMessage("HINT_TEXT", 0.5f);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0]->text, "HINT_TEXT");
    EXPECT_TRUE(messages.messages()[0]->localized);

    messages.update(0.25f);
    // Quarters are exact in binary, so plain equality holds, and two of them are exactly the 0.5 s
    // lifetime. A message goes only when its age is greater than its time.
    EXPECT_EQ(messages.messages()[0]->elapsed, 0.25f);
    messages.update(0.25f);  // exactly its time: still up
    ASSERT_EQ(messages.messages().size(), 1u);
    messages.update(0.01f);
    EXPECT_TRUE(messages.messages().empty());
    messages.update(1.0f);  // nothing left to age

    messages.showNonLocalizedMessage("literal", 3.0f);
    EXPECT_FALSE(messages.messages()[0]->localized);
    messages.hideAllMessages();
    EXPECT_TRUE(messages.messages().empty());
    // Gives shutdown a message to clear, since hideAllMessages has just emptied the list.
    messages.showNonLocalizedMessage("again", 3.0f);
    messages.shutdown();
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_FALSE(messages.isInitialized());
}

// The manager registers itself as the instance. The block ends its life, and the pointer must then
// be null rather than left over.
TEST(HOSItemDisapperenceEffectManagerTest, TheInstanceGoesWithIt) {
    { HOG::HOSItemDisapperenceEffectManager effects; }
    EXPECT_EQ(HOG::HOSItemDisapperenceEffectManager::instancePtr(), nullptr);
}

// Setting a type outside the table changes nothing and reading one gives 0, the same as an empty
// place. Play therefore writes a record for type 3 only: type 2 has no sound and 99 is out of
// range.
TEST(EventSoundPlayerTest, HoldsOneSoundPerEventTypeAndPlaysOnlyThoseItHas) {
    // The journal is shared by the whole program, so calls from earlier tests are cleared first.
    HOG::FeatureCallJournal::clear();
    HOG::EventSoundPlayer sounds;
    EXPECT_EQ(HOG::EventSoundPlayer::instancePtr(), &sounds);
    for (uint32_t type = 0; type < HOG::EventSoundPlayer::kEventCount; ++type) EXPECT_EQ(sounds.soundId(type), 0u);
    sounds.setSoundId(3, 17);
    sounds.setSoundId(11, 5);  // outside the table: ignored
    EXPECT_EQ(sounds.soundId(3), 17u);
    EXPECT_EQ(sounds.soundId(11), 0u);
    sounds.play(2);
    sounds.play(3);
    sounds.play(99);
    EXPECT_EQ(HOG::FeatureCallJournal::calls(), std::vector<std::string>{"EventSoundPlayer::play 3"});
}

// Only the first entry has both a type within the table and a file name. The next two fail on the
// type at either end, the last on its missing name, and none of them makes load fail.
TEST(EventSoundPlayerTest, ReadsOnlyNamedSoundsOfKnownTypes) {
    QXTest::MemoryFileSystem files;
    HOG::FeatureCallJournal::clear();
    HOG::EventSoundPlayer sounds;
    // Without the document load reports false; the same player can try again once the document is
    // there.
    EXPECT_FALSE(sounds.load());
    files.addFile(HOG::EventSoundPlayer::kConfigName,
                  "<root><EventSoundPlayer><Sounds>"
                  "<v0><eventType v='1'/><filename v='found_ogg'/></v0>"
                  "<v1><eventType v='11'/><filename v='too_high_ogg'/></v1>"
                  "<v2><eventType v='-1'/><filename v='negative_ogg'/></v2>"
                  "<v3><eventType v='2'/></v3>"
                  "</Sounds></EventSoundPlayer></root>");
    EXPECT_TRUE(sounds.load());
    EXPECT_EQ(HOG::FeatureCallJournal::calls(), std::vector<std::string>{"EventSoundPlayer::loadSound found_ogg"});
}

TEST(AmuletsButtonTest, FindsScenesByExactNameAndOpensOnce) {
    HOG::AmuletsButton button;
    // addScene returns the stored entry, so the flag set here is the one open must clear. An entry
    // with a null scene, like the moon, is still found by its name.
    button.addScene("sun", QXTest::makeRoot("sun")).playing = true;
    button.addScene("moon", nullptr);
    ASSERT_NE(button.findScene("sun"), nullptr);
    EXPECT_EQ(button.findScene("moon")->name, "moon");
    EXPECT_EQ(button.findScene("Sun"), nullptr);

    button.open();
    EXPECT_TRUE(button.opening);
    EXPECT_FALSE(button.timerStopped);
    EXPECT_FALSE(button.findScene("sun")->playing);
    // A value that open would not set itself shows that the second call leaves a running timer
    // alone.
    button.openTimer = 0.5f;
    button.open();  // already opening: the timer runs on
    EXPECT_EQ(button.openTimer, 0.5f);
    button.update(0.5f);  // without a scene of its own the button does nothing
    EXPECT_EQ(button.openTimer, 0.5f);

    // Both flags stay up together, because without a scene update returns before it can finish
    // either animation.
    button.show();
    button.hide();
    EXPECT_TRUE(button.showPlaying);
    EXPECT_TRUE(button.hideVisible);
    button.update(0.0f);  // without a scene nothing moves on
    EXPECT_TRUE(button.showPlaying);
}

// Equal calls are kept as separate entries, so the count for "a" is 2 and the order of the three
// stays readable.
TEST(FeatureCallJournalTest, KeepsCallsInOrderUntilCleared) {
    HOG::FeatureCallJournal::clear();
    HOG::FeatureCallJournal::record("a");
    HOG::FeatureCallJournal::record("b");
    HOG::FeatureCallJournal::record("a");
    EXPECT_EQ(HOG::FeatureCallJournal::calls(), (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(HOG::FeatureCallJournal::count("a"), 2u);
    HOG::FeatureCallJournal::clear();
    EXPECT_TRUE(HOG::FeatureCallJournal::calls().empty());
}

}  // namespace
