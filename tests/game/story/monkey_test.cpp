// Random clicks, drags and keys over every view of the demo's view list with the view streamer
// running: nothing may crash, fail an assertion or log an error, and what lives after the first pass
// is what lives at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "game/core/game_state/cut_scenes/cut_scene.h"
#include "game/core/game_state/hub/playable_game.h"
#include "game/core/game_state/in_game_ui/in_game_menu.h"
#include "game/core/game_state/in_game_ui/in_game_ui.h"
#include "game/core/game_state/triggers/base_area_trigger.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_factory.h"
#include "story_world.h"
#include "support/test_support.h"
#include "ui/ui_widget.h"

namespace {

using HOG::Testing::StoryWorld;

// Every view is visited once a pass; the frames are shared out evenly over the passes' visits.
constexpr int kPasses = 2;
constexpr int kFrames = 10000;
// The frames a new game is played with its tutorial before the player skips it.
constexpr int kTutorialFrames = 1000;
// The streamer loads on its own thread in real time: a loaded machine can take this many quick
// frames to bring in a view.
constexpr int kLoadFrames = 1500;
// Long enough for a move under way to land: a fade, the amulets' opening.
constexpr int kMoveFrames = 60;

// A rectangle of the screen the monkey aims at now and then, so that small targets get hit too.
struct Target {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

void addWidgetTargets(QX::UIWidget* widget, std::vector<Target>& out) {
    if (!widget || !widget->visible || !widget->shown) return;
    const QX::Vector2f at = widget->getAbsolutePosition();
    if (widget->enabled && widget->size.x > 0.0f && widget->size.y > 0.0f)
        out.push_back({at.x, at.y, widget->size.x, widget->size.y});
    for (QX::UIWidget* child : widget->children) addWidgetTargets(child, out);
}

// What a player sees to click, in four kinds: the widgets of the window on top (the menu, the
// notebook, the tutorial's box, a dialog), the widgets of every open window (the in-game window's
// hint, notebook and menu buttons, the panel), the enabled hot spots of the top view (its doors and
// signposts too) and the amulets' button.
struct Targets {
    std::vector<Target> topWindow;
    std::vector<Target> widgets;
    std::vector<Target> hotSpots;
    std::vector<Target> amulets;
};

Targets targets(StoryWorld& w) {
    Targets out;
    const std::vector<QX::UIWidget*> windows = w.app->uiManager->windowStack();
    for (auto window = windows.rbegin(); window != windows.rend() && out.topWindow.empty(); ++window)
        addWidgetTargets(*window, out.topWindow);
    for (QX::UIWidget* window : windows) addWidgetTargets(window, out.widgets);
    HOG::Game* game = HOG::Game::instancePtr();
    if (!game || w.stateName() != "Game") return out;
    if (HOG::View* top = game->getActiveView()) {
        for (const HOG::IBaseAreaTrigger* trigger : top->triggerList()) {
            if (!trigger->isEnabled() || trigger->isDead()) continue;
            out.hotSpots.push_back({trigger->center.x + top->position.x - trigger->size.x / 2,
                                    trigger->center.y + top->position.y - trigger->size.y / 2, trigger->size.x,
                                    trigger->size.y});
        }
    }
    const QX::Rect& amulets = game->inGameUI().amuletsButton().hitRect;
    if (amulets.width() > 0.0f && amulets.height() > 0.0f)
        out.amulets.push_back({amulets.left, amulets.top, amulets.width(), amulets.height()});
    return out;
}

// The monkey's hand between frames: its dice and a click it is halfway through.
struct Monkey {
    std::mt19937 random{20261227u};
    bool releasePending = false;
};

// A point inside one of the targets of a kind picked at random; false when there is none.
bool pickTarget(StoryWorld& w, Monkey& m, QX::Vector2i& at) {
    const Targets all = targets(w);
    const int kind = std::uniform_int_distribution<int>(0, 99)(m.random);
    const std::vector<Target>* pool = kind < 20   ? &all.topWindow
                                      : kind < 40 ? &all.widgets
                                      : kind < 90 ? &all.hotSpots
                                                  : &all.amulets;
    if (pool->empty()) pool = &all.widgets;
    if (pool->empty()) return false;
    const Target& aim = (*pool)[std::uniform_int_distribution<size_t>(0, pool->size() - 1)(m.random)];
    std::uniform_real_distribution<float> across(0.1f, 0.9f);
    at.x = static_cast<int>(aim.x + aim.width * across(m.random));
    at.y = static_cast<int>(aim.y + aim.height * across(m.random));
    return true;
}

// One frame of random input: a move (anywhere, or a click onto something to click; with the button
// held, a drag onto it), a press or release of either button (a drag is a press held over moves),
// now and then a key.
void randomInput(StoryWorld& w, Monkey& m) {
    if (m.releasePending) {
        w.mouse.left = false;
        m.releasePending = false;
        return;
    }
    std::uniform_int_distribution<int> x(-20, StoryWorld::kWidth + 20);
    std::uniform_int_distribution<int> y(-20, StoryWorld::kHeight + 20);
    std::uniform_int_distribution<int> roll(0, 99);
    const int r = roll(m.random);
    if (r < 25) {
        w.mouse.x = x(m.random);
        w.mouse.y = y(m.random);
    } else if (r < 35) {
        QX::Vector2i at;
        if (!pickTarget(w, m, at)) return;
        w.mouse.x = at.x;
        w.mouse.y = at.y;
        if (!w.mouse.left) {
            w.mouse.left = true;
            m.releasePending = true;
        }
    } else if (r < 60) {
        w.mouse.left = !w.mouse.left;
    } else if (r < 65) {
        w.mouse.right = !w.mouse.right;
    } else if (r < 70) {
        static const uint8_t kKeys[] = {0x1B, 0x0D, 0x20, 0x09, 0x25, 0x26, 0x27, 0x28, 'A', 'I', 'M'};
        std::uniform_int_distribution<size_t> key(0, std::size(kKeys) - 1);
        w.keys.press(kKeys[key(m.random)], 0);
    } else if (r < 80) {
        w.mouse.x = std::clamp(w.mouse.x + roll(m.random) - 50, 0, StoryWorld::kWidth - 1);
        w.mouse.y = std::clamp(w.mouse.y + roll(m.random) - 50, 0, StoryWorld::kHeight - 1);
    }
}

// The tutorials ended as a player's Skip ends them.
void skipTutorials(StoryWorld& w) {
    for (const std::unique_ptr<HOG::Tutorial>& tutorial : w.game().tutorials()) tutorial->turnOff();
}

// Opens the view and waits until it is on top, loaded and active; with `alone`, every view under it
// is closed first. A move the monkey set going (a door's fade, the amulets' opening) may land after
// ours and put its own view on top: then the view is opened again.
bool openAndWait(StoryWorld& w, const std::string& view, bool alone) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The in-game menu, opened by a key, holds the view where it is.
        HOG::InGameMenu& menu = w.game().inGameUI().menu();
        if (menu.isShown()) menu.hideWindow();
        if (alone) w.game().closeAllViews();
        w.game().openView(view);
        int waited = 0;
        w.runUntil(
            [&] {
                ++waited;
                return w.topIs(view) || (waited > kMoveFrames && w.topName() != view && !w.game().isLocked());
            },
            kLoadFrames);
        if (w.topIs(view)) return true;
    }
    return false;
}

// Back to the game with the view on top; a monkey may have left it for the menu or the credits.
bool putOnView(StoryWorld& w, const std::string& view) {
    w.mouse.left = w.mouse.right = false;
    // Let go of the buttons a frame first, so no drag or click carries over.
    w.frame();
    if (w.stateName() != "Game") {
        HOG::AppStateManager::instance().setState("Game");
        // A game started anew has its tutorial again; its box would hold the view where it is.
        skipTutorials(w);
        w.runUntil([&] { return w.stateName() == "Game" && w.topName() != "(none)"; });
    }
    return openAndWait(w, view, false);
}

// Where the game stands, for a failure's message.
std::string describe(StoryWorld& w) {
    HOG::Game& game = w.game();
    std::string out = "state " + w.stateName() + ", on top " + w.topName();
    if (HOG::View* top = game.getActiveView())
        out += std::string(top->isLoaded() ? " (loaded" : " (not loaded") + (top->active ? ", active)" : ", inactive)");
    out += ", view change lock " + std::to_string(game.viewChangeLock()) + (game.isLocked() ? ", locked" : "") +
           (game.inGameUI().menu().isShown() ? ", menu shown" : "") +
           (game.inGameUI().notebook().isOpened() ? ", notebook open" : "");
    return out;
}

std::set<std::string> loadedViews(StoryWorld& w) {
    std::set<std::string> loaded;
    for (HOG::View* v : w.game().viewFactory()->views())
        if (v->isLoaded()) loaded.insert(v->nameString());
    return loaded;
}

// The streamer at rest: two whole passes that left the loaded views as they were.
std::set<std::string> waitForStreamer(StoryWorld& w) {
    HOG::ViewStreamer& streamer = dynamic_cast<HOG::PlayableGame&>(w.game()).streamer();
    std::set<std::string> seen = loadedViews(w);
    uint32_t pass = streamer.passCount();
    int quiet = 0;
    w.runUntil(
        [&] {
            if (streamer.passCount() == pass) return false;
            pass = streamer.passCount();
            const std::set<std::string> now = loadedViews(w);
            quiet = now == seen && streamer.stillToLoad() == 0 ? quiet + 1 : 0;
            seen = now;
            return quiet >= 2;
        },
        3000);
    return seen;
}

std::string names(const std::set<std::string>& views) {
    std::string out;
    for (const std::string& v : views) out += v + " ";
    return out;
}

// Back on location01 with the streamer settled on the views it keeps there. A monkey that wandered
// off (into the hall of puzzles, say) leaves views the streamer unloads one a pass.
bool settleOnFirstLocation(StoryWorld& w, const std::set<std::string>& kept) {
    if (!putOnView(w, "location01")) return false;
    // A finished cut scene keeps the scene it loaded until its next play, which loads one anew: held
    // once, not leaked, so it is let go here as that play would.
    HOG::CutScene& cut = w.game().cutScene();
    if (!cut.isActive() && cut.ownsScene()) cut.setScene(nullptr);
    // The views stacked under it stay loaded; a game that comes back to the first room has none. A
    // move that lands meanwhile (the amulets' case opening) puts the room back on its own.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!openAndWait(w, "location01", true)) return false;
        w.runUntil([&] { return loadedViews(w) == kept || !w.topIs("location01"); }, 4 * kLoadFrames);
        if (w.topIs("location01") && loadedViews(w) == kept) return true;
    }
    return false;
}

// A log line that tells of a fault; the warnings a monkey causes on purpose do not.
bool isFaultLine(const std::string& line) {
    return line.find("ERROR") != std::string::npos || line.find("Assertion") != std::string::npos;
}

TEST(MonkeyTest, TenThousandRandomFramesOverEveryViewLeaveNothingBehind) {
    QXTest::LogCapture log;
    StoryWorld w;
    // Ten thousand frames of draws are not read back: the device only counts them.
    static_cast<QX::Platform::RecordingRenderDevice*>(w.app->renderSystem->getDevice())->keepRecords = false;
    // A new game as a player starts it, tutorial and all.
    HOG::AppStateManager::instance().setState("Game");
    ASSERT_TRUE(w.runUntil([&] { return w.topIs("location01"); })) << w.topName();
    const std::set<std::string> kept = waitForStreamer(w);
    EXPECT_TRUE(kept.count("location01"));
    Monkey monkey;
    // The player's first minutes, with the tutorial's boxes, locks and arrows: the monkey goes where
    // the tutorial lets it, then skips the rest.
    for (int i = 0; i < kTutorialFrames; ++i) {
        randomInput(w, monkey);
        w.frame();
    }
    int frames = kTutorialFrames;
    if (w.stateName() == "Game") skipTutorials(w);
    ASSERT_TRUE(putOnView(w, "location01")) << w.topName();
    // The in-game menu's "Main menu" lets the monkey reach the main menu; its first visit loads what
    // the menu keeps from then on, so the counts are compared from after one trip there and back.
    w.game().inGameUI().menuClicked();
    w.frames(30);
    w.game().inGameUI().menu().exitGame();
    w.frames(60);
    EXPECT_EQ(w.stateName(), "MainMenu");

    // The views in the order of the view list, which names every place the player can be.
    std::vector<std::string> views;
    for (HOG::View* v : w.game().viewFactory()->views()) views.push_back(v->nameString());
    ASSERT_GT(views.size(), 20u);
    const int framesPerView = (kFrames - kTutorialFrames) / (kPasses * static_cast<int>(views.size()));

    StoryWorld::LiveCounts afterFirstPass;
    HOG::Testing::MoreLiveCounts moreAfterFirstPass;
    std::vector<std::string> texturesAfterFirstPass;
    for (int pass = 0; pass < kPasses; ++pass) {
        for (const std::string& view : views) {
            EXPECT_TRUE(putOnView(w, view)) << view << " in pass " << pass << ": " << describe(w);
            for (int i = 0; i < framesPerView; ++i, ++frames) {
                randomInput(w, monkey);
                w.frame();
            }
        }
        if (pass == kPasses - 1) {
            for (; frames < kFrames; ++frames) {
                randomInput(w, monkey);
                w.frame();
            }
        }
        EXPECT_TRUE(settleOnFirstLocation(w, kept))
            << "pass " << pass << ": " << names(loadedViews(w)) << "against " << names(kept) << "; " << describe(w);
        w.frames(60);
        if (pass == 0) {
            afterFirstPass = w.liveCounts();
            moreAfterFirstPass = HOG::Testing::moreLiveCounts(w);
            texturesAfterFirstPass = w.app->textureManager->textureNames("default");
            // The counts see what the views hold.
            EXPECT_GT(afterFirstPass.sprites, 0u);
            EXPECT_GT(afterFirstPass.widgets, 0u);
        }
    }
    EXPECT_EQ(frames, kFrames);
    const StoryWorld::LiveCounts atEnd = w.liveCounts();
    EXPECT_EQ(atEnd.sprites, afterFirstPass.sprites);
    EXPECT_EQ(atEnd.textures, afterFirstPass.textures);
    EXPECT_EQ(w.app->textureManager->textureNames("default"), texturesAfterFirstPass);
    EXPECT_EQ(atEnd.widgets, afterFirstPass.widgets);
    const HOG::Testing::MoreLiveCounts moreAtEnd = HOG::Testing::moreLiveCounts(w);
    EXPECT_EQ(moreAtEnd.fastSprites, moreAfterFirstPass.fastSprites);
    EXPECT_EQ(moreAtEnd.effects, moreAfterFirstPass.effects);
    EXPECT_EQ(moreAtEnd.sounds, moreAfterFirstPass.sounds);
    EXPECT_EQ(moreAtEnd.fonts, moreAfterFirstPass.fonts);
    std::printf(
        "after the first pass: %zu sprites, %zu textures, %zu widgets, %zu fast sprites, %zu effects, "
        "%zu sounds, %zu fonts\n",
        afterFirstPass.sprites, afterFirstPass.textures, afterFirstPass.widgets, moreAfterFirstPass.fastSprites,
        moreAfterFirstPass.effects, moreAfterFirstPass.sounds, moreAfterFirstPass.fonts);

    std::vector<std::string> faults;
    for (const std::string& line : log.lines())
        if (isFaultLine(line)) faults.push_back(line);
    std::string shown;
    for (size_t i = 0; i < faults.size() && i < 20; ++i) shown += faults[i] + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " fault lines:\n" << shown;
}

}  // namespace
