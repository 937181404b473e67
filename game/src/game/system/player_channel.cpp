// The scripted player's seam into the program: the running game's state, widgets and views, the
// virtual screen's mapping into the window and its read-back.
#include "game/system/player_channel.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "files/config_manager.h"
#include "files/file_system.h"
#include "game/core/app_state.h"
#include "game/core/app_state_manager.h"
#include "game/core/game_application.h"
#include "game/core/game_state/cut_scenes/cut_scene.h"
#include "game/core/game_state/hub/game.h"
#include "game/core/game_state/inventory/inventory.h"
#include "game/core/game_state/inventory/inventory_item.h"
#include "game/core/game_state/minigames/minigame_frame.h"
#include "game/core/game_state/triggers/base_area_trigger.h"
#include "game/core/game_state/tutorial/tutorial.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_factory.h"
#include "platform/gl/gl_render_device.h"
#include "render/render_system_dx8.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

// Connects the scripted player to the running program. startScriptedPlayer reads the script named
// by the environment, parses it and fills a PlayerQueries with the small functions above it. The
// player calls these while it plays: some look up the game's state, one maps points, one grabs the
// screen, and others act on the game. The lookups reach the game through its global instances each
// time and keep no pointers, so they give a plain "no" or an empty answer while the game is absent
// or another state is current.
constexpr char kScriptVariable[] = "PELLMORA_PLAYER_SCRIPT";
constexpr char kOutputVariable[] = "PELLMORA_PLAYER_OUT";

// A state that is still loading gives an empty name. The game queries below compare this name with
// the game's own, so they also stay negative until the game has loaded.
std::string currentStateName() {
    const AppStateManager* states = AppStateManager::instancePtr();
    IAppState* current = states ? states->current() : nullptr;
    return current && current->loaded ? current->getName() : std::string();
}

// Shown: found under a root, visible and shown up to that root, and reachable by input.
bool widgetShown(const std::string& name) {
    QX::UIManager* ui = QX::UIManager::instancePtr();
    if (!ui) return false;
    // A hidden match does not end the search: a widget of the same name under a later root can
    // still count.
    for (QX::UIWidget* root : ui->roots()) {
        QX::UIWidget* w = root->findChild(name);
        if (!w) continue;
        bool seen = true;
        // The walk goes from the widget itself up through its parents and stops at the first one
        // that is not visible or not shown.
        for (const QX::UIWidget* a = w; a && seen; a = a->parent) seen = a->visible && a->shown;
        if (seen && ui->isWidgetReachable(w)) return true;
    }
    return false;
}

bool viewActive(const std::string& name) {
    Game* game = Game::instancePtr();
    if (!game || currentStateName() != game->getName()) return false;
    View* view = game->getActiveView();
    return view && view->nameText() == name;
}

bool itemHeld(const std::string& name) {
    Game* game = Game::instancePtr();
    if (!game || currentStateName() != game->getName()) return false;
    return game->inventory().isItemPresent(name);
}

bool itemOnCursor(const std::string& name) {
    Game* game = Game::instancePtr();
    if (!game || currentStateName() != game->getName()) return false;
    const InventoryItem* item = game->selectedItem();
    // Being selected is not enough: without a current sprite the item does not count as on the
    // pointer yet.
    return item && item->nameText() == name && item->currentSprite() != nullptr;
}

// The solution of the minigame in the active view. An empty list means there is none right now,
// and the player's solve step then keeps asking until its time runs out.
std::vector<std::string> minigameSolution() {
    Game* game = Game::instancePtr();
    if (!game || currentStateName() != game->getName()) return {};
    View* view = game->getActiveView();
    const auto* minigame = view ? dynamic_cast<const MinigameFrame*>(view->extension) : nullptr;
    return minigame ? minigame->solution() : std::vector<std::string>();
}

// The common lookup for triggerFlags and viewValue; null outside the loaded game or before it has
// a view factory.
View* gameView(const std::string& name) {
    Game* game = Game::instancePtr();
    if (!game || currentStateName() != game->getName() || !game->viewFactory()) return nullptr;
    return game->viewFactory()->findViewByName(name);
}

// Gives enabled/dead as digits, so an enabled trigger that is not dead reads "1/0". The player
// compares this with text it builds the same way, so both formats must change together. A missing
// view or trigger gives an empty string, which matches no wanted value.
std::string triggerFlags(const std::string& viewName, int triggerId) {
    View* view = gameView(viewName);
    const IBaseAreaTrigger* trigger = view ? view->findTrigger(triggerId) : nullptr;
    if (!trigger) return std::string();
    return std::to_string(trigger->isEnabled() ? 1 : 0) + "/" + std::to_string(trigger->isDead() ? 1 : 0);
}

bool viewValue(const std::string& viewName, int index, int& value) {
    View* view = gameView(viewName);
    // The data pointer and the range 0 to 2 are tested first because getValue asserts on both. On
    // failure `value` keeps what the caller put there.
    const int32_t* slot = view && view->state.data && index >= 0 && index < 3
                              ? view->state.getValue(static_cast<uint32_t>(index))
                              : nullptr;
    if (!slot) return false;
    value = *slot;
    return true;
}

std::string cutScenePlaying() {
    Game* game = Game::instancePtr();
    if (!game || currentStateName() != game->getName() || !game->cutScene().isActive()) return std::string();
    return game->cutScene().fileName();
}

// The way a player's Skip takes: off for good, also in the saved game.
void turnTutorialOff() {
    // The current state is not compared here, so tutorials go off as soon as a Game exists. The
    // player calls this frame after frame, and tutorials already off are passed over.
    Game* game = Game::instancePtr();
    if (!game) return;
    for (const std::unique_ptr<Tutorial>& tutorial : game->tutorials())
        if (tutorial->enabled) tutorial->turnOff();
}

QX::Vector2i virtualToWindow(QX::Vector2i point) {
    const QX::ConfigManager* config = QX::ConfigManager::instancePtr();
    // Without a platform or a render system there is no fit to work with, and the point comes back
    // unchanged.
    if (!config || !config->currentPlatform || !QX::RenderSystem::instancePtr()) return point;
    QX::Vector2f fitted, offset;
    float scale = 1;
    QX::getScreenFit(fitted, offset, scale);
    // The pixel the game's own mapping takes back to the point, as clicks, drags and grabs need.
    return windowPointOf(point, fitted, offset, config->currentPlatform->resolution, QX::windowToVirtual);
}

// The drawn window, sampled back to the virtual screen's pixels.
bool grabScreen(std::vector<uint32_t>& pixels, int& width, int& height) {
    QX::RenderSystem* rs = QX::RenderSystem::instancePtr();
    const QX::ConfigManager* config = QX::ConfigManager::instancePtr();
    auto* device = rs ? dynamic_cast<QX::Platform::GLRenderDevice*>(rs->getDevice()) : nullptr;
    if (!device || !config || !config->currentPlatform) return false;
    QX::Platform::Surface* back = device->backBuffer();
    if (!back || back->width() <= 0 || back->height() <= 0) return false;
    // The whole back buffer is read once, row after row, and the loops below pick from that copy.
    const std::vector<uint32_t> window = device->readPixels(back, 0, 0, back->width(), back->height());
    QX::Vector2f fitted, offset;
    float scale = 1;
    QX::getScreenFit(fitted, offset, scale);
    width = config->currentPlatform->resolution.x;
    height = config->currentPlatform->resolution.y;
    // Opaque black stays wherever a virtual pixel maps outside the back buffer.
    pixels.assign(size_t(width) * size_t(height), 0xFF000000u);
    // Each virtual pixel is read where a click on it lands.
    std::vector<int> columns(static_cast<size_t>(width)), rows(static_cast<size_t>(height));
    // Columns and rows are mapped once each and then combined: a 1024 by 768 screen takes 1792
    // mappings instead of 786432. This needs a mapping in which x does not depend on y, nor y on
    // x.
    for (int x = 0; x < width; ++x)
        columns[size_t(x)] = windowPointOf({x, 0}, fitted, offset, {width, height}, QX::windowToVirtual).x;
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = windowPointOf({0, y}, fitted, offset, {width, height}, QX::windowToVirtual).y;
    for (int y = 0; y < height; ++y) {
        const int wy = rows[size_t(y)];
        if (wy < 0 || wy >= back->height()) continue;
        for (int x = 0; x < width; ++x) {
            const int wx = columns[size_t(x)];
            if (wx < 0 || wx >= back->width()) continue;
            pixels[size_t(y) * size_t(width) + size_t(x)] = window[size_t(wy) * size_t(back->width()) + size_t(wx)];
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<ScriptedPlayer> startScriptedPlayer(GameApplication& app, std::string& error) {
    // Null has two meanings, and the caller tells them apart by this text: empty for a normal run,
    // filled for a script that failed to load.
    error.clear();
    const char* scriptPath = std::getenv(kScriptVariable);
    if (!scriptPath || !*scriptPath) return nullptr;
    std::ifstream in(scriptPath);
    if (!in) {
        error = std::string("cannot read the player script ") + scriptPath;
        return nullptr;
    }
    std::stringstream source;
    source << in.rdbuf();
    std::vector<PlayerStep> steps;
    if (!parsePlayerScript(source.str(), steps, error)) return nullptr;
    std::string output;
    if (const char* out = std::getenv(kOutputVariable); out && *out) {
        output = out;
    } else {
        output = scriptPath;
        // "runs/a.txt" writes into "runs", while a bare "a.txt" writes into the current folder.
        const size_t slash = output.rfind('/');
        output = slash == std::string::npos ? "." : output.substr(0, slash);
    }
    PlayerQueries queries;
    queries.currentState = currentStateName;
    queries.widgetShown = widgetShown;
    // Views are waited for only where the content has a view list.
    if (QX::FileSystem* files = QX::FileSystem::instancePtr(); files && files->openFile("views_xml"))
        queries.viewActive = viewActive;
    queries.itemHeld = itemHeld;
    queries.itemOnCursor = itemOnCursor;
    queries.triggerFlags = triggerFlags;
    queries.viewValue = viewValue;
    queries.cutScenePlaying = cutScenePlaying;
    queries.minigameSolution = minigameSolution;
    queries.virtualToWindow = virtualToWindow;
    queries.grabScreen = grabScreen;
    queries.turnTutorialOff = turnTutorialOff;
    // This and frameStep hold a reference to the application, which main deletes before the
    // player. main calls programEnded ahead of that, so the player's destructor finds the run
    // finished and calls neither.
    queries.quit = [&app] { app.quitRequested = true; };
    queries.frameStep = [&app] { return app.lastStep(); };
    return std::make_unique<ScriptedPlayer>(std::move(steps), std::move(output), std::move(queries));
}

}  // namespace HOG
