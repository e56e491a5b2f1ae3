// Placeholder bodies: the journal window is being built.
#include "campaign/campaign_journal_screen.h"

namespace campaign {

void openJournal() {}
void loadJournal() {}
void clearJournalLists() {}
bool& journalVisible() {
    static bool visible = true;
    return visible;
}
void installJournalScreen() {}

}  // namespace campaign
