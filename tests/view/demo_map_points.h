#pragma once
// What the demo map shows at a point of the view: the demo tileset colour under a view pixel for
// a view position, as the screen shows it in either back-buffer format. Shared by the tests that
// draw the demo map headless and in a real window.
#include "datakit/demo_map_layout.h"
#include "datakit/demo_terrain.h"
#include "gfx/images.h"
#include "platform/frame_converter.h"
#include "platform/surfaces.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace viewtest {

struct ViewPoint {
    int x, y;             // view pixel
    const char* what;     // the terrain expected there at the start position
};

// Tile middles at the start position (view at 0, 0) on the two-by-two hill (its first and last
// quadrant), the water and the meadow; each stays in the 800 x 456 view after a one-tile scroll
// to the right, and neither there nor one tile further right does an object of the demo map
// stand in the way.
inline constexpr ViewPoint kDemoMapPoints[] = {
    {12 * 32 + 16, 3 * 24 + 12, "TGH2"}, {21 * 32 + 16, 14 * 24 + 12, "TGH2"}, {4 * 32 + 16, 14 * 24 + 12, "TGW9"},
    {7 * 32 + 16, 16 * 24 + 12, "TGW9"}, {1 * 32 + 16, 5 * 24 + 12, "TGX0"},
};

// The 8-bit colour (0xRRGGBB) of the demo map's first frame at view pixel (x, y) with the view's
// first column and row at (left, top); -1 outside the map.
inline int64_t demoMapColour(int x, int y, int left, int top) {
    const datakit::DemoMapLayout& layout = datakit::demoMapLayout();
    const int wx = left * 32 + x, wy = top * 24 + y;
    const int column = wx / 320, row = wy / 240;
    if (wx < 0 || wy < 0 || column >= layout.blockColumns || row >= layout.blockRows) return -1;
    const datakit::DemoMapBlock& block = layout.block(column, row);
    const int px = (block.quadrant & 1 ? 320 : 0) + wx % 320, py = (block.quadrant & 2 ? 240 : 0) + wy % 240;
    return datakit::demoTilesetColour(block.code, px, py);
}

// The back-buffer value of an 8-bit colour.
inline uint16_t backBufferColour(int64_t rgb, bool rgb555) {
    return gfx::buildColour(static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF), static_cast<int>(rgb & 0xFF), rgb555);
}

// The colour the screen shows for an 8-bit colour drawn through a back buffer of that format
// (no gamma).
inline int64_t shownDemoColour(int64_t rgb, bool rgb555) {
    const platform::PixelFormat format = rgb555 ? platform::PixelFormat::Rgb555 : platform::PixelFormat::Rgb565;
    return platform::shownColour(backBufferColour(rgb, rgb555), format, platform::identityGammaRamp()) & 0xFFFFFF;
}

// Test names for a parameter that says whether the back buffer is 5-5-5.
inline std::string formatName(const ::testing::TestParamInfo<bool>& param) { return param.param ? "Rgb555" : "Rgb565"; }

}  // namespace viewtest
