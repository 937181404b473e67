// The game state's music and event sounds on the loopback device: a track starts when the state is
// entered and stops when it is left, the play update follows an ended track with another, view
// activation plays its event sound, the game releases its tracks, and the demo's own settings and
// cuts start one of its two tracks in the music group.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animationeditor/scene_node.h"
#include "base/timer_manager.h"
#include "files/config_manager.h"
#include "files/file_system.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/hub/game_test_world.h"
#include "game/core/game_state/in_game_ui/in_game_ui.h"
#include "game/core/game_state/notebook/notebook_ui.h"
#include "game/core/game_state/sound/event_sound_player.h"
#include "game/core/game_state/sound/music_player.h"
#include "sound_system/sound_manager.h"
#include "support/memory_file_reader.h"
#include "support/sound_world.h"

namespace HOG::Testing {
namespace {

constexpr double kAudible = 0.05;
constexpr double kSilent = 1e-4;

// The loopback backend for the manager made after it, and the default again at the end.
struct LoopbackBackend {
    LoopbackBackend() { QX::SoundDevice::setBackend(QX::SoundDevice::Backend::Loopback); }
    ~LoopbackBackend() { QX::SoundDevice::setBackend(QX::SoundDevice::Backend::Default); }
};

std::string musicSettings(int tracks, float checkPeriod) {
    std::string items;
    for (int i = 0; i < tracks; ++i)
        items += "<v" + std::to_string(i) + "><filename v='tune" + std::to_string(i) + "_ogg'/></v" +
                 std::to_string(i) + ">";
    return "<root><MusicPlayerConfig><CheckPeriod v='" + std::to_string(checkPeriod) + "'/><TrackList>" + items +
           "</TrackList></MusicPlayerConfig></root>";
}

// The files the game's sounds need, by logical name, before the game is made.
using Files = std::map<std::string, std::string>;

// The game over the fakes, with a sound manager on the loopback device made before it and gone
// after it.
class GameSoundsTest : public ::testing::Test {
protected:
    void makeGame(const Files& files) {
        for (const auto& [name, bytes] : files) w.world.files().addFile(name, bytes);
        w.makeGame();
    }
    void makeEventSounds() {
        events = std::make_unique<EventSoundPlayer>();
        ASSERT_TRUE(events->load());
    }
    Game& game() { return *w.game; }
    MusicPlayer& music() { return game().musicPlayer(); }
    MusicPlayer::Track& playing() { return music().tracks[size_t(music().playingTrack)]; }
    double render(int frames = QXTest::SoundWorld::kBlock) {
        std::vector<float> samples(size_t(frames) * 2);
        if (!sounds->device().render(samples.data(), frames)) return -1.0;
        double sum = 0.0;
        for (float s : samples) sum += double(s) * double(s);
        return std::sqrt(sum / double(samples.size()));
    }
    // One frame: the manager's update, a block mixed, the game's update.
    double frame(float dt) {
        sounds->update();
        const double level = render();
        game().update(dt);
        return level;
    }

    LoopbackBackend backend;
    std::unique_ptr<QX::SoundManager> sounds = std::make_unique<QX::SoundManager>();
    GameTestWorld w;
    std::unique_ptr<EventSoundPlayer> events;
};

Files tunes(int count, int64_t frames, float checkPeriod) {
    Files files{{MusicPlayer::kConfigName, musicSettings(count, checkPeriod)}};
    for (int i = 0; i < count; ++i) files["tune" + std::to_string(i) + "_ogg"] = QXTest::oggTone(frames);
    return files;
}

TEST_F(GameSoundsTest, EnteringStartsATrackInTheMusicGroupAndLeavingStopsIt) {
    makeGame(tunes(2, 441000, 1.0f));
    ASSERT_EQ(music().trackCount, 2u);
    EXPECT_EQ(music().playingTrack, -1);
    EXPECT_LT(render(), kSilent) << "nothing before the state is entered";

    game().onActivate();
    ASSERT_GE(music().playingTrack, 0);
    const int32_t first = music().playingTrack;
    const uint32_t handle = playing().instance;
    ASSERT_TRUE(sounds->isPlaying(handle));
    EXPECT_EQ(sounds->sound(handle)->buffer->group, 1);
    EXPECT_GT(frame(0.1f), kAudible);
    EXPECT_GT(frame(0.1f), kAudible);

    // Entering again while it plays leaves it playing.
    game().onActivate();
    EXPECT_EQ(music().playingTrack, first);
    EXPECT_EQ(playing().instance, handle);

    game().onDeactivate();
    EXPECT_EQ(music().playingTrack, -1);
    EXPECT_EQ(music().currentTrack, first);
    EXPECT_FALSE(sounds->isPlaying(handle));
    EXPECT_EQ(music().tracks[size_t(first)].instance, 0u);
    EXPECT_EQ(music().tracks[size_t(first)].soundId, 0u);
    render();
    EXPECT_LT(render(), kSilent);

    // Back in the state, the other track.
    game().onActivate();
    EXPECT_NE(music().playingTrack, first);
    EXPECT_TRUE(sounds->isPlaying(playing().instance));
    EXPECT_GT(frame(0.1f), kAudible);
}

TEST_F(GameSoundsTest, ThePlayUpdateFollowsAnEndedTrackWithTheOther) {
    makeGame(tunes(2, 8820, 0.5f));
    game().onActivate();
    std::vector<int32_t> order{music().playingTrack};
    uint32_t serial = playing().serial;
    for (int f = 0; f < 48; ++f) {
        frame(0.125f);
        if (playing().serial != serial) {
            order.push_back(music().playingTrack);
            serial = playing().serial;
        }
    }
    ASSERT_GE(order.size(), 5u);
    for (size_t i = 1; i < order.size(); ++i) EXPECT_NE(order[i], order[i - 1]) << "start " << i;
}

TEST_F(GameSoundsTest, WithoutTracksEnteringAndPlayingStartNothing) {
    makeGame({});
    game().onActivate();
    for (int f = 0; f < 20; ++f) frame(0.25f);
    EXPECT_EQ(music().playingTrack, -1);
    EXPECT_LT(render(), kSilent);
}

TEST_F(GameSoundsTest, TheGameReleasesItsTracksWhenItGoes) {
    makeGame(tunes(2, 441000, 1.0f));
    game().onActivate();
    const uint32_t handle = playing().instance;
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < 2; ++i) ids.push_back(music().tracks[i].soundId);
    w.game.reset();
    EXPECT_FALSE(sounds->isPlaying(handle));
    for (uint32_t id : ids) EXPECT_EQ(sounds->soundBuffer(id), nullptr);
}

TEST_F(GameSoundsTest, AViewActivationPlaysTheCloseUpOrTheViewSound) {
    FakeView location{"L1", 1};
    FakeView closeUp{"C1", 11, GameViewAccess::kCloseUp};
    w.viewList = {&location, &closeUp};
    Files files{{EventSoundPlayer::kConfigName,
                 "<root><EventSoundPlayer><Sounds>"
                 "<v0><eventType v='3'/><filename v='closeup_ogg'/><volume v='1'/></v0>"
                 "<v1><eventType v='4'/><filename v='view_ogg'/><volume v='1'/></v1>"
                 "</Sounds></EventSoundPlayer></root>"},
                {"closeup_ogg", QXTest::oggTone(8192)},
                {"view_ogg", QXTest::oggTone(8192)}};
    makeGame(files);
    makeEventSounds();
    struct Case {
        const char* view;
        const char* sound;
    };
    for (const Case& c : {Case{"L1", "view_ogg"}, Case{"C1", "closeup_ogg"}}) {
        SCOPED_TRACE(c.view);
        for (int f = 0; f < 8; ++f) frame(0.1f);  // what played before has ended
        ASSERT_TRUE(sounds->audibleHandles().empty());
        game().openView(c.view);
        game().update(0.0f);  // the task pass
        const std::vector<unsigned int> audible = sounds->audibleHandles();
        ASSERT_EQ(audible.size(), 1u);
        EXPECT_EQ(sounds->sound(audible[0])->buffer->name, c.sound);
        EXPECT_GT(render(), kAudible);
    }
}

TEST_F(GameSoundsTest, QueuedEventsWaitWhileTheGameIsLocked) {
    Files files{{EventSoundPlayer::kConfigName,
                 "<root><EventSoundPlayer><Sounds><v0><eventType v='2'/><filename v='door_ogg'/>"
                 "<volume v='1'/></v0></Sounds></EventSoundPlayer></root>"},
                {"door_ogg", QXTest::oggTone(8192)}};
    makeGame(files);
    makeEventSounds();
    game().addLockTime(0.3f);
    game().queueEventSound(EventSoundPlayer::kTransitionClicked);
    game().update(0.1f);
    EXPECT_TRUE(sounds->audibleHandles().empty());
    for (int f = 0; f < 5; ++f) game().update(0.1f);
    EXPECT_EQ(sounds->audibleHandles().size(), 1u);
}

TEST_F(GameSoundsTest, OpeningAndClosingTheNotebookPlayTheirSoundsAtOnce) {
    Files files{{EventSoundPlayer::kConfigName,
                 "<root><EventSoundPlayer><Sounds>"
                 "<v0><eventType v='9'/><filename v='open_ogg'/><volume v='1'/></v0>"
                 "<v1><eventType v='10'/><filename v='close_ogg'/><volume v='1'/></v1>"
                 "</Sounds></EventSoundPlayer></root>"},
                {"open_ogg", QXTest::oggTone(8192)},
                {"close_ogg", QXTest::oggTone(8192)}};
    makeGame(files);
    makeEventSounds();
    struct Case {
        bool open;
        const char* sound;
    };
    for (const Case& c : {Case{true, "open_ogg"}, Case{false, "close_ogg"}}) {
        SCOPED_TRACE(c.sound);
        for (int f = 0; f < 8; ++f) {
            sounds->update();
            render();
        }
        ASSERT_TRUE(sounds->audibleHandles().empty());
        game().inGameUI().notebook().setOpened(c.open);
        const std::vector<unsigned int> audible = sounds->audibleHandles();
        ASSERT_EQ(audible.size(), 1u);
        EXPECT_EQ(sounds->sound(audible[0])->buffer->name, c.sound);
        // Already so: nothing more.
        game().inGameUI().notebook().setOpened(c.open);
        EXPECT_EQ(sounds->audibleHandles().size(), 1u);
    }
}

// A cut scene the story starts keeps the music group quiet for its length, skipped or not, and the
// music comes back over three seconds to where it was.
TEST_F(GameSoundsTest, ACutSceneKeepsTheMusicQuietForItsLength) {
    Files files = tunes(1, 44100 * 30, 10.0f);
    files["cut_xml"] =
        "<root><CutScene><duration v='2'/><Stages><v0><duration v='1'/></v0>"
        "<v1><duration v='1'/></v1></Stages></CutScene></root>";
    makeGame(files);
    QX::TimerManager timers;
    timers.setFrameTime(0.1f);
    sounds->setGroup1Volume(0.75f);
    game().onActivate();
    EXPECT_GT(frame(0.1f), kAudible);

    AE::ISceneNode scene;
    FakeView hall{"hall", 2};
    hall.scene = &scene;
    w.push(hall);
    game().playCutScene(2, "cut_xml", false);
    ASSERT_EQ(game().mode(), Game::kModeCutScene);
    ASSERT_TRUE(game().cutScene().isActive());
    frame(0.1f);
    EXPECT_LT(frame(0.1f), kSilent) << "silent while it plays";
    game().cutScene().skip();
    game().cutScene().update(0.01f);
    game().cutScene().skip();
    EXPECT_EQ(game().mode(), Game::kModePlay) << "skipped to its end";
    struct Step {
        int frames;  // of 0.1 s
        float volume;
    };
    // 0.2 s have passed: silent to 2 s, half way back at 3.5 s, all the way at 5 s.
    const Step steps[] = {{18, 0.0f}, {15, 0.375f}, {15, 0.75f}, {5, 0.75f}};
    for (const Step& step : steps) {
        double level = 0.0;
        for (int i = 0; i < step.frames; ++i) level = frame(0.1f);
        EXPECT_NEAR(sounds->getGroupVolume(1), step.volume, 0.02f);
        if (step.volume == 0.0f)
            EXPECT_LT(level, kSilent);
        else
            EXPECT_GT(level, kAudible / 2);
    }
    w.game.reset();
}

// The demo's settings and sound cuts, read out of the built pack before the test world takes the
// file system.
Files demoSoundFiles() {
    Files files;
    QX::FileSystem fileSystem;
    QX::ConfigManager config;
    fileSystem.loadFileLists();
    const auto take = [&](const std::string& name) {
        std::unique_ptr<QX::File> file = fileSystem.openFile(name, "default");
        if (file) files[name] = QXTest::readAll(file.get());
    };
    for (const char* settings : {MusicPlayer::kConfigName, EventSoundPlayer::kConfigName}) {
        take(settings);
        QX::XmlDataReader reader;
        if (!reader.open(settings, "default")) continue;
        pugi::xml_node list = reader.cursor.child("MusicPlayerConfig").child("TrackList");
        if (!list) list = reader.cursor.child("EventSoundPlayer").child("Sounds");
        for (pugi::xml_node item = list.first_child(); item; item = item.next_sibling())
            take(item.child("filename").attribute("v").value());
    }
    return files;
}

class DemoSoundsTest : public GameSoundsTest {
protected:
    // Read before any test world exists: two file systems cannot live at once.
    static void SetUpTestSuite() { sDemo = demoSoundFiles(); }
    static void TearDownTestSuite() { sDemo.clear(); }
    static const Files& demo() { return sDemo; }

private:
    static Files sDemo;
};

Files DemoSoundsTest::sDemo;

TEST_F(DemoSoundsTest, EnteringTheGameStartsTheDemosMusicInTheMusicGroup) {
    const Files& files = demo();
    ASSERT_TRUE(files.count(MusicPlayer::kConfigName));
    makeGame(files);
    ASSERT_GE(music().trackCount, 1u);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < music().trackCount; ++i) names.push_back(music().tracks[i].filename.data());
    for (const std::string& name : names) EXPECT_TRUE(files.count(name)) << name << " is in the pack";

    game().onActivate();
    ASSERT_GE(music().playingTrack, 0);
    const uint32_t handle = playing().instance;
    ASSERT_TRUE(sounds->isPlaying(handle));
    EXPECT_EQ(sounds->sound(handle)->buffer->group, 1);
    EXPECT_EQ(sounds->sound(handle)->buffer->name, names[size_t(music().playingTrack)]);
    EXPECT_GT(frame(1.0f / 30.0f), kAudible);
    EXPECT_GT(frame(1.0f / 30.0f), kAudible);
}

// Every event type the game sends has its sound in the demo (type 0 is never sent).
TEST_F(DemoSoundsTest, TheDemosEventSoundsAreAudible) {
    makeGame(demo());
    makeEventSounds();
    EXPECT_EQ(events->soundId(EventSoundPlayer::kNone), 0u);
    for (uint32_t type :
         {EventSoundPlayer::kHiddenObjectFound, EventSoundPlayer::kTransitionClicked, EventSoundPlayer::kCloseUpOpened,
          EventSoundPlayer::kViewOpened, EventSoundPlayer::kItemTriggerDone, EventSoundPlayer::kHiddenObjectMissed,
          EventSoundPlayer::kNotebookPageTurned, EventSoundPlayer::kItemAdded, EventSoundPlayer::kNotebookOpened,
          EventSoundPlayer::kNotebookClosed}) {
        SCOPED_TRACE(type);
        ASSERT_NE(events->soundId(type), 0u);
        for (int f = 0; f < 60 && !sounds->audibleHandles().empty(); ++f) frame(0.1f);  // the last one ends
        ASSERT_TRUE(sounds->audibleHandles().empty());
        events->play(type);
        EXPECT_EQ(sounds->audibleHandles().size(), 1u);
        // Shaped sounds rise and fall: the loudest of their first blocks counts.
        double loudest = 0.0;
        for (int f = 0; f < 6; ++f) loudest = std::max(loudest, frame(0.0f));
        EXPECT_GT(loudest, kAudible);
    }
}

}  // namespace
}  // namespace HOG::Testing
