#pragma once
// Screen help and the tip of the day: screens 16 and 359 with their controls, string group 312,
// the help picture (catalogue graphic 30), "ScreenHelp.txt" and "TipOfTheDay.xml".
#include <string>

#include "datakit/interface_writer.h"

namespace datakit {

// Adds screens 16 and 359, their controls and string group 312 to the demo interface.
void addScreenHelpInterface(InterfaceSource& source);
// Writes the help texts and the tips into the demo installation's language folder.
bool writeDemoScreenHelp(const std::string& installFolder);

}  // namespace datakit
