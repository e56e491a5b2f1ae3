/*
 * Writes a demo installation, opens its archive, display and interface file in that order, and
 * gives derived suites pixel readers for checking what was drawn. The bool parameter picks the
 * pixel format for both the device and the expected colours, so a suite runs its tests once per
 * format. SetUp and TearDown surround each test, and a suite that overrides them has to call these
 * versions too. The interface manager draws on the display, so it is opened after it and closed
 * before it.
 */
#pragma once
// The demo installation's catalogue and interface file, written to a temporary folder and opened
// over a headless 800 x 600 display in the pixel format of the test's parameter (true: 5-5-5).
#include "core/archive_manager.h"
#include "datakit/demo_set.h"
#include "gfx/display.h"
#include "gfx/display_revision.h"
#include "gfx/images.h"
#include "platform/instance_lock.h"
#include "support/fake_system_probe.h"
#include "support/temp_folder.h"
#include "ui/custom_draw.h"
#include "ui/interface_manager.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class DemoInstallFiles : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (writesInstall()) {
            ASSERT_TRUE(datakit::writeDemoSet(installFolder()));
        }
        platform::setInstanceLockFolderOverride(installFolder());
        // The archive, font and interface names are relative, so the working folder has to change
        // before any of them is opened.
        working = std::make_unique<ScopedWorkingFolder>(installFolder());
        platform::DeviceConfig device;
        // The format has to be set before openDisplay.
        device.format = GetParam() ? platform::PixelFormat::Rgb555 : platform::PixelFormat::Rgb565;
        platform::setDeviceConfig(device);
        ASSERT_TRUE(archives.initArchiveManager());
        ASSERT_GE(archives.openArchive("Assets\\Graphixs.xcr", false, true), 0);
        display = std::make_unique<gfx::Display>();
        gfx::DisplayOpenParams params;
        params.catalogue = gfx::catalogueFileName();
        params.mode = 1;
        params.archives = &archives;
        params.cacheBudget = 18000000;
        params.windowClass = "DemoDataClass";
        params.title = "Demo data";
        ASSERT_TRUE(display->openDisplay(params)) << display->lastError;
        // Tests call presentFrame themselves; with the thread stopped, no background present runs
        // while they read back pixels.
        display->stopPresentThread();
        manager.setLanguageFolder("English\\");
        ASSERT_TRUE(manager.openInterface("Orm4Int35.xci", display.get(), ui::onCustomDraw)) << manager.lastError;
    }
    void TearDown() override {
        manager.closeInterface();
        // A fatal failure early in SetUp leaves display null, and TearDown still runs after it.
        if (display) display->closeDisplay();
        display.reset();
        working.reset();
        // These settings belong to the process, not the fixture, so they are put back for the next
        // test.
        platform::setDeviceConfig(platform::DeviceConfig{});
        platform::setInstanceLockFolderOverride("");
    }
    // The installation the test opens, written by SetUp unless a suite that only reads shares
    // one it wrote once.
    virtual std::string installFolder() const { return root.path(); }
    // A suite returning false must also override installFolder, since root is this test's own
    // folder and nothing else here fills it.
    virtual bool writesInstall() const { return true; }
    // Takes 0xRRGGBB: 0x30A0F0 splits into 0x30, 0xA0 and 0xF0, then packs in the test's format,
    // so the result compares directly with backPixel.
    uint16_t colour(uint32_t rgb) const { return gfx::buildColour(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF, GetParam()); }
    uint16_t backPixel(int x, int y) const { return display->backBufferSurface()->pixel(x, y); }
    // Loads a catalogue graphic by its own picture and copies its pixels, row by row.
    bool graphicPixels(int slot, int& width, int& height, std::vector<uint16_t>& pixels) {
        if (!display->loadGraphic(slot) || !display->graphicSize(slot, width, height)) return false;
        int pitch = 0;
        const uint16_t* p = display->lockGraphic(slot, nullptr, &pitch);
        if (!p) return false;
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y) {
            // The pitch counts bytes and may exceed width x 2, so the row's start is found through
            // a byte pointer. The copy is packed: with width 10, pixel (3, 2) lands at index 23.
            const auto* row = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(p) + static_cast<ptrdiff_t>(y) * pitch);
            for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = row[x];
        }
        display->unlockGraphic(slot);
        return true;
    }

    SystemFixture machine;
    // Members are destroyed in reverse order, so the folder outlives the working-folder guard and
    // the display declared after it.
    TempFolder root;
    std::unique_ptr<ScopedWorkingFolder> working;
    core::ArchiveManager archives;
    std::unique_ptr<gfx::Display> display;
    ui::InterfaceManager manager;
};

}  // namespace testsupport
