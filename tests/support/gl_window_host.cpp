// The window of the display tests and its read-back.
#include "support/gl_window_host.h"

#include <SDL.h>

namespace QXTest {

void DisplayTest::SetUpTestSuite() {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << "needs a display: " << SDL_GetError();
    // No SDL_Quit: it unloads the GL driver, whose leftovers leak checking then cannot name.
}

GLWindowHost::GLWindowHost(const char* title, int width, int height)
    : window(QX::Platform::Window::create(title, {width, height})) {}

QX::Vector2i GLWindowHost::clientSize() const { return window ? window->drawableSize() : QX::Vector2i{}; }

std::unique_ptr<QX::Platform::RenderBackend> GLWindowHost::createRenderBackend() {
    if (!window) return nullptr;
    return QX::Platform::createGLRenderBackend(*window);
}

std::unique_ptr<QX::RenderSystem> GLWindowHost::createRenderSystem() {
    if (!window) return nullptr;
    auto rs = std::make_unique<QX::RenderSystem>(this);
    rs->createDevice();
    return rs;
}

QX::Platform::GLRenderDevice& glDevice(QX::RenderSystem& rs) {
    return *static_cast<QX::Platform::GLRenderDevice*>(rs.getDevice());
}

std::vector<uint32_t> readWindow(QX::RenderSystem& rs, int x, int y, int width, int height) {
    QX::Platform::GLRenderDevice& device = glDevice(rs);
    return device.readPixels(device.backBuffer(), x, y, width, height);
}

}  // namespace QXTest
