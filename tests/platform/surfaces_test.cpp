#include "platform/instance_lock.h"
#include "platform/surfaces.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace platform {
bool operator==(const SurfaceRect& a, const SurfaceRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
}  // namespace platform

using namespace platform;

namespace {

TEST(Surfaces, PitchLockAndInjectedResults) {
    Surface surface(5, 3, PixelFormat::Rgb555, 5 * 2 + 6, SurfaceMemory::System);
    EXPECT_EQ(surface.pitch(), 16);
    uint16_t* pixels = nullptr;
    int pitch = 0;
    const SurfaceRect rect{1, 1, 2, 2};
    ASSERT_EQ(surface.lock(&rect, pixels, pitch), SurfaceResult::Ok);
    pixels[0] = 0x1111;
    reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + pitch)[1] = 0x2222;
    EXPECT_EQ(surface.lock(nullptr, pixels, pitch), SurfaceResult::SurfaceBusy);
    ASSERT_EQ(surface.unlock(), SurfaceResult::Ok);
    EXPECT_EQ(surface.pixel(1, 1), 0x1111);
    EXPECT_EQ(surface.pixel(2, 2), 0x2222);
    const SurfaceRect outside{4, 2, 2, 2};
    EXPECT_EQ(surface.lock(&outside, pixels, pitch), SurfaceResult::InvalidRect);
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
    const SurfaceRect one{1, 0, 1, 1};
    ASSERT_EQ(source.fill(&one, 0x07E0), SurfaceResult::Ok);
    ASSERT_EQ(target.fill(nullptr, 0x0001), SurfaceResult::Ok);
    source.setColorKey(0xF81F, 0xF81F);
    ASSERT_EQ(target.bltFast(0, 0, source, SurfaceRect{0, 0, 2, 2}, true), SurfaceResult::Ok);
    EXPECT_EQ(target.pixel(0, 0), 0x0001) << "the key compares the whole word";
    EXPECT_EQ(target.pixel(1, 0), 0x07E0);
    ASSERT_EQ(target.blt(SurfaceRect{0, 0, 4, 4}, source, SurfaceRect{0, 0, 2, 2}, false), SurfaceResult::Ok);
    EXPECT_EQ(target.pixel(3, 1), 0x07E0);
    EXPECT_EQ(target.pixel(1, 3), 0xF81F);
    EXPECT_EQ(target.bltFast(3, 3, source, SurfaceRect{0, 0, 2, 2}, false), SurfaceResult::InvalidRect);
    target.markLost();
    EXPECT_EQ(target.bltFast(0, 0, source, SurfaceRect{0, 0, 1, 1}, false), SurfaceResult::SurfaceLost);
    ASSERT_EQ(target.restore(), SurfaceResult::Ok);
    EXPECT_EQ(target.pixel(3, 1), 0) << "restoring gives the memory back without its contents";
}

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
    const SurfaceRect locked{30, 20, 5, 4};
    ASSERT_EQ(surface.lock(&locked, pixels, pitch), SurfaceResult::Ok);
    surface.unlock();
    ASSERT_EQ(surface.bltFast(20, 0, other, SurfaceRect{0, 0, 8, 8}, false), SurfaceResult::Ok);
    EXPECT_EQ(surface.bltFast(39, 0, other, SurfaceRect{0, 0, 8, 8}, false), SurfaceResult::InvalidRect);
    EXPECT_EQ(takeChanges(surface), (std::vector<SurfaceRect>{{1, 1, 10, 10}, {30, 20, 5, 4}, {20, 0, 8, 8}}));

    // Many scattered changes become the box around them.
    for (int i = 0; i < 40; ++i) {
        const SurfaceRect dot{i % 40, (i * 3) % 30, 1, 1};
        surface.fill(&dot, 4);
    }
    const std::vector<SurfaceRect> many = takeChanges(surface);
    ASSERT_FALSE(many.empty());
    EXPECT_LE(many.size(), 32u);
    for (int i = 0; i < 40; ++i) {
        bool covered = false;
        for (const SurfaceRect& r : many) covered |= i % 40 >= r.x && i % 40 < r.x + r.width && (i * 3) % 30 >= r.y && (i * 3) % 30 < r.y + r.height;
        EXPECT_TRUE(covered) << i;
    }
    surface.markLost();
    surface.restore();
    EXPECT_EQ(takeChanges(surface), (std::vector<SurfaceRect>{{0, 0, 40, 30}}));
}

TEST(Surfaces, DeviceModesFormatsAndGamma) {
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
        EXPECT_EQ(device.createSurface(8, 8, SurfaceMemory::Video, surface), SurfaceResult::OutOfMemory);
        EXPECT_EQ(device.createSurface(8, 8, SurfaceMemory::System, surface), SurfaceResult::Ok);
        EXPECT_FALSE(device.gammaCapable());
    }
    setDeviceConfig(DeviceConfig{});
}

TEST(InstanceLocks, OneHolderPerClassAndTitle) {
    testsupport::TempFolder folder;
    setInstanceLockFolderOverride(folder.path());
    InstanceLock first, second, other;
    EXPECT_TRUE(first.acquire("KTRClass", "Title"));
    EXPECT_FALSE(second.acquire("KTRClass", "Title"));
    EXPECT_TRUE(other.acquire("KTRClass", "Another title"));
    first.release();
    EXPECT_TRUE(second.acquire("KTRClass", "Title"));
    setInstanceLockFolderOverride("");
}

}  // namespace
