// Sprites and pictures read from an archive and drawn into the back buffer: an animation whose
// header and frame file come from the input is registered in a sprite set (and as the ground
// decals' animation), its actions are drawn with frames, positions, clip rectangles, effect modes,
// team colour ramps and palettes from the input, and the same file is read as the catalogue's
// bitmap and paletted pictures. Nothing may be read or written outside the pictures and surfaces.
//
// Input: a 234-byte ".ANI" header; a count byte (below 16) and that many draw records of 20 bytes
// (action, ramp, frame row, frame column, x:16, y:16, clip x:16, clip y:16, clip width:16,
// clip height:16, mode 1, mode 2, palette, unused); the rest is the frame file, stored for the
// actions 0, 1 and 8 as ".RLE" when it starts with 'R', otherwise as ".BMP", and as both pictures.
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "fuzz_files.h"
#include "gfx/decals.h"
#include "gfx/display.h"
#include "gfx/pixel_effects.h"
#include "gfx/sprite_draw.h"
#include "gfx/sprite_set.h"
#include "platform/byte_io.h"
#include "platform/clock.h"
#include "platform/instance_lock.h"
#include "platform/surfaces.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kDrawRecordSize = 20;

struct Setup {
    std::filesystem::path folder = fuzzfiles::scratchFolder("sprite-draw");
    platform::ManualClock clock{5000};
    platform::MemoryFile pictures;
    std::string picturesPath = (folder / "Pics.xcr").string();
    core::ArchiveManager archives;
    std::unique_ptr<gfx::Display> display;

    Setup() {
        platform::setClock(&clock);
        platform::setInstanceLockFolderOverride(folder.string());
        platform::setDeviceConfig(platform::DeviceConfig{});
        fuzzfiles::linkTo(pictures, picturesPath);
        datakit::CatalogueSource catalogue;
        catalogue.graphics = {{1, "Bitmap", "Pics.xcr", "Picture.BMP", 64, 64, 0, false, true, 0},
                              {2, "Paletted", "Pics.xcr", "Picture.PAL", 64, 64, 0, true, true, 0}};
        const std::string cataloguePath = (folder / "Fuzz.xcg").string();
        if (!datakit::writeCatalogue(cataloguePath, catalogue) || !archives.initArchiveManager()) std::abort();
        display = std::make_unique<gfx::Display>();
        gfx::DisplayOpenParams params;
        params.catalogue = cataloguePath.c_str();
        params.mode = 0;
        params.archives = &archives;
        params.cacheBudget = 18000000;
        params.windowClass = "KTRClass";
        params.title = "Fuzz";
        if (!display->openDisplay(params)) std::abort();
        display->stopPresentThread();
        core::appGlobals().display = display.get();
        core::appGlobals().archives = &archives;
        gfx::resetSpriteEffects();
        for (int ramp = 0; ramp < gfx::kTeamColourRampCount; ++ramp) {
            for (int i = 0; i < gfx::kTeamRampColours; ++i) gfx::teamColourRamps()[ramp][i] = static_cast<uint16_t>(ramp * 4096 + i * 97);
        }
    }
};

datakit::ArchiveEntrySource entry(const std::string& name, const uint8_t* data, size_t size) {
    datakit::ArchiveEntrySource e;
    e.name = name;
    e.data.assign(data, data + size);
    e.verify = false;
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size < gfx::kAniHeaderSize + 1) return 0;
    platform::ByteReader input(data + gfx::kAniHeaderSize, size - gfx::kAniHeaderSize);
    const int draws = input.u8() % 16;
    if (input.remaining() < draws * kDrawRecordSize) return 0;
    const uint8_t* records = data + gfx::kAniHeaderSize + 1;
    const uint8_t* file = records + draws * kDrawRecordSize;
    const size_t fileSize = static_cast<size_t>(data + size - file);
    const char* kind = fileSize > 0 && file[0] == 'R' ? ".RLE" : ".BMP";
    std::vector<datakit::ArchiveEntrySource> entries = {entry("FUZZ.ANI", data, gfx::kAniHeaderSize)};
    for (const char* suffix : {"", "W", "I"}) entries.push_back(entry(std::string("FUZZ") + suffix + kind, file, fileSize));
    entries.push_back(entry("Picture.BMP", file, fileSize));
    entries.push_back(entry("Picture.PAL", file, fileSize));
    const std::vector<uint8_t> archive = datakit::archiveFileBytes(entries);
    fuzzfiles::asMemoryFile(setup.pictures, archive.data(), archive.size());
    setup.archives.closeAllArchives();
    setup.archives.initArchiveManager();
    if (setup.archives.openArchive(setup.picturesPath.c_str(), false, true) < 0) return 0;

    for (int graphic : {1, 2}) {
        if (setup.display->loadGraphic(graphic)) setup.display->unloadGraphic(graphic);
    }

    gfx::SpriteSet set(8, 1 << 24);
    set.addAnimationCount(0, 1);
    set.registerAnimation(0, 0, gfx::spriteCode("FUZZ"), "Pics.xcr");
    gfx::GroundDecals& decals = gfx::groundDecals();
    if (decals.initDecals(gfx::kDecalKindCapacity, 64)) {
        decals.registerDecalKinds(set);
        decals.freeDecals();
    }
    platform::ByteReader draw(records, draws * kDrawRecordSize);
    for (int i = 0; i < draws; ++i) {
        const int16_t action = static_cast<int16_t>(draw.u8() % 10);
        const int16_t ramp = static_cast<int8_t>(draw.u8());
        const int16_t row = draw.u8();
        const int16_t column = draw.u8();
        const int32_t x = draw.i16(), y = draw.i16();
        const int32_t clipX = draw.i16(), clipY = draw.i16(), clipWidth = draw.u16(), clipHeight = draw.u16();
        const int32_t mode1 = static_cast<int8_t>(draw.u8()), mode2 = static_cast<int8_t>(draw.u8());
        const int16_t palette = static_cast<int8_t>(draw.u8());
        draw.u8();
        gfx::drawSprite(set, 0, action, ramp, row, column, x, y, 0, clipX, clipY, clipWidth, clipHeight, mode1, mode2, palette);
    }
    return 0;
}
