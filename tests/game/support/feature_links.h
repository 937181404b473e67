// The game links of the features' stand-ins made over the fake game services, so a test reads the
// lock, the view-change lock and the selection where the fake keeps them.
#pragma once

#include <string>

#include "game/core/game_state/services/feature_game_links.h"
#include "game/support/fake_game_services.h"

namespace HOG::Testing {

inline FeatureGameLinks linksOf(FakeGameServices& services) {
    FeatureGameLinks links;
    links.dispatcher = &services.bus;
    links.lockFlag = &services.locked;
    links.viewChangeLock = &services.changeLock;
    links.selectedItem = [&services] { return services.selectedItem(); };
    links.setSelectedItem = [&services](InventoryItem* item) { services.setSelectedInventoryItem(item); };
    links.isLocked = [&services] { return services.isLocked(); };
    links.isTopViewActive = [&services] { return services.isTopViewActive(); };
    links.openViewWithFade = [&services](const std::string& name) { services.openViewWithFade(name); };
    links.currentProfile = [&services] { return services.currentProfile(); };
    return links;
}

}  // namespace HOG::Testing
