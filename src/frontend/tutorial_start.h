#pragma once
// The tutorial: an ordinary scenario battle on "Tutorial.scn" of the tutorial folder, played by a
// new hero named "Tavrel" on side 0 in a local one-machine session, with the sides and options
// the file itself gives. The start reads the file, fills the setup records from it and hands over
// to the scenario start; when the file is missing or damaged, its side records unusable or the
// scenario start fails, the session ends and the main menu opens again with the reason.
#include <cstdint>

namespace frontend {

constexpr const char* kTutorialFileName = "Tutorial.scn";
constexpr int kTutorialFolderKind = 6;
constexpr const char* kTutorialHeroName = "Tavrel";
constexpr const char* kTutorialPlayerName = "Human Player";
constexpr const char* kTutorialSessionName = "Single";
constexpr uint32_t kTutorialSessionPlayers = 6;
constexpr int16_t kTutorialHeroRace = 1;
constexpr int16_t kTutorialHeroClass = 0;
constexpr int16_t kTutorialGameMode = 3;  // the value field 328 of the game's header takes

// What the player reads over the main menu when the tutorial cannot start.
constexpr const char* kTutorialFailedTitle = "Tutorial";
constexpr const char* kTutorialFailedText = "The tutorial could not be started.";
constexpr const char* kTutorialMissingText = "Tutorial.scn is missing from the Tutorial folder.";
constexpr const char* kTutorialUnreadableText = "Tutorial.scn in the Tutorial folder is damaged.";
constexpr const char* kTutorialBattleFailedText = "Its battle could not be set up.";

// Starts the tutorial; the caller has set the game mode to 3. Returns once the scenario start
// has run or the main menu is open again.
void startTutorial();

}  // namespace frontend
