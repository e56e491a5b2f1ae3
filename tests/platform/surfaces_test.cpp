/*
 * Exercises 16-bit pixel surfaces, the display device that makes them and the lock held per class
 * and title. The surface tests write through a lock, a fill or a copy and read single pixels back.
 * A surface that was asked to keep its changes also lists the rectangles written, handing them
 * over once and then starting afresh. A lost surface refuses copies until it is restored. The
 * device configuration and the lock folder are settings outside the objects under test, so the
 * tests that use them set them before and again after.
 */
#include "platform/instance_lock.h"
#include "platform/surfaces.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace platform {
// Lets std::vector compare lists of rectangles. It sits in the namespace of SurfaceRect because
// the comparison happens inside library templates, which find it by argument-dependent lookup.
bool operator==(const SurfaceRect& a, const SurfaceRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
}  // namespace platform

using namespace platform;

namespace {

TEST(Surfaces, PitchLockAndInjectedResults) {
    // Each row is 10 bytes of pixels and 6 of padding, so code that steps rows by the width
    // instead of the pitch lands on the wrong pixel.
    Surface surface(5, 3, PixelFormat::Rgb555, 5 * 2 + 6, SurfaceMemory::System);
    EXPECT_EQ(surface.pitch(), 16);
    uint16_t* pixels = nullptr;
    int pitch = 0;
    const SurfaceRect rect{1, 1, 2, 2};
    // The pointer handed back is the rectangle's top left corner, so pixels[0] is surface pixel
    // (1, 1).
    ASSERT_EQ(surface.lock(&rect, pixels, pitch), SurfaceResult::Ok);
    pixels[0] = 0x1111;
    // The pitch counts bytes, hence the step through uint8_t: 16 bytes on from (1, 1) is (1, 2),
    // and index 1 there is (2, 2).
    reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + pitch)[1] = 0x2222;
    EXPECT_EQ(surface.lock(nullptr, pixels, pitch), SurfaceResult::SurfaceBusy);
    ASSERT_EQ(surface.unlock(), SurfaceResult::Ok);
    EXPECT_EQ(surface.pixel(1, 1), 0x1111);
    EXPECT_EQ(surface.pixel(2, 2), 0x2222);
    // Columns 4 to 5 and rows 2 to 3 pass the 5 x 3 surface on both sides; such a rectangle is
    // refused, not clipped.
    const SurfaceRect outside{4, 2, 2, 2};
    EXPECT_EQ(surface.lock(&outside, pixels, pitch), SurfaceResult::InvalidRect);
    // Injected results answer the next locks one apiece and in order. The third lock succeeds,
    // which also shows that the two failed ones held nothing that needed an unlock.
    surface.injectLockResults({SurfaceResult::WasStillDrawing, SurfaceResult::SurfaceLost});
    EXPECT_EQ(surface.lock(nullptr, pixels, pitch), SurfaceResult::WasStillDrawing);
    EXPECT_EQ(surface.lock(nullptr, pixels, pitch), SurfaceResult::SurfaceLost);
    EXPECT_EQ(surface.lock(nullptr, pixels, pitch), SurfaceResult::Ok);
    surface.unlock();
}

TEST(Surfaces, KeyedStretchedCopiesAndRestoreThatLosesContents) {
    Surface source(2, 2, PixelFormat::Rgb565, 4, SurfaceMemory::System);
    Surface target(4, 4, PixelFormat::Rgb565, 12, SurfaceMemory::System);
    ASSERT_EQ(source.fill(nullptr, 0xF81F), SurfaceResult::Ok);
    // The source now reads F81F, 07E0 in its top row and F81F twice below, so one pixel alone
    // survives the keyed copy.
    const SurfaceRect one{1, 0, 1, 1};
    ASSERT_EQ(source.fill(&one, 0x07E0), SurfaceResult::Ok);
    ASSERT_EQ(target.fill(nullptr, 0x0001), SurfaceResult::Ok);
    source.setColorKey(0xF81F, 0xF81F);
    ASSERT_EQ(target.bltFast(0, 0, source, SurfaceRect{0, 0, 2, 2}, true), SurfaceResult::Ok);
    EXPECT_EQ(target.pixel(0, 0), 0x0001) << "the key compares the whole word";
    EXPECT_EQ(target.pixel(1, 0), 0x07E0);
    // Without the key the key colour is copied too. Each source pixel covers 2 x 2 target pixels:
    // (3, 1) comes from source (1, 0) and (1, 3) from source (0, 1).
    ASSERT_EQ(target.blt(SurfaceRect{0, 0, 4, 4}, source, SurfaceRect{0, 0, 2, 2}, false), SurfaceResult::Ok);
    EXPECT_EQ(target.pixel(3, 1), 0x07E0);
    EXPECT_EQ(target.pixel(1, 3), 0xF81F);
    // Two pixels from column 3 would need column 4 of a surface whose last column is 3.
    EXPECT_EQ(target.bltFast(3, 3, source, SurfaceRect{0, 0, 2, 2}, false), SurfaceResult::InvalidRect);
    target.markLost();
    EXPECT_EQ(target.bltFast(0, 0, source, SurfaceRect{0, 0, 1, 1}, false), SurfaceResult::SurfaceLost);
    ASSERT_EQ(target.restore(), SurfaceResult::Ok);
    EXPECT_EQ(target.pixel(3, 1), 0) << "restoring gives the memory back without its contents";
}

// Keyed copies of one size against a pixel-by-pixel copy that leaves the key range out: rows
// wide and narrow, a range, a single key, a range given upside down (it keys nothing), and a
// copy within one surface onto an overlapping place.
TEST(Surfaces, KeyedCopiesMatchAPixelByPixelCopy) {
    // Both ends of the key range belong to it, so low equal to high keys exactly one value.
    struct Case {
        const char* name;
        int width;
        uint16_t low, high;
        bool sameSurface;
    };
    const Case cases[] = {
        {"wide row, range", 100, 0x0100, 0x01FF, false},
        {"narrow row, one key", 3, 0x0155, 0x0155, false},
        {"odd width, range at the top", 37, 0xFF00, 0xFFFF, false},
        {"upside-down range", 40, 0x0200, 0x0100, false},
        {"overlapping copy in one surface", 64, 0x0100, 0x01FF, true},
    };
    // Repeatable values that differ from pixel to pixel; x = 1, y = 0 gives 37 * 13 = 481 =
    // 0x01E1, which lies inside the 0x0100 to 0x01FF range.
    const auto pattern = [](int x, int y) { return static_cast<uint16_t>((x * 37 + y * 101) * 13 % 0x10000); };
    const auto read = [](Surface& s) {
        std::vector<uint16_t> out(static_cast<size_t>(s.width()) * static_cast<size_t>(s.height()));
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x) out[static_cast<size_t>(y * s.width() + x)] = s.pixel(x, y);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 8 extra columns and 2 extra rows leave a border round the copied block at either
        // destination, so a write beyond the block shows up in the full comparison.
        const int width = c.width + 8, height = 6;
        Surface source(width, height, PixelFormat::Rgb565, width * 2, SurfaceMemory::System);
        Surface target(width, height, PixelFormat::Rgb565, width * 2, SurfaceMemory::System);
        uint16_t* pixels = nullptr;
        int pitch = 0;
        for (Surface* s : {&source, &target}) {
            ASSERT_EQ(s->lock(nullptr, pixels, pitch), SurfaceResult::Ok);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    pixels[y * pitch / 2 + x] = s == &source ? pattern(x, y) : static_cast<uint16_t>(0x0155 + x + y);
            s->unlock();
        }
        // The range's ends and their outer neighbours, and a pixel inside, over the row.
        ASSERT_EQ(source.lock(nullptr, pixels, pitch), SurfaceResult::Ok);
        for (int y = 0; y < height; ++y)
            for (int x = y % 2; x < width; x += 2) {
                // The casts wrap at 16 bits: for the range ending at 0xFFFF the upper neighbour is
                // 0x0000, which must still be copied.
                const uint16_t edges[5] = {c.low, c.high, static_cast<uint16_t>(c.low - 1),
                                           static_cast<uint16_t>(c.high + 1), static_cast<uint16_t>(c.low + 1)};
                // Every second pixel is replaced, shifted by one on odd rows, and the rest keep
                // the pattern. For the first case the replaced ones run 0100, 01FF, 00FF, 0200,
                // 0101 and repeat.
                pixels[y * pitch / 2 + x] = edges[(x / 2) % 5];
            }
        source.unlock();
        Surface& into = c.sameSurface ? source : target;
        const SurfaceRect from{1, 1, c.width, 4};
        const int toX = c.sameSurface ? 3 : 5, toY = c.sameSurface ? 2 : 1;
        std::vector<uint16_t> expected = read(into);
        const std::vector<uint16_t> before = read(source);
        // This must stay a reference. In the one-surface case it aliases the array being written,
        // so row 2, filled from row 1, is read in its new state when row 3 is made; a snapshot
        // would expect different pixels.
        const std::vector<uint16_t>& sourcePixels = c.sameSurface ? expected : before;
        // Downwards within one surface the rows are read after the rows above them were written.
        for (int r = 0; r < from.height; ++r)
            for (int x = 0; x < from.width; ++x) {
                const uint16_t value = sourcePixels[static_cast<size_t>((from.y + r) * width + from.x + x)];
                if (value >= c.low && value <= c.high) continue;
                expected[static_cast<size_t>((toY + r) * width + toX + x)] = value;
            }
        // The key belongs to the source surface, and is set only after the expected picture was
        // worked out from plain pixel reads.
        source.setColorKey(c.low, c.high);
        ASSERT_EQ(into.bltFast(toX, toY, source, from, true), SurfaceResult::Ok);
        EXPECT_EQ(read(into), expected);
    }
}

// Takes the pending rectangles under the surface's own mutex. Taking empties the list, so a second
// call without a write in between returns nothing.
std::vector<SurfaceRect> takeChanges(Surface& surface) {
    std::vector<SurfaceRect> rects;
    std::lock_guard<std::mutex> hold(surface.guard());
    surface.takeChangedRects(rects);
    return rects;
}

TEST(Surfaces, KeptChangesNameWhatWasWritten) {
    Surface surface(40, 30, PixelFormat::Rgb565, 84, SurfaceMemory::Video);
    Surface other(8, 8, PixelFormat::Rgb565, 16, SurfaceMemory::System);
    const SurfaceRect inner{2, 2, 3, 3}, outer{1, 1, 10, 10};
    surface.fill(&inner, 1);
    EXPECT_TRUE(takeChanges(surface).empty()) << "a surface keeps no changes until asked";
    surface.keepChanges(true);
    EXPECT_EQ(takeChanges(surface), (std::vector<SurfaceRect>{{0, 0, 40, 30}})) << "what it held before is new";
    EXPECT_TRUE(takeChanges(surface).empty());

    surface.fill(&inner, 1);
    surface.fill(&outer, 2);  // swallows the inner one
    surface.fill(&inner, 3);  // inside a kept one
    uint16_t* pixels = nullptr;
    int pitch = 0;
    // Locking counts as writing the locked rectangle, even though nothing is stored through the
    // pointer here.
    const SurfaceRect locked{30, 20, 5, 4};
    ASSERT_EQ(surface.lock(&locked, pixels, pitch), SurfaceResult::Ok);
    surface.unlock();
    ASSERT_EQ(surface.bltFast(20, 0, other, SurfaceRect{0, 0, 8, 8}, false), SurfaceResult::Ok);
    // A refused copy must leave no rectangle behind; 39 + 8 passes the width of 40.
    EXPECT_EQ(surface.bltFast(39, 0, other, SurfaceRect{0, 0, 8, 8}, false), SurfaceResult::InvalidRect);
    EXPECT_EQ(takeChanges(surface), (std::vector<SurfaceRect>{{1, 1, 10, 10}, {30, 20, 5, 4}, {20, 0, 8, 8}}));

    // Many scattered changes become the box around them.
    for (int i = 0; i < 40; ++i) {
        // The 40 dots each have their own column, for example i = 11 gives (11, 3), so none lies
        // within another and the list must merge to stay at 32 or fewer.
        const SurfaceRect dot{i % 40, (i * 3) % 30, 1, 1};
        surface.fill(&dot, 4);
    }
    const std::vector<SurfaceRect> many = takeChanges(surface);
    ASSERT_FALSE(many.empty());
    EXPECT_LE(many.size(), 32u);
    // Merged rectangles may be larger than the writes but must not miss one: each dot has to fall
    // in at least one of them.
    for (int i = 0; i < 40; ++i) {
        bool covered = false;
        for (const SurfaceRect& r : many) covered |= i % 40 >= r.x && i % 40 < r.x + r.width && (i * 3) % 30 >= r.y && (i * 3) % 30 < r.y + r.height;
        EXPECT_TRUE(covered) << i;
    }
    // Since restoring drops the contents, the whole surface counts as changed again, and the
    // surface goes on keeping changes.
    surface.markLost();
    surface.restore();
    EXPECT_EQ(takeChanges(surface), (std::vector<SurfaceRect>{{0, 0, 40, 30}}));
}

TEST(Surfaces, DeviceModesFormatsAndGamma) {
    // Set before the device is built. The 4 reappears below as padding bytes at the end of each
    // primary row. The inner scope destroys the device before the configuration is reset.
    setDeviceConfig(DeviceConfig{PixelFormat::Rgb555, 4, false, false});
    {
        DisplayDevice device;
        EXPECT_EQ(device.setDisplayMode(800, 600, 16), SurfaceResult::Ok);
        EXPECT_EQ(device.setDisplayMode(800, 600, 32), SurfaceResult::Unsupported);
        EXPECT_EQ(device.setDisplayMode(1920, 1080, 16), SurfaceResult::Unsupported);
        Surface* primary = nullptr;
        ASSERT_EQ(device.createPrimarySurface(primary), SurfaceResult::Ok);
        EXPECT_EQ(primary->pitch(), 800 * 2 + 4);
        EXPECT_EQ(primary->format(), PixelFormat::Rgb555);
        EXPECT_EQ(takeChanges(*primary), (std::vector<SurfaceRect>{{0, 0, 800, 600}})) << "the primary surface keeps its changes";
        std::unique_ptr<Surface> surface;
        // Under this configuration video memory is refused while the same request in system memory
        // succeeds, so a caller can fall back.
        EXPECT_EQ(device.createSurface(8, 8, SurfaceMemory::Video, surface), SurfaceResult::OutOfMemory);
        EXPECT_EQ(device.createSurface(8, 8, SurfaceMemory::System, surface), SurfaceResult::Ok);
        EXPECT_FALSE(device.gammaCapable());
    }
    setDeviceConfig(DeviceConfig{});
}

TEST(InstanceLocks, OneHolderPerClassAndTitle) {
    testsupport::TempFolder folder;
    setInstanceLockFolderOverride(folder.path());
    // Declared after the folder, so locks still held at the end are destroyed before it. Exclusion
    // works between objects of one process, and a different title makes a separate lock.
    InstanceLock first, second, other;
    EXPECT_TRUE(first.acquire("KTRClass", "Title"));
    EXPECT_FALSE(second.acquire("KTRClass", "Title"));
    EXPECT_TRUE(other.acquire("KTRClass", "Another title"));
    first.release();
    EXPECT_TRUE(second.acquire("KTRClass", "Title"));
    setInstanceLockFolderOverride("");
}

}  // namespace
