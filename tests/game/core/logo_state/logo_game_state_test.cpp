// The start-up logos on the recording device: the list, the paths by language, the fit to the
// screen, the timing, the skip keys and buttons, the fade, the logos' sounds, and the switch to the
// main menu.
#include "game/core/logo_state/logo_game_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "files/config_manager.h"
#include "game/core/app_state_manager.h"
#include "game/core/logo_state/logo_list.h"
#include "game/support/stand_in_app_state.h"
#include "input/input_manager_win_mac.h"
#include "input/mouse_device_win.h"
#include "platform/sdl/keyboard.h"
#include "platform/sdl/mouse.h"
#include "render/render_system_dx8.h"
#include "script/lex_binder.h"
#include "sound_system/sound_buffer_oal.h"
#include "sound_system/sound_manager.h"
#include "sound_system/sound_oal.h"
#include "sprite/sprite.h"
#include "support/image_fixtures.h"
#include "support/scene_world.h"
#include "support/scripted_keys.h"
#include "support/sound_world.h"
#include "support/test_support.h"
#include "writers/png_writer.h"

namespace {

std::string solidPng(uint32_t width, uint32_t height) {
    const auto pixels = QXTest::solidRGBA(width, height, 0xFF8040FFu);
    return QX::encodePng(QX::PngPicture::fromRGBA(pixels.data(), width, height));
}

// Reports no mouse input and a cursor fixed at the origin, so button changes come only from what a
// test writes into the device.
class StillMouse : public QX::Platform::MouseSource {
public:
    bool read(QX::Platform::MouseState&) override { return false; }
    void cursorPosition(int& x, int& y) override { x = y = 0; }
};

// A configuration of 800 x 600 in the given language, files in memory, the recording device, and
// the state manager with the logo state first and a stand-in main menu.
struct LogoWorld {
    // The devices get pointers to the two sources. Both are declared before input, so they are
    // built before it and destroyed after it.
    explicit LogoWorld(const std::string& language) : config(platform(), language), input(nullptr) {
        input.startDevices(&mouseSource, &keySource);
    }
    // Static because it supplies an argument for the first member, before the rest of the object
    // exists. The fit tests calculate with this 800 x 600 resolution.
    static QX::ConfigManager::Platform platform() {
        QX::ConfigManager::Platform p;
        p.name = "pc";
        p.resolution = {800, 600};
        return p;
    }
    void addList(const std::string& xml) { world.files().reader().add("/pc_logo/logo.xml", xml); }
    void addFile(const std::string& path, const std::string& bytes) { world.files().reader().add(path, bytes); }
    // The first state added becomes current and loads its logos at once, so the list and the
    // images must be in place before this call. The state manager owns the state; the returned
    // pointer stays usable after the switch to the main menu, which unloads the logos but keeps
    // the object.
    HOG::LogoGameState* start() {
        auto logo = std::make_unique<HOG::LogoGameState>();
        HOG::LogoGameState* state = logo.get();
        states.addState(std::move(logo));
        states.addState(std::make_unique<HOG::StandInAppState>("MainMenu"));
        return state;
    }
    std::string current() { return states.current() ? states.current()->getName() : ""; }
    // One frame with the inputs moved on: the given key or button goes up after being down.
    void release(uint8_t vk) {
        QX::KeyboardDevice& keys = *input.keyboard();
        QX::MouseDevice& mouse = *input.mouse();
        // A release is a key that was down in the previous frame and is up in this one. Both
        // frames are cleared first so that no earlier release lingers; a vk of 0 then leaves no
        // release at all.
        for (int i = 0; i < 256; ++i) keys.previousKeys[i] = keys.keys[i] = 0;
        mouse.previousLeftButton = mouse.leftButton = mouse.previousRightButton = mouse.rightButton = 0;
        // The mouse buttons are passed as key codes too, but their state lives in the mouse device
        // and not in the key array.
        if (vk == QX::Platform::VK::LButton)
            mouse.previousLeftButton = 0x80;
        else if (vk == QX::Platform::VK::RButton)
            mouse.previousRightButton = 0x80;
        else if (vk)
            keys.previousKeys[vk] = 0x80;
    }

    QX::ConfigManager config;
    QXTest::SceneWorld world;
    QXTest::LogCapture log;
    StillMouse mouseSource;
    QXTest::ScriptedKeys keySource;
    QX::InputManager input;
    QX::LexBindedFunctionManager actions;
    // Declared last and so destroyed first: the logo state goes away while the configuration, the
    // files, the render system and the input still exist.
    HOG::AppStateManager states;
};

// Only the first logo carries esc, and the durations differ, so each logo's frame count can be
// told from the other's.
const char kTwoLogos[] =
    R"(<root><logo name="first.png" duration="3" esc="1"/><logo name="second.png" duration="4"/></root>)";

TEST(LogoListTest, ReadsEveryChildInOrderWithDefaults) {
    // The tag names differ on purpose: each child element becomes an entry whatever it is called,
    // while the XML comment between them does not count.
    const std::string xml = R"(<root><a name="x.png" duration="2.5" esc="1" localized="1"/><!-- note --><b/>
                               <c name="y.png" esc="junk" duration="-1"/></root>)";
    const HOG::LogoList list = HOG::parseLogoList(xml.data(), xml.size());
    ASSERT_TRUE(list.parsed);
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.entries[0].name, "x.png");
    EXPECT_FLOAT_EQ(list.entries[0].duration, 2.5f);
    EXPECT_EQ(list.entries[0].esc, 1);
    EXPECT_EQ(list.entries[0].localized, 1);
    EXPECT_EQ(list.entries[0].sound, "");
    EXPECT_EQ(list.entries[1].name, "");
    EXPECT_EQ(list.entries[1].duration, 0.0f);
    EXPECT_EQ(list.entries[1].esc, 0);
    // Text that is not a number reads as 0, the same as a missing attribute, while a negative
    // duration is kept as it stands.
    EXPECT_EQ(list.entries[2].esc, 0);
    EXPECT_FLOAT_EQ(list.entries[2].duration, -1.0f);

    const std::string broken = "<root><a name=\"x.png\"</root>";
    const HOG::LogoList bad = HOG::parseLogoList(broken.data(), broken.size());
    EXPECT_FALSE(bad.parsed);
    EXPECT_FALSE(bad.error.empty());
    // Empty input has no entries; the check says nothing about whether it counts as parsed.
    EXPECT_TRUE(HOG::parseLogoList("", 0).entries.empty());
}

TEST(LogoListTest, ImagePathsFollowTheLanguageWithoutACut) {
    struct Case {
        int32_t localized;
        const char* language;
        const char* path;
    };
    // Without the localized flag the language plays no part. With it, "local" means the
    // localization folder itself and another language a subfolder of it. The value 7 shows that a
    // flag other than 1 counts as set.
    for (const Case c :
         {Case{0, "en", "/pc_logo/studio.png"}, Case{0, "local", "/pc_logo/studio.png"},
          Case{1, "local", "/pc_localization/studio.png"}, Case{1, "en", "/pc_localization/en/studio.png"},
          Case{7, "de", "/pc_localization/de/studio.png"}}) {
        HOG::LogoListEntry entry;
        entry.name = "studio.png";
        entry.localized = c.localized;
        EXPECT_EQ(HOG::logoImagePath(entry, c.language), c.path) << c.localized << " " << c.language;
    }
    HOG::LogoListEntry longName;
    // The name is 304 characters long and must come back whole, so the path may not be built in a
    // short fixed buffer.
    longName.name = std::string(300, 'n') + ".png";
    EXPECT_EQ(HOG::logoImagePath(longName, "en"), "/pc_logo/" + longName.name);
}

TEST(LogoGameStateTest, EachLogoStaysItsDurationThenTheMainMenu) {
    LogoWorld w("en");
    w.addList(kTwoLogos);
    w.addFile("/pc_logo/first.png", solidPng(64, 32));
    w.addFile("/pc_logo/second.png", solidPng(32, 32));
    HOG::LogoGameState* logo = w.start();
    ASSERT_EQ(logo->logos().size(), 2u);
    int frames = 0;
    // The bound of 1000 frames makes a logo that never ends fail the count below instead of
    // hanging the test.
    while (logo->current() == 0 && frames < 1000) {
        logo->update(0.125f);
        ++frames;
    }
    // The step of 0.125 is exact in binary, so no rounding blurs the limit: 24 frames give exactly
    // 3.0 and the logo stays, the 25th gives 3.125 and moves on. The elapsed time must exceed the
    // duration, not just reach it.
    EXPECT_EQ(frames, 25);  // just over 3 s
    frames = 0;
    while (logo->current() == 1 && frames < 1000) {
        logo->update(0.125f);
        ++frames;
    }
    // 32 frames give exactly 4.0 and the 33rd passes it. The 0.125 s by which the first logo
    // overran is not carried over, or 32 frames would do.
    EXPECT_EQ(frames, 33);  // just over 4 s
    // Moving past the last logo does not switch states in the same update; the next update finds
    // no logo left and does it.
    EXPECT_EQ(w.current(), "LogoGameState");
    // A dimmed value set by hand, so that the 1.0 read after the switch can only come from the
    // state being left.
    w.world.renderSystem().setFade(0.25f);
    logo->update(0.1f);  // returns at once after the switch, which unloaded the logos
    EXPECT_EQ(w.current(), "MainMenu");
    EXPECT_FALSE(logo->logosLoaded());
    EXPECT_TRUE(logo->logos().empty());
    EXPECT_EQ(w.world.renderSystem().getFade(), 1.0f);
}

TEST(LogoGameStateTest, EveryKeyAndButtonSkipsOnlyAfterItsThreshold) {
    struct Case {
        float duration;
        int esc;
        float earliest;  // the first elapsed time a release skips at; negative for never
    };
    const uint8_t inputs[] = {QX::Platform::VK::Escape, QX::Platform::VK::Return, QX::Platform::VK::Space,
                              QX::Platform::VK::LButton, QX::Platform::VK::RButton};
    // The threshold depends on the duration: 0.5 s for the logo of 3 s but 0.3 s for the one of
    // 0.9 s. The last case has no esc, so it must ignore every input.
    for (const Case c : {Case{3.0f, 1, 0.5f}, Case{0.9f, 1, 0.3f}, Case{3.0f, 0, -1.0f}}) {
        for (const uint8_t vk : inputs) {
            SCOPED_TRACE("duration " + std::to_string(c.duration) + " esc " + std::to_string(c.esc) + " input " +
                         std::to_string(vk));
            // A new world for each input starts the elapsed time at zero and leaves no key state
            // behind from the input before.
            LogoWorld w("en");
            w.addList("<root><l name=\"a.png\" duration=\"" + std::to_string(c.duration) + "\" esc=\"" +
                      std::to_string(c.esc) + "\"/><l name=\"b.png\" duration=\"5\"/></root>");
            w.addFile("/pc_logo/a.png", solidPng(8, 8));
            w.addFile("/pc_logo/b.png", solidPng(8, 8));
            HOG::LogoGameState* logo = w.start();
            // Step to just before the threshold: a release does nothing yet.
            const float before = c.earliest > 0 ? c.earliest - 0.05f : 0.6f;
            // The steps are 0.45 s for a threshold of 0.5, 0.25 s for 0.3, and 0.6 s for the logo
            // that cannot be skipped. The further 0.1 s below leads to 0.55, 0.35 and 0.7 s, all
            // short of the durations, so a change of logo can only come from the release.
            logo->update(before);
            w.release(vk);
            // A step of zero handles the input without moving the time.
            logo->update(0.0f);
            EXPECT_EQ(logo->current(), 0u);
            // Past it, the release moves to the next logo at once (never for a logo without esc).
            w.release(0);
            // The release has been cleared before this step; otherwise the step that crosses the
            // threshold could itself skip the logo, and the next check would prove nothing about a
            // new release.
            logo->update(0.1f);
            w.release(vk);
            logo->update(0.0f);
            EXPECT_EQ(logo->current(), c.earliest > 0 ? 1u : 0u);
            // Held down, nothing is released.
            w.release(0);
            logo->update(0.0f);
        }
    }
}

TEST(LogoGameStateTest, TheFadeRisesOverTheFirstSecondAndFallsOverTheLast) {
    struct Case {
        float elapsed;
        float fade;
    };
    // With a duration of 3 s, 0.5 s in gives 0.5 on the rise, 1.5 s is more than a second from
    // both ends and gives 1, and 2.75 s leaves 0.25 s and so gives 0.25.
    for (const Case c : {Case{0.5f, 0.5f}, Case{1.5f, 1.0f}, Case{2.75f, 0.25f}}) {
        HOG::LogoGameState::Logo logo;
        logo.duration = 3.0f;
        logo.elapsed = c.elapsed;
        EXPECT_FLOAT_EQ(HOG::LogoGameState::fadeOf(logo), c.fade) << c.elapsed;
    }
    {
        LogoWorld w("en");
        w.addList(R"(<root><l name="a.png" duration="3"/></root>)");
        w.addFile("/pc_logo/a.png", solidPng(8, 8));
        HOG::LogoGameState* logo = w.start();
        logo->update(0.5f);
        logo->render();
        EXPECT_FLOAT_EQ(w.world.renderSystem().getFade(), 0.5f);
        // Leaving restores full brightness.
        w.states.setState("MainMenu");
        EXPECT_EQ(w.world.renderSystem().getFade(), 1.0f);
    }
    {
        // A negative duration gives a negative product; the render system keeps it at 0.
        LogoWorld w("en");
        w.addList(R"(<root><l name="a.png" duration="-2"/></root>)");
        w.addFile("/pc_logo/a.png", solidPng(8, 8));
        HOG::LogoGameState* logo = w.start();
        logo->render();
        EXPECT_EQ(w.world.renderSystem().getFade(), 0.0f);
        w.states.setState("MainMenu");
    }
}

TEST(LogoGameStateTest, AWideLogoFillsTheScreenHeightCentredWithItsDecodedSize) {
    LogoWorld w("en");
    w.addList(R"(<root><l name="wide.png" duration="3"/><l name="odd.png" duration="3"/></root>)");
    w.addFile("/pc_logo/wide.png", solidPng(1024, 512));
    w.addFile("/pc_logo/odd.png", solidPng(300, 100));
    HOG::LogoGameState* logo = w.start();
    ASSERT_EQ(logo->logos().size(), 2u);
    const QX::Sprite* wide = logo->logos()[0].sprite;
    ASSERT_NE(wide, nullptr);
    // The height is scaled to the screen's 600, and 1024 x 512 is twice as wide as high, so the
    // width is 1200. Centring gives x = (800 - 1200) / 2 = -200, which cuts both sides equally.
    EXPECT_FLOAT_EQ(wide->size.x, 1200.0f);
    EXPECT_FLOAT_EQ(wide->size.y, 600.0f);
    EXPECT_FLOAT_EQ(wide->position.x, -200.0f);
    EXPECT_FLOAT_EQ(wide->position.y, 0.0f);
    // 300 x 100 is padded to 512 x 128; the frame keeps the picture only, so no padding shows.
    const QX::Sprite* odd = logo->logos()[1].sprite;
    ASSERT_NE(odd, nullptr);
    ASSERT_FALSE(odd->frames.empty());
    EXPECT_EQ(odd->frames[0], QX::Rect(0, 0, 300, 100));
    // The ratio comes from the picture and not from the padded texture: 300 x 100 is 3 to 1, so
    // 600 x 3 = 1800 and x = (800 - 1800) / 2 = -500. The padded 512 x 128 would give a width of
    // 2400.
    EXPECT_FLOAT_EQ(odd->size.x, 1800.0f);
    EXPECT_FLOAT_EQ(odd->size.y, 600.0f);
    EXPECT_FLOAT_EQ(odd->position.x, -500.0f);
}

TEST(LogoGameStateTest, LocalisedLogosComeFromTheLanguageFolder) {
    struct Case {
        const char* language;
        const char* path;
    };
    for (const Case c : {Case{"local", "/pc_localization/brand.png"}, Case{"en", "/pc_localization/en/brand.png"}}) {
        LogoWorld w(c.language);
        w.addList(R"(<root><l name="brand.png" duration="2" localized="1"/><l name="plain.png" duration="2"/></root>)");
        // The picture exists at this one path only, so a sprite for it proves that the right
        // folder was read. The plain logo beside it shows that the flag works per entry.
        w.addFile(c.path, solidPng(16, 16));
        w.addFile("/pc_logo/plain.png", solidPng(16, 16));
        HOG::LogoGameState* logo = w.start();
        ASSERT_EQ(logo->logos().size(), 2u) << c.language;
        EXPECT_NE(logo->logos()[0].sprite, nullptr) << c.language;
        EXPECT_NE(logo->logos()[1].sprite, nullptr) << c.language;
        // The bare file name resolves to the full localized path.
        EXPECT_EQ(w.world.files().fileSystem().fileName("default", "brand.png"), c.path);
    }
}

TEST(LogoGameStateTest, BadListsAndImages) {
    {
        // No list: logged, and the first update goes to the main menu.
        LogoWorld w("en");
        HOG::LogoGameState* logo = w.start();
        EXPECT_TRUE(w.log.contains("Failed to load logo.xml"));
        // A missing list still counts as loaded, just with no logos, which is why the first update
        // goes straight on to the main menu.
        EXPECT_TRUE(logo->logosLoaded());
        logo->update(0.016f);
        EXPECT_EQ(w.current(), "MainMenu");
    }
    {
        // A file that is not PNG shows nothing for its duration.
        LogoWorld w("en");
        w.addList(R"(<root><l name="text.png" duration="1"/></root>)");
        w.addFile("/pc_logo/text.png", "not a picture at all");
        HOG::LogoGameState* logo = w.start();
        ASSERT_EQ(logo->logos().size(), 1u);
        EXPECT_EQ(logo->logos()[0].sprite, nullptr);
        logo->update(0.5f);
        logo->render();
        // The timing and the fade run on without a sprite. In a logo of 1 s the rise and the fall
        // overlap, and the two are multiplied: halfway through, 0.5 x 0.5 = 0.25.
        EXPECT_FLOAT_EQ(w.world.renderSystem().getFade(), 0.25f);
        EXPECT_EQ(w.current(), "LogoGameState");
        w.states.setState("MainMenu");
    }
    {
        // A list that does not parse, and a listed file that is missing, stay fatal.
        LogoWorld w("en");
        w.addList("<root><l name=");
        // Built directly and not through start(), so that the exception comes straight out of
        // load() with no state manager in between.
        HOG::LogoGameState logo;
        EXPECT_THROW(logo.load(), QXTest::AssertionFailure);
    }
    {
        LogoWorld w("en");
        // The list itself parses here. Unlike a file that is present but is no PNG, a file that is
        // absent makes load() throw.
        w.addList(R"(<root><l name="absent.png" duration="1"/></root>)");
        HOG::LogoGameState logo;
        EXPECT_THROW(logo.load(), QXTest::AssertionFailure);
    }
}

TEST(LogoGameStateTest, LeavingReleasesEverySprite) {
    LogoWorld w("en");
    w.addList(kTwoLogos);
    w.addFile("/pc_logo/first.png", solidPng(8, 8));
    w.addFile("/pc_logo/second.png", solidPng(8, 8));
    HOG::LogoGameState* logo = w.start();
    ASSERT_EQ(logo->logos().size(), 2u);
    // Taken after loading, so it includes both logos' sprites; leaving must lower it by exactly
    // those two.
    const size_t before = QX::SpriteManager<QX::Sprite>::instance().count();
    w.world.renderSystem().setFade(0.3f);
    w.states.setState("MainMenu");
    EXPECT_EQ(QX::SpriteManager<QX::Sprite>::instance().count(), before - 2);
    EXPECT_EQ(w.world.renderSystem().getFade(), 1.0f);
    EXPECT_FALSE(logo->logosLoaded());
}

// A sound manager on OpenAL's loopback device over the world's files.
struct LoopbackSounds {
    LoopbackSounds() { QX::SoundDevice::setBackend(QX::SoundDevice::Backend::Loopback); }
    ~LoopbackSounds() {
        // Members are destroyed only after the destructor's body, so the manager is released by
        // hand to be gone before the backend changes back.
        manager.reset();
        QX::SoundDevice::setBackend(QX::SoundDevice::Backend::Default);
    }
    // The instances of the named sound that play now.
    int playing(const std::string& name) {
        int n = 0;
        // Handle 0 stands for no sound, so the search starts at 1. A slot may hold no sound or a
        // sound without a buffer, so both are tested before the name is read.
        for (unsigned int handle = 1; handle < unsigned(QX::SoundManager::kHandleSlots); ++handle) {
            const QX::Sound* s = manager->sound(handle);
            if (s && s->buffer && s->buffer->name == name && manager->isPlaying(handle)) ++n;
        }
        return n;
    }
    std::unique_ptr<QX::SoundManager> manager = std::make_unique<QX::SoundManager>();
};

TEST(LogoGameStateTest, ALogoPlaysItsSoundOnceAsItAppearsAndAMissingOneIsLogged) {
    LogoWorld w("en");
    // Declared after the world, so the sound manager is destroyed while the files it reads from
    // still exist.
    LoopbackSounds sounds;
    w.addList(
        R"(<root><logo name="first.png" duration="1" sound="sting_ogg"/>)"
        R"(<logo name="second.png" duration="1" sound="absent_ogg"/><logo name="third.png" duration="1"/></root>)");
    for (const char* name : {"first", "second", "third"})
        w.addFile(std::string("/pc_logo/") + name + ".png", solidPng(8, 8));
    w.world.files().addFile("sting_ogg", QXTest::oggTone(44100 * 3));
    HOG::LogoGameState* logo = w.start();
    ASSERT_EQ(logo->logos().size(), 3u);
    EXPECT_EQ(logo->logos()[0].sound, "sting_ogg");
    EXPECT_EQ(sounds.playing("sting_ogg"), 0);  // not before the logo's first frame

    logo->update(0.25f);
    const unsigned int handle = logo->logos()[0].soundHandle;
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(sounds.playing("sting_ogg"), 1);
    // Three more steps bring the elapsed time to exactly 1.0, which does not exceed the duration,
    // so the first logo is still showing.
    for (int frame = 0; frame < 3; ++frame) logo->update(0.25f);
    EXPECT_EQ(logo->current(), 0u);
    EXPECT_EQ(sounds.playing("sting_ogg"), 1);  // once, however many frames the logo stays
    // An unchanged handle shows that the later frames did not start the sound again.
    EXPECT_EQ(logo->logos()[0].soundHandle, handle);

    while (logo->current() == 0) logo->update(0.25f);
    logo->update(0.25f);  // the second logo's first frame: its sound is missing
    EXPECT_EQ(logo->current(), 1u);
    // The flag records that the start was attempted, not that it succeeded: it is set for a
    // missing sound and, further down, for a logo that names none.
    EXPECT_TRUE(logo->logos()[1].soundStarted);
    EXPECT_TRUE(w.log.contains("Sound not found absent_ogg"));
    sounds.manager->update();
    EXPECT_EQ(sounds.playing("absent_ogg"), 0);
    EXPECT_EQ(sounds.playing("sting_ogg"), 1);  // the sting rings on into the next logo
    while (logo->current() == 1) logo->update(0.25f);
    logo->update(0.25f);
    EXPECT_TRUE(logo->logos()[2].soundStarted);
    EXPECT_EQ(logo->logos()[2].soundHandle, 0u);  // a logo without a sound stays silent
}

}  // namespace
