#pragma once
// What the in-game windows read besides their sprites: their game texts, the language's
// "Victory.cfg" with the briefings of the victory conditions, the saved game window's thumbnail
// surface (graphic 126) and the quest window's picture (graphic 388, a keyed 128 x 160 picture).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

constexpr int32_t kThumbnailGraphic = 126;
constexpr int32_t kQuestPictureGraphic = 388;
inline constexpr const char* kQuestPictureImage = "QuestGiver.bmp";
inline constexpr const char* kVictoryCfgFile = "English/Victory.cfg";
// The condition whose briefing the demo's Victory.cfg holds, and its lines.
constexpr int kDemoBriefedCondition = 3;
const std::vector<std::string>& demoVictoryBriefing();

std::map<int, std::string> ingameWindowGameTexts(bool earlier);
std::string victoryCfgText();
std::vector<CatalogueGraphic> ingameWindowGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> ingameWindowPictures();

// The victory conditions window's interface strings: the titles of the victory conditions
// (groups 172 and 173), the seven victory switches (group 238, entries 1-7) and the goal of
// setting 0 (group 186).
void addVictoryWindowStrings(InterfaceSource& s);

// Writes the Victory.cfg into the language folder.
bool writeDemoVictoryTexts(const std::string& installFolder);

}  // namespace datakit
