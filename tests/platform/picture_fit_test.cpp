#include "platform/picture_fit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

using platform::PictureArea;
using platform::PicturePoint;
using platform::PictureTransform;

namespace platform {

bool operator==(const PicturePoint& a, const PicturePoint& b) { return a.x == b.x && a.y == b.y; }
bool operator==(const PictureArea& a, const PictureArea& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
std::ostream& operator<<(std::ostream& out, const PicturePoint& p) { return out << p.x << "," << p.y; }
std::ostream& operator<<(std::ostream& out, const PictureArea& a) {
    return out << a.x << "," << a.y << " " << a.width << "x" << a.height;
}

}  // namespace platform

// The window on the desktop, the mode, where the picture lies in the window, and desktop points
// with the screen points they must give.
TEST(PictureTransform, MapsDesktopPointsThroughWindowPlaceScaleAndBars) {
    struct Case {
        const char* name;
        PictureArea window;
        int modeWidth, modeHeight;
        PictureArea picture;
        PicturePoint desktop, screen;
    };
    const Case cases[] = {
        {"same size at the origin", {0, 0, 800, 600}, 800, 600, {0, 0, 800, 600}, {123, 456}, {123, 456}},
        {"mode-sized window left where it was made", {112, 84, 800, 600}, 800, 600, {0, 0, 800, 600}, {500, 400}, {388, 316}},
        {"scaled up over a larger desktop", {0, 0, 1024, 768}, 800, 600, {0, 0, 1024, 768}, {512, 384}, {400, 300}},
        {"wide desktop: bars left and right", {0, 0, 1100, 700}, 800, 600, {83, 0, 933, 700}, {83 + 466, 350}, {399, 300}},
        {"tall window: bars above and below", {10, 20, 800, 1000}, 800, 600, {0, 200, 800, 600}, {10 + 40, 20 + 200 + 30}, {40, 30}},
        {"larger mode, window at an offset", {50, 60, 1024, 768}, 1024, 768, {0, 0, 1024, 768}, {1073, 827}, {1023, 767}},
        {"left of and above the picture holds at the edge", {0, 0, 1100, 700}, 800, 600, {83, 0, 933, 700}, {10, -5}, {0, 0}},
        {"past the picture holds at the far edge", {0, 0, 1100, 700}, 800, 600, {83, 0, 933, 700}, {1099, 699}, {799, 599}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureTransform transform(c.window, c.modeWidth, c.modeHeight);
        EXPECT_EQ(transform.picture(), c.picture);
        EXPECT_EQ(transform.fromDesktop(c.desktop.x, c.desktop.y), c.screen);
        EXPECT_EQ(transform.fromWindow(c.desktop.x - c.window.x, c.desktop.y - c.window.y), c.screen);
    }
}

TEST(PictureTransform, EveryScreenPointIsDrawnWhereItsPointerPointIs) {
    // Where a screen pixel is drawn, the pointer maps back to that pixel: the cursor's hot spot
    // lands on the pointer for every pixel, scaled up, down or not at all, with any offset.
    const PictureArea windows[] = {{0, 0, 800, 600}, {112, 84, 1024, 768}, {30, 0, 1100, 700}, {0, 0, 640, 480}};
    for (const PictureArea& window : windows) {
        const PictureTransform transform(window, 800, 600);
        for (int y = 0; y < 600; y += 7) {
            for (int x = 0; x < 800; x += 13) {
                const PicturePoint drawn = transform.toDesktop(x, y);
                const PicturePoint back = transform.fromDesktop(drawn.x, drawn.y);
                if (window.width >= 800) {
                    ASSERT_EQ(back, (PicturePoint{x, y})) << window << " at " << x << "," << y;
                } else {
                    // Scaled down, neighbouring pixels share a desktop pixel: within one.
                    ASSERT_LE(std::abs(back.x - x) + std::abs(back.y - y), 2) << window << " at " << x << "," << y;
                }
            }
        }
    }
}
