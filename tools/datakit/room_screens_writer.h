#pragma once
// The setup room's screens and the multiplayer connection screens in the demo set: their screens
// and string groups in the interface, their catalogue graphics and pictures, their game texts and
// the loose files they read. One group of writers per screen family.
#include <map>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

// The connection screen and its dialogs (273-277).
void addConnectionScreensInterface(InterfaceSource& s, bool screenMarks);
std::vector<CatalogueGraphic> connectionScreenGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> connectionScreenPictures();
std::map<int, std::string> connectionGameTexts(bool earlier);
bool writeConnectionScreenFiles(const std::string& installFolder);

// The setup screen (253), the random map's options (254), the notice 293, the cover 336 and the
// rankings picture 301. Their marks (when the screens carry marks) for the window walks:
inline constexpr XciColour kSetupScreenMark{60, 200, 60}, kRandomMapOptionsMark{60, 60, 200},
    kDisplayModeNoticeMark{200, 200, 60}, kChatCoverMark{200, 60, 60};
void addSetupScreenInterface(InterfaceSource& s, bool screenMarks);
std::vector<CatalogueGraphic> setupScreenGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> setupScreenPictures();
std::map<int, std::string> setupScreenGameTexts(bool earlier);
bool writeSetupScreenFiles(const std::string& installFolder);

// The seat rows (162-167).
void addSeatRowsInterface(InterfaceSource& s, bool screenMarks);
std::vector<CatalogueGraphic> seatRowGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> seatRowPictures();
std::map<int, std::string> seatRowGameTexts(bool earlier);
bool writeSeatRowFiles(const std::string& installFolder);

// The room dialogs (303, 306, 343 with 337, 296).
void addRoomDialogsInterface(InterfaceSource& s, bool screenMarks);
std::vector<CatalogueGraphic> roomDialogGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> roomDialogPictures();
std::map<int, std::string> roomDialogGameTexts(bool earlier);
bool writeRoomDialogFiles(const std::string& installFolder);

}  // namespace datakit
