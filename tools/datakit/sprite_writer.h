#pragma once
// Writes sprite animation files: ".ANI" headers, run-length frame files ("RL", and "RS" with
// shadow runs) and 8-bit sprite bitmaps, and the procedural sprites of the demo's units.
#include "datakit/archive_writer.h"
#include "gfx/sprite_set.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// The 234 bytes of an animation header.
std::vector<uint8_t> aniHeaderBytes(const gfx::AniHeader& header);

// Run data of a picture (row-offset table and runs). pixels: width * height palette indexes, top
// row first; 255 is transparent and, when shadows is set, 250 is a shadow pixel. Runs are split
// at every 128-pixel strip edge so each strip's offset entry points at a run starting there.
std::vector<uint8_t> rleRunData(int width, int height, const std::vector<uint8_t>& pixels, bool shadows);

// A whole run-length frame file. palettes: 8 * 256 colours in 5-6-5, palette 0 first (missing
// colours are 0).
std::vector<uint8_t> rleFrameFileBytes(int width, int height, const std::vector<uint8_t>& pixels, bool shadows,
                                       const std::vector<uint16_t>& palettes);

// The demo sprites' eight lighting palettes (8 * 256 colours in 5-6-5): a 6x6x6 colour cube at
// indexes 0-215, greys at 216-223 and the team colour ramp at 224-238.
std::vector<uint16_t> demoLightingPalettes();

// Adds entries to an existing archive file (rewritten in place); false when it cannot be read or
// written.
bool addArchiveEntries(const std::string& path, const std::vector<ArchiveEntrySource>& entries);

// The files of one procedural demo unit: "<code>.ANI" and the pictures of its actions 0 (stand,
// 2 frames), 1 walk (8), 2 attack (6), 3 die (7) and 4 idle (4), each eight rows of directions.
// The body uses the team colour indexes 224-238 unless `creature` is set (fur colours); creatures
// store their stand picture as an 8-bit bitmap, every other picture is an "RS" file.
std::vector<ArchiveEntrySource> demoUnitSpriteEntries(const std::string& code, int sizeClass, bool creature);

// The files of a demo missile ("EMA0" an arrow, "EMS0" a stone): "<code>.ANI" and action 0 with
// sixteen rows of directions (0-7 the compass points clockwise from north, 8 + k between k and
// k + 1) of six frames: the head, then five fading tail images.
std::vector<ArchiveEntrySource> demoMissileSpriteEntries(const std::string& code);
// The files of a demo impact effect ("EMX0" a spark, "EMX1" a blast): one row of frames.
std::vector<ArchiveEntrySource> demoImpactSpriteEntries(const std::string& code);

// The demo's units by side archive (file name without folder), with their size class and
// whether they are creatures.
struct DemoSideSprites {
    struct Unit {
        const char* code;
        int sizeClass;
        bool creature;
    };
    const char* archive;
    std::vector<Unit> units;
};
const std::vector<DemoSideSprites>& demoSideSprites();

// Adds the demo units' sprites to the side archives of a demo installation
// ("Assets\Sides\Humans.xcr", "Dwarves.xcr", "Neutral.xcr", written beforehand).
bool writeDemoSprites(const std::string& installFolder);

}  // namespace datakit
