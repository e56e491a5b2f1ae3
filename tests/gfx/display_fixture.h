#pragma once
// A display opened over a test catalogue and an archive of pictures, on a manual clock, with the
// device's pixel format and row padding chosen by the test; the present thread is stopped so that
// the test runs its ticks.
#include "core/archive_manager.h"
#include "core/log_file.h"
#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "gfx/display.h"
#include "gfx/images.h"
#include "platform/instance_lock.h"
#include "platform/surfaces.h"
#include "support/fake_system_probe.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace gfxtest {

struct DeviceCase {
    platform::PixelFormat format;
    int padding;
    const char* name;
};

inline const DeviceCase kDeviceCases[] = {
    {platform::PixelFormat::Rgb565, 0, "Rgb565"},
    {platform::PixelFormat::Rgb555, 0, "Rgb555"},
    {platform::PixelFormat::Rgb565, 6, "Rgb565Padded"},
    {platform::PixelFormat::Rgb555, 10, "Rgb555Padded"},
};

inline void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

inline std::string deviceCaseName(const ::testing::TestParamInfo<DeviceCase>& info) { return info.param.name; }

// A catalogue graphic of the test archive "Pics.xcr".
inline datakit::CatalogueGraphic picture(const std::string& image, int width, int height, bool keyed = false,
                                         int cacheClass = 0, bool cacheable = true) {
    datakit::CatalogueGraphic g;
    g.archive = image.empty() ? "" : "Pics.xcr";
    g.image = image;
    g.width = width;
    g.height = height;
    g.keyed = keyed;
    g.cacheClass = cacheClass;
    g.cacheable = cacheable;
    return g;
}

// A cursor shape over a sheet of two square frames side by side (see paintCursorSheet), with the
// hot spot in the middle.
inline datakit::CatalogueCursor twoFrameCursor(int graphic, int size, int duration) {
    datakit::CatalogueCursor shape;
    shape.graphic = graphic;
    shape.width = shape.height = size;
    shape.frameCount = 2;
    shape.hotX = shape.hotY = size / 2;
    shape.frames = {{0, 0, duration}, {size, 0, duration}};
    return shape;
}

class DisplayHarness {
public:
    DisplayHarness() {
        platform::setInstanceLockFolderOverride(folder.path());
        core::restartStartupLog();
    }
    ~DisplayHarness() {
        display.reset();
        platform::setDeviceConfig(platform::DeviceConfig{});
        platform::setInstanceLockFolderOverride("");
    }

    // Writes the catalogue and the pictures, then opens the display in the given mode.
    bool open(const datakit::CatalogueSource& catalogue, const std::vector<datakit::ArchiveEntrySource>& pictures,
              platform::PixelFormat format = platform::PixelFormat::Rgb565, int padding = 0, int mode = 0) {
        platform::DeviceConfig config;
        config.format = format;
        config.pitchPadding = padding;
        platform::setDeviceConfig(config);
        if (!datakit::writeArchive(folder / "Pics.xcr", pictures)) return false;
        if (!datakit::writeCatalogue(folder / "Test.xcg", catalogue)) return false;
        if (!archives.initArchiveManager() || archives.openArchive((folder / "Pics.xcr").c_str(), false, true) < 0) return false;
        display = std::make_unique<gfx::Display>();
        const std::string catalogueFile = folder / "Test.xcg";
        gfx::DisplayOpenParams params;
        params.catalogue = catalogueFile.c_str();
        params.mode = mode;
        params.archives = &archives;
        params.cacheBudget = 18000000;
        params.windowClass = "KTRClass";
        params.title = "Display test";
        if (!display->openDisplay(params)) return false;
        display->stopPresentThread();
        return true;
    }

    static datakit::ArchiveEntrySource entry(const std::string& name, std::vector<uint8_t> data) {
        datakit::ArchiveEntrySource e;
        e.name = name;
        e.data = std::move(data);
        e.verify = false;
        return e;
    }

    uint16_t backPixel(int x, int y) const { return display->backBufferSurface()->pixel(x, y); }
    uint16_t primaryPixel(int x, int y) const { return display->primarySurface()->pixel(x, y); }

    // Fills a graphic (0 = the back buffer) with one value through its lock.
    void fillGraphic(int index, uint16_t value) {
        ASSERT_TRUE(display->loadGraphic(index));
        int width = 0, height = 0;
        ASSERT_TRUE(display->graphicSize(index, width, height));
        int pitch = 0;
        uint16_t* pixels = display->lockGraphic(index, nullptr, &pitch);
        ASSERT_NE(pixels, nullptr);
        for (int y = 0; y < height; ++y) {
            uint16_t* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + y * pitch);
            for (int x = 0; x < width; ++x) row[x] = value;
        }
        display->unlockGraphic(index);
    }
    // Paints a cursor sheet (a graphic of 2 * size by size): the first frame in one colour, the
    // second in another, each with a transparent (magenta) left column.
    void paintCursorSheet(int index, int size, uint16_t first, uint16_t second, bool rgb555) {
        fillGraphic(index, first);
        int pitch = 0;
        uint16_t* pixels = display->lockGraphic(index, nullptr, &pitch);
        ASSERT_NE(pixels, nullptr);
        for (int y = 0; y < size; ++y) {
            uint16_t* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + y * pitch);
            for (int x = size; x < 2 * size; ++x) row[x] = second;
            row[0] = row[size] = gfx::magentaKey(rgb555);
        }
        display->unlockGraphic(index);
    }
    uint16_t graphicPixel(int index, int x, int y) {
        const gfx::GraphicSlot* slot = display->graphicSlot(index);
        return slot && slot->surface ? slot->surface->pixel(x, y) : 0;
    }

    testsupport::SystemFixture machine;
    testsupport::TempFolder folder;
    core::ArchiveManager archives;
    std::unique_ptr<gfx::Display> display;
};

}  // namespace gfxtest
