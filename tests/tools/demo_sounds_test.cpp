// Every sound the demo content names (the menu music, the UI click, the logos' sounds, the event
// sounds, the music player's tracks and the credits movie's sound track) decodes and plays through OpenAL's loopback
// device for exactly as long as its source says: the bars of a tune's score, the length of an effect. The levels are
// checked too: audible, never clipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "files/base_paths.h"
#include "files/config_manager.h"
#include "files/file_system.h"
#include "game/core/logo_state/logo_list.h"
#include "sound_system/sound_manager.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"
#include "writers/score_length.h"
#include "writers/sound_effect.h"

namespace {

const std::string kMedia = std::string(QX_TEST_BINARY_DIR) + "/bin/media/";
const std::string kSources = std::string(QX_TEST_SOURCE_DIR) + "/content/sounds/";
constexpr long kRate = 44100;
constexpr int kBlock = 512;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ContentFolderScope {
public:
    explicit ContentFolderScope(const std::string& folder) : mOld(QX::contentFolder()) { QX::setContentFolder(folder); }
    ~ContentFolderScope() { QX::setContentFolder(mOld); }

private:
    std::string mOld;
};

// The built content, read as the program reads it, with a sound manager on the loopback device.
struct ContentSounds {
    ContentSounds() {
        files.loadFileLists();
        QX::SoundDevice::setBackend(QX::SoundDevice::Backend::Loopback);
        sounds = std::make_unique<QX::SoundManager>();
    }
    ~ContentSounds() {
        sounds.reset();
        QX::SoundDevice::setBackend(QX::SoundDevice::Backend::Default);
    }
    pugi::xml_document document(const std::string& name) {
        pugi::xml_document doc;
        const std::string text = QXTest::readAll(files.openFile(name, "default").get());
        EXPECT_TRUE(doc.load_string(text.c_str())) << name;
        return doc;
    }

    ContentFolderScope scope{kMedia};
    QX::FileSystem files;
    QX::ConfigManager settings;
    std::unique_ptr<QX::SoundManager> sounds;
};

// Each logical sound name the content plays, with where it is played from.
std::map<std::string, std::string> namedSounds(ContentSounds& content) {
    std::map<std::string, std::string> names = {{"menu_sound", "the main menu"},
                                                {"button_clicked_sound", "the UI's buttons"}};
    content.files.registerFile("logo.xml", "/pc_logo/logo.xml", "default");
    const std::string logos = QXTest::readAll(content.files.openFile("logo.xml", "default").get());
    for (const HOG::LogoListEntry& entry : HOG::parseLogoList(logos.data(), logos.size()).entries)
        if (!entry.sound.empty()) names[entry.sound] = "the logo " + entry.name;
    const pugi::xml_document events = content.document("event_sound_player_xml");
    for (const pugi::xml_node item : events.child("root").child("EventSoundPlayer").child("Sounds").children())
        names[item.child("filename").attribute("v").as_string()] =
            std::string("event ") + item.child("eventType").attribute("v").as_string();
    const pugi::xml_document music = content.document("music_player_config_xml");
    for (const pugi::xml_node item : music.child("root").child("MusicPlayerConfig").child("TrackList").children())
        names[item.child("filename").attribute("v").as_string()] = "the locations' music";
    const pugi::xml_document movie = content.document("credits_movie_xml");
    names[movie.child("root").child("Movie").child("SoundTrackFilename").attribute("v").as_string()] =
        "the credits movie";
    return names;
}

// The frames the sound's source gives, from sounds/music/<base>.abc or sounds/effects/<base>.txt;
// -1 (with a failure) without exactly one readable source.
long long sourceFrames(const std::string& packedPath) {
    const std::string base = std::filesystem::path(packedPath).stem().string();
    const std::string score = kSources + "music/" + base + ".abc", effect = kSources + "effects/" + base + ".txt";
    const bool isTune = std::filesystem::exists(score), isEffect = std::filesystem::exists(effect);
    if (isTune == isEffect) {
        ADD_FAILURE() << packedPath << " needs exactly one source: " << score << " or " << effect;
        return -1;
    }
    if (isTune) {
        const OggTool::ScoreLength length = OggTool::readScoreLength(slurp(score));
        EXPECT_TRUE(length.ok) << score << ": " << length.error;
        return length.ok ? OggTool::scoreFrames(length, kRate) : -1;
    }
    const OggTool::EffectParse parsed = OggTool::parseEffect(slurp(effect));
    EXPECT_TRUE(parsed.ok) << effect << ": " << parsed.error;
    return parsed.ok ? std::llround(parsed.spec.length * double(kRate)) : -1;
}

struct Playback {
    long long frames = 0;  // rendered while the instance played
    double rms = 0.0;
    float peak = 0.0f;
};

Playback play(QX::SoundManager& sounds, const std::string& name, long long limit) {
    Playback result;
    QX::SoundDesc desc;
    desc.name = name;
    const unsigned int id = sounds.loadSound(desc);
    const unsigned int handle = id ? sounds.playSound(id) : 0;
    if (handle == 0) return result;
    std::vector<float> block(size_t(kBlock) * 2);
    double sum = 0.0;
    while (result.frames <= limit) {
        sounds.update();
        if (!sounds.isPlaying(handle)) break;
        if (!sounds.device().render(block.data(), kBlock)) break;
        for (float s : block) {
            sum += double(s) * double(s);
            result.peak = std::max(result.peak, std::fabs(s));
        }
        result.frames += kBlock;
    }
    sounds.stop(handle);
    sounds.update();
    result.rms = result.frames ? std::sqrt(sum / double(result.frames * 2)) : 0.0;
    return result;
}

TEST(DemoSounds, EveryNamedSoundPlaysForTheLengthOfItsSource) {
    ContentSounds content;
    ASSERT_TRUE(content.sounds->isDeviceOpen());
    const std::map<std::string, std::string> names = namedSounds(content);
    // The menu and button sounds, the logo sting, five event sounds and one track at least.
    EXPECT_GE(names.size(), 9u);
    for (const auto& [name, user] : names) {
        SCOPED_TRACE(name + ", played by " + user);
        ASSERT_TRUE(content.files.hasFile("default", name));
        const std::string path = content.files.fileName("default", name);
        const long long expected = sourceFrames(path);
        if (expected <= 0) continue;
        const Playback played = play(*content.sounds, name, expected + 8 * kBlock);
        // The last block may run past the end; the instance stops at the next update.
        EXPECT_GE(played.frames, expected) << path;
        EXPECT_LE(played.frames, expected + kBlock) << path;
        EXPECT_GT(played.rms, 0.005) << path << " is (nearly) silent";
        EXPECT_LT(played.peak, 0.99f) << path << " clips";
    }
}

// Renders the named sound from its start for `frames` frames (looped as the given flag says); the
// left channel.
std::vector<float> renderLeft(QX::SoundManager& sounds, const std::string& name, bool looped, long long frames) {
    QX::SoundDesc desc;
    desc.name = name;
    desc.looped = looped;
    const unsigned int id = sounds.loadSound(desc);
    const unsigned int handle = id ? sounds.playSound(id) : 0;
    std::vector<float> left;
    if (handle == 0) return left;
    std::vector<float> block(size_t(kBlock) * 2);
    while ((long long)left.size() < frames) {
        sounds.update();
        if (!sounds.device().render(block.data(), kBlock)) break;
        for (int i = 0; i < kBlock; ++i) left.push_back(block[size_t(i) * 2]);
    }
    sounds.stop(handle);
    sounds.update();
    return left;
}

double rmsOf(const std::vector<float>& samples, size_t from, size_t count) {
    double sum = 0.0;
    for (size_t i = from; i < from + count && i < samples.size(); ++i) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(count));
}

// The menu music loops (the main menu plays it looped): its last frame runs into its first with no
// larger step than the music takes around it, and no gap. The music player's tracks are started
// again only after they end, so they end in near silence, not cut off.
TEST(DemoSounds, TheMenuThemeLoopsWithoutASeamAndTheTracksEndInSilence) {
    ContentSounds content;
    ASSERT_TRUE(content.sounds->isDeviceOpen());
    {
        SCOPED_TRACE("menu_sound");
        const long long loop = sourceFrames(content.files.fileName("default", "menu_sound"));
        ASSERT_GT(loop, 0);
        const std::vector<float> left = renderLeft(*content.sounds, "menu_sound", true, loop + kRate);
        ASSERT_GE((long long)left.size(), loop + kRate);
        const size_t seam = size_t(loop);
        // The largest step of the music around the loop point, the loop point's few frames left out.
        float largestStep = 0.0f;
        for (size_t i = seam - 8192; i < seam + 8192; ++i)
            if (i + 64 < seam || i > seam + 64) largestStep = std::max(largestStep, std::fabs(left[i] - left[i - 1]));
        for (size_t i = seam - 64; i <= seam + 64; ++i)
            EXPECT_LE(std::fabs(left[i] - left[i - 1]), largestStep) << "at frame " << i;
        EXPECT_GT(rmsOf(left, seam, 4410), 0.005);  // the music goes on past the loop point
        EXPECT_GT(rmsOf(left, seam - 4410, 4410), 0.005);
    }
    const pugi::xml_document music = content.document("music_player_config_xml");
    for (const pugi::xml_node item : music.child("root").child("MusicPlayerConfig").child("TrackList").children()) {
        const std::string name = item.child("filename").attribute("v").as_string();
        SCOPED_TRACE(name);
        const long long length = sourceFrames(content.files.fileName("default", name));
        ASSERT_GT(length, 0);
        const std::vector<float> left = renderLeft(*content.sounds, name, false, length);
        ASSERT_GE((long long)left.size(), length);
        EXPECT_GT(rmsOf(left, 0, size_t(length)), 0.01);
        EXPECT_LT(rmsOf(left, size_t(length) - 4410, 4410), 0.002) << "the last 100 ms are not quiet";
    }
}

TEST(DemoSounds, TunesLastAMinuteAndMore) {
    for (const auto& entry : std::filesystem::directory_iterator(kSources + "music")) {
        if (entry.path().extension() != ".abc") continue;
        const OggTool::ScoreLength length = OggTool::readScoreLength(slurp(entry.path().string()));
        ASSERT_TRUE(length.ok) << entry.path() << ": " << length.error;
        EXPECT_GE(length.seconds, 60.0) << entry.path();
    }
}

}  // namespace
