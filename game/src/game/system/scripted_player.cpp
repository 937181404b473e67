// The scripted player: the script's parser and the frame-by-frame run of its steps.
#include "game/system/scripted_player.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "base/log_system.h"
#include "writers/png_writer.h"

namespace HOG {

namespace {

// Parses a player script into steps and plays them as mouse and keyboard input, a little each
// frame. The parser checks each line up front, so the playing code can use a step's numbers and
// text without testing them again. advance runs before the frame's update and moves the current
// step on by one phase; the input devices then read the pointer, button and key state it left.
// afterDraw takes a requested screenshot once the picture exists. Every run ends through finish,
// which writes the report and asks the program to quit, unless the program has already ended.
constexpr double kDefaultWait = 10.0;
constexpr double kLongestWait = 600.0;
// Moves between a drag's press and its release. With one frame each for going to the start,
// pressing and releasing, a drag takes 11 frames.
constexpr int kDragSteps = 8;

bool parseInt(const std::string& word, int& value) {
    // Six characters, sign included, keep the value between -99999 and 999999, so neither strtol
    // nor the cast to int can overflow.
    if (word.empty() || word.size() > 6) return false;
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 10);
    // The whole word must be a number: "12x" stops at the x and is refused.
    if (*end != '\0') return false;
    value = int(v);
    return true;
}

// "5s", "250ms" or a plain number of seconds; within (0, kLongestWait].
bool parseSeconds(const std::string& word, double& seconds) {
    std::string number = word;
    double unit = 1.0;
    // "ms" is tested before "s" because "250ms" ends in both; taking off just the s would leave
    // "250m", which does not parse. Here it becomes 250 * 0.001 = 0.25 seconds.
    if (number.size() > 2 && number.compare(number.size() - 2, 2, "ms") == 0) {
        number.resize(number.size() - 2);
        unit = 0.001;
    } else if (number.size() > 1 && number.back() == 's') {
        number.pop_back();
    }
    if (number.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(number.c_str(), &end);
    // Written as !(v > 0) so that "nan", which strtod accepts, is refused along with zero and
    // negative times.
    if (*end != '\0' || !(v > 0)) return false;
    seconds = v * unit;
    return seconds <= kLongestWait;
}

// The virtual key a typed character comes from, 0 for a character the player cannot type.
uint8_t keyOfCharacter(char c) {
    // Letters share one key for both cases: 'a' and 'A' both give 0x41. The case is not lost,
    // since the typed character travels beside the key. The cast to unsigned char is needed
    // because isalpha is undefined for negative values.
    if (std::isalpha(static_cast<unsigned char>(c))) return uint8_t(std::toupper(static_cast<unsigned char>(c)));
    if (std::isdigit(static_cast<unsigned char>(c))) return uint8_t(c);
    if (c == ' ') return QX::Platform::VK::Space;
    return 0;
}

}  // namespace

// Finds the window pixel to aim at for a virtual point. It starts from the pixel under the centre
// of the virtual pixel's cell, then nudges each axis until windowToVirtual gives the point back,
// so that rounding in the game's own mapping cannot send a click to a neighbour.
QX::Vector2i windowPointOf(QX::Vector2i virtualPoint, QX::Vector2f fitted, QX::Vector2f offset,
                           QX::Vector2i virtualSize, const std::function<QX::Vector2i(QX::Vector2i)>& windowToVirtual) {
    // Keeps the division below away from zero; the point is returned as it came.
    if (virtualSize.x <= 0 || virtualSize.y <= 0) return virtualPoint;
    const auto centre = [](int p, float off, float fit, int size) {
        // With a virtual width of 1024 fitted into 2048 pixels at offset 100, point 10 gives 10.5
        // * 2048 / 1024 = 21, plus 100, so 121.
        return int(std::trunc(off)) + int(std::floor((float(p) + 0.5f) * fit / float(size)));
    };
    QX::Vector2i w{centre(virtualPoint.x, offset.x, fitted.x, virtualSize.x),
                   centre(virtualPoint.y, offset.y, fitted.y, virtualSize.y)};
    if (!windowToVirtual) return w;
    // A cell is at least a pixel wide when the picture is scaled up, so a step or two settles it; a
    // picture scaled down has points no pixel maps back to, and the centre's pixel stays.
    for (int axis = 0; axis < 2; ++axis) {
        // `at` refers into w, so each step changes what back() maps next. The y axis is settled
        // with x already corrected.
        int& at = axis == 0 ? w.x : w.y;
        const int want = axis == 0 ? virtualPoint.x : virtualPoint.y;
        const auto back = [&] {
            const QX::Vector2i v = windowToVirtual(w);
            return axis == 0 ? v.x : v.y;
        };
        const int start = at;
        // The search relies on a mapping that does not fall as the pixel grows. Four steps each
        // way bound it, and if none of them hits the point the starting pixel is restored.
        for (int step = 0; step < 4 && back() < want; ++step) ++at;
        for (int step = 0; step < 4 && back() > want; ++step) --at;
        if (back() != want) at = start;
    }
    return w;
}

// Turns a key name from a script into a virtual key, or 0 when it knows none. Names are matched
// with their case. The parser refuses a 0, which matters because the player uses 0 for "no key
// down".
uint8_t ScriptedPlayer::keyCode(const std::string& name) {
    namespace VK = QX::Platform::VK;
    static const std::pair<const char*, uint8_t> kNamed[] = {
        {"Escape", VK::Escape}, {"Return", VK::Return}, {"Enter", VK::Return}, {"Space", VK::Space},
        {"Back", VK::Back},     {"Tab", VK::Tab},       {"Left", 0x25},        {"Up", 0x26},
        {"Right", 0x27},        {"Down", 0x28},         {"Delete", 0x2E},
    };
    for (const auto& [text, vk] : kNamed)
        if (name == text) return vk;
    // A single character is tried before the function keys, so "F" is the letter and "F5" the
    // function key.
    if (name.size() == 1) return keyOfCharacter(name[0]);
    int f = 0;
    // F1 to F12 follow one another from 0x70, so F5 is 0x6F + 5 = 0x74.
    if (name.size() >= 2 && name[0] == 'F' && parseInt(name.substr(1), f) && f >= 1 && f <= 12)
        return uint8_t(0x6F + f);
    return 0;
}

// Stops at the first bad line, with `error` naming it and `steps` holding the lines before it.
// `error` is not touched on success, so callers pass it in empty.
bool parsePlayerScript(const std::string& source, std::vector<PlayerStep>& steps, std::string& error) {
    steps.clear();
    std::istringstream lines(source);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so the number in a message is the line's place in the
        // script.
        ++number;
        // The cut comes before the line is split into words, so a comment may follow a step on its
        // line.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string command;
        if (!(words >> command)) continue;
        std::vector<std::string> args;
        for (std::string w; words >> w;) args.push_back(w);
        const std::string where = "line " + std::to_string(number) + ": ";
        PlayerStep step;
        step.line = number;
        // Takes exactly `count` whole numbers, none negative, into step.numbers. The playing code
        // indexes these numbers without a check and relies on this count.
        auto points = [&](size_t count) {
            if (args.size() != count) return false;
            for (const std::string& a : args) {
                int v = 0;
                if (!parseInt(a, v) || v < 0) return false;
                step.numbers.push_back(v);
            }
            return true;
        };
        if (command == "click") {
            step.kind = PlayerStep::Kind::Click;
            // The comma form used throughout sets the message and then returns false.
            if (!points(2)) return error = where + "click takes x y", false;
        } else if (command == "press" || command == "release" || command == "move" || command == "rclick") {
            step.kind = command == "press"     ? PlayerStep::Kind::Press
                        : command == "release" ? PlayerStep::Kind::Release
                        : command == "move"    ? PlayerStep::Kind::Move
                                               : PlayerStep::Kind::RightClick;
            if (!points(2)) return error = where + command + " takes x y", false;
        } else if (command == "solve") {
            step.kind = PlayerStep::Kind::Solve;
            // The default goes in first; parseSeconds replaces it when the line gives a time.
            step.seconds = kDefaultWait;
            if (args.size() > 1 || (args.size() == 1 && !parseSeconds(args[0], step.seconds)))
                return error = where + "solve takes a time", false;
        } else if (command == "drag") {
            step.kind = PlayerStep::Kind::Drag;
            if (!points(4)) return error = where + "drag takes x1 y1 x2 y2", false;
        } else if (command == "key") {
            step.kind = PlayerStep::Kind::Key;
            // Checked here so that pressKey never gets key 0 when the step is played.
            if (args.size() != 1 || ScriptedPlayer::keyCode(args[0]) == 0) return error = where + "unknown key", false;
            step.text = args[0];
        } else if (command == "type") {
            step.kind = PlayerStep::Kind::Type;
            // The rest of the line, one space between words.
            for (const std::string& a : args) step.text += (step.text.empty() ? "" : " ") + a;
            if (step.text.empty()) return error = where + "type takes text", false;
            for (const char c : step.text)
                if (keyOfCharacter(c) == 0) return error = where + "type takes letters, digits and spaces", false;
        } else if (command == "wait" && !args.empty() && args[0] == "exit") {
            // This can pass as the last step alone: programEnded takes the program's end as
            // success there and as a failure anywhere else.
            step.kind = PlayerStep::Kind::WaitExit;
            step.seconds = kDefaultWait;
            if (args.size() > 2 || (args.size() == 2 && !parseSeconds(args[1], step.seconds)))
                return error = where + "wait exit takes a time", false;
        } else if (command == "wait" && !args.empty() && (args[0] == "trigger" || args[0] == "value")) {
            // wait trigger VIEW ID ENABLED/DEAD [TIME], wait value VIEW INDEX NUMBER [TIME]
            const bool trigger = args[0] == "trigger";
            // "wait trigger hall 12 1/0 5s" becomes text "hall", numbers 12, 1, 0 and 5 seconds;
            // "wait value hall 2 -3" becomes numbers 2, -3 with the default time.
            step.kind = trigger ? PlayerStep::Kind::WaitTrigger : PlayerStep::Kind::WaitValue;
            const std::string usage = trigger ? "wait trigger takes a view, an id, enabled/dead and a time"
                                              : "wait value takes a view, an index, a number and a time";
            if (args.size() < 4 || args.size() > 5) return error = where + usage, false;
            step.text = args[1];
            int first = 0, enabled = 0, dead = 0;
            if (!parseInt(args[2], first) || first < 0) return error = where + usage, false;
            step.numbers.push_back(first);
            if (trigger) {
                const std::string& flags = args[3];
                // Exactly three characters, with 0 or 1 on each side of the slash.
                if (flags.size() != 3 || flags[1] != '/' || !parseInt(flags.substr(0, 1), enabled) ||
                    !parseInt(flags.substr(2), dead) || enabled > 1 || dead > 1 || enabled < 0 || dead < 0)
                    return error = where + usage, false;
                step.numbers.push_back(enabled);
                step.numbers.push_back(dead);
            } else {
                int value = 0;
                // The index stays within a view's three values, 0 to 2; the wanted number may be
                // negative.
                if (first > 2 || !parseInt(args[3], value)) return error = where + usage, false;
                step.numbers.push_back(value);
            }
            step.seconds = kDefaultWait;
            if (args.size() == 5 && !parseSeconds(args[4], step.seconds)) return error = where + "bad time", false;
        } else if (command == "wait") {
            if (args.size() < 2 || args.size() > 3)
                return error = where + "wait takes a kind, a name and a time", false;
            if (args[0] == "state")
                step.kind = PlayerStep::Kind::WaitState;
            else if (args[0] == "widget")
                step.kind = PlayerStep::Kind::WaitWidget;
            else if (args[0] == "view")
                step.kind = PlayerStep::Kind::WaitView;
            else if (args[0] == "item")
                step.kind = PlayerStep::Kind::WaitItem;
            else if (args[0] == "cursor")
                step.kind = PlayerStep::Kind::WaitCursor;
            else if (args[0] == "cutscene")
                step.kind = PlayerStep::Kind::WaitCutScene;
            else
                return error = where + "wait for state, widget, view, item, cursor or cutscene", false;
            step.text = args[1];
            step.seconds = kDefaultWait;
            if (args.size() == 3 && !parseSeconds(args[2], step.seconds)) return error = where + "bad time", false;
        } else if (command == "shot") {
            step.kind = PlayerStep::Kind::Shot;
            // The name becomes a file name: letters, digits, '_' and '-' only.
            if (args.size() != 1 || args[0].size() > 64) return error = where + "shot takes a name", false;
            for (const char c : args[0])
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
                    return error = where + "shot names use letters, digits, '_' and '-'", false;
            step.text = args[0];
        } else if (command == "tutorial") {
            step.kind = PlayerStep::Kind::Tutorial;
            if (args.size() != 1 || (args[0] != "on" && args[0] != "off"))
                return error = where + "tutorial takes on or off", false;
            step.text = args[0];
        } else if (command == "sleep") {
            step.kind = PlayerStep::Kind::Sleep;
            if (args.size() != 1 || !parseSeconds(args[0], step.seconds))
                return error = where + "sleep takes a time", false;
        } else {
            return error = where + "unknown step '" + command + "'", false;
        }
        steps.push_back(std::move(step));
    }
    return true;
}

ScriptedPlayer::ScriptedPlayer(std::vector<PlayerStep> steps, std::string outputDir, PlayerQueries queries)
    : mSteps(std::move(steps)), mOutputDir(std::move(outputDir)), mQueries(std::move(queries)) {}

// A player destroyed in the middle of its script still writes a report; after a finished run this
// does nothing.
ScriptedPlayer::~ScriptedPlayer() { programEnded(); }

// Settles a run that the program's end has cut short. main calls it after the message loop, before
// the application that the queries read is deleted.
void ScriptedPlayer::programEnded() {
    if (mFinished) return;
    // Quitting is the program's answer now, not the player's.
    mQueries.quit = nullptr;
    // A script whose last step waits for the exit has got what it waited for and passes. In other
    // cases the run fails, even with all steps done, if no further advance came to finish it.
    if (mIndex < mSteps.size() && mSteps[mIndex].kind == PlayerStep::Kind::WaitExit && mIndex + 1 == mSteps.size())
        return finish();
    fail(mIndex < mSteps.size() ? "line " + std::to_string(mSteps[mIndex].line) + ": the program ended"
                                : "the program ended before the script finished");
}

bool ScriptedPlayer::read(QX::Platform::MouseState& state) {
    state.dx = mDx;
    state.dy = mDy;
    // Movement is handed out once: moves made between two reads add up, and a second read without
    // a new move gets zero. Position and buttons hold until they change.
    mDx = mDy = 0;
    state.x = mPointer.x;
    state.y = mPointer.y;
    state.wheel = 0;
    state.buttons[0] = mLeftDown ? 0x80 : 0;
    state.buttons[1] = mRightDown ? 0x80 : 0;
    state.buttons[2] = state.buttons[3] = 0;
    return true;
}

void ScriptedPlayer::cursorPosition(int& x, int& y) {
    x = mPointer.x;
    y = mPointer.y;
}

void ScriptedPlayer::readKeyTable(uint8_t table[256]) {
    for (int i = 0; i < 256; ++i) table[i] = 0;
    // At most one key is down at a time; entry 0 stays clear because 0 stands for no key.
    if (mKeyDown) table[mKeyDown] = 0x80;
}

void ScriptedPlayer::readTypedChars(char16_t chars[256]) {
    for (int i = 0; i < 256; ++i) chars[i] = 0;
    // The character lies at the index of the key that typed it. Key steps pass 0 here, so they
    // press without typing.
    if (mKeyDown) chars[mKeyDown] = mTyped;
    // A press types once.
    mTyped = 0;
}

// Script points are virtual, while the pointer and its movement are kept in window pixels, so the
// difference is taken after the mapping.
void ScriptedPlayer::moveTo(int x, int y) {
    const QX::Vector2i to = mQueries.virtualToWindow ? mQueries.virtualToWindow({x, y}) : QX::Vector2i{x, y};
    mDx += to.x - mPointer.x;
    mDy += to.y - mPointer.y;
    mPointer = to;
}

// Down for one frame, then up for one; true once the key is up again.
bool ScriptedPlayer::pressKey(uint8_t vk, char16_t typed) {
    // Works as a toggle: the first call presses and the second releases, whatever key it is given.
    // next() clears mKeyDown, so each step starts with a press.
    if (mKeyDown == 0) {
        mKeyDown = vk;
        mTyped = typed;
        return false;
    }
    mKeyDown = 0;
    mTyped = 0;
    return true;
}

// Returns true once the condition holds. On running out of time it fails the whole run and still
// returns false, so callers need no separate branch for that. The limit is real time since the
// step's first frame, not game time.
bool ScriptedPlayer::waitFor(bool met, const std::string& what) {
    if (met) return true;
    const double waited = std::chrono::duration<double>(mQueries.now() - mStepStart).count();
    if (waited > mSteps[mIndex].seconds) {
        std::ostringstream text;
        text << "line " << mSteps[mIndex].line << ": timed out after " << mSteps[mIndex].seconds << " s waiting for "
             << what;
        if (mQueries.currentState) text << " (the state is '" << mQueries.currentState() << "')";
        fail(text.str());
    }
    return false;
}

void ScriptedPlayer::advance() {
    // Before the frame's update: a game just started never runs a part of a tutorial not asked for.
    if (!mTutorialWanted && mQueries.turnTutorialOff) mQueries.turnTutorialOff();
    // Placed after the tutorial call, so tutorials stay off even when the script is over.
    if (mFinished) return;
    // The run finishes on the call after the last step, which gives the program a frame to act on
    // that step's input.
    if (mIndex >= mSteps.size()) return finish();
    const PlayerStep& step = mSteps[mIndex];
    // The first call for a step sets its clocks and phase. next() and the solve step clear
    // mStepStarted to bring this about for the step that follows.
    if (!mStepStarted) {
        mStepStarted = true;
        mStepStart = mQueries.now();
        mStepGameTime = 0.0;
        mPhase = 0;
    }
    // Counts the calls for this step: 0 in its first frame, then one more each frame.
    const int phase = mPhase++;
    switch (step.kind) {
        case PlayerStep::Kind::Click:
            // Over the point first, so hovers run before the press.
            if (phase == 0) moveTo(step.numbers[0], step.numbers[1]);
            // Down in the second frame and up in the third, so the game sees the button held for
            // one frame.
            if (phase == 1) mLeftDown = true;
            if (phase == 2) {
                mLeftDown = false;
                next();
            }
            break;
        case PlayerStep::Kind::Press:
        case PlayerStep::Kind::Release:
            // Over the point in one frame, the button's change in the next.
            if (phase == 0) moveTo(step.numbers[0], step.numbers[1]);
            if (phase == 1) {
                // next() spares the button after a press, so a press, some moves and a release
                // make a drag with a path of its own.
                mLeftDown = step.kind == PlayerStep::Kind::Press;
                next();
            }
            break;
        case PlayerStep::Kind::Move:
            moveTo(step.numbers[0], step.numbers[1]);
            next();
            break;
        case PlayerStep::Kind::RightClick:
            if (phase == 0) moveTo(step.numbers[0], step.numbers[1]);
            if (phase == 1) mRightDown = true;
            if (phase == 2) {
                // next() clears just the left button, so the right one has to be let go here.
                mRightDown = false;
                next();
            }
            break;
        case PlayerStep::Kind::Solve: {
            // The minigame's moves go in place of this step, parsed as the script's own lines.
            const std::vector<std::string> moves =
                mQueries.minigameSolution ? mQueries.minigameSolution() : std::vector<std::string>();
            // No solution yet is treated as a wait: the step asks again each frame until one
            // appears or its time runs out.
            if (moves.empty()) {
                if (waitFor(false, "a minigame with a solution")) next();
                break;
            }
            // In a solution "wait 2" means a plain pause, while a script's wait needs a kind and a
            // name; it is rewritten as "sleep 2" before parsing.
            std::string source;
            for (const std::string& move : moves)
                source += (move.rfind("wait ", 0) == 0 ? "sleep " + move.substr(5) : move) + "\n";
            std::vector<PlayerStep> parsed;
            std::string error;
            if (!parsePlayerScript(source, parsed, error)) {
                fail("line " + std::to_string(step.line) + ": the minigame's solution does not parse: " + error);
                break;
            }
            // Copied because `step` refers to an element of mSteps, which the erase and insert
            // below replace.
            const int line = step.line;
            for (PlayerStep& p : parsed) {
                // Only moves and waits: a solution that asked to be solved again would never end.
                if (p.kind == PlayerStep::Kind::Solve) {
                    fail("line " + std::to_string(line) + ": the minigame's solution asks for a solve");
                    return;
                }
                // The parser numbered these moves from 1; giving them the solve step's line makes
                // later messages point into the script.
                p.line = line;
            }
            mJournal.push_back("line " + std::to_string(line) + ": solving with " + std::to_string(parsed.size()) +
                               " steps");
            // mIndex now stands on the first move, which starts afresh in the next frame. The
            // final count includes the moves: a script of 10 steps with a solution of 5 reports
            // 14.
            mSteps.erase(mSteps.begin() + static_cast<std::ptrdiff_t>(mIndex));
            mSteps.insert(mSteps.begin() + static_cast<std::ptrdiff_t>(mIndex), parsed.begin(), parsed.end());
            mStepStarted = false;
            break;
        }
        case PlayerStep::Kind::Drag: {
            const int x1 = step.numbers[0], y1 = step.numbers[1], x2 = step.numbers[2], y2 = step.numbers[3];
            if (phase == 0) moveTo(x1, y1);
            if (phase == 1) mLeftDown = true;
            if (phase >= 2 && phase < 2 + kDragSteps) {
                // k runs from 1 to 8. From x 100 to 180 the pointer goes to 110, 120 and on to
                // 180; multiplying before dividing makes the last move land exactly on the end
                // point.
                const int k = phase - 1;
                moveTo(x1 + (x2 - x1) * k / kDragSteps, y1 + (y2 - y1) * k / kDragSteps);
            }
            if (phase == 2 + kDragSteps) {
                // Let go one frame after the last move, so the game sees the pointer at the end
                // point with the button still down.
                mLeftDown = false;
                next();
            }
            break;
        }
        case PlayerStep::Kind::Key:
            if (pressKey(keyCode(step.text), 0)) next();
            break;
        case PlayerStep::Kind::Type: {
            // Two frames for each character, down on even phases and up on odd ones. "ab" runs a
            // down, a up, b down, b up, and phase 3 ends the step.
            const size_t at = size_t(phase / 2);
            const char c = step.text[at];
            pressKey(keyOfCharacter(c), char16_t(static_cast<unsigned char>(c)));
            if (phase % 2 == 1 && at + 1 == step.text.size()) next();
            break;
        }
        case PlayerStep::Kind::WaitState: {
            // A query that is not set counts as unmet, so the step times out; the view wait below
            // is skipped instead.
            const bool met = mQueries.currentState && mQueries.currentState() == step.text;
            if (waitFor(met, "state '" + step.text + "'")) next();
            break;
        }
        case PlayerStep::Kind::WaitWidget: {
            const bool met = mQueries.widgetShown && mQueries.widgetShown(step.text);
            if (waitFor(met, "widget '" + step.text + "'")) next();
            break;
        }
        case PlayerStep::Kind::WaitView:
            if (!mQueries.viewActive) {
                mJournal.push_back("line " + std::to_string(step.line) + ": skipped, the content has no views");
                next();
            } else if (waitFor(mQueries.viewActive(step.text), "view '" + step.text + "'")) {
                next();
            }
            break;
        case PlayerStep::Kind::WaitItem: {
            const bool met = mQueries.itemHeld && mQueries.itemHeld(step.text);
            if (waitFor(met, "item '" + step.text + "'")) next();
            break;
        }
        case PlayerStep::Kind::WaitCursor: {
            const bool met = mQueries.itemOnCursor && mQueries.itemOnCursor(step.text);
            if (waitFor(met, "item '" + step.text + "' on the pointer")) next();
            break;
        }
        case PlayerStep::Kind::WaitCutScene: {
            // "none": until no cut scene plays.
            const std::string playing = mQueries.cutScenePlaying ? mQueries.cutScenePlaying() : std::string();
            // With no query set, `playing` is empty, so "none" is met at once.
            const bool met = step.text == "none" ? playing.empty() : playing == step.text;
            if (waitFor(met, "cut scene '" + step.text + "' (playing: '" + playing + "')")) next();
            break;
        }
        case PlayerStep::Kind::WaitTrigger: {
            // Built in the form triggerFlags returns. The empty answer for a missing trigger
            // cannot equal it.
            const std::string want = std::to_string(step.numbers[1]) + "/" + std::to_string(step.numbers[2]);
            const std::string seen = mQueries.triggerFlags ? mQueries.triggerFlags(step.text, step.numbers[0]) : "";
            if (waitFor(seen == want, "trigger " + std::to_string(step.numbers[0]) + " of view '" + step.text +
                                          "' at " + want + " (it is " + (seen.empty() ? "missing" : seen) + ")"))
                next();
            break;
        }
        case PlayerStep::Kind::WaitValue: {
            int value = 0;
            const bool found = mQueries.viewValue && mQueries.viewValue(step.text, step.numbers[0], value);
            if (waitFor(found && value == step.numbers[1], "value " + std::to_string(step.numbers[0]) + " of view '" +
                                                               step.text + "' at " + std::to_string(step.numbers[1]) +
                                                               " (it is " +
                                                               (found ? std::to_string(value) : "missing") + ")"))
                next();
            break;
        }
        case PlayerStep::Kind::WaitExit:
            // Not met from here: the step ends through programEnded, or fails when its time is up.
            waitFor(false, "the program to end");
            break;
        case PlayerStep::Kind::Shot:
            // The first frame just asks for the picture. The step ends in a later frame, once
            // afterDraw has cleared the flag, so input from later steps cannot get into the shot.
            if (phase == 0)
                mShotPending = true;
            else if (!mShotPending)
                next();
            break;
        case PlayerStep::Kind::Tutorial:
            // Takes effect at the next advance. It just stops the switching off; tutorials already
            // turned off are not turned on again here.
            mTutorialWanted = step.text == "on";
            next();
            break;
        case PlayerStep::Kind::Sleep:
            // Sleeps in game time when the program gives its frame step, so slow frames do not cut
            // a pause short for the game. With steps of 0.25 s, "sleep 0.5" ends in its third
            // frame.
            if (mQueries.frameStep) {
                // The frame that starts the step counts no time: it has not run yet.
                if (phase > 0) mStepGameTime += mQueries.frameStep();
                if (mStepGameTime >= step.seconds) next();
            } else if (std::chrono::duration<double>(mQueries.now() - mStepStart).count() >= step.seconds) {
                next();
            }
            break;
    }
}

void ScriptedPlayer::afterDraw() {
    if (!mShotPending || mFinished) return;
    // Cleared before the picture is read, so each request is tried once. The current step is still
    // the shot, because advance does not leave it while the flag is set.
    mShotPending = false;
    const PlayerStep& step = mSteps[mIndex];
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    // The size must match exactly, since the loop and the encoder below take width times height
    // pixels for granted.
    if (!mQueries.grabScreen || !mQueries.grabScreen(pixels, width, height) || width <= 0 || height <= 0 ||
        pixels.size() != size_t(width) * size_t(height))
        return fail("line " + std::to_string(step.line) + ": the screen could not be read");
    std::vector<uint8_t> rgba(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Pixels hold red, green and blue from bit 16 downwards: 0xFF204060 becomes the bytes
        // 0x20, 0x40, 0x60. Alpha is set to 255 whatever the pixel held.
        rgba[i * 4 + 0] = uint8_t(pixels[i] >> 16);
        rgba[i * 4 + 1] = uint8_t(pixels[i] >> 8);
        rgba[i * 4 + 2] = uint8_t(pixels[i]);
        rgba[i * 4 + 3] = 255;
    }
    std::string error;
    const std::string png =
        QX::encodePng(QX::PngPicture::fromRGBA(rgba.data(), uint32_t(width), uint32_t(height)), &error);
    // The output folder has to exist already; opening a file does not create it, and the shot then
    // fails.
    const std::string path = mOutputDir + "/" + step.text + ".png";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(png.data(), std::streamsize(png.size()));
    // Closed before the test below, so that an error in writing out the last buffered bytes also
    // counts.
    out.close();
    if (png.empty() || !out)
        return fail("line " + std::to_string(step.line) + ": the screenshot was not written " + error);
    mJournal.push_back("line " + std::to_string(step.line) + ": shot " + step.text);
}

void ScriptedPlayer::next() {
    // A press, and a move after it, leave the button down for the steps that follow.
    const PlayerStep::Kind done = mSteps[mIndex].kind;
    // Other steps let go of the left button, so a click or a key after a press ends the hold.
    if (done != PlayerStep::Kind::Press && done != PlayerStep::Kind::Move) mLeftDown = false;
    ++mIndex;
    mStepStarted = false;
    // A key left down would make the next pressKey release it instead of pressing its own.
    mKeyDown = 0;
}

void ScriptedPlayer::fail(const std::string& message) {
    // The first result stands: a failure after the end changes neither the message nor the report.
    if (mFinished) return;
    // Set before finish, which would otherwise replace the message with the count of steps played.
    mFailed = true;
    mMessage = message;
    QX::log("Scripted player failed: %s", message.c_str());
    finish();
}

void ScriptedPlayer::finish() {
    if (mFinished) return;
    // Set first, so the report is written once and the quit asked for once, however the end is
    // reached. The report is on its way out before the program is told to quit.
    mFinished = true;
    if (!mFailed) mMessage = "played " + std::to_string(mSteps.size()) + " steps";
    writeReport();
    if (mQueries.quit) mQueries.quit();
}

// The first line carries the verdict, PASS or FAIL with the message; the journal of shots, skipped
// waits and solves follows in the order they happened. An older report in the folder is replaced.
void ScriptedPlayer::writeReport() const {
    std::ofstream out(mOutputDir + "/report.txt", std::ios::trunc);
    out << (mFailed ? "FAIL " : "PASS ") << mMessage << "\n";
    for (const std::string& line : mJournal) out << line << "\n";
}

}  // namespace HOG
