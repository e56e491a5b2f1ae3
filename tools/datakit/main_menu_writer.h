#pragma once
// The main menu's data: screens 309 (the menu), 341 and 342 (the message screens) and 26 (the
// information dialog) with the string groups they show; the screen shade (graphic 17); the game
// menu's background "EMDG", the network status window's side marks "ESHD" and their game texts.
// For the window tests, each screen can carry a small panel in a colour of its own at (4, 4)
// (a screen mark), so that a screenshot tells the screens apart; a player's demo set has none.
#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

#include <map>
#include <string>
#include <vector>

namespace datakit {

constexpr int32_t kShadeGraphic = 17;
constexpr int kScreenMarkX = 4, kScreenMarkY = 4, kScreenMarkSize = 12;
constexpr XciColour kMainMenuMark{0, 200, 0};
constexpr XciColour kMessageScreenMark{200, 0, 200};
constexpr XciColour kSecondMessageScreenMark{0, 200, 200};
constexpr XciColour kInfoDialogMark{200, 200, 0};
// The game menu's and the side marks' palette indexes.
constexpr int kGameMenuPanelIndex = 217;
constexpr int kSideMarkFirstIndex = 224;  // side colour n has index 224 + n
constexpr int kSideMarkColours = 8;

// The screen mark `id` of the colour, when the screens carry marks: its control, and its
// placement at the top-left corner of the screen at the given layer.
void addScreenMark(InterfaceSource& s, XciScreen& screen, bool screenMarks, int32_t id, const char* name,
                   const XciColour& colour, int layer = 1);

void addMainMenuInterface(InterfaceSource& s, bool screenMarks);

CatalogueGraphic shadeGraphic(const std::string& archive);
ArchiveEntrySource shadePicture();

std::map<int, std::string> gameMenuGameTexts(bool earlier);
const std::vector<std::string>& gameMenuSpriteCodes();
std::vector<ArchiveEntrySource> gameMenuSpriteEntries(const std::string& code);

}  // namespace datakit
