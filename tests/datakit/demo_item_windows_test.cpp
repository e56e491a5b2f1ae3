// The demo's inventory pictures: the window's background has a well under each of its places, the
// item pictures fill every class and colour and keep the small classes in the upper 70 rows, and
// graphic 102 carries the places' overlays (a rim round a clear middle) and the sparkles.
#include "demo_files_fixture.h"

#include "core/app_globals.h"
#include "datakit/inventory_window_writer.h"
#include "datakit/order_line_writer.h"
#include "gfx/sprite_frames.h"
#include "gfx/sprite_set.h"
#include "ui/inventory_window.h"

#include <string>
#include <vector>

namespace testsupport {
namespace {

// Reads the inventory pictures back through the game's own archive and sprite readers and compares
// their pixels with the window's layout and the writers' constants. SetUp opens the effects pack,
// lends the archives and the display to the application globals and registers two animations. The
// parameterised tests then get their frames from load and expand them row by row with
// decodeRleRow. The sheet test needs none of that setup, because it examines the pixels straight
// from the function that draws them.
class DemoItemWindows : public DemoInstallFiles {
protected:
    // The picture of a sprite of the first effect archive, its frame size in `record`.
    const gfx::ActionFrames* load(const char* code, const gfx::AniActionRecord*& record) {
        // Null stands for an unknown code, a failed load or a missing record, so callers check the
        // result before they touch the record. After a failed lookup or load the record is left as
        // the caller set it.
        const int animation = sprites.findAnimation(gfx::spriteCode(code));
        if (animation < 0 || !sprites.loadAnimationAction(animation, 0)) return nullptr;
        record = sprites.actionRecord(animation, 0);
        return record ? sprites.actionFrames(animation, 0) : nullptr;
    }
    void SetUp() override {
        DemoInstallFiles::SetUp();
        ASSERT_GE(archives.openArchive(kPack, false, true), 0);
        core::appGlobals().archives = &archives;
        core::appGlobals().display = display.get();
        // The count of two matches the indexes 0 and 1 registered below; a further picture needs a
        // higher count as well as its own registration.
        sprites.addAnimationCount(4, 2);
        sprites.registerAnimation(4, 0, gfx::spriteCode("EMDD"), kPack);
        sprites.registerAnimation(4, 1, gfx::spriteCode("IDLG"), kPack);
    }
    void TearDown() override {
        // The sprites are cleared while the globals still point at the display and the archives.
        // The globals are reset next, because they would otherwise outlive this fixture's objects
        // and leave later tests in the process with dangling pointers.
        sprites.clearSpriteSet();
        core::appGlobals().display = nullptr;
        core::appGlobals().archives = nullptr;
        DemoInstallFiles::TearDown();
    }

    static constexpr const char* kPack = "Assets\\Effects\\Effects1.xcr";
    gfx::SpriteSet sprites{8, 16 << 20};
};

TEST_P(DemoItemWindows, TheBackgroundHasAWellUnderEachPlaceOfTheWindow) {
    const gfx::AniActionRecord* record = nullptr;
    const gfx::ActionFrames* frames = load("EMDD", record);
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(record->frameWidth, 708);
    EXPECT_EQ(record->frameHeight, 345);
    for (int area = 0; area <= 16; ++area) {
        const ui::InventoryArea& a = ui::inventoryArea(area);
        // Down the left edge of the place, inside it (the potions' flasks stand further right).
        for (int y : {a.y + 3, a.y + a.height / 2, a.y + a.height - 3}) {
            uint8_t pixel = 0;
            // A width of one decodes just the pixel at column a.x + 3, so a single byte is room
            // enough. Staying three pixels inside the edges keeps the sample on the well itself.
            ASSERT_TRUE(gfx::decodeRleRow(*frames, a.x + 3, y, 1, &pixel));
            EXPECT_EQ(pixel, datakit::kInventoryWellIndex) << "area " << area << " row " << y;
        }
    }
}

TEST_P(DemoItemWindows, EveryItemPictureIsDrawnAndTheSmallOnesStayInTheirUpperRows) {
    const gfx::AniActionRecord* record = nullptr;
    const gfx::ActionFrames* frames = load("IDLG", record);
    ASSERT_NE(frames, nullptr);
    ASSERT_EQ(record->frameWidth, datakit::kItemPictureWidth);
    ASSERT_EQ(record->frameHeight, datakit::kItemPictureHeight);
    EXPECT_EQ(record->frameCount, datakit::kItemPictureColumns);
    const int w = datakit::kItemPictureWidth, h = datakit::kItemPictureHeight;
    std::vector<uint8_t> line(static_cast<size_t>(w));
    for (int row = 0; row < datakit::kItemPictureRows; ++row) {
        // Class 8 lies between small classes but is not one, so the rows are listed singly rather
        // than as a range.
        const bool small = row == 5 || row == 6 || row == 7 || row == 9 || row == 10;
        for (int column = 0; column < datakit::kItemPictureColumns; ++column) {
            int painted = 0, below = 0;
            for (int y = 0; y < h; ++y) {
                // A row that ends before the cell (all clear there) reads as clear.
                gfx::decodeRleRow(*frames, column * w, row * h + y, w, line.data());
                for (uint8_t p : line) {
                    // Every pixel that is not the clear marker counts as painted; those from row
                    // 70 down are counted a second time, for the small classes' limit.
                    painted += p != gfx::kRunMarker ? 1 : 0;
                    below += p != gfx::kRunMarker && y >= 70 ? 1 : 0;
                }
            }
            // A tenth of the cell is a low bar that still fails for an empty picture or a few
            // stray pixels.
            EXPECT_GE(painted, w * h / 10) << "class " << row << " colour " << column;
            if (small) {
                EXPECT_EQ(below, 0) << "class " << row << " colour " << column;
            }
        }
    }
}

// One format is enough, since these tests compare eight-bit indexes and never display pixels.
INSTANTIATE_TEST_SUITE_P(Formats, DemoItemWindows, ::testing::Values(false));

TEST(DemoItemSheet, OverlaysHaveARimRoundAClearMiddleAndEverySparkleFrameShows) {
    const std::vector<uint32_t> sheet = datakit::orderIconsPixels();
    const int width = datakit::kOrderIconsWidth;
    const auto at = [&](int x, int y) { return sheet[static_cast<size_t>(y * width + x)]; };
    constexpr uint32_t kKey = 0xFF00FF;
    struct Overlay {
        int x, y, height;
    };
    // All overlays are 70 wide, so only the height is listed. The first has its rim corners at
    // (488, 479) and (557, 548) and must already be clear at (508, 484), which also keeps the rim
    // thin.
    for (const Overlay& o : {Overlay{488, 479, 70}, Overlay{488, 549, 70}, Overlay{558, 479, 70}, Overlay{558, 549, 70},
                             Overlay{722, 0, 110}, Overlay{722, 110, 110}, Overlay{722, 220, 110}, Overlay{722, 330, 110}}) {
        SCOPED_TRACE(std::to_string(o.x) + "," + std::to_string(o.y));
        EXPECT_NE(at(o.x, o.y), kKey);
        EXPECT_NE(at(o.x + 69, o.y + o.height - 1), kKey);
        EXPECT_EQ(at(o.x + 20, o.y + 5), kKey);
    }
    for (int phase = 0; phase < 8; ++phase) {
        // Each phase is drawn twice, once in a strip of eight and once in a block of four by two.
        // Phase 5 is at (592, 669) in the strip and at (668, 526) in the block.
        for (const auto& [x, y] : {std::pair{392 + 40 * phase, 669}, std::pair{628 + 40 * (phase % 4), 480 + 46 * (phase / 4)}}) {
            int shown = 0;
            for (int dy = 0; dy < 46; ++dy)
                for (int dx = 0; dx < 40; ++dx) shown += at(x + dx, y + dy) != kKey ? 1 : 0;
            EXPECT_GT(shown, 20) << "sparkle at " << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace testsupport
