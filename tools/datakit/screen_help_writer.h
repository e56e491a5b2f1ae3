#pragma once
// Screen help and the tip of the day: screens 16 and 359 with their controls, string group 312,
// the help picture (catalogue graphic 30), "ScreenHelp.txt" and "TipOfTheDay.xml".
#include <string>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

constexpr int32_t kHelpPictureGraphic = 30;
constexpr int kHelpPictureWidth = 500, kHelpPictureHeight = 360;
// The tip window's check box: eight 16 x 16 rows, states 0-3 unchecked, then 0-3 checked.
constexpr int32_t kTipCheckGraphic = 31;
constexpr int kTipCheckSize = 16;

// Adds screens 16 and 359, their controls and string group 312 to the demo interface (the
// groups grow to 313 when they are fewer; other groups stay as they are).
void addScreenHelpInterface(InterfaceSource& source);
// The help picture: a framed parchment panel on the colour key with a black shadow band along
// its right and bottom edges (shadow pixels for the shadow blitter).
CatalogueGraphic helpPictureGraphic(const std::string& archive);
ArchiveEntrySource helpPicture();
CatalogueGraphic tipCheckGraphic(const std::string& archive);
ArchiveEntrySource tipCheckPicture();
// The contents of the demo help file (texts for every help screen; the main menu's a plain
// text, a boxed one and one with an arrow) and of the demo tips file (five tips).
std::string demoScreenHelpFile();
std::string demoTipsFile();
// Writes the help texts and the tips into the demo installation's language folder.
bool writeDemoScreenHelp(const std::string& installFolder);

}  // namespace datakit
