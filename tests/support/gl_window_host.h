// The window of the display tests: the platform's window with an OpenGL context that a render system
// draws into, SDL's video started once a suite, and the window's pixels read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gl/gl_render_device.h"
#include "platform/sdl/window.h"
#include "render/render_data.h"
#include "render/render_system_dx8.h"
#include "render/vertex_layout.h"

namespace QXTest {

// A fixture whose suite starts SDL's video first; fails the suite where there is no display.
class DisplayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
};

class GLWindowHost : public QX::RenderHost {
public:
    GLWindowHost(const char* title, int width, int height);
    GLWindowHost(const GLWindowHost&) = delete;
    GLWindowHost& operator=(const GLWindowHost&) = delete;

    QX::Vector2i clientSize() const override;
    std::unique_ptr<QX::Platform::RenderBackend> createRenderBackend() override;
    // A render system on this window with its device made; null where the window could not be made.
    std::unique_ptr<QX::RenderSystem> createRenderSystem();

    std::unique_ptr<QX::Platform::Window> window;  // null where it could not be made
};

// The GL device of a render system drawing into a GLWindowHost.
QX::Platform::GLRenderDevice& glDevice(QX::RenderSystem& rs);
// The window's pixels (the back buffer) as 0xAARRGGBB, row 0 on top.
std::vector<uint32_t> readWindow(QX::RenderSystem& rs, int x, int y, int width, int height);

// A quad record over the rectangle, with the texture (or none) and the colour.
inline std::unique_ptr<QX::RenderData> quadRecord(float x, float y, float w, float h, uint32_t color,
                                                  QX::TextureBase* texture = nullptr) {
    auto r = std::make_unique<QX::RenderData>();
    r->vertices = std::make_unique<QX::VertexArray>(4);
    if (texture) r->addTexture(texture);
    QX::Vertex* v = r->vertices->vertices();
    const float xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) v[i] = {xs[i], ys[i], 0, color, us[i], vs[i]};
    return r;
}

}  // namespace QXTest
