#pragma once
// The tutorial's messages as the message window and the help balloons read them: the language's
// "Tutorial.cfg" with a "[<name>_TEXT]" line per message and balloon, the texts in the data folder
// that take the place of a line ("Data/<name>.txt"), and one 128 x 160 picture "<name>.bmp" per
// message in the graphics archives, shown through catalogue graphic 463.
//
// "TUT01" and the balloon "TUT03B" lie in the data folder (the message's line in the cfg differs,
// so a reader that takes the cfg first shows the wrong one); "TUT02", "TUT03" and the balloon
// "TUT01B" lie only in the cfg. A balloon reads `At(x,y) Corner(c) To(x,y) "text"`.
#include <string>
#include <utility>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"

namespace datakit {

constexpr int32_t kTutorialPictureGraphic = 463;
constexpr int kTutorialPictureWidth = 128, kTutorialPictureHeight = 160;
inline constexpr const char* kTutorialCfgFile = "English/Tutorial.cfg";

// The key and text of each line of "Tutorial.cfg", in file order.
std::vector<std::pair<std::string, std::string>> tutorialCfgLines();
std::string tutorialCfgText();
// The texts of the data folder: file name ("TUT01.txt") and content.
std::vector<std::pair<std::string, std::string>> tutorialDataTexts();
// The text a reader should find for a message or balloon name ("" for none).
std::string tutorialTextOf(const std::string& name);

// Graphic 463 (keyed, first showing "TUT01.bmp") and the pictures "TUT01.bmp" to "TUT03.bmp":
// a frame in the message's own colour with its number.
CatalogueGraphic tutorialPictureGraphic(const std::string& archive);
std::vector<ArchiveEntrySource> tutorialPictures();
// The colour (0xRRGGBB) of message n's (1-3) picture inside its frame.
uint32_t tutorialPictureColour(int message);

// Writes the cfg into the language folder and the texts into the data folder.
bool writeDemoTutorialTexts(const std::string& installFolder);

}  // namespace datakit
