// A window system without a window: scripted events in, placements and calls recorded.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/window.h"

namespace QXTest {

class FakeWindowSystem : public QX::Platform::WindowSystem {
public:
    QX::Platform::ScreenRect work{0, 0, 1920, 1050};
    QX::Vector2i desktop{1920, 1080};
    QX::Platform::FrameMetrics metrics{};
    // What the frame becomes once a window manager frames the window; none: it stays as it is.
    std::optional<QX::Platform::FrameMetrics> framed;
    QX::Vector2i outer{10, 20};
    QX::Vector2i drawable{1024, 768};
    // The client size the window system grants a full-screen window; none: what was asked for.
    std::optional<QX::Vector2i> granted;
    // The frame while full screen (none) and once it is left again; none: it stays as it is.
    std::optional<QX::Platform::FrameMetrics> frameOnceLeft;

    // Each entry is one event: the messages it makes (may be empty).
    std::deque<std::vector<QX::Platform::WindowMessage>> events;

    // Records.
    std::vector<std::string> calls;  // "windowed", "fullscreen", "restore", "minimize", "raise", "wait"
    QX::Vector2i placedAt;
    QX::Vector2i placedSize;
    bool fullscreen = false;
    int screenSaver = -1;  // last enabled state asked, -1 before any
    int cursorVisible = -1;
    QX::Vector2i minimumSize;
    QX::Vector2i maximumSize;
    int waits = 0;

    int count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }

    QX::Platform::ScreenRect workArea() const override { return work; }
    QX::Vector2i desktopSize() const override { return desktop; }
    QX::Platform::FrameMetrics frameMetrics() const override { return metrics; }
    QX::Vector2i outerPosition() const override { return outer; }
    QX::Vector2i drawableSize() const override { return drawable; }
    void placeWindowed(QX::Vector2i at, QX::Vector2i size) override {
        calls.push_back("windowed");
        placedAt = at;
        placedSize = size;
        fullscreen = false;
    }
    void placeFullscreen(QX::Vector2i size) override {
        calls.push_back("fullscreen");
        placedAt = {0, 0};
        placedSize = size;
        fullscreen = true;
        if (frameOnceLeft) metrics = {};
    }
    void leaveFullscreen() override {
        calls.push_back("leave fullscreen");
        fullscreen = false;
    }
    QX::Vector2i awaitClientSize(QX::Vector2i wanted, unsigned) override {
        calls.push_back("await size");
        return granted ? *granted : wanted;
    }
    void setSizeLimits(QX::Vector2i minimum, QX::Vector2i maximum) override {
        minimumSize = minimum;
        maximumSize = maximum;
    }
    void restore() override { calls.push_back("restore"); }
    void minimize() override { calls.push_back("minimize"); }
    void raise() override { calls.push_back("raise"); }
    void setScreenSaverEnabled(bool enabled) override { screenSaver = enabled ? 1 : 0; }
    void setCursorVisible(bool visible) override { cursorVisible = visible ? 1 : 0; }
    bool takeEvent(std::vector<QX::Platform::WindowMessage>& messages) override {
        if (events.empty()) return false;
        for (const auto& m : events.front()) messages.push_back(m);
        events.pop_front();
        return true;
    }
    void waitEvent(unsigned) override {
        calls.push_back("wait");
        ++waits;
    }
    QX::Platform::FrameMetrics awaitFrameMetrics(unsigned) override {
        calls.push_back("await frame");
        if (framed) metrics = *framed;
        if (frameOnceLeft && !fullscreen) metrics = *frameOnceLeft;
        return metrics;
    }
};

inline QX::Platform::WindowMessage message(QX::Platform::MessageKind kind, int value = 0) {
    QX::Platform::WindowMessage m;
    m.kind = kind;
    m.value = value;
    return m;
}

}  // namespace QXTest
