#pragma once
// The production and repair windows' graphics and texts: "EMDP" the production window (610 x 450,
// nine sunken cells of 107 pixels, four to a row), "EMDT" the entry overlays (107 x 107; frame 0
// researched, 2 in production), "EMDR" the repair window (450 x 431, two option wells) and
// "EMDF" its option pictures (275 x 121; row 0 normal, row 1 fast, column 1 unavailable). Each
// frame is drawn by its top-left corner; they go into the demo's first effect archive and pack.
// Game texts 322-324: the repair window's title and its two options. Graphic 465 holds the
// research pictures, 90 x 90 each side by side, the available look above the unavailable one.
#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"

#include <map>
#include <string>
#include <vector>

namespace datakit {

constexpr int kProductionCellIndex = 216;  // the production window's cells
constexpr int kRepairOptionFill[2][2] = {{180, 144}, {72, 144}};  // [row][column] of "EMDF"

constexpr int kResearchPictureColumns = 16;
constexpr const char* kResearchPictureImage = "ResearchPictures.bmp";

std::map<int, std::string> productionWindowGameTexts(bool earlier);
std::vector<CatalogueGraphic> productionWindowGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> productionWindowPictures();

const std::vector<std::string>& productionWindowSpriteCodes();
// "<code>.ANI" and its picture for one of the codes above; empty for any other code.
std::vector<ArchiveEntrySource> productionWindowSpriteEntries(const std::string& code);

}  // namespace datakit
