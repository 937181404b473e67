// The cut scene: its document and defaults, the stage skip, the SKIP label's place and hover, the
// journal records of its nodes, the silence of the music group (heard on the loopback device), and
// the scene it borrows or owns.
#include "game/core/game_state/cut_scenes/cut_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "animationeditor/scene_node.h"
#include "base/timer_manager.h"
#include "game/core/game_state/services/input_snapshot.h"
#include "game/support/fake_game_services.h"
#include "sound_system/sound_manager.h"
#include "sprite/sprite.h"
#include "support/font_fixtures.h"
#include "support/scene_builder.h"
#include "support/sound_world.h"
#include "support/test_support.h"
#include "text/ui_font.h"

namespace {

using HOG::AnimationStateRecord;
using HOG::CutScene;

// A cut-scene document: the section's own children, or none at all.
std::string document(const std::string& children) { return "<root><CutScene>" + children + "</CutScene></root>"; }

// Items are named v0, v1 and so on in list order, and std::to_string writes six decimals, so
// {2.0f, 3.0f} becomes v0 with 2.000000 and v1 with 3.000000. An empty list still gives an empty
// Stages element.
std::string stages(std::initializer_list<float> durations) {
    std::string out = "<Stages>";
    int i = 0;
    for (const float d : durations) {
        const std::string item = "v" + std::to_string(i++);
        out += "<" + item + "><duration v='" + std::to_string(d) + "'/></" + item + ">";
    }
    return out + "</Stages>";
}

// Names go in unescaped, so they must hold no quote or markup. An empty name stays in the list as
// v='', which the target test uses to show that such an entry is passed over.
std::string nodes(const std::vector<std::string>& names) {
    std::string out = "<animationNodes>";
    for (size_t i = 0; i < names.size(); ++i) out += "<v" + std::to_string(i) + " v='" + names[i] + "'/>";
    return out + "</animationNodes>";
}

// Holds one cut scene with the fake services, the text and sound worlds and a small scene it
// borrows. Tests write a document through init(), drive the cut scene with play, update, skip and
// stop, and read the result from the nodes, the journal, the finish counter or the rendered sound.
class CutSceneTest : public ::testing::Test {
protected:
    CutSceneTest() {
        // A failed engine assertion becomes a C++ exception, which the test of the seventeenth
        // node catches.
        QXTest::installThrowingAssertHandler();
        world.addMonospaceFont("system_font_fnt");  // the subtitles' font without a preset
        world.addMonospaceFont("label_fnt");        // 10 × 20 cells
        world.files.addFile("presets_lua", "skip = { font = 'label_fnt', color = { 200, 100, 50, 255 } }");
        world.files.addFile("strings_xml",
                            "<root><x><text>SKIP</text><translate>Skip scene</translate></x>"
                            "<x><text>door_line</text><translate>The door opens</translate></x></root>",
                            "en");
        // Reads the strings added just above, so it has to come after addFile. The SKIP label
        // measures the translated "Skip scene" and the subtitle test expects "The door opens".
        world.texts->loadStrings("strings_xml", "localization");
        // Chosen before the sound manager is built, so that its device is the loopback one that
        // advanceSound renders from.
        QX::SoundDevice::setBackend(QX::SoundDevice::Backend::Loopback);
        sounds = std::make_unique<QX::SoundManager>();

        root = QXTest::makeRoot("view_root");
        // The start placement keeps its defaults, so a node at its first key stands at x = 0 and
        // at its last key at x = 100. The tests read the time of a target from that x.
        QXTest::NodePlacement start, end;
        end.position = {100, 50};
        // The door hangs one level below the light, inside a group, so finding it by name takes a
        // search through the tree and not just the root's children.
        AE::ISceneNode& group = QXTest::addNode(*root, "group");
        door = &QXTest::addNode(group, "door");
        light = &QXTest::addNode(*root, "light");
        for (AE::ISceneNode* node : {door, light}) {
            QXTest::addKey(*node, 0, start);
            // Key 48 at 2 s makes 24 keys a second.
            QXTest::addKey(*node, 48, end);  // 2 s
        }
        // The cut scene gets plain pointers to the services and the scene here; both stay with the
        // fixture.
        cut.setServices(&services);
        cut.setScene(root.get());
        // Counts the finishes and doesn't just note one, so a second call shows up as 2.
        cut.setFinishCallback([this] { ++finished; });
    }
    ~CutSceneTest() override {
        // The manager goes while the loopback backend is still selected. The backend is a
        // process-wide setting, so it is put back for the tests that follow. The member cut is
        // destroyed only after this body, when there is no sound manager any more.
        sounds.reset();
        QX::SoundDevice::setBackend(QX::SoundDevice::Backend::Default);
    }

    // Each call writes the document again under the same name, so one test can read several. The
    // view id 7 is the one the journal records must carry. The result is 0 when the CutScene
    // section was read.
    int32_t init(const std::string& children) {
        world.files.addFile("cut_xml", document(children));
        return cut.init("cut_xml", 7);
    }
    // A press sets both the edge and the held state, as in the first frame of a click.
    HOG::InputSnapshot pointer(int32_t x, int32_t y, bool pressed = false) {
        HOG::InputSnapshot input;
        input.x = x;
        input.y = y;
        input.leftPressed = pressed;
        input.leftDown = pressed;
        return input;
    }
    // Advances the sound manager in frames of 1/16 s; renders a block after each.
    double advanceSound(int frames) {
        // The sound manager's update takes no time of its own; the step comes from the timer
        // manager, and 16 frames of 0.0625 s make one second. That value is exact in binary, so
        // the steps add up without error.
        timers.setFrameTime(0.0625f);
        double level = 0.0;
        for (int i = 0; i < frames; ++i) {
            sounds->update();
            // 1024 frames of two channels. The block has a fixed length and does not stand for the
            // 1/16 s the timer moved on.
            std::vector<float> samples(2 * 1024);
            sounds->device().render(samples.data(), 1024);
            double sum = 0.0;
            for (const float s : samples) sum += double(s) * double(s);
            // The root mean square of this block. Each frame overwrites the last, so the caller
            // gets the loudness at the end of the stretch, not an average over it; with no frames
            // it is 0.
            level = std::sqrt(sum / double(samples.size()));
        }
        return level;
    }

    QXTest::FontWorld world;
    QX::TimerManager timers;
    std::unique_ptr<QX::SoundManager> sounds;
    HOG::Testing::FakeGameServices services;
    std::unique_ptr<AE::ISceneNode> root;
    // Both point into the tree that root owns and are valid only as long as it is.
    AE::ISceneNode* door = nullptr;
    AE::ISceneNode* light = nullptr;
    // Declared after the services and the scene, so it is destroyed before them and its borrowed
    // pointers never outlive what they point to.
    CutScene cut;
    int finished = 0;
};

// Uses a cut scene of its own without services, scene or init, so the values are those of the
// constructor. A new bar height must reach the sprite too, not only the stored number.
TEST_F(CutSceneTest, ABareCutSceneHasItsBarsAnEighthHighAndPlaysNothingYet) {
    CutScene fresh;
    EXPECT_FALSE(fresh.isActive());
    EXPECT_TRUE(fresh.stopMusicOnPlay());
    EXPECT_FLOAT_EQ(fresh.barHeight(), 96.0f);  // 768 / 8
    ASSERT_NE(fresh.barSprite(), nullptr);
    EXPECT_FLOAT_EQ(fresh.barSprite()->size.x, 1024.0f);
    EXPECT_FLOAT_EQ(fresh.barSprite()->size.y, 96.0f);
    fresh.setBarHeight(40.0f);
    EXPECT_FLOAT_EQ(fresh.barSprite()->size.y, 40.0f);
    fresh.play();
    fresh.update(1.0f);
    EXPECT_FALSE(fresh.isActive()) << "play runs only after init";
}

// Two defaults are told apart: 10 s with result 1 when there is no CutScene section to read, and 5
// s with result 0 when the section is there but its duration is absent or not a number.
TEST_F(CutSceneTest, DurationsComeFromTheDocumentWithTheirDefaults) {
    struct Case {
        const char* what;
        const char* file;  // null: no document
        int32_t result;
        float duration;
    };
    // The table below keeps c_str() pointers into these strings, so they have to be named locals
    // that live through the loop; temporaries would leave the pointers dangling.
    const std::string withDuration = document("<duration v='2.5'/>");
    const std::string withoutDuration = document("");
    const std::string nan = document("<duration v='nan'/>");
    const Case cases[] = {
        {"no document", nullptr, 1, 10.0f},
        {"no CutScene section", "<root><Other/></root>", 1, 10.0f},
        {"no duration", withoutDuration.c_str(), 0, 5.0f},
        {"a duration", withDuration.c_str(), 0, 2.5f},
        {"a duration that is not a number", nan.c_str(), 0, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The index of the case in the table makes the name, doc_0 to doc_4, so no case reads a
        // document left by an earlier one and doc_0 is never added at all.
        const std::string name = std::string("doc_") + std::to_string(&c - cases);
        if (c.file) world.files.addFile(name, c.file);
        finished = 0;
        EXPECT_EQ(cut.init(name.c_str(), 3), c.result);
        EXPECT_TRUE(cut.isActive()) << "armed even without a document";
        EXPECT_FLOAT_EQ(cut.duration(), c.duration);
        EXPECT_EQ(cut.viewId(), 3u);
        cut.play();
        // Stops just short of the end and then crosses it: for 2.5 s the clock stands at 2.49 and
        // then at 2.51.
        cut.update(c.duration - 0.01f);
        EXPECT_TRUE(cut.isActive());
        EXPECT_EQ(finished, 0);
        cut.update(0.02f);
        EXPECT_FALSE(cut.isActive());
        EXPECT_EQ(finished, 1);
        // Neither more time nor an explicit stop on a cut scene that has ended may call the
        // callback again.
        cut.update(1.0f);
        cut.stop();
        EXPECT_EQ(finished, 1) << "the finish comes once";
    }
}

// A name of 300 characters is cut to kFileNameSize both by init and by restore. A null name gives
// result 1 and clears the name kept from the call before.
TEST_F(CutSceneTest, TheNameIsKeptWithinItsFieldAndANullNameReadsNothing) {
    const std::string longName(300, 'c');
    cut.init(longName.c_str(), 1);
    EXPECT_EQ(cut.fileName(), longName.substr(0, CutScene::kFileNameSize));
    EXPECT_EQ(cut.init(nullptr, 2), 1);
    EXPECT_TRUE(cut.fileName().empty());
    CutScene restored;
    // Restoring sets the name and the view id only. It reads no document, so the cut scene stays
    // inactive until init arms it.
    restored.restore(longName, 9);
    EXPECT_EQ(restored.fileName().size(), CutScene::kFileNameSize);
    EXPECT_EQ(restored.viewId(), 9u);
    EXPECT_FALSE(restored.isActive()) << "a restored name plays nothing by itself";
}

// Stages of 2, 3 and 4 s end at 2, 5 and 9 s. A skip from 2.5 s lands on 5 s. Exactly on an end it
// stays where it is, so a second skip in a row gets no further until an update moves the clock
// past the boundary.
TEST_F(CutSceneTest, ASkipJumpsToTheEndOfTheCurrentStage) {
    struct Case {
        float at;
        float after;  // elapsed after the skip
        bool active;
        uint32_t stage;
    };
    const Case cases[] = {
        {1.0f, 2.0f, true, 0},
        {2.0f, 2.0f, true, 0},  // the end of stage 0 still belongs to it
        {2.5f, 5.0f, true, 1},
        {6.0f, 9.0f, false, 2},  // the last stage: the cut scene stops
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        finished = 0;
        // The duration of 20 s lies well past the 9 s of the stages, so when the last case stops,
        // it is the skip that ended it and not the clock.
        ASSERT_EQ(init("<duration v='20'/>" + stages({2.0f, 3.0f, 4.0f}) + nodes({"door"})), 0);
        ASSERT_EQ(cut.stages().size(), 3u);
        cut.play();
        cut.update(c.at);
        cut.skip();
        EXPECT_EQ(cut.isActive(), c.active);
        EXPECT_EQ(finished, c.active ? 0 : 1);
        // A stopped cut scene has dropped its state, so the time and the stage are compared only
        // while it is still active.
        if (c.active) {
            EXPECT_FLOAT_EQ(cut.elapsed(), c.after);
            EXPECT_EQ(cut.currentStage(), c.stage);
            // The targets stand at the skipped-to time (the key at 2 s and past it: its end).
            EXPECT_FLOAT_EQ(door->getPosition().x, 100.0f);
            // The subtitles run on their own clock, which a skip has to move along, or the text
            // would lag behind the picture.
            EXPECT_FLOAT_EQ(cut.subtitles().time, c.after);
        }
    }
}

// Both bad values become 0 but keep their places in the list, so the stage numbers still match the
// document. The ends are then at 0, 0 and 3 s, and a clock at 1 s is past the first two.
TEST_F(CutSceneTest, AStageThatIsNotANumberOrRunsBackwardsLastsNothing) {
    ASSERT_EQ(init("<duration v='20'/><Stages><v0><duration v='nan'/></v0><v1><duration v='-4'/></v1>"
                   "<v2><duration v='3'/></v2></Stages>"),
              0);
    EXPECT_EQ(cut.stages(), (std::vector<float>{0.0f, 0.0f, 3.0f}));
    cut.play();
    cut.update(1.0f);
    cut.skip();
    EXPECT_FALSE(cut.isActive()) << "1 s lies in the last stage, which the skip ends";
}

// Seven of the eight seconds are still to run, yet with no stage to jump to the skip ends the cut
// scene and calls the finish callback.
TEST_F(CutSceneTest, WithoutStagesASkipStopsAtOnce) {
    ASSERT_EQ(init("<duration v='8'/>"), 0);
    cut.play();
    cut.update(1.0f);
    cut.skip();
    EXPECT_FALSE(cut.isActive());
    EXPECT_EQ(finished, 1);
}

TEST_F(CutSceneTest, TargetsArePlayedFromTheirStartAndSettledAtTheirEndWithJournalRecords) {
    // Disabled and moved to 1.5 s beforehand, so that play must both enable the node and rewind it
    // for the checks below to hold.
    light->setEnabled(false);
    light->setTime(1.5f);
    ASSERT_EQ(init(nodes({"", "missing", "door", "light"})), 0);
    ASSERT_EQ(cut.targetCount(), 2u) << "empty and unknown names are skipped";
    EXPECT_EQ(cut.target(0), door);
    EXPECT_EQ(cut.target(1), light);
    cut.play();
    EXPECT_TRUE(light->isEnabled());
    EXPECT_TRUE(light->isPlaying());
    EXPECT_FLOAT_EQ(light->getPosition().x, 0.0f) << "rewound to its start";
    // A quarter of the 2 s animation. The update of the cut scene alone moves the door; nothing
    // here updates the scene itself.
    cut.update(0.5f);
    EXPECT_GT(door->getPosition().x, 0.0f) << "the scene runs with the cut scene";
    EXPECT_LT(door->getPosition().x, 100.0f);
    // Stopping early still puts the targets at their last key, as if the animation had been seen
    // to its end.
    cut.stop();
    EXPECT_FLOAT_EQ(door->getPosition().x, 100.0f);
    EXPECT_FLOAT_EQ(light->getPosition().x, 100.0f);
    EXPECT_EQ(cut.scene(), root.get()) << "the scene stays";

    struct Expected {
        uint32_t action;
        const char* name;
        uint8_t flag;
    };
    // Play writes two records for each target before it goes on to the next, first the playing and
    // then the enabling, both with flag 1. Stop then writes one rewind for each, with flag 0.
    const Expected expected[] = {
        {AnimationStateRecord::kPlay, "door", 1},        {AnimationStateRecord::kEnable, "door", 1},
        {AnimationStateRecord::kPlay, "light", 1},       {AnimationStateRecord::kEnable, "light", 1},
        {AnimationStateRecord::kRewindToEnd, "door", 0}, {AnimationStateRecord::kRewindToEnd, "light", 0}};
    const HOG::AnimationStateJournal& journal = services.animationJournal;
    ASSERT_EQ(journal.count(), std::size(expected));
    for (uint32_t i = 0; i < journal.count(); ++i) {
        SCOPED_TRACE(i);
        // The two rewinds carry 7 as well, so stop writes its records before it clears the view
        // id, which reads 0 afterwards.
        EXPECT_EQ(journal.record(i).viewId, 7u);
        EXPECT_EQ(journal.record(i).action, expected[i].action);
        EXPECT_STREQ(journal.record(i).name, expected[i].name);
        EXPECT_EQ(journal.record(i).flag, expected[i].flag);
    }
    // Stop lets go of the targets and the view id but not of the scene, so init must name the
    // targets again before another play.
    EXPECT_EQ(cut.targetCount(), 0u);
    EXPECT_EQ(cut.viewId(), 0u);
}

TEST_F(CutSceneTest, AFrameKeepsTheNormalCursorAndTheSubtitleTime) {
    ASSERT_EQ(init("<Subtitles><v0><beg v='0.5'/><end v='1.5'/><text v='door_line'/></v0></Subtitles>"), 0);
    cut.play();
    // Starts from a cursor other than the normal one, so that the 0 below can only come from the
    // update.
    services.cursor = 3;
    cut.update(0.75f);
    EXPECT_EQ(services.cursor, 0);
    ASSERT_EQ(cut.subtitles().entries.size(), 1u);
    // Looks up the entry at the time the update left in the subtitles, 0.75 s, which lies between
    // 0.5 and 1.5. The entry holds the translated text and not the key from the document.
    const QX::Subtitles::Entry* entry = cut.subtitles().findEntry(cut.subtitles().time);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(*entry->text, QX::toWideString("The door opens"));
}

// At most sixteen targets fit, and it is the nodes found in the scene that count, not the names in
// the document.
TEST_F(CutSceneTest, ASeventeenthFoundNodeFailsTheAssertion) {
    std::vector<std::string> names;
    for (int i = 0; i < 17; ++i) {
        const std::string name = "n" + std::to_string(i);
        QXTest::addNode(*root, name);
        names.push_back(name);
    }
    // Has to exist before init, so that the message logged with the assertion is caught. The log
    // adds the count 17, which the exception's description leaves out.
    QXTest::LogCapture log;
    try {
        init(nodes(names));
        ADD_FAILURE() << "no assertion";
    } catch (const QXTest::AssertionFailure& failure) {
        EXPECT_EQ(failure.description, "int CutScene::init(), Bad mAnimationTargetNodeNum specified!");
        EXPECT_EQ(failure.file, "cut_scene");
    }
    EXPECT_TRUE(log.contains("int CutScene::init(), Bad mAnimationTargetNodeNum specified! 17"));

    // Seventeen names remain, but only sixteen of them are in the scene. The init after the thrown
    // assertion also shows that the cut scene can be read again.
    names.pop_back();
    names.push_back("missing");  // sixteen found are fine
    EXPECT_EQ(init(nodes(names)), 0);
    EXPECT_EQ(cut.targetCount(), 16u);
}

// The named animation file does not exist, so there is no scene to load either and the pointer
// stays null. Init still returns 0, render must cope without a scene, and the clock ends the cut
// scene at 1.1 s, past its 1 s.
TEST_F(CutSceneTest, WithoutASceneNothingIsLookedUpAndTheTimeStillRuns) {
    cut.setScene(nullptr);
    ASSERT_EQ(init("<duration v='1'/>" + nodes({"door"}) + "<animationFile v='missing_scene_xml'/>"), 0);
    EXPECT_EQ(cut.targetCount(), 0u);
    EXPECT_EQ(cut.scene(), nullptr);
    cut.play();
    cut.update(0.5f);
    cut.render();
    EXPECT_TRUE(cut.isActive());
    cut.update(0.6f);
    EXPECT_FALSE(cut.isActive());
}

TEST_F(CutSceneTest, AnOwnedSceneGoesWithTheNextSceneButNotWithANewInit) {
    // Hands the scene over for good, whereas setScene below only borrows one. Ownership therefore
    // ends as soon as a borrowed scene takes its place.
    cut.setOwnedScene(QXTest::makeRoot("own"));
    EXPECT_TRUE(cut.ownsScene());
    init("");
    EXPECT_TRUE(cut.ownsScene()) << "init replaces everything but the scene";
    cut.setScene(root.get());
    EXPECT_FALSE(cut.ownsScene());
    EXPECT_EQ(cut.scene(), root.get());
}

// The label keeps 64 units from the right edge of what can be seen and 64 from the top: 1024 - 100
// - 64 = 860 and 800 - 100 - 64 = 636. When the fit crops a 1280 wide screen to 1024, each side
// loses 128, so 1280 - 128 - 164 = 988.
TEST_F(CutSceneTest, TheSkipLabelStandsInsideTheVisibleScreenAndIsHitStrictly) {
    struct Case {
        const char* what;
        QX::Vector2i virtualSize;
        uint32_t fitType;
        float x;
    };
    // The window is 1024 × 768; the label "Skip scene" is 100 units wide and 20 high.
    const Case cases[] = {
        {"exact fit", {1024, 768}, 0, 860.0f},
        {"side bars", {800, 768}, 0, 636.0f},  // the whole virtual screen shows: no offset
        {"crop", {1280, 768}, 1, 988.0f},      // 128 units cut off at the right
    };
    QX::ConfigManager::Platform& platform = *world.config->currentPlatform;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform.resolution = c.virtualSize;
        platform.fullscreenFitType = c.fitType;
        ASSERT_EQ(init("<fontPresetFile v='presets_lua'/><fontPresetTable v='skip'/>" + stages({1.0f, 1.0f})), 0);
        // Ten characters of 10 units each, and one line of 20.
        EXPECT_EQ(cut.skipSize(), QX::Vector2f(100.0f, 20.0f));
        cut.play();
        const int x = static_cast<int>(c.x);
        // The pointer is put exactly on the left edge. The position is compared after this call,
        // once the label has been handled for the current screen.
        cut.handleSkipInput(pointer(x, 70));
        EXPECT_EQ(cut.skipPosition(), QX::Vector2f(c.x, 64.0f));
        EXPECT_FALSE(cut.skipHovered()) << "the left edge is outside";
        // All four edges are outside: for x = 860 the label is hit from 861 to 959 across and from
        // 65 to 83 down.
        for (const auto& [px, py, hovered] : std::vector<std::tuple<int, int, bool>>{{x + 1, 65, true},
                                                                                     {x + 99, 83, true},
                                                                                     {x + 100, 70, false},
                                                                                     {x + 50, 64, false},
                                                                                     {x + 50, 84, false}}) {
            cut.handleSkipInput(pointer(px, py));
            EXPECT_EQ(cut.skipHovered(), hovered) << px << ", " << py;
        }
        // Moves the pointer away first, so that render shows the plain preset colour.
        cut.handleSkipInput(pointer(x - 10, 70));
        cut.render();
        EXPECT_EQ(cut.skipColor().value, QX::Color::fromBytes(200, 100, 50, 255).value);
        // The clock still stands at 0, so the skip takes it to the end of the first stage, 1 s.
        cut.handleSkipInput(pointer(x + 50, 70, true));
        EXPECT_FLOAT_EQ(cut.elapsed(), 1.0f) << "a click on the label skips the stage";
        cut.render();
        // Hovering scales all four channels by 0.85, alpha included. The expected value goes
        // through the same Color product, so both sides round alike.
        EXPECT_EQ(cut.skipColor().value,
                  (QX::Color::fromBytes(200, 100, 50, 255) * QX::Color::fromFloats(0.85f, 0.85f, 0.85f, 0.85f)).value);
        cut.handleSkipInput(pointer(x - 10, 70, true));
        EXPECT_TRUE(cut.isActive()) << "a click beside it does nothing";
        cut.stop();
    }
}

TEST_F(CutSceneTest, ThePresetFontIsHeldOnceHoweverOftenTheCutSceneIsRead) {
    world.files.addFile("cut_xml", document("<fontPresetFile v='presets_lua'/><fontPresetTable v='skip'/>"));
    {
        // Lives in a block of its own so that its destructor runs before the last check. The
        // fixture's own cut reads no document in this test and holds no font that would spoil the
        // count.
        CutScene reread;
        // A preset read again must give back the references of the one it replaces, or they would
        // pile up and the fonts would outlive the cut scene.
        for (int i = 0; i < 3; ++i) ASSERT_EQ(reread.init("cut_xml", 1), 0);
        ASSERT_NE(reread.skipPreset().font, nullptr);
        EXPECT_EQ(world.fonts->fontCount(), 2u);  // the label's and the subtitles' fonts
    }
    EXPECT_EQ(world.fonts->fontCount(), 0u) << "every reference went back with the cut scene";
}

TEST_F(CutSceneTest, TheMusicGroupIsSilentForTheDurationAndComesBackOverThreeSeconds) {
    // Twenty seconds of tone, looped, so that a silent block can only come from the volume and not
    // from the end of the file.
    world.files.addFile("music_ogg", QXTest::oggTone(44100 * 20));
    QX::SoundDesc desc;
    desc.name = "music_ogg";
    desc.group = CutScene::kMusicGroup;
    desc.looped = true;
    const unsigned int music = sounds->playSound(sounds->loadSound(desc));
    ASSERT_NE(music, 0u);
    // The player's own volume is not 1, so the fade must return to this value and not simply to
    // full.
    sounds->setGroup1Volume(0.8f);
    EXPECT_GT(advanceSound(2), 0.05) << "the music is heard before";

    ASSERT_EQ(init("<duration v='2'/>" + stages({1.0f, 1.0f})), 0);
    cut.play();
    EXPECT_FLOAT_EQ(sounds->getGroupVolume(1), 0.0f) << "silent at once";
    // Skipped early: the silence still lasts the whole duration.
    cut.skip();
    // The first skip stands exactly on the end of stage 0, where another would stay. This small
    // step enters stage 1, and the next skip then ends the cut scene.
    cut.update(0.01f);
    cut.skip();
    EXPECT_FALSE(cut.isActive());
    struct Step {
        int frames;  // of 1/16 s
        float volume;
    };
    // The silence lasts the full 2 s, then the volume rises in a line to 0.8 over 3 s: at 3.5 s it
    // is 0.8 * 1.5 / 3 = 0.4, at 4.25 s it is 0.6, and at 5 s it is back. The cut scene has
    // already stopped, so the sound manager alone carries this out.
    const Step steps[] = {{16, 0.0f}, {15, 0.0f}, {1, 0.0f}, {24, 0.4f}, {12, 0.6f}, {12, 0.8f}, {4, 0.8f}};
    float time = 0.0f;  // 1, 1.94, 2, 3.5, 4.25, 5 s, after
    for (const Step& s : steps) {
        const double level = advanceSound(s.frames);
        time += float(s.frames) / 16.0f;
        EXPECT_NEAR(sounds->getGroupVolume(1), s.volume, 1e-5f) << "at " << time << " s";
        if (s.volume == 0.0f)
            EXPECT_LT(level, 1e-4) << "at " << time << " s";
        else
            EXPECT_GT(level, 0.02) << "at " << time << " s";
    }

    // Without stopMusicOnPlay the music plays on.
    ASSERT_EQ(init("<stopMusicOnPlay v='0'/>"), 0);
    // The value is the same 0.8 the fade came back to, so neither play nor stop has touched the
    // group.
    cut.play();
    EXPECT_FLOAT_EQ(sounds->getGroupVolume(1), 0.8f);
    cut.stop();
}

// The second cut scene finds the group at a volume below the player's 0.5. It must still aim for
// 0.5 on the way back; taking the volume of the moment as the goal would leave the music quieter
// with each overlap.
TEST_F(CutSceneTest, ACutSceneStartedDuringTheFadeBackKeepsTheVolumeThePlayerHad) {
    world.files.addFile("music_ogg", QXTest::oggTone(44100));
    sounds->setGroup1Volume(0.5f);
    ASSERT_EQ(init("<duration v='1'/>"), 0);
    cut.play();
    cut.stop();
    advanceSound(24);  // 1.5 s: half way back
    ASSERT_EQ(init("<duration v='1'/>"), 0);
    cut.play();
    // 68 frames are 4.25 s, counted from the second play, whose silence and fade replace what was
    // left of the first.
    advanceSound(16 * 4 + 4);  // past 1 + 3 s
    EXPECT_FLOAT_EQ(sounds->getGroupVolume(1), 0.5f);
}

}  // namespace
