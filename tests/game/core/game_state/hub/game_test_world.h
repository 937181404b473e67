// A world for the game hub's tests: the engine parts it reaches (files, the recording render device,
// sprites, scripted mouse and keyboard), fake views behind the view seam, and recording stand-ins for
// the saved game, the streamer and the transition effects.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/core/game_state/hub/game.h"
#include "game/core/game_state/saves/profile_options.h"
#include "game/core/game_state/services/game_view_access.h"
#include "game/core/game_state/views/view_effect.h"
#include "game/core/game_state/views/view_extension.h"
#include "input/input_manager_win_mac.h"
#include "platform/sdl/keyboard.h"
#include "platform/sdl/mouse.h"
#include "script/lex_binder.h"
#include "support/scene_world.h"
#include "support/test_support.h"

namespace HOG::Testing {

using Journal = std::vector<std::string>;

// Stands in for a trigger by address alone: findTrigger hands it out cast to IBaseAreaTrigger*,
// and the other trigger methods cast it back. It shares nothing with that interface, so calling a
// method through the cast pointer is undefined; go through the view seam.
struct FakeTrigger {
    uint32_t id = 0;
    bool enabled = true;
};

// A view as the hub sees it through the seam.
struct FakeView {
    explicit FakeView(std::string viewName = {}, int32_t viewId = 0, int32_t viewType = GameViewAccess::kLocation)
        : name(std::move(viewName)), id(viewId), type(viewType) {}

    std::string name;
    int32_t id = 0;
    int32_t type = GameViewAccess::kLocation;
    QX::Rect rect{0.0f, 0.0f, 1024.0f, 768.0f};
    bool loaded = true;
    bool active = true;
    bool closesOnOutsideClick = false;
    // What processInput returns when no extension takes the input.
    int32_t inputResult = 0;
    int32_t hotSpotCursor = -1;  // the cursor of the hot spot under the pointer, as the view sets it; -1: none
    // Borrowed, like scene below: the test keeps both alive for as long as the view is in use.
    IViewExtension* extension = nullptr;
    AE::ISceneNode* scene = nullptr;
    // findTrigger returns pointers into this vector, so add the triggers before the game can hold
    // one; growth may move them.
    std::vector<FakeTrigger> triggers;
};

// The handle is the fake's address under another type, valid only for the fakeOf overloads to turn
// back. Code that treats it as a real View, or a real View given to fakeOf, reads the wrong memory
// layout.
inline View* handleOf(FakeView& view) { return reinterpret_cast<View*>(&view); }
inline FakeView& fakeOf(View& view) { return *reinterpret_cast<FakeView*>(&view); }
inline const FakeView& fakeOf(const View& view) { return *reinterpret_cast<const FakeView*>(&view); }

// Notes every view operation in the journal; drawing also leaves a marker among the device's calls
// so its place between the stencil calls can be read.
class FakeViewAccess : public GameViewAccess {
public:
    FakeViewAccess(Journal& journal, QX::Platform::RecordingRenderDevice& device)
        : mJournal(journal), mDevice(device) {}

    int32_t id(const View& view) const override { return fakeOf(view).id; }
    const std::string& name(const View& view) const override { return fakeOf(view).name; }
    int32_t type(const View& view) const override { return fakeOf(view).type; }
    bool isLoaded(const View& view) const override { return fakeOf(view).loaded; }
    bool isActive(const View& view) const override { return fakeOf(view).active; }
    QX::Rect rect(const View& view) const override { return fakeOf(view).rect; }
    // Left and top edges are inside, right and bottom are outside: with the default rect x = 1023
    // is a hit and x = 1024 is not.
    bool containsPoint(const View& view, int32_t x, int32_t y) const override {
        const QX::Rect& r = fakeOf(view).rect;
        return float(x) >= r.left && float(x) < r.right && float(y) >= r.top && float(y) < r.bottom;
    }
    bool closesOnOutsideClick(const View& view) const override { return fakeOf(view).closesOnOutsideClick; }

    void update(View& view, float) override { note("update " + fakeOf(view).name); }
    // Written to both logs: the journal gives the order among view operations, the device's calls
    // the order among draw calls. Nothing ties a position in one log to a position in the other.
    void render(View& view) override {
        note("render " + fakeOf(view).name);
        mDevice.calls.push_back("view " + fakeOf(view).name);
    }
    // Leaves its mark in the device's calls alone, so counting journal lines will not find it.
    void renderWindow(View& view) override { mDevice.calls.push_back("window " + fakeOf(view).name); }
    int32_t processInput(View& view, const InputSnapshot& input) override {
        FakeView& fake = fakeOf(view);
        // The line reads, for example, "processInput L1 110,100 pressed"; a test matching it has
        // to include the suffixes.
        note("processInput " + fake.name + " " + std::to_string(input.x) + "," + std::to_string(input.y) +
             (input.leftPressed ? " pressed" : "") + (input.leftReleased ? " released" : ""));
        // Done before the extension is asked, so the cursor is set even when the extension takes
        // the input. Cursor 0 is a valid choice, only negative values skip this, and without a
        // game there is nothing to set.
        if (fake.hotSpotCursor >= 0)
            if (Game* game = Game::instancePtr()) game->setCursor(fake.hotSpotCursor);
        // The view asks its extension first.
        if (fake.extension && !fake.extension->suspended()) {
            // Any answer but kInputNotTaken is final. A suspended extension is passed over, and
            // the view's own inputResult is used.
            const int32_t result = fake.extension->onMouse(input);
            if (result != IViewExtension::kInputNotTaken) return result;
        }
        return fake.inputResult;
    }
    // Leaves the fake's active flag as it was; a test that needs isActive to change sets the field
    // itself. The same holds for deactivate.
    void activate(View& view) override { note("activate " + fakeOf(view).name); }
    void deactivate(View& view) override { note("deactivate " + fakeOf(view).name); }
    AE::ISceneNode* scene(View& view) override { return fakeOf(view).scene; }
    void stopScene(View& view) override { note("stopScene " + fakeOf(view).name); }
    IViewExtension* extension(View& view) override { return fakeOf(view).extension; }
    // The first trigger with the id wins; an unknown id gives null.
    IBaseAreaTrigger* findTrigger(View& view, uint32_t triggerId) override {
        for (FakeTrigger& trigger : fakeOf(view).triggers)
            if (trigger.id == triggerId) return reinterpret_cast<IBaseAreaTrigger*>(&trigger);
        return nullptr;
    }
    // Not journaled: the test reads the result from the FakeTrigger's enabled field.
    void setTriggerEnabled(IBaseAreaTrigger& trigger, bool enabled) override {
        reinterpret_cast<FakeTrigger&>(trigger).enabled = enabled;
    }
    void takeObject(View& view, IBaseAreaTrigger& trigger) override {
        note("takeObject " + fakeOf(view).name + " " + std::to_string(reinterpret_cast<FakeTrigger&>(trigger).id));
    }
    // A null trigger is accepted and written as "none", so a drop on no trigger of L1, not
    // immediate, reads "dropObject L1 none 0".
    void dropObject(View& view, IBaseAreaTrigger* trigger, bool immediately) override {
        note("dropObject " + fakeOf(view).name + " " +
             (trigger ? std::to_string(reinterpret_cast<FakeTrigger*>(trigger)->id) : std::string("none")) +
             (immediately ? " 1" : " 0"));
    }

private:
    void note(std::string line) { mJournal.push_back(std::move(line)); }
    Journal& mJournal;
    QX::Platform::RecordingRenderDevice& mDevice;
};

// Answers come from the public fields, which a test may change at any time; the plain queries
// leave no journal line.
class FakePersistence : public GamePersistence {
public:
    explicit FakePersistence(Journal& journal) : mJournal(journal) {}
    void loadProfiles() override { mJournal.push_back("loadProfiles"); }
    Profile* currentProfile() override { return profile; }
    // Depends on hasProfile and not on the profile pointer, so a test can supply options while
    // currentProfile still returns null.
    const ProfileOptions* currentOptions() override { return hasProfile ? &options : nullptr; }
    void applyVolumes() override { mJournal.push_back("applyVolumes"); }
    // The attempt is journaled whether or not it succeeds; by default it reports failure.
    bool loadGame() override {
        mJournal.push_back("loadGame");
        return savedGameLoads;
    }
    bool saveGame() override {
        mJournal.push_back("saveGame");
        return true;
    }
    void saveProfileOptions() override { mJournal.push_back("saveProfileOptions"); }
    bool takeNewGameFlag() override { return false; }
    void setGameCompleted() override { mJournal.push_back("setGameCompleted"); }

    bool hasProfile = false;
    bool savedGameLoads = false;
    ProfileOptions options;
    // The current profile the game's parts are given (none by default).
    Profile* profile = nullptr;

private:
    Journal& mJournal;
};

// Loads nothing, so a fake view's loaded flag stays as the test set it. Locking is left to the
// base class; a test that needs to see it overrides lock and unlock.
class FakeStreamer : public ViewStreamerControl {
public:
    explicit FakeStreamer(Journal& journal) : mJournal(journal) {}
    void start() override { mJournal.push_back("streamer start"); }
    void stop() override { mJournal.push_back("streamer stop"); }
    void pause() override { mJournal.push_back("streamer pause"); }
    void resume() override { mJournal.push_back("streamer resume"); }

private:
    Journal& mJournal;
};

// Lifecycle calls go to the journal and drawing calls to the device, each prefixed with the
// effect's name, as in "fadeIn start". Its time stays at 0 and it never reports itself active,
// whatever was called.
class FakeEffect : public ViewEffect {
public:
    FakeEffect(std::string name, Journal& journal, QX::Platform::RecordingRenderDevice& device)
        : mName(std::move(name)), mJournal(journal), mDevice(device) {}
    void init() override { note("init"); }
    void start() override { note("start"); }
    void stop() override { note("stop"); }
    void update(float) override { note("update"); }
    void beginView() override { mDevice.calls.push_back(mName + " beginView"); }
    void endView() override { mDevice.calls.push_back(mName + " endView"); }
    void render() override { mDevice.calls.push_back(mName + " render"); }
    float getDuration() const override { return duration; }
    float getTime() const override { return 0.0f; }
    bool isActive() const override { return false; }

    float duration = 0.0f;

private:
    void note(const std::string& what) { mJournal.push_back(mName + " " + what); }
    std::string mName;
    Journal& mJournal;
    QX::Platform::RecordingRenderDevice& mDevice;
};

// Keeps the message types it hears, by number.
class MessageRecorder : public GameMessageListener {
public:
    void onGameMessage(const GameMessage& message) override { types.push_back(static_cast<uint32_t>(message.type)); }
    std::vector<uint32_t> types;
};

// Supplies no input of its own: the state passed in is left untouched. Scripted positions and
// buttons come from mouseAt, which writes to the device directly.
class StillMouse : public QX::Platform::MouseSource {
public:
    bool read(QX::Platform::MouseState&) override { return false; }
    void cursorPosition(int& x, int& y) override { x = y = 0; }
};

class NoKeys : public QX::Platform::KeySource {
public:
    void readKeyTable(uint8_t table[256]) override { std::fill(table, table + 256, uint8_t{0}); }
};

// The engine parts, then the fakes, then the game built over them.
class GameTestWorld {
public:
    GameTestWorld() : input(nullptr) {
        world.addImage(Game::kLoadingImage, 32, 32);
        // The mouse device is fetched after this call and remains the input manager's; the pointer
        // is borrowed.
        input.startDevices(&mouseSource, &keySource);
        mouse = input.mouse();
    }

    // Hands out raw pointers to this world's members and a lookup that captures this, so the world
    // must stay in place and outlive the game. A test may replace single seams before building its
    // own game.
    GameSeams seams() {
        GameSeams result;
        result.persistence = &persistence;
        result.streamer = &streamer;
        result.views = &views;
        result.fadeIn = &fadeIn;
        result.fadeOut = &fadeOut;
        result.findViewByName = [this](const std::string& name) -> View* {
            // The list is read at each lookup, so views added after the game was built are found
            // too. The first of two equal names wins.
            for (FakeView* view : viewList)
                if (view->name == name) return handleOf(*view);
            return nullptr;
        };
        return result;
    }

    // Builds and loads the game with the fakes; the bus gets a recorder.
    Game& makeGame() {
        game = std::make_unique<Game>(seams());
        game->load();
        // Added after load, so messages delivered during loading are not recorded.
        game->messageBus()->addListener(&messages);
        return *game;
    }

    // Needs a game already made. The view is not added to viewList, so a lookup by name misses it
    // unless the test adds it there as well.
    void push(FakeView& view) { game->pushViewForTest(handleOf(view)); }

    // The devices move on one frame: the buttons given are down now.
    void mouseAt(int x, int y, bool left = false, bool right = false) {
        // The old buttons must be saved before the new ones are written, since a press or release
        // is the difference between the two frames. A click therefore takes two calls:
        // mouseAt(110, 100, true), then mouseAt(110, 100), with a game update after each.
        mouse->previousLeftButton = mouse->leftButton;
        mouse->previousRightButton = mouse->rightButton;
        mouse->leftButton = left ? 0x80 : 0;
        mouse->rightButton = right ? 0x80 : 0;
        mouse->x = x;
        mouse->y = y;
        // The press point moves only on a press: after a press at 110,100, a call with no button
        // at 300,100 leaves it at 110,100.
        if (mouse->leftPressed() || mouse->rightPressed()) {
            mouse->pressX = x;
            mouse->pressY = y;
        }
    }

    // Compares whole lines: "update L1" does not count "update L10".
    size_t count(const std::string& line) const { return size_t(std::count(journal.begin(), journal.end(), line)); }

    QXTest::LogCapture log;
    QXTest::SceneWorld world;
    QX::LexBindedFunctionManager actions;
    // Both sources are declared before the input manager that is given their addresses, so they
    // are destroyed after it.
    StillMouse mouseSource;
    NoKeys keySource;
    QX::InputManager input;
    QX::MouseDevice* mouse = nullptr;
    // Declared ahead of the fakes, which keep references to it and, in part, to the world's
    // device.
    Journal journal;
    FakeViewAccess views{journal, world.device()};
    FakePersistence persistence{journal};
    FakeStreamer streamer{journal};
    FakeEffect fadeIn{"fadeIn", journal, world.device()};
    FakeEffect fadeOut{"fadeOut", journal, world.device()};
    // Not owned: the test adds its views here for lookup by name.
    std::vector<FakeView*> viewList;
    MessageRecorder messages;
    // Declared last so it is destroyed first, while the seams, devices and message recorder it was
    // given still exist. A test that passes the game parts living outside this world resets it
    // earlier.
    std::unique_ptr<Game> game;
};

}  // namespace HOG::Testing
