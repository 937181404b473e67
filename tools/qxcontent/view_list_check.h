// The content check of the view list: what the game's loader would cut, skip or resolve to nothing
// ("views_xml", "views_lua", "view_neighbors_xml") is reported instead.
#pragma once

#include <functional>
#include <string>

class ViewListCheck {
public:
    using Report = std::function<void(const std::string&)>;
    explicit ViewListCheck(Report report) : mReport(std::move(report)) {}
    // The view's minigame settings go to this check as each view is read.
    std::function<void(const std::string& where, const std::string& className, const std::string& settings,
                       const std::string& scene, float x, float y)>
        extensionCheck;

    // False when the content has no view list (nothing to check).
    bool check();

    int views = 0;
    int triggers = 0;

private:
    void error(const std::string& text) { mReport(text); }

    Report mReport;
};
