// The diagonal-drawing test extension.
#include "game/core/game_state/views/test_view_extension.h"

#include "files/config_manager.h"
#include "render/render_system_dx8.h"

namespace HOG {

void TestViewExtension::render() {
    QX::RenderSystem* renderSystem = QX::RenderSystem::instancePtr();
    QX::ConfigManager* config = QX::ConfigManager::instancePtr();
    // Without a renderer, a configuration or a current platform nothing is drawn.
    if (!renderSystem || !config || !config->currentPlatform) return;
    const auto width = static_cast<float>(config->currentPlatform->resolution.x);
    const auto height = static_cast<float>(config->currentPlatform->resolution.y);
    // At 800 by 600 the lines run from (0, 0) to (800, 600) and from (0, 600) to (800, 0),
    // crossing at the centre.
    renderSystem->drawLine({0, 0}, {width, height});
    renderSystem->drawLine({0, height}, {width, 0});
}

}  // namespace HOG
