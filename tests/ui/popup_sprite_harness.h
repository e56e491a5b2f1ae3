#pragma once
// The display of the popup pixel tests: a display opened in a mode, with the demo pictures of
// some popup codes written into an effect pack and registered as the main sprite set's
// animations, and the colours their palettes give the pictures' indexes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "datakit/archive_writer.h"
#include "gfx/display_fixture.h"
#include "gfx/sprite_frames.h"
#include "gfx/sprite_set.h"
#include "support/temp_folder.h"

namespace popuptest {

using SpriteEntries = std::function<std::vector<datakit::ArchiveEntrySource>(const std::string&)>;

struct PopupSpriteHarness {
    // Mode 1 is 800 x 600, 2 is 1024 x 768. Call with ASSERT_NO_FATAL_FAILURE.
    void open(const std::vector<std::string>& codes, const SpriteEntries& entriesOf, int mode = 1) {
        datakit::CatalogueSource catalogue;
        catalogue.graphics = {gfxtest::picture("", 8, 8)};
        const gfxtest::DeviceCase& device = gfxtest::kDeviceCases[0];
        ASSERT_TRUE(harness.open(catalogue, {}, device.format, device.padding, mode));
        core::appGlobals().display = harness.display.get();
        harness.folder.makeFolder("Assets/Effects");
        std::vector<datakit::ArchiveEntrySource> entries;
        for (const std::string& code : codes)
            for (auto& e : entriesOf(code)) entries.push_back(std::move(e));
        ASSERT_TRUE(datakit::writeArchive(harness.folder / "Assets/Effects/Effects1.xcr", entries));
        working = std::make_unique<testsupport::ScopedWorkingFolder>(harness.folder.path());
        core::appGlobals().archives = &harness.archives;
        const char* pack = "Assets\\Effects\\Effects1.xcr";
        ASSERT_GE(harness.archives.openArchive(pack, false, true), 0);
        gfx::SpriteSet& sprites = gfx::createMainSpriteSet(64, 16 << 20);
        sprites.addAnimationCount(4, static_cast<int>(codes.size()));
        for (size_t i = 0; i < codes.size(); ++i)
            sprites.registerAnimation(4, static_cast<int>(i), gfx::spriteCode(codes[i]), pack);
    }
    void close() {
        gfx::releaseMainSpriteSet();
        core::appGlobals().display = nullptr;
        core::appGlobals().archives = nullptr;
        working.reset();
    }
    // The back buffer's value of a picture's palette index.
    uint16_t colour(const char* code, uint8_t index) {
        gfx::SpriteSet& sprites = gfx::mainSpriteSet();
        const int animation = sprites.findAnimation(gfx::spriteCode(code));
        EXPECT_TRUE(sprites.loadAnimationAction(animation, 0));
        const gfx::ActionFrames* frames = sprites.actionFrames(animation, 0);
        return frames ? frames->palettes[0][index] : 0;
    }
    uint16_t backPixel(int x, int y) const { return harness.backPixel(x, y); }

    gfxtest::DisplayHarness harness;
    std::unique_ptr<testsupport::ScopedWorkingFolder> working;
};

}  // namespace popuptest
