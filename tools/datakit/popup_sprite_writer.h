#pragma once
// The popup windows' graphics and texts: "EMD4" the choice window (370 x 431), "EMDC" the close
// button (30 x 30; frames 0 normal, 1 hover, 2 pressed), "EMDM" the message window (600 x 300),
// "EMDE" the message window's button (180 x 35; frames 0-2 as the close button) and "EMDV" the
// notice window (600 x 348); "EMDL" the saved game window (400 x 431), "EMDQ" the quest and
// message windows (430 x 417), "EZDV" and "EZDD" the victory and defeat pictures (360 x 450) and
// "EZDW" the waiting picture (330 x 160). Each frame is drawn by its top-left corner; they go into the demo's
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

// The game texts of the popups (908, the unit choice's title).
std::map<int, std::string> popupGameTexts(bool earlier);

const std::vector<std::string>& demoPopupSpriteCodes();
// "<code>.ANI" and its picture for one of the codes above; empty for any other code.
std::vector<ArchiveEntrySource> demoPopupSpriteEntries(const std::string& code);

}  // namespace datakit
