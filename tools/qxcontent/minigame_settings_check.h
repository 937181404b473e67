// The content check of the minigames' settings: each minigame class's keys (a misspelt key would
// silently take its default), every node name the settings give found in the view's scene, and the
// view at the origin, where the minigames' hit areas are measured.
#pragma once

#include <functional>
#include <string>

namespace pugi {
class xml_node;
}

class MinigameSettingsCheck {
public:
    using Report = std::function<void(const std::string&)>;
    MinigameSettingsCheck(Report error, Report warning) : mError(std::move(error)), mWarning(std::move(warning)) {}

    // Whether the class is a minigame this check knows.
    static bool knows(const std::string& className);
    // One view's minigame: its class, settings document, scene document and position; where names the
    // view in the messages.
    void check(const std::string& where, const std::string& className, const std::string& settingsFile,
               const std::string& sceneFile, float x, float y);

    int minigames = 0;

private:
    void checkDials(const std::string& where, const pugi::xml_node& section);

    Report mError;
    Report mWarning;
};
