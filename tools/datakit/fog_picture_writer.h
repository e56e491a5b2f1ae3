#pragma once
// The eleven fog edge pictures "fog1" ... "fog9", "fogA", "fogB": 8-bit bitmaps of 96 x 72 pixels
// (one block of 3 x 3 tiles of 32 x 24). Values 0-7 shade (0 covered, 7 clear), values 8 and
// above are colours of the palette. Each picture covers the ring tiles that its plain use (no
// mirroring, no inversion) covers, with a soft border between covered and clear tiles; "fogB" is
// wholly covered.
#include "datakit/archive_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

constexpr int kFogPictureWidth = 96;
constexpr int kFogPictureHeight = 72;
constexpr int kFogPictures = 11;
constexpr uint8_t kFogShadeCovered = 0;
constexpr uint8_t kFogShadeClear = 7;
constexpr uint8_t kFogFirstColour = 8;  // values from here on are palette colours

// "fog1" ... "fog9", "fogA", "fogB" for index 0-10.
std::string fogPictureName(int index);
// The ring positions a covered run (start, end) covers, bit p for position p.
uint8_t fogRunPositions(int start, int end);
// The ring positions a picture covers when drawn plain, bit p for position p: found from a run
// that uses the picture (the game's run codes and piece table), its mirroring and inversion
// undone.
uint8_t fogPictureCoveredRing(int index);
// A tile (0-2, 0-2) of a block: its ring position 0-7, or 8 for the centre.
int fogRingPosition(int tileX, int tileY);
// The picture's values, width * height, top row first.
std::vector<uint8_t> fogPicturePixels(int index);
// The palette: 0-7 a grey ramp (shown only when the file is viewed), 8-11 mist colours.
std::vector<uint32_t> fogPictureColours();
// The bitmap file of a picture and the archive entries "fog1.BMP" ... "fogB.BMP".
std::vector<uint8_t> fogPictureBytes(int index);
std::vector<ArchiveEntrySource> fogPictureEntries();

}  // namespace datakit
