#pragma once
// The journal window: the campaign journal's entries two at a time, all of them or the important
// ones only, each with the cut scene it may replay.
#include <cstdint>
#include <string>
#include <vector>

#include "campaign/campaign.h"
#include "campaign/cut_scene_player.h"

namespace ui {
struct InterfaceEvent;
}

namespace campaign {

constexpr int kJournalWindow = 369;
constexpr int kJournalX = 121, kJournalY = 100, kJournalDepth = 11000;
constexpr int kJournalClose = 406, kJournalPrevious = 407, kJournalFirst = 408, kJournalNext = 409, kJournalLast = 410;
constexpr int kJournalPlay = 411;       // index 0 and 1, one per column
constexpr int kJournalImportant = 412;  // the check box of the important entries only
constexpr int kJournalDraw = 21546;
constexpr int kJournalBandGraphic = 728, kJournalFrameGraphic = 729;

struct JournalEntry {
    bool important = false;
    char paragraphs[kParagraphs][kParagraphBytes] = {};  // the ones not given are empty
    char cutScene[kCutSceneNameBytes] = {};              // empty for none
    std::string heading;
};

struct JournalView {
    std::vector<JournalEntry> all;        // in file order
    std::vector<JournalEntry> important;  // copies of the important ones, in file order
    int32_t allStart = 0;                 // the first entry shown of each list
    int32_t importantStart = 0;
    bool importantOnly = false;           // which list is shown
};
JournalView& journalView();

void openJournal();
// Reads "<saved games>\<hero>\<hero>.journal" into the two lists; a missing file gives none. An
// entry keeps its first four paragraphs, each cut to 1023 characters, and a cut-scene name only
// when it is one (see isCutSceneName).
void loadJournal();
void clearJournalLists();
// The page's buttons after the page or the list changed.
void refreshJournalButtons();
int journalEvents(ui::InterfaceEvent& event);
void drawJournal();
// Whether the journal page may be drawn (off while a cut scene plays).
bool& journalVisible();

// Registers the painter and fills the journal opener.
void installJournalScreen();

}  // namespace campaign
