#pragma once
// The popup windows' graphics and texts: "EMD4" the choice window (370 x 431), "EMDC" the close
// button (30 x 30; frames 0 normal, 1 hover, 2 pressed), "EMDM" the message window (600 x 300),
// "EMDE" the message window's button (180 x 35; frames 0-2 as the close button) and "EMDV" the
// notice window (600 x 348); "EMDL" the saved game window (400 x 431), "EMDQ" the quest and
// message windows (430 x 417), "EZDV" and "EZDD" the victory and defeat pictures (360 x 450) and
// "EZDW" the waiting picture (330 x 160); "EMDS" the spell book (613 x 445: two pages, the school
// arrows, the wells of the mana and the school level) and "EMDI" its spell icons (20 x 20,
// frames 0-16). Each frame is drawn by its top-left corner; they go into the demo's
// first effect archive and pack.
#include "datakit/archive_writer.h"

#include <map>
#include <string>
#include <vector>

namespace datakit {

// Palette indexes the pictures use, for tests that look for them in the back buffer.
constexpr int kPopupPanelIndex = 217;    // the windows' fill
constexpr int kPopupRimIndex = 221;      // their light rim
constexpr int kPopupWellIndex = 216;     // the choice window's option wells
constexpr int kCloseButtonFill[3] = {144, 180, 72};  // the close button's face per frame
constexpr uint8_t kEndPictureFields[3] = {180, 144, 216};  // victory, defeat, waiting

// The spell book's pages and its icons. Icon frames 0-15 (the schools, and the rows drawn over
// them) are a two-pixel ring of their colour and a 4 x 4 pip of it at their own place, clear
// elsewhere; frame 16, a spell the hero does not know, is a grey square with a dark rim. A known
// spell shows the page with the school's pip and the row's; an unknown one the grey square.
constexpr int kSpellBookPageIndex = 207;  // parchment
constexpr int kSpellIconSize = 20;
constexpr int kSpellIconFrames = 17;
constexpr uint8_t kSpellIconColours[kSpellIconFrames] = {180, 11,  143, 120, 24,  74,  185, 210, 21,
                                                         198, 45,  160, 97,  172, 59,  188, 220};
// The top-left corner of frame k's pip within the icon (k 0-15).
constexpr int spellIconPipX(int k) { return 2 + 4 * (k % 4); }
constexpr int spellIconPipY(int k) { return 2 + 4 * (k / 4); }

// The game texts of the popups (904 and 905, the spell book's mana and school level labels;
// 908, the unit choice's title).
std::map<int, std::string> popupGameTexts(bool earlier);

const std::vector<std::string>& demoPopupSpriteCodes();
// "<code>.ANI" and its picture for one of the codes above; empty for any other code.
std::vector<ArchiveEntrySource> demoPopupSpriteEntries(const std::string& code);

}  // namespace datakit
