#pragma once
// The campaign map screen and its dialogs in the demo set: the map screen, the hero marker, the
// campaign menu, the narrow and wide location menus with their click catcher, the battle and
// ambush dialogs, the notice, the location information, the bonus list, the attitudes, the hints
// and the easier-difficulty offer; their strings (the race names, the rules' attitude notices),
// the campaign map picture, the location markers, the menu frames and the row and information
// icons. (The dialogs' sounds are among the demo sound effects.)
#include <map>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

// Marks (when the screens carry marks) for the window walks.
inline constexpr XciColour kCampaignMapMark{60, 140, 60}, kLocationMenuMark{140, 60, 140}, kWideLocationMenuMark{60, 60, 140};
inline constexpr XciColour kBattleDialogMark{180, 60, 20}, kAmbushDialogMark{20, 60, 180}, kLocationInfoMark{180, 180, 60};
inline constexpr XciColour kCampaignNoticeMark{60, 180, 180};

// The picture of the hero marker window (44 x 44, colour-keyed).
inline constexpr int32_t kHeroMarkerGraphic = 716;
inline constexpr int kHeroMarkerSide = 56;
inline constexpr double kHeroMarkerRingCentre = 32.5;
// The campaign windows' backdrop colour and their own controls: a window's backdrop panel (number
// x 100 + 1) and its mark (+ 2).
inline constexpr XciColour kCampaignPanelColour{38, 32, 24};
constexpr int32_t campaignPanelId(int window) { return window * 100 + 1; }
constexpr int32_t campaignMarkId(int window) { return window * 100 + 2; }
// The campaign screens' button captions.
inline constexpr int32_t kCampaignCaptionGroup = 350, kCampaignDialogCaptionGroup = 348;

void addCampaignScreensInterface(InterfaceSource& s, bool screenMarks);
// The battle dialog's game texts: the ratings 0-5 and the mark of a battle fought again.
std::map<int, std::string> campaignScreenGameTexts();
std::vector<CatalogueGraphic> campaignScreenGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> campaignScreenPictures();

// The colour (0xRRGGBB) of a point of the campaign map picture; the demo campaign's locations
// stand on land.
uint32_t campaignMapColour(int x, int y);

}  // namespace datakit
