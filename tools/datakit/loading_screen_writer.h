#pragma once
// The loading screen's data: screen 278 in the interface definition with its caption groups 194
// and 195, the progress bar "Percentage.bmp" (graphic 453: eleven 135 x 135 frames stacked
// vertically, frame k filled k tenths, each with k notches), the players' panel (graphic 454) and
// "History.xml" of the language folder.
#include <cstdint>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

constexpr int32_t kPercentageGraphic = 453;
constexpr int32_t kLoadingPlayersGraphic = 454;
constexpr int kPercentageFrameSize = 135;
constexpr int kPercentageFrames = 11;
constexpr int kLoadingPlayersWidth = 280, kLoadingPlayersHeight = 176;
// Where the bar stands on screen 278 and the colours of a frame: its border, its empty inside and
// its fill (a frame k shows the fill in its lowest k tenths).
constexpr int kPercentageX = 332, kPercentageY = 100;
constexpr uint32_t kPercentageBorder = 0xC89B50, kPercentageEmpty = 0x281E14, kPercentageFill = 0x30B040;
// The players' panel's place and colour.
constexpr int kLoadingPlayersX = 40, kLoadingPlayersY = 330;
constexpr uint32_t kLoadingPlayersColour = 0x3C2A1C;

// The captions: 0-79 percent (group 194, entries 0-7) and 80-100 percent (group 195, 0-2).
std::vector<std::string> loadingCaptions(int group);
// Screen 278's controls and placements and the two caption groups.
void addLoadingScreenInterface(InterfaceSource& source);
// The catalogue entries of the bar and the players' panel, and their pictures.
std::vector<CatalogueGraphic> loadingScreenGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> loadingScreenPictures();
// The RGB pixels of "Percentage.bmp" (135 wide, 11 x 135 high, top row first).
std::vector<uint32_t> percentagePicture();

// The payloads of 4000 (s16 percent, s16 side) and 4001 (u8 1, u8 0, s16 side).
std::vector<uint8_t> loadingProgressPayload(int16_t percent, int16_t side);
std::vector<uint8_t> playerLoadedPayload(int16_t side);

// The demo history texts: a handful of entries, one of them exactly 13 rows long at 8 pixels a
// character (the measure without a display).
std::string demoHistoryXml();
// Writes "English/History.xml".
bool writeDemoLoadingScreen(const std::string& installFolder);

}  // namespace datakit
