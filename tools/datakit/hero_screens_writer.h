#pragma once
// The hero screens' data: the create-hero screen (319) and the hero appearance screen (27) in the
// interface definition with the string groups they read (names, attribute formats, messages,
// reserved words, death rules), a few portraits, the voice names and the preview figures' files.
// Each screen's backdrop has a colour of its own, so a screenshot tells them apart.
#include <cstdint>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

// The backdrops' colours.
constexpr uint32_t kCreateHeroColour = 0x2A5C3A;
constexpr uint32_t kHeroAppearanceColour = 0x3A2A5C;
// Where the portrait stands on both screens.
constexpr int kHeroPortraitX = 60, kHeroPortraitY = 120;
// The portraits written beside the panel's "Portrait00.bmp": the first ones of races 0 and 1.
inline const std::vector<int> kDemoHeroScreenPortraits = {1, 20, 21, 27};
// The reserved words: the computer levels' names (group 214), which the setup room's seat rows
// show.
inline const std::vector<std::string> kDemoReservedWords = {"Novice", "Easy",   "Normal", "Hard",
                                                            "Expert", "Master", "Overlord", "Legend"};

// Screens 319 and 27, their controls and the string groups.
void addHeroScreensInterface(InterfaceSource& source);
// "PortraitNN.bmp" of the portraits above (for the graphics archive).
std::vector<ArchiveEntrySource> heroScreenPortraits();
// The preview figures' side archives ("SideH.xcr" with "AHHX" and "AHH0", "SideD.xcr" with
// "ADHX") and the two voice sets' archives with their preview sounds, for the language code "en".
bool writeDemoHeroFigures(const std::string& installFolder);
// The names file lines "[VOICE_NAMEnnn] <name>" of the 24 voice sets.
std::vector<std::pair<std::string, std::string>> voiceNameLines();

}  // namespace datakit
