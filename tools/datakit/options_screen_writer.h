#pragma once
// The options and credits screens of the demo data: screens 281 and 360 with their controls and
// interface strings, the game texts of the in-game options window, the credits file and a second
// soundtrack file.
#include <map>
#include <string>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

// The screens' colour marks (the panel under each screen's controls), for screenshots.
inline constexpr XciColour kOptionsScreenMark{28, 60, 96};
inline constexpr XciColour kCreditsScreenMark{72, 28, 72};
inline constexpr const char* kSecondSoundtrackFile = "Music/Embers.ini";
inline constexpr const char* kSecondSoundtrackTitle = "Soundtrack: Embers";

// The page buttons' picture: eight rows of the buttons' height, a round mark in each, states 0-3
// (normal, highlighted, pressed, disabled) clear, then the same with the mark set; the caption
// stands to its right.
inline constexpr int32_t kOptionsPageGraphic = 32;
inline constexpr int kOptionsPageMarkWidth = 18, kOptionsPageHeight = 26;

void addOptionsInterfaces(InterfaceSource& source);
CatalogueGraphic optionsPageGraphic(const std::string& archive);
ArchiveEntrySource optionsPagePicture();
// The game texts of the options window (328-345) and the system voices (751, 752, 763, 764).
std::map<int, std::string> optionsGameTexts();
// A credits file of 20 lines: 4 headings (two of them in a row), 2 blanks and 14 names.
std::string demoCreditsXml();
// A soundtrack file with a title over the demo tracks.
std::string soundtrackIni(const std::string& title);

}  // namespace datakit
