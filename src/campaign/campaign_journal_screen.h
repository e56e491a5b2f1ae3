#pragma once
// The journal window: the campaign journal's entries two at a time, all of them or the important
// ones only, each with the cut scene it may replay.
namespace campaign {

constexpr int kJournalWindow = 369;

void openJournal();
// Reads "<saved games>\<hero>\<hero>.journal" into the two lists; a missing file gives none.
void loadJournal();
void clearJournalLists();
// Whether the journal page may be drawn (off while a cut scene plays).
bool& journalVisible();

// Registers the painter and fills the journal opener.
void installJournalScreen();

}  // namespace campaign
