// The main menu: the menu window over an animated scene, its music, the profile's name, and the
// dialogs reached from it (options, difficulty, profiles, more games, exit and restart confirmations).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/singleton.h"
#include "game/core/app_state.h"
#include "game/core/game_state/services/game_message_dispatcher.h"

namespace AE {
class ISceneNode;
}

namespace QX {
class ILexBinder;
class UILabel;
class UIWidget;
}  // namespace QX

namespace HOG {

class DifficultSelectionWindow;
class EnterProfileNameWindow;
class InfoMessageBox;
class MoreGamesWindow;
class OptionsWindow;
class UserDialog;

class MainMenu : public QX::Singleton<MainMenu>, public IAppState, public GameMessageListener {
public:
    // Seconds after entering before the menu music starts.
    static constexpr float kMusicDelay = 1.0f;

    // Makes the dialogs; the profile dialog and the message box bind their actions, the more-games
    // window builds its window.
    MainMenu();
    ~MainMenu() override;

    const char* getName() override { return "MainMenu"; }
    void update(float dt) override;
    void render() override;
    void load() override;
    void unload() override;
    void onActivate() override;
    void onDeactivate() override;
    void onGameMessage(const GameMessage&) override {}

    // The actions.
    void play();
    void openOptions();
    void openExitDialog();
    void openProfiles();
    void openMoreGames();
    void confirmExitOk();
    void confirmExitCancel();
    void confirmRestartCancel();
    void confirmRestartOk();
    // Escape: closes the dialog on top, as its Cancel or Back would; the first-profile window stays.
    void closeTopDialog();

    // The settings, each at most 127 characters.
    std::string uiFile, uiTable;
    std::string playAction, optionsAction, exitAction, profileAction, moreGamesAction;
    std::string moreGamesButton, moreGamesNode;

    QX::UIWidget* root = nullptr;  // a root of the UI manager
    QX::UILabel* profileNameLabel = nullptr;
    std::unique_ptr<OptionsWindow> optionsWindow;
    std::unique_ptr<DifficultSelectionWindow> difficultyWindow;
    std::unique_ptr<EnterProfileNameWindow> profileNameWindow;
    std::unique_ptr<EnterProfileNameWindow> firstProfileNameWindow;
    std::unique_ptr<UserDialog> userDialog;
    std::unique_ptr<InfoMessageBox> infoMessageBox;
    QX::UIWidget* confirmExitDialog = nullptr;     // a root of the UI manager
    QX::UIWidget* confirmRestartDialog = nullptr;  // a root of the UI manager
    std::unique_ptr<MoreGamesWindow> moreGamesWindow;
    bool musicStarted = false;
    float musicDelay = 0.0f;
    AE::ISceneNode* menuScene = nullptr;  // owned

    // Whether the registry holds this menu's binding of the action.
    bool holdsAction(const std::string& name) const;

private:
    void readSettings();
    void bindAction(const std::string& name, void (MainMenu::*method)());
    // Takes the binding off the registry when it is still ours.
    void unbindAction(const std::string& name);
    void removeRoot(QX::UIWidget*& widget);
    void startMusic();
    void loadDialogs();

    // The bindings this menu registered, by name.
    std::vector<std::pair<std::string, const QX::ILexBinder*>> mBindings;
};

}  // namespace HOG
