// The inventory and shop windows in a real window: the map viewer plays the demo map in the game
// screen with side 0's demo hero on a virtual X screen, and xdotool walks the hero. Next to the
// pile of four items the inventory window opens by itself with the four in its ground places;
// a resource chest beside the hero's way gives 500 gold; at the shop the shop window opens with
// the two potions' flasks. Both windows are saved as PNG pictures in the build folder
// ("item_windows_inventory.png", "item_windows_shop.png").
#include "datakit/demo_scenario_writer.h"
#include "datakit/demo_set.h"
#include "support/png_file.h"
#include "support/map_viewer_window.h"
#include "view/demo_map_points.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kWaitMs = 60000;
constexpr int kWidth = 800, kHeight = 600, kPanelTop = 450;
constexpr int kTileWidth = 32, kTileHeight = 24;
constexpr int64_t kStripFieldColour = 0x2C2A22;  // a field of the strip between two panel regions
// Where the windows stand on an 800-wide screen.
constexpr int kInventoryX = 46, kInventoryY = 50, kShopX = 320, kShopY = 12;
constexpr int kPlaceWidth = 70, kPlaceHeight = 110;
// The demo palette's colours: the places' wells (grey 40) and the flasks' red and blue.
constexpr int64_t kWellColour = 0x282828, kRed = 0xFF0000, kBlue = 0x0033FF;

std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
std::string tileMiddle(int x, int y) { return at(x * kTileWidth + kTileWidth / 2, y * kTileHeight + kTileHeight / 2); }

// Points every 6 pixels inside a place of the window (clear of its rim).
std::vector<testsupport::ScreenPoint> placePoints(int left, int top) {
    std::vector<testsupport::ScreenPoint> points;
    for (int y = top + 4; y < top + kPlaceHeight - 4; y += 6)
        for (int x = left + 4; x < left + kPlaceWidth - 4; x += 6) points.push_back({x, y});
    return points;
}

class ItemRealWindow : public ::testing::Test, protected testsupport::MapViewerWindow {
protected:
    int64_t shown(int64_t rgb) const { return viewtest::shownDemoColour(rgb, false); }
    size_t showing(const std::vector<testsupport::ScreenPoint>& points, int64_t rgb) const {
        size_t n = 0;
        for (int64_t c : screen.pixels(points)) n += c == shown(rgb) ? 1 : 0;
        return n;
    }
    void save(const std::string& name) const { EXPECT_TRUE(saveScreen(name, kWidth, kHeight)) << name; }
};

TEST_F(ItemRealWindow, TheHeroOpensThePileBesideItTakesAChestAndTradesAtTheShop) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
    ASSERT_TRUE(startViewer({"GAME", "STILL", "HERO"}, kWidth, kHeight)) << errors();
    const testsupport::ScreenPoint strip{295, kPanelTop + 110};
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return screen.pixels({strip})[0] == shown(kStripFieldColour); })) << errors();
    // The start window holds the game: Escape closes it.
    ASSERT_TRUE(run("key Escape sleep 0.3"));

    // The hero stands second in side 0's row between the keep and the water: the footman on its
    // left goes first, then the hero walks below the pile.
    const int row = datakit::kDemoGroupRow, first = datakit::kDemoGroupFirstColumn;
    ASSERT_TRUE(run("mousemove " + at(first * kTileWidth + 16, row * kTileHeight + 6) + " sleep 0.1 click 1 sleep 0.3 mousemove " +
                    tileMiddle(10, 7) + " sleep 0.2 click 3 sleep 1.5"));
    ASSERT_TRUE(run("mousemove " + at((first + 1) * kTileWidth + 16, row * kTileHeight + 6) + " sleep 0.1 click 1 sleep 0.3 mousemove " +
                    tileMiddle(datakit::kDemoFourItemsX, datakit::kDemoFourItemsY + 1) + " sleep 0.2 click 3 sleep 0.3 mousemove 780 300"));

    // The inventory window: the healing flask, the four ground places each showing an item and
    // the backpack's four places empty.
    const testsupport::ScreenPoint healing{kInventoryX + 7 + 30, kInventoryY + 11 + 43};
    const testsupport::ScreenPoint mana{kInventoryX + 270 + 30, kInventoryY + 11 + 43};
    const bool opened = testsupport::waitUntil(kWaitMs, [&] { return screen.pixels({healing})[0] == shown(kRed); });
    save("item_windows_inventory.png");
    ASSERT_TRUE(opened) << "no inventory window by the pile; " << errors();
    EXPECT_EQ(screen.pixels({mana})[0], shown(kBlue));
    for (int i = 0; i < 4; ++i) {
        const std::vector<testsupport::ScreenPoint> ground = placePoints(kInventoryX + 393 + 75 * i, kInventoryY + 192);
        const std::vector<testsupport::ScreenPoint> pack = placePoints(kInventoryX + 393 + 75 * i, kInventoryY + 37);
        EXPECT_GE((ground.size() - showing(ground, kWellColour)) * 10, ground.size()) << "ground place " << i << " shows no item";
        EXPECT_EQ(showing(pack, kWellColour), pack.size()) << "backpack place " << i << " is not empty";
    }

    // Escape closes it; the hero walks above the row of chests and takes the first: the gold
    // counter in the top right corner changes.
    std::vector<testsupport::ScreenPoint> goldCounter;
    for (int x = 600; x < 622; x += 2)
        for (int y = 8; y < 20; y += 2) goldCounter.push_back({x, y});
    ASSERT_TRUE(run("key Escape sleep 0.3"));
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return screen.pixels({healing})[0] != shown(kRed); })) << errors();
    const std::vector<int64_t> goldBefore = screen.pixels(goldCounter);
    ASSERT_TRUE(run("mousemove " + tileMiddle(datakit::kDemoChestsX + 1, datakit::kDemoChestsY - 1) +
                    " sleep 0.2 click 3 sleep 0.3 mousemove 780 300"));
    const bool gold = testsupport::waitUntil(kWaitMs, [&] { return screen.pixels(goldCounter) != goldBefore; });
    EXPECT_TRUE(gold) << "the gold counter stayed; " << errors();

    // A right click on the shop: the hero walks there and the shop window opens, its first two
    // goods the potions.
    ASSERT_TRUE(run("mousemove " + at(datakit::kDemoShopX * kTileWidth + 16, (datakit::kDemoShopY - 1) * kTileHeight) +
                    " sleep 0.2 click 3 sleep 0.3 mousemove 780 300"));
    const testsupport::ScreenPoint shopHealing{kShopX + 57 + 30, kShopY + 78 + 43};
    const testsupport::ScreenPoint shopMana{kShopX + 149 + 30, kShopY + 78 + 43};
    const bool shop = testsupport::waitUntil(kWaitMs, [&] { return screen.pixels({shopHealing})[0] == shown(kRed); });
    save("item_windows_shop.png");
    EXPECT_TRUE(shop) << "no shop window; " << errors();
    EXPECT_EQ(screen.pixels({shopMana})[0], shown(kBlue));

    ASSERT_TRUE(program.signal(SIGTERM));
    EXPECT_EQ(program.wait(kWaitMs), std::optional<int>(0)) << errors();
}

}  // namespace
