// Placeholder bodies until this file is written.
#include "campaign/campaign_journal.h"

namespace campaign {

bool copyJournalTemplate() { return false; }
bool appendJournalEntry(int, int, bool) { return false; }
std::string journalEntryText(const JournalBlock&, const char*, const char*) { return {}; }
std::string escapeXml(const char* text) { return text ? text : ""; }

}  // namespace campaign
