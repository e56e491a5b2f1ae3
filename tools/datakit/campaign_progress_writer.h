#pragma once
// Campaign progress files from plain values (the fixed block, tagged records, the end tag), the
// language folder's template journal and journal files of given entries.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// One tagged record: four letters and the bytes after them.
struct ProgressRecord {
    std::string tag;
    std::vector<uint8_t> body;
};
// "CCVA": a global variable (location -1, zeros for the code) or a location's variable.
ProgressRecord progressVariable(bool global, int16_t location, int16_t index, const std::string& locationCode,
                                const std::string& name, int32_t value);
// "CCSE": a revealed location.
ProgressRecord progressShown(const std::string& code, uint8_t shown = 1);

// Text fields are written as given, cut to the field and padded with zeros; a text as long as its
// field is left without a terminator.
struct ProgressValues {
    bool earlier = false;  // sixteen ratings: the 224-byte block
    int16_t currentLocation = -1;
    std::string currentLocationCode;
    int32_t day = 0;
    std::array<int16_t, 20> diplomacy{};
    int32_t crowns = 0;
    std::array<uint8_t, 20> bonusOwned{};
    std::array<int16_t, 4> options{};  // scroll speed, difficulty, dialog sounds, resolution class
    std::array<int16_t, 2> companions{-1, -1};
    std::array<int32_t, 4> diceWords{-1, -1, -1, -1};
    uint8_t pendingKind = 0;
    std::string pendingActionCode, pendingLocationCode, pendingAmbushCode;
    std::vector<ProgressRecord> records;
    bool endTag = true;
};
std::vector<uint8_t> campaignProgressBytes(const ProgressValues& values);

struct JournalFixtureEntry {
    bool important = false;
    std::string video;  // empty: no attribute
    std::string heading;
    std::vector<std::string> paragraphs;
};
// A journal file holding the entries (texts written as given), lines ending CR LF and the closing
// tag last, without a line end.
std::string journalFileText(const std::vector<JournalFixtureEntry>& entries);
// The template a new campaign copies: the journal's opening entry.
std::string journalTemplateText();
// "English/journal.xml" under the folder.
bool writeJournalTemplate(const std::string& folder);

}  // namespace datakit
