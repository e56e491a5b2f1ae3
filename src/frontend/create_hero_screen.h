#pragma once
// The create-hero screen (screen 319): the player names a new hero and picks its race and class,
// may open the appearance screen, and confirms. The hero is built in the new-hero record; OK with
// a free name stores it as the current hero and goes on along the player's route. In tournament
// mode (from the setup room) the hero takes the room's points as its level and is never stored.
#include "ui/interface_event.h"

#include <string>
#include <vector>

namespace frontend {

constexpr int kCreateHeroScreen = 319;
constexpr int kCreateHeroDepth = 4000;
constexpr int kCreateHeroTitle = 12026;
constexpr int kCreateHeroNotes = 12002;       // lines 0-2
constexpr int kCreateHeroAttributes = 12009;  // lines 0-3
constexpr int kHeroNameField = 3000;
constexpr int kHeroPickButton = 328;          // index 0 race, 1 class
constexpr int kCreateHeroOk = 75;
constexpr int kCreateHeroBack = 76;
constexpr int kCreateHeroLooks = 366;
constexpr int kHeroPortraitPicture = 21037;
constexpr int kHeroPortraitGraphic = 14;
constexpr int kCreateHeroTextGroup = 3;       // title, notes, the taken-name message
constexpr int kAttributeFormatGroup = 5;      // 5/0-5/3
constexpr int kCreateHeroHelpScreen = 2;
constexpr int kKeyF1Code = 266;

// Opens the screen: normal mode from hero selection (false, -1), tournament mode from the setup
// room with its points.
void openCreateHero(bool tournament, int points);
bool isCreateHeroOpen();
bool createHeroTournament();
int onCreateHeroEvent(ui::InterfaceEvent& event);

// The races of the race list and the classes ordered by their names (byte order), as the two
// pick menus offer them.
std::vector<int> heroRaceList();
const std::vector<int>& sortedClassList();
// The name texts of the interface: race names (groups 15, 104, 347) and class names (8-11).
const char* heroRaceName(int race);
const char* heroClassName(int heroClass);

// The name as the screen keeps it: each of ~ ! # $ % ^ & * { } [ ] : ; ' \ | < > . , ? / @ " `
// replaced by "_", cut to the 19 characters of the name field.
std::string cleanHeroName(const char* typed);
// Whether a new hero may not take the name: the hero archive holds it (its entry or its index,
// also under another case or another spelling of the same file name), or without its spaces it
// is one of the reserved words of the interface (103/0, 103/1, 214/0-7, 355/0).
bool isHeroNameTaken(const char* name);

// A format of the interface used with one number; a format that asks for anything but one
// integer shows as it stands.
std::string formatWithNumber(const char* format, int value);

// Finishes the new hero and leaves the screen (OK with a free name).
void commitNewHero();

}  // namespace frontend
