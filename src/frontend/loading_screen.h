#pragma once
// The loading screen (screen 278) shown while a battle, a saved game or the scenario editor loads:
// a progress bar, a percentage caption, a random entry of the history texts and, in a network
// game, one row per player with that player's own progress. The loaders call
// `setLoadingProgress` at their milestones; in a network game every machine tells the others
// its progress with commands 4000 (percentage) and 4001 (finished), and the screen closes at 100.
//
// The screen's state is this machine's part of the game (game/session_game_state.h): the active
// session's, or the process's own without a session.
//
// Payloads (after the code):
//   4000 (4 bytes): s16 percent 0-100, s16 side 0-5
//   4001 (4 bytes): u8 1, u8 0, s16 side 0-5
// The executor accepts them only from the machine that acts for the side named (or the host);
// the handlers ignore sides outside 0-5 and percentages outside 0-100.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/interface_event.h"

namespace core {
class DiceGenerator;
}

namespace frontend {

constexpr uint16_t kLoadingProgressCode = 4000;
constexpr uint16_t kPlayerLoadedCode = 4001;
constexpr uint32_t kLoadingCommandBytes = 4;

// The screen, its controls and graphics.
constexpr int kLoadingScreen = 278;
constexpr int kLoadingScreenDepth = 2000;
constexpr int kLoadingBar = 21342;          // picture; eleven frames stacked vertically
constexpr int kLoadingBarFrameHeight = 135;
constexpr int kLoadingCaption = 12048;      // label
constexpr int kLoadingNoteLines = 12035;    // labels 0 and 1
constexpr int kHistoryTitle = 12061;        // label
constexpr int kHistoryRowLabel = 12090;     // labels 0-25
constexpr int kLoadingPlayerPanel = 21418;  // picture
constexpr int kLoadingPlayerName = 12009;   // labels, per player side
constexpr int kLoadingPlayerPercent = 12005;
constexpr int kLoadingPlayerColour = 21029; // pictures, per player side; offset colour * 25
constexpr int kLoadingColourStripWidth = 25;
constexpr int kLoadingHiddenOffset = 4000;  // a picture offset that shows nothing
constexpr int kPercentageGraphic = 453;
constexpr const char* kPercentageImage = "Percentage.bmp";
constexpr int kLoadingPictureGraphic = 486;
constexpr int kFirstCaptionGroup = 194;     // entries 0-7: 0-79 percent
constexpr int kSecondCaptionGroup = 195;    // entries 0-2: 80-100 percent
constexpr uint32_t kLoadingClosePauseMs = 800;
constexpr int kLoadingFadeSteps = 6;
constexpr int kLoadingCursorShape = 1;

// The history texts: "History.xml" of the language folder.
constexpr const char* kHistoryFileName = "History.xml";
constexpr int kHistoryRows = 26;
constexpr int kHistoryFont = 23;
constexpr int kHistoryWrapWidth = 170;
constexpr int kHistoryMaxParagraphs = 10;
constexpr int kHistoryParagraphLength = 5000;
// An entry of exactly this many rows leaves row kHistorySkippedRow empty.
constexpr int kHistoryBalancedRows = 13;
constexpr int kHistorySkippedRow = 11;

// What an entry of the history texts shows: its title and the 26 rows.
struct HistoryTip {
    std::string title;
    std::array<std::string, kHistoryRows> rows;
    int totalRows = 0;  // wrapped lines of all paragraphs plus one between paragraphs
};

// Opens the screen unless it is open; mode is kept until the screen closes.
void openLoadingScreen(int mode);
// Shows a percentage 0-100 (clamped); a repeat of the last percentage changes nothing. At 100
// the screen closes.
void setLoadingProgress(int percent);
// Closes the screen after the pause.
void closeLoadingScreen();
bool isLoadingScreenOpen();
// Fills the title and the rows of the open screen from a random history entry (empty without one).
void loadHistoryTip();
// Picks an entry of a history file with the given dice: one die of "number" sides minus one
// children of "History" skipped, then the first "Entry". False (tip empty) without the file,
// the root, a number of at least 1 or such an entry.
bool readHistoryTip(const char* path, core::DiceGenerator& dice, HistoryTip& tip);
// Lays paragraphs out into the 26 rows as the screen shows them.
void layOutHistoryRows(const std::vector<std::string>& paragraphs, HistoryTip& tip);

// Handlers of 4000 and 4001 (the latter answers the first player side not yet loaded, 6 when all
// are).
void onLoadingProgressCommand(const uint8_t* payload, uint32_t length, int32_t sender);
int onPlayerLoadedCommand(const uint8_t* payload, uint32_t length, int32_t sender);
void registerLoadingScreenCommands();
// The event callback of screen 278: its ticks pump the network session.
int onLoadingScreenEvent(ui::InterfaceEvent& event);

// A side that left counts as loaded at 100 percent.
void markSideLoaded(int side);
// The six percentages back to 0 (the setup room opens).
void clearLoadingPercentages();
// This machine's view of a player side 0-5 (others: not loaded, 0).
bool sideLoaded(int side);
int loadingPercentage(int side);
// The first player side not yet loaded, 6 when all are.
int firstSideNotLoaded();

// The payloads this machine sends.
std::vector<uint8_t> packLoadingProgress(int16_t percent, int16_t side);
std::vector<uint8_t> packPlayerLoaded(int16_t side);

// Every percentage the loaders asked to show, whether a screen was open or not (the loaders'
// tests read it; tests clear it).
std::vector<int>& loadingProgressShown();

}  // namespace frontend
