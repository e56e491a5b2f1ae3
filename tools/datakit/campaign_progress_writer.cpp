/*
 * Builds campaign progress files and journal files from plain values. The record helpers fill
 * tagged bodies, campaignProgressBytes writes the fixed block and appends those records in the
 * order given, and the journal functions make XML text, one of them storing it on disk. The
 * progress layout rests on the order and width of the writes alone, so moving one shifts what
 * follows.
 */
#include "datakit/campaign_progress_writer.h"

#include "platform/byte_io.h"
#include "platform/files.h"

namespace datakit {

namespace {

// Writes exactly size bytes: "abc" in a field of 32 becomes 3 letters and 29 zeros. Cutting the
// length first keeps size - length from wrapping below zero.
void field(platform::ByteWriter& out, const std::string& text, size_t size) {
    const size_t length = text.size() < size ? text.size() : size;
    out.bytes(text.data(), length);
    out.zeros(size - length);
}

}  // namespace

ProgressRecord progressVariable(bool global, int16_t location, int16_t index, const std::string& locationCode,
                                const std::string& name, int32_t value) {
    // The body comes to 76 bytes: the code starts at 6, the name at 38 and the value at 72.
    ProgressRecord record{"CCVA", {}};
    platform::ByteWriter out(record.body);
    out.u8(global ? 1 : 0);
    out.u8(0);
    out.i16(location);
    out.i16(index);
    field(out, locationCode, 32);
    field(out, name, 34);
    out.i32(value);
    return record;
}

ProgressRecord progressShown(const std::string& code, uint8_t shown) {
    ProgressRecord record{"CCSE", {}};
    platform::ByteWriter out(record.body);
    field(out, code, 32);
    out.u8(shown);
    return record;
}

std::vector<uint8_t> campaignProgressBytes(const ProgressValues& v) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i16(v.currentLocation);
    field(out, v.currentLocationCode, 34);
    out.i32(v.day);
    // The block is 232 bytes with twenty ratings. With sixteen, the last four are left out and the
    // fields behind them move up by 8 bytes, which gives 224.
    const size_t races = v.earlier ? 16 : 20;
    for (size_t r = 0; r < races; ++r) out.i16(v.diplomacy[r]);
    out.i32(v.crowns);
    out.bytes(v.bonusOwned.data(), v.bonusOwned.size());
    for (int16_t option : v.options) out.i16(option);
    for (int16_t companion : v.companions) out.i16(companion);
    for (int32_t word : v.diceWords) out.i32(word);
    out.u8(v.pendingKind);
    field(out, v.pendingActionCode, 32);
    field(out, v.pendingLocationCode, 32);
    field(out, v.pendingAmbushCode, 35);
    for (const ProgressRecord& record : v.records) {
        // No length is stored, so a body's size has to follow from its tag.
        field(out, record.tag, 4);
        out.bytes(record.body.data(), record.body.size());
    }
    if (v.endTag) field(out, "CCEN", 4);
    return bytes;
}

std::string journalFileText(const std::vector<JournalFixtureEntry>& entries) {
    std::string text = "<?xml version=\"1.0\"?>\r\n<Journal>\r\n";
    for (const JournalFixtureEntry& e : entries) {
        text += std::string("\t<Entry important=\"") + (e.important ? "yes" : "no") + "\"";
        if (!e.video.empty()) text += " video=\"" + e.video + "\"";
        text += ">\r\n\t\t<Heading>" + e.heading + "</Heading>\r\n";
        for (const std::string& paragraph : e.paragraphs) text += "\t\t<Paragraph>" + paragraph + "</Paragraph>\r\n";
        text += "\t</Entry>\r\n";
    }
    return text + "</Journal>";
}

std::string journalTemplateText() {
    return journalFileText({{true, "", "The journey begins",
                             {"Word has come from Greyholm: the roads are no longer safe.",
                              "I set out at first light with what the hall could spare."}}});
}

bool writeJournalTemplate(const std::string& folder) {
    const std::string text = journalTemplateText();
    // The folder has to exist before the file; if it can't be made, && skips the write and the
    // result is false.
    return platform::createFolder(folder + "/English") &&
           platform::writeFileAtomically(folder + "/English/journal.xml", text.data(), text.size());
}

}  // namespace datakit
