// A test-only player inside the program: runs a script of input steps and waits frame by frame, feeding
// the input devices in place of the window's mouse and keyboard, and writes screenshots and a report.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/vector2.h"
#include "game/core/game_application.h"
#include "platform/sdl/keyboard.h"
#include "platform/sdl/mouse.h"

namespace HOG {

struct PlayerStep {
    enum class Kind {
        Click,
        Drag,
        Press,
        Release,
        Move,
        RightClick,
        Solve,
        Key,
        Type,
        WaitState,
        WaitWidget,
        WaitView,
        WaitItem,
        WaitCursor,
        WaitTrigger,
        WaitValue,
        WaitCutScene,
        WaitExit,
        Shot,
        Sleep,
        Tutorial
    };
    Kind kind = Kind::Sleep;
    int line = 0;
    // The points of a click or a drag, in virtual-screen pixels; a trigger's id, enabled and dead
    // flags; a view value's index and the value.
    std::vector<int> numbers;
    // The key, the typed text, the awaited name (the view's, for a trigger or a value) or the shot's name.
    std::string text;
    double seconds = 0;  // a wait's time limit, or a sleep
};

// Parses a script: one step a line, '#' starts a comment. False with "line N: ..." on the first bad line.
bool parsePlayerScript(const std::string& source, std::vector<PlayerStep>& steps, std::string& error);

// The window pixel that the program's own mapping (window pixels to the virtual screen) takes back to
// a virtual point: the pixel at the centre of the point's cell in the picture fitted at `offset` with
// `fitted` size, moved until the mapping agrees. A scaled picture (letterboxed full screen) has cells
// of a pixel and a fraction, where the centre's pixel alone can fall into the cell before.
QX::Vector2i windowPointOf(QX::Vector2i virtualPoint, QX::Vector2f fitted, QX::Vector2f offset,
                           QX::Vector2i virtualSize, const std::function<QX::Vector2i(QX::Vector2i)>& windowToVirtual);

// The program's answers to the player; each may be left empty where the program has no such thing.
struct PlayerQueries {
    std::function<std::string()> currentState;
    std::function<bool(const std::string&)> widgetShown;
    // Empty while the content has no views: a wait for a view is then skipped.
    std::function<bool(const std::string&)> viewActive;
    // Whether the game's inventory holds an item of that name.
    std::function<bool(const std::string&)> itemHeld;
    // Whether the item of that name is held on the pointer with its picture made (the picture is made
    // on the streamer's thread, so it may come frames after the click).
    std::function<bool(const std::string&)> itemOnCursor;
    // The enabled and dead flags of a trigger of the named view, as "1/0"; empty when there is none.
    std::function<std::string(const std::string& view, int triggerId)> triggerFlags;
    // One of the named view's state values (the story's own, saved with the game); false without it.
    std::function<bool(const std::string& view, int index, int& value)> viewValue;
    // The document name of the cut scene the game plays now; empty when none plays.
    std::function<std::string()> cutScenePlaying;
    std::function<QX::Vector2i(QX::Vector2i)> virtualToWindow;
    // The virtual screen as drawn this frame, 0xAARRGGBB rows from the top; false when it cannot be read.
    std::function<bool(std::vector<uint32_t>& pixels, int& width, int& height)> grabScreen;
    // The steps that solve the minigame of the active view from its state now (test-only); empty
    // when there is none or it cannot tell.
    std::function<std::vector<std::string>()> minigameSolution;
    // Turns every tutorial of the game off as a player's Skip does; run each frame unless the script
    // asked for the tutorial, so a script's games play without it.
    std::function<void()> turnTutorialOff;
    std::function<void()> quit;
    std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
    // The game time the last frame advanced by; when given, a sleep lets that much game time pass
    // (the same screens on a slow machine), else it waits on the clock.
    std::function<float()> frameStep;
};

class ScriptedPlayer : public QX::Platform::MouseSource, public QX::Platform::KeySource, public IFrameWatcher {
public:
    // Screenshots and the report ("report.txt") go into outputDir.
    ScriptedPlayer(std::vector<PlayerStep> steps, std::string outputDir, PlayerQueries queries);
    // A program that ends before the script does leaves a failing report.
    ~ScriptedPlayer() override;
    // The program's loop has ended: the script passes when it was waiting for that, and fails when
    // it had steps left.
    void programEnded();

    bool read(QX::Platform::MouseState& state) override;
    void cursorPosition(int& x, int& y) override;
    void readKeyTable(uint8_t table[256]) override;
    void readTypedChars(char16_t chars[256]) override;

    // Once a frame after the input was read: runs the current step on. The input it sets is read at
    // the next frame's poll.
    void advance();
    void afterInput() override { advance(); }
    // After the frame is drawn, before it is presented: takes the screenshot a step asked for.
    void afterDraw() override;

    bool finished() const { return mFinished; }
    bool failed() const { return mFailed; }
    const std::string& message() const { return mMessage; }
    // The virtual key of a key name ("Escape", "Return", "A", "F1"...), 0 when unknown.
    static uint8_t keyCode(const std::string& name);

private:
    void next();
    void fail(const std::string& message);
    void finish();
    void writeReport() const;
    void moveTo(int x, int y);
    bool pressKey(uint8_t vk, char16_t typed);
    bool waitFor(bool met, const std::string& what);

    std::vector<PlayerStep> mSteps;
    std::string mOutputDir;
    PlayerQueries mQueries;
    size_t mIndex = 0;
    int mPhase = 0;
    std::chrono::steady_clock::time_point mStepStart{};
    double mStepGameTime = 0.0;
    bool mStepStarted = false;
    bool mShotPending = false;
    bool mFinished = false;
    bool mFailed = false;
    std::string mMessage;
    std::vector<std::string> mJournal;

    QX::Vector2i mPointer;  // window pixels
    int mDx = 0, mDy = 0;
    bool mLeftDown = false;
    bool mRightDown = false;
    // Set by "tutorial on": the games keep their tutorial.
    bool mTutorialWanted = false;
    uint8_t mKeyDown = 0;
    char16_t mTyped = 0;
};

}  // namespace HOG
