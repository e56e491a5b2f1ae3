/*
 * Gives tests derived from it an opened interface to work on, built afresh for each test. Set-up
 * resets the process-wide settings, builds a picture catalogue, writes the interface and its texts
 * to temporary folders, opens them through the manager and last publishes the manager in the
 * application globals. Tear-down undoes the global part, so one test's settings don't reach the
 * next.
 */
#pragma once
// The demo interface (screens 16 and 359 among its screens) opened over a headless 800 x 600
// display as the program's interface, a language folder and a registry of the test's own, and
// texts measured at 8 pixels a character.
#include "core/app_globals.h"
#include "core/settings.h"
#include "core/text_metrics.h"
#include "datakit/interface_writer.h"
#include "frontend/front_end.h"
#include "gfx/display_fixture.h"
#include "platform/registry.h"
#include "platform/shell_folders.h"
#include "support/temp_folder.h"
#include "ui/custom_draw.h"
#include "ui/interface_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace uitest {

class HelpFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setConfigFolderOverride(config.path());
        core::preferences() = {};
        core::helpScreenFlags() = {};
        game::gameMode() = game::kSinglePlayer;
        // The font argument is ignored: "abcd" measures 32 in any font, and a null text gives -1.
        core::setTextWidthSource([](int, const char* text) { return text ? 8 * static_cast<int>(std::strlen(text)) : -1; });
        datakit::CatalogueSource catalogue;
        catalogue.graphics = {gfxtest::picture("", 64, 200)};
        // Graphic 30, the help picture, a blank surface.
        while (catalogue.graphics.size() < 29) catalogue.graphics.push_back(gfxtest::picture("", 1, 1));
        // One picture plus the loop's fillers make 29 entries, so this one lands at index 29,
        // number 30 counted from one.
        catalogue.graphics.push_back(gfxtest::picture("", 500, 360, true));
        ASSERT_TRUE(harness.open(catalogue, {}, pixelFormat(), 0, 1)) << harness.display->lastError;
        const std::string file = harness.folder / "Test.xci";
        language.makeFolder("English");
        ASSERT_TRUE(datakit::writeInterface(file, language / "English/XCIStrings35DR.txt", datakit::demoInterface()));
        manager.setLanguageFolder((language / "English/").c_str());
        ASSERT_TRUE(manager.openInterface(file.c_str(), harness.display.get(), ui::onCustomDraw)) << manager.lastError;
        // Set only after the open succeeded; a failed assertion above leaves SetUp early and the
        // test body doesn't run.
        core::appGlobals().interface = &manager;
    }
    // GoogleTest calls this even after a fatal failure in SetUp, so it can run with no interface
    // opened.
    void TearDown() override {
        manager.closeInterface();
        core::appGlobals().interface = nullptr;
        core::setTextWidthSource(nullptr);
        game::gameMode() = game::kSinglePlayer;
        core::preferences() = {};
        core::helpScreenFlags() = {};
        platform::setConfigFolderOverride("");
    }
    // SetUp calls this, not a constructor, so a derived fixture's override takes effect.
    virtual platform::PixelFormat pixelFormat() const { return platform::PixelFormat::Rgb565; }
    // Writes a file into the language folder.
    std::string writeLanguageFile(const char* name, const std::string& content) const {
        return language.write(std::string("English/") + name, content);
    }
    // Any non-zero query result reads as "missing". The string takes its length from the returned
    // size, so zero bytes counted there stay in it.
    static std::string storedOption(const char* name) {
        char bytes[64] = {};
        uint32_t size = sizeof bytes;
        if (platform::queryRegistryValue(platform::HKEY_CURRENT_USER, core::kOptionsKey, name, nullptr, bytes, &size) != 0) return "missing";
        return std::string(bytes, size);
    }

    // Destroyed in reverse order: the manager goes before the harness whose display it was given,
    // and the folders go last.
    testsupport::TempFolder config, language;
    gfxtest::DisplayHarness harness;
    ui::InterfaceManager manager;
};

}  // namespace uitest
