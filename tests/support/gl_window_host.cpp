// The window of the display tests and its read-back.
#include "support/gl_window_host.h"

namespace QXTest {

void DisplayTest::SetUpTestSuite() {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << "needs a display: " << SDL_GetError();
    // No SDL_Quit: it unloads the GL driver, whose leftovers leak checking then cannot name.
}

GLWindowHost::GLWindowHost(const char* title, int width, int height) {
    QX::Platform::setGLWindowAttributes();
    window = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
}

GLWindowHost::~GLWindowHost() {
    if (window) SDL_DestroyWindow(window);
}

QX::Vector2i GLWindowHost::clientSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {w, h};
}

std::unique_ptr<QX::Platform::RenderBackend> GLWindowHost::createRenderBackend() {
    return QX::Platform::createGLRenderBackend(window);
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
