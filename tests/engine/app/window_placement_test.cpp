// The window placement rule: cut to the work area, brought back to the configured or a fitted aspect.
#include "app/window_placement.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* what;
    QX::PlacementInput in;
    QX::WindowPlacement expected;
};

QX::PlacementInput input(int w, int h, uint32_t fit, float minAspect, int frame, int caption,
                         QX::Platform::ScreenRect work, bool fullscreen = false) {
    QX::PlacementInput in;
    in.fullscreen = fullscreen;
    in.resolution = {w, h};
    in.fitType = fit;
    in.minimalAspect = minAspect;
    in.frame = frame;
    in.caption = caption;
    in.workArea = work;
    in.desktop = {1920, 1200};
    return in;
}

}  // namespace

TEST(WindowPlacementTest, Table) {
    const Case cases[] = {
        // Nothing cut: the configured size, centred in the work area and lifted by half a caption.
        {"fits",
         input(1024, 768, 0, 1.33f, 4, 20, {0, 0, 1920, 1160}),
         {{1920 / 2 - 512, 1160 / 2 - 10 - 384}, {1024, 768}, {1032, 796}}},
        // The work area's own offset (a panel on the left and top) moves the window with it.
        {"offset work area",
         input(800, 600, 0, 1.33f, 0, 0, {100, 30, 1000, 700}),
         {{100 + 500 - 400, 30 + 350 - 300}, {800, 600}, {800, 600}}},
        // Fit type 0, height cut: the width follows the configured aspect. availH = 700 - 8 - 20 = 672,
        // width = trunc(1.3333334 * 672) = 896.
        {"fit 0, height cut",
         input(1024, 768, 0, 1.33f, 4, 20, {0, 0, 1280, 700}),
         // Lifted by half a caption the frame would end 4 pixels below the work area: kept inside.
         {{640 - 448, 0}, {896, 672}, {904, 700}}},
        // Fit type 0, width cut: availW = 800 - 0 = 800 < 1024, height = trunc(800 / 1.3333334) = 600.
        // The frame a small window manager draws (1 pixel, a caption of 19) on a screen of the
        // configured size.
        {"framed on a screen of its own size",
         input(1280, 1024, 0, 1.33f, 1, 19, {0, 0, 1280, 1024}),
         {{640 - 626, 0}, {1253, 1003}, {1255, 1024}}},

        {"fit 0, width cut",
         input(1024, 768, 0, 1.33f, 0, 0, {0, 0, 800, 1000}),
         {{400 - 400, 500 - 300}, {800, 600}, {800, 600}}},
        // Fit type 1: 1600 x 900 (a = 1.7777778) into 1280 x 1024 cut to 1280 x 900, r = 1.4222;
        // t = min(max(1.4222, 1.25), 1.7778) = 1.4222 = r: the width is trunc(t * 900) = 1279 or 1280,
        // i.e. the cut size is kept rather than squeezed to 16:9.
        {"fit 1, aspect between",
         input(1600, 900, 1, 1.25f, 0, 0, {0, 0, 1280, 1024}),
         {{640 - 640, 512 - 450}, {1280, 900}, {1280, 900}}},
        // Fit type 0 in the same room squeezes to 16:9: height trunc(1280 / 1.7777778) = 720.
        {"fit 0, aspect kept",
         input(1600, 900, 0, 1.25f, 0, 0, {0, 0, 1280, 1024}),
         {{0, 512 - 360}, {1280, 720}, {1280, 720}}},
        // Fit type 1 wider than configured comes back to the configured aspect: 1024 x 768 into
        // 1280 x 700 is cut to 1024 x 700 (r = 1.46 > a), width trunc(1.3333334 * 700) = 933.
        {"fit 1, clamped to the configured aspect",
         input(1024, 768, 1, 1.25f, 0, 0, {0, 0, 1280, 700}),
         {{640 - 466, 350 - 350}, {933, 700}, {933, 700}}},
        // Fit type 1 with the minimal-aspect clamp: 1600 x 900 into 1000 x 1000 gives r = 1.111 < 1.25,
        // t = 1.25 > r, so the height becomes trunc(1000 / 1.25) = 800.
        {"fit 1, minimal aspect clamp",
         input(1600, 900, 1, 1.25f, 0, 0, {0, 0, 1000, 1000}),
         {{500 - 500, 500 - 400}, {1000, 800}, {1000, 800}}},
        // The same with fit type 0 goes to the configured 16:9: height trunc(1000 / 1.7777778) = 562.
        {"fit 0, same room",
         input(1600, 900, 0, 1.25f, 0, 0, {0, 0, 1000, 1000}),
         {{0, 500 - 281}, {1000, 562}, {1000, 562}}},
        // Full screen: the desktop, at the origin, whatever the work area.
        {"full screen",
         input(1024, 768, 1, 1.25f, 4, 20, {0, 0, 800, 600}, true),
         {{0, 0}, {1920, 1200}, {1920, 1200}}},
    };
    for (const Case& c : cases) {
        const QX::WindowPlacement p = QX::computeWindowPlacement(c.in);
        EXPECT_EQ(p.clientSize, c.expected.clientSize) << c.what;
        EXPECT_EQ(p.position, c.expected.position) << c.what;
        EXPECT_EQ(p.windowSize, c.expected.windowSize) << c.what;
    }
}

TEST(WindowPlacementTest, DegenerateInputStaysPositive) {
    // A work area smaller than the frame, or a zero resolution, must not divide by zero.
    for (const QX::PlacementInput& in :
         {input(1024, 768, 0, 1.33f, 50, 40, {0, 0, 60, 60}), input(0, 0, 1, 1.33f, 0, 0, {0, 0, 800, 600}),
          input(1024, 768, 1, 1.33f, 10, 500, {0, 0, 800, 400})}) {
        const QX::WindowPlacement p = QX::computeWindowPlacement(in);
        EXPECT_GE(p.clientSize.x, 1);
        EXPECT_GE(p.clientSize.y, 1);
    }
}
