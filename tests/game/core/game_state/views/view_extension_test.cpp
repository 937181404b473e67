// The view extension's base: defaults, the suspension test, and the messages and script calls of
// setSuspended and finish as a recording listener sees them; the diagonal-drawing test extension.
#include "game/core/game_state/views/view_extension.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "files/config_manager.h"
#include "game/core/game_state/services/game_lua_state.h"
#include "game/core/game_state/services/game_message.h"
#include "game/core/game_state/services/game_message_dispatcher.h"
#include "game/core/game_state/views/test_view_extension.h"
#include "platform/recording_render_device.h"
#include "render/vertex_layout.h"
#include "support/memory_file_reader.h"
#include "support/sprite_fixtures.h"
#include "support/test_support.h"

using HOG::GameMessageType;
using HOG::IViewExtension;
using HOG::TestViewExtension;

namespace {

// Writes down each message and script call in the order they happen.
class Recorder : public HOG::GameMessageListener, public HOG::ViewExtensionHost {
public:
    // The bus gets its listener before this object becomes the installed host, because an
    // extension reaches the bus through the host. From then on each message and script call lands
    // in the same event list.
    explicit Recorder(const IViewExtension* watched) : mWatched(watched) {
        mBus.addListener(this);
        install(this);
    }
    // Uninstalling keeps a later test from calling into a destroyed recorder, and lets the test
    // without a host rely on finding none installed.
    ~Recorder() override { install(nullptr); }

    // An entry starts with the message's number. Only ViewExtensionChanged spells out which
    // extension it carries; other types get a suffix just when they carry one, so an expected
    // plain "28" or "29" also demands an empty extension field.
    void onGameMessage(const HOG::GameMessage& message) override {
        std::string entry = std::to_string(static_cast<uint32_t>(message.type));
        if (message.type == GameMessageType::ViewExtensionChanged) {
            // The watched pointer is compared first, so it must not be null: otherwise a message
            // without an extension would read "(ext)" instead of "(null)".
            entry += message.extension == mWatched ? "(ext)" : message.extension ? "(other)" : "(null)";
        } else if (message.extension) {
            entry += "(payload)";
        }
        // Messages and script calls share this one vector, which is what lets a test compare the
        // order between the two kinds.
        events.push_back(entry);
    }
    HOG::GameMessageDispatcher* messageBus() override { return &mBus; }
    void callScriptFunction(const std::string& name) override { events.push_back("script " + name); }
    // Views are told apart by address alone and never read, so a made-up owner pointer is enough.
    // A view other than the owner gets -1.
    int32_t viewIdOf(const HOG::View& view) const override { return &view == ownerView ? ownerId : -1; }
    bool isLocked() const override { return false; }
    // Locks and sounds are recorded too, so an unexpected one would break the exact comparison of
    // the event lists.
    void addLockTime(float seconds) override { events.push_back("lock " + std::to_string(seconds)); }
    float lockTime() const override { return 0.0f; }
    int32_t currentDifficulty() const override { return 0; }
    void playEventSound(uint32_t type) override { events.push_back("sound " + std::to_string(type)); }

    // Any address stands for the owner: the extension only hands it back to its host.
    const HOG::View* ownerView = reinterpret_cast<const HOG::View*>(&mBus);
    // This number ends up in the name of the finish script, hence the 12 in
    // __GeneratedL12_onViewExtensionFinished.
    int32_t ownerId = 12;
    std::vector<std::string> events;

private:
    // Used for comparison only; the recorder neither owns the extension nor reads from it.
    const IViewExtension* mWatched;
    HOG::GameMessageDispatcher mBus;
};

// The hidden-object scene's kind of extension: its own part of suspension is always false.
class NeverSuspended : public TestViewExtension {
public:
    // This replaces the part that TestViewExtension takes from suspendable. Setting suspendable
    // and the request, as finish does, therefore cannot make this kind suspended.
    bool isSuspended() const override { return false; }
    int32_t getType() const override { return kTypeHiddenObjectScene; }
};

// The tables below fill these by position: {true, false, true} is suspendable, not requested to
// suspend, with hint skip enabled.
struct Flags {
    bool suspendable;
    bool suspendRequest;
    bool hintSkipEnabled;
};

}  // namespace

TEST(ViewExtensionTest, StartsWithTheBaseFieldsAndDefaults) {
    TestViewExtension extension;
    EXPECT_EQ(extension.owner, nullptr);
    EXPECT_FALSE(extension.skipRequested);
    EXPECT_TRUE(extension.hintSkipEnabled);
    EXPECT_FALSE(extension.suspendable);
    EXPECT_FALSE(extension.finished);
    // The request is already set on a new extension. It is the false suspendable above that keeps
    // it from being suspended, so setting that one flag is enough to make it start suspended.
    EXPECT_TRUE(extension.suspendRequest);
    EXPECT_EQ(extension.getType(), IViewExtension::kTypeMinigame);
    EXPECT_EQ(extension.getBriefing(), nullptr);
    // The input record is the hub's; the default never reads it, so any storage stands for it.
    alignas(16) const unsigned char input[64] = {};
    EXPECT_EQ(extension.onMouse(*reinterpret_cast<const HOG::InputSnapshot*>(input)), IViewExtension::kInputNotTaken);
}

TEST(ViewExtensionTest, SuspendedNeedsTheExtensionsOwnPartAndTheRequest) {
    // The expected results follow two rules: suspended means suspendable and requested, and an
    // extension announces itself when it is not suspended and hint skip is enabled. For example
    // {true, true, false} is suspended and silent, while {false, false, false} runs but is silent
    // for want of hint skip.
    const struct {
        Flags flags;
        bool suspended;
        bool announces;
    } cases[] = {
        {{false, false, true}, false, true}, {{false, true, true}, false, true},    {{true, false, true}, false, true},
        {{true, true, true}, true, false},   {{false, false, false}, false, false}, {{true, true, false}, true, false},
    };
    for (const auto& c : cases) {
        TestViewExtension extension;
        extension.suspendable = c.flags.suspendable;
        extension.suspendRequest = c.flags.suspendRequest;
        extension.hintSkipEnabled = c.flags.hintSkipEnabled;
        // The extension's own part follows suspendable and ignores the request; only suspended()
        // joins the two.
        EXPECT_EQ(extension.isSuspended(), c.flags.suspendable);
        EXPECT_EQ(extension.suspended(), c.suspended) << c.flags.suspendable << c.flags.suspendRequest;
        EXPECT_EQ(extension.announcesItself(), c.announces) << c.flags.suspendable << c.flags.suspendRequest;
    }
    // An extension made suspendable by its settings starts suspended.
    TestViewExtension configured;
    // The request is left at its default of true, so this one flag completes the condition.
    configured.suspendable = true;
    EXPECT_TRUE(configured.suspended());
}

TEST(ViewExtensionTest, AnnouncingSendsMessage14WithOrWithoutTheExtension) {
    TestViewExtension extension;
    Recorder recorder(&extension);
    extension.announceActive();
    extension.announceInactive();
    // The number 14 is ViewExtensionChanged. Both announcements send it, and a null extension is
    // what says that none is current.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"14(ext)", "14(null)"}));
}

TEST(ViewExtensionTest, SetSuspendedMessageSequences) {
    // Resuming sends 14(ext) first if the extension was suspended, whatever hint skip says, then
    // 28, then 14(ext) again if it now announces itself. Suspending sends 14(null) first if it was
    // running, then 29, then 14(ext) if it still announces itself. A non-suspendable extension
    // keeps running through a suspend request, so it gets all three: 14(null), 29, 14(ext).
    const struct {
        const char* what;
        Flags flags;
        bool suspend;
        std::vector<std::string> events;
    } cases[] = {
        {"resume a non-suspendable one", {false, true, true}, false, {"28", "14(ext)"}},
        {"resume a suspended one: announced twice", {true, true, true}, false, {"14(ext)", "28", "14(ext)"}},
        {"resume a suspended one without hint skip", {true, true, false}, false, {"14(ext)", "28"}},
        {"resume a running one again", {true, false, true}, false, {"28", "14(ext)"}},
        {"suspend a running suspendable one", {true, false, true}, true, {"14(null)", "29"}},
        {"suspend a non-suspendable one", {false, false, true}, true, {"14(null)", "29", "14(ext)"}},
        {"suspend a suspended one again", {true, true, true}, true, {"29"}},
        {"resume without hint skip, not suspendable", {false, true, false}, false, {"28"}},
    };
    for (const auto& c : cases) {
        TestViewExtension extension;
        extension.suspendable = c.flags.suspendable;
        extension.suspendRequest = c.flags.suspendRequest;
        extension.hintSkipEnabled = c.flags.hintSkipEnabled;
        // Created after the extension, so it is destroyed first and the extension never outlives
        // its installed host by accident of order within the loop body.
        Recorder recorder(&extension);
        extension.setSuspended(c.suspend);
        EXPECT_EQ(recorder.events, c.events) << c.what;
        // The request takes the argument's value even where the extension cannot be suspended;
        // only the result of suspended() differs there.
        EXPECT_EQ(extension.suspendRequest, c.suspend) << c.what;
    }
}

TEST(ViewExtensionTest, FinishRunsTheOwnersScriptThenStaysSuspended) {
    const std::string script = "script __GeneratedL12_onViewExtensionFinished";
    // Finishing runs the script, makes the extension suspendable, requests suspension and last
    // announces that none is current. For the resumed case {true, false, true} the suspend step
    // adds 14(null) before 29 because the extension was running. For {false, true, true} that
    // message is absent: suspendable is set first, so the extension already counts as suspended
    // when the request arrives.
    const struct {
        const char* what;
        Flags flags;
        std::vector<std::string> events;
    } cases[] = {
        {"a never-resumed minigame", {true, true, true}, {script, "29", "14(null)"}},
        {"a resumed minigame", {true, false, true}, {script, "14(null)", "29", "14(null)"}},
        {"a never-suspendable one: made suspendable before the request",
         {false, true, true},
         {script, "29", "14(null)"}},
        {"a never-suspendable one resumed by a script", {false, false, true}, {script, "14(null)", "29", "14(null)"}},
    };
    for (const auto& c : cases) {
        TestViewExtension extension;
        extension.suspendable = c.flags.suspendable;
        extension.suspendRequest = c.flags.suspendRequest;
        extension.hintSkipEnabled = c.flags.hintSkipEnabled;
        Recorder recorder(&extension);
        // The cast only satisfies the field's type. The pointer goes back to viewIdOf, which
        // compares it and answers 12.
        extension.owner = const_cast<HOG::View*>(recorder.ownerView);
        extension.finish();
        EXPECT_EQ(recorder.events, c.events) << c.what;
        EXPECT_TRUE(extension.suspendable) << c.what;
        EXPECT_TRUE(extension.suspendRequest) << c.what;
        EXPECT_TRUE(extension.suspended()) << c.what;
        EXPECT_FALSE(extension.announcesItself()) << c.what;

        // A second finish runs the script again and sends 29 and 14 (null) again.
        recorder.events.clear();
        extension.finish();
        // The first finish leaves suspendable and the request both true, so every case now starts
        // suspended and the sequence no longer depends on the flags in the table.
        EXPECT_EQ(recorder.events, (std::vector<std::string>{script, "29", "14(null)"})) << c.what;
    }
}

TEST(ViewExtensionTest, FinishReachesTheOwnersFunctionInTheGamesScriptState) {
    // A host that hands script calls to the game's script state, as the game's own does.
    class ScriptHost : public HOG::ViewExtensionHost {
    public:
        explicit ScriptHost(HOG::GameLuaState& state) : mState(state) { install(this); }
        ~ScriptHost() override { install(nullptr); }
        // Without a bus no message can be delivered, so this test sees the script call alone;
        // finish has to cope with the null.
        HOG::GameMessageDispatcher* messageBus() override { return nullptr; }
        void callScriptFunction(const std::string& name) override { mState.callFunction(name); }
        // Must match the 31 in the script function's name below, or the call would miss the
        // function and the count would stay 0.
        int32_t viewIdOf(const HOG::View&) const override { return 31; }
        bool isLocked() const override { return false; }
        void addLockTime(float) override {}
        float lockTime() const override { return 0.0f; }
        int32_t currentDifficulty() const override { return 0; }
        void playEventSound(uint32_t) override {}

    private:
        // Held by reference, so the state has to outlive the host. The test declares the state
        // first for that reason.
        HOG::GameLuaState& mState;
    };
    QXTest::MemoryFileSystem files;
    files.addFile("views.lua",
                  "function __GeneratedL31_onViewExtensionFinished() finishedCount = (finishedCount or 0) + 1 end\n"
                  "function readCount() return finishedCount or 0 end");
    HOG::GameLuaState state;
    state.init();
    // The function must be defined before finish calls it, so a failed script run ends the test
    // here.
    ASSERT_EQ(state.runScriptFile("views.lua"), 0);
    ScriptHost host(state);
    TestViewExtension extension;
    // Any non-null address serves as owner, since this host answers 31 without looking at the
    // view.
    extension.owner = reinterpret_cast<HOG::View*>(&extension);
    extension.finish();
    extension.finish();
    // The counter goes from nil to 1 to 2: finish has no guard against a second run, and both
    // calls reach the script.
    EXPECT_EQ(state.callIntFunction("readCount"), 2);
}

TEST(ViewExtensionTest, FinishWithoutAnOwnerLogsAndSkipsOnlyTheScript) {
    QXTest::LogCapture log;
    TestViewExtension extension;
    // Together with the default request this makes the extension start suspended, which is why no
    // 14(null) comes before the 29 below.
    extension.suspendable = true;
    Recorder recorder(&extension);
    extension.finish();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"29", "14(null)"}));
    EXPECT_TRUE(log.contains("View extension finished without an owner view"));
    EXPECT_TRUE(extension.suspended());
}

TEST(ViewExtensionTest, WithoutAHostNothingIsSentAndTheFlagsStillChange) {
    // The host is global state, so this precondition depends on earlier tests having uninstalled
    // theirs.
    ASSERT_EQ(HOG::ViewExtensionHost::installed(), nullptr);
    TestViewExtension extension;
    // A non-null owner takes finish past its missing-owner case, leaving the absent host as the
    // only thing lacking.
    extension.owner = reinterpret_cast<HOG::View*>(&extension);
    extension.setSuspended(false);
    EXPECT_FALSE(extension.suspendRequest);
    extension.finish();
    EXPECT_TRUE(extension.suspendable);
    EXPECT_TRUE(extension.suspendRequest);
}

TEST(ViewExtensionTest, AnExtensionThatIsNeverSuspendedByItselfIsAnnouncedAfterFinishing) {
    // The one suspension test holds for every kind: the hidden-object scene's own part is false, so
    // it stays current and keeps getting clicks after its last item.
    NeverSuspended extension;
    Recorder recorder(&extension);
    extension.owner = const_cast<HOG::View*>(recorder.ownerView);
    extension.finish();
    EXPECT_FALSE(extension.suspended());
    EXPECT_TRUE(extension.announcesItself());
    // The extension runs both before and after the request, so the suspend step sends 14(null), 29
    // and 14(ext). Finish then adds its own closing 14(null), which makes the last message say
    // that none is current although announcesItself() is still true.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"script __GeneratedL12_onViewExtensionFinished", "14(null)",
                                                         "29", "14(ext)", "14(null)"}));
}

TEST(ViewExtensionTest, FinishedFunctionNameCarriesTheViewId) {
    EXPECT_EQ(IViewExtension::finishedFunctionName(0), "__GeneratedL0_onViewExtensionFinished");
    // The largest 32-bit value shows that the id is printed as unsigned decimal, without a minus
    // sign.
    EXPECT_EQ(IViewExtension::finishedFunctionName(4294967295u), "__GeneratedL4294967295_onViewExtensionFinished");
}

TEST(TestViewExtensionTest, DrawsTheDiagonalsOfTheConfiguredScreen) {
    // A resolution other than the window's client size, so the lines follow the configuration.
    QX::ConfigManager config(QXTest::platformOfSize({800, 600}), "en");
    QXTest::RecordingFrame frame;
    TestViewExtension extension;
    // Only draws after this index are counted, so anything the frame recorded while starting does
    // not matter.
    const size_t start = frame.device().draws.size();
    extension.render();
    // Flushed before the records are read, so that lines still waiting in the render system are
    // counted.
    frame.renderSystem().flush();
    const auto& draws = frame.device().draws;
    ASSERT_EQ(draws.size() - start, 2u);
    // Each row is x and y of the start, then x and y of the end. With 800 by 600 the second line
    // runs from (0, 600) to (800, 0).
    const float expected[2][4] = {{0, 0, 800, 600}, {0, 600, 800, 0}};
    for (size_t i = 0; i < 2; ++i) {
        const auto& draw = draws[start + i];
        EXPECT_EQ(draw.type, QX::Platform::PrimitiveType::LineList);
        QX::Vertex v[2];
        // The recorded vertices are raw bytes. The size must equal exactly two vertices before the
        // copy, or the copy could read past the end.
        ASSERT_EQ(draw.vertices.size(), sizeof v);
        std::memcpy(v, draw.vertices.data(), sizeof v);
        EXPECT_EQ(v[0].x, expected[i][0]) << i;
        EXPECT_EQ(v[0].y, expected[i][1]) << i;
        EXPECT_EQ(v[1].x, expected[i][2]) << i;
        EXPECT_EQ(v[1].y, expected[i][3]) << i;
    }
}

TEST(TestViewExtensionTest, DrawsNothingWithoutARenderSystem) {
    TestViewExtension extension;
    // No recording frame exists here, so there is nothing to draw to. The calls pass by returning
    // without a crash.
    extension.render();
    extension.update(0.1f);
    extension.reset();
    extension.onLoad();
    extension.onUnload();
    extension.onDeactivate();
    extension.loadConfig("unused.lua");
    EXPECT_EQ(extension.getType(), IViewExtension::kTypeMinigame);
}
