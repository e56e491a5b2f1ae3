// Graphic 102's health markers as the demo set draws them: each is a ring with clear corners and
// a clear middle (the group digit, drawn first, shows in the bottom-right corner, the figure
// through the middle), and no other piece of the sheet is drawn over them.
#include "datakit/health_marker_writer.h"
#include "datakit/order_line_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kKey = 0xFF00FF;

struct Box {
    int x, y, w, h;
};

// The boxes the figures cut: own and other columns of size classes 0-4, and the level and hero
// looks of own units of classes 0 and 1.
std::vector<Box> markerBoxes() {
    constexpr int w[5] = {44, 65, 97, 141, 197}, h[5] = {33, 49, 73, 105, 147}, y[5] = {0, 33, 82, 155, 260};
    std::vector<Box> boxes;
    for (int s = 0; s < 5; ++s) {
        boxes.push_back({0, y[s], w[s], h[s]});
        boxes.push_back({218, y[s], w[s], h[s]});
    }
    for (int s = 0; s < 2; ++s)
        for (const int x : {0, 66, 132, 198, 264, 330}) boxes.push_back({x, y[s] + 408, w[s], h[s]});
    return boxes;
}

TEST(DemoHealthMarkers, EachMarkerIsARingWithClearCornersAndMiddleAndNothingCoversIt) {
    const int width = datakit::kOrderIconsWidth;
    std::vector<uint32_t> alone(static_cast<size_t>(width * datakit::kOrderIconsHeight), kKey);
    datakit::drawHealthMarkerPieces(alone, width);
    const std::vector<uint32_t> sheet = datakit::orderIconsPixels();
    const auto at = [&](const std::vector<uint32_t>& s, int x, int y) { return s[static_cast<size_t>(y * width + x)]; };

    for (const Box& b : markerBoxes()) {
        SCOPED_TRACE(std::to_string(b.x) + "," + std::to_string(b.y));
        int ring = 0, corner = 0, middle = 0;
        for (int y = b.y; y < b.y + b.h; ++y) {
            for (int x = b.x; x < b.x + b.w; ++x) {
                const uint32_t c = at(alone, x, y);
                if (c == datakit::kOwnMarkerColour || c == datakit::kOtherMarkerColour || c == datakit::kHeroMarkerColour) ++ring;
                if (x >= b.x + b.w - 5 && y >= b.y + b.h - 7 && c != kKey) ++corner;
                if (std::abs(2 * (x - b.x) + 1 - b.w) < b.w / 3 && std::abs(2 * (y - b.y) + 1 - b.h) < b.h / 3 && c != kKey) ++middle;
                // Whatever else the sheet holds leaves the marker as it is.
                if (c != kKey) {
                    ASSERT_EQ(at(sheet, x, y), c) << "covered at " << x << "," << y;
                }
            }
        }
        EXPECT_GT(ring, b.w + b.h) << "a ring round the box";
        EXPECT_EQ(corner, 0) << "the group digit's corner";
        EXPECT_EQ(middle, 0) << "the figure's middle";
    }
}

}  // namespace
