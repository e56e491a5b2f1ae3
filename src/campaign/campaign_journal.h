#pragma once
// The writing side of the campaign journal: a new campaign's copy of the language folder's
// template, and one entry appended for an action or ambush that carries a journal text.
#include <cstdint>
#include <string>

#include "campaign/campaign.h"

namespace campaign {

constexpr const char* kJournalEnd = "</Journal>";

// Copies "<language>journal.xml" over the campaign's journal; false when it cannot be copied.
bool copyJournalTemplate();
// Appends the entry of record i (an ambush when fromAmbush, else an action) for n (a choice's answer
// or a battle's outcome); false (file unchanged) when the record has no block for n, or the file
// cannot be read, is shorter than 10 bytes, does not end in "</Journal>" or cannot be written.
bool appendJournalEntry(int record, int n, bool fromAmbush);
// The text of one entry as it is appended (lines ending CR LF), escaped.
std::string journalEntryText(const JournalBlock& block, const char* heading, const char* video);
// & < > " as XML entities.
std::string escapeXml(const char* text);

}  // namespace campaign
