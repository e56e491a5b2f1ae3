/*
 * Quest data is built entirely in memory, as bytes for the quest file and as text for its strings,
 * and only the last function touches the disk. The binary side goes from a list of quests through
 * one fixed-layout record each into a file image with a header. The text side walks the same list
 * and builds its keys from each quest's position, so record order and text keys must come from one
 * list. The skill names take a separate, simpler path from index to text line.
 */
#include "datakit/rules_data_writer.h"

#include "datakit/archive_writer.h"
#include "platform/byte_io.h"
#include "platform/files.h"

#include <cstdio>

namespace datakit {

namespace {

// Writes exactly `size` bytes, whatever the text's length. The last byte is zero in every case, so
// at most size - 1 characters survive: with size 5, "ABCDE" becomes "ABCD" and a zero, while "Q"
// is followed by four zeros.
void fixedText(platform::ByteWriter& out, const std::string& text, size_t size) {
    for (size_t i = 0; i < size; ++i) out.u8(i + 1 < size && i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// Fields have no tags, so their order and widths are the format, and each record takes 102 bytes.
// Numbers are narrowed to 16 or 8 bits without a range check, so a larger value loses its high
// bits.
void writeQuestRecord(platform::ByteWriter& out, const QuestSpec& q) {
    out.i16(static_cast<int16_t>(q.timeLimit));
    out.i16(static_cast<int16_t>(q.restTime));
    fixedText(out, q.key, 5);
    out.u8(static_cast<uint8_t>(q.namingSet));
    out.i16(static_cast<int16_t>(q.kind));
    out.i16(static_cast<int16_t>(q.targetCount));
    fixedText(out, q.target, 16);
    for (bool flag : {q.rewardResources, q.rewardNamedUnit, q.rewardUnits, q.rewardResearch, q.rewardItem}) out.u8(flag ? 1 : 0);
    // The five flags end at offset 34; this byte fills 35, so the resource amounts start at 36.
    out.u8(0);
    for (int amount : q.resources) out.i16(static_cast<int16_t>(amount));
    fixedText(out, q.namedUnit, 6);
    out.i16(static_cast<int16_t>(q.namedUnitExperience));
    out.i16(static_cast<int16_t>(q.unitCount));
    fixedText(out, q.unitCode, 6);
    out.i16(static_cast<int16_t>(q.unitExperience));
    out.u8(q.unitsNamed ? 1 : 0);
    out.u8(static_cast<uint8_t>(q.unitNamingSet));
    fixedText(out, q.research, 6);
    for (int i = 0; i < 4; ++i) out.i16(0);  // the value at 70 and the three at 72
    for (int item : q.items) out.i16(static_cast<int16_t>(item));
    for (int chance : q.chances) out.i16(static_cast<int16_t>(chance));
}

// Fields not set here keep the defaults of QuestSpec, such as a time limit of 300.
std::vector<QuestSpec> demoQuests() {
    QuestSpec gold;
    gold.kind = 0;
    gold.target = "G";
    gold.targetCount = 200;
    gold.rewardResources = true;
    gold.resources[1] = 150;
    gold.texts = {{"NAME", "The Tithe of ~NAME~"}, {"NEWQ", "~NAME~ asks for 200 gold."}, {"CMPL", "~NAME~ thanks you."}};
    QuestSpec hunt;
    hunt.kind = 1;
    hunt.targetCount = 5;
    hunt.rewardUnits = true;
    hunt.unitCount = 2;
    hunt.unitCode = "AHMX";
    hunt.unitExperience = 50;
    hunt.chances[4] = 50;
    hunt.texts = {{"NAME", "Clear the Roads"}, {"NEWQ", "Slay five enemy soldiers."}, {"INST", "Kill 5 units."}};
    QuestSpec riddle;
    riddle.kind = 4;
    riddle.rewardItem = true;
    riddle.items[0] = 1;
    riddle.texts = {{"NAME", "The Riddle"}, {"NEWQ", "What walks on four legs at dawn?"}, {"ANSW", "Man"}};
    return {gold, hunt, riddle};
}

}  // namespace

std::string skillsCfgText(const std::map<int, std::string>& names) {
    std::string text;
    char key[32];
    for (const auto& [index, name] : names) {
        // The index is padded to three digits, so 52 gives "[SPECL_HEAD_052]"; the map yields the
        // lines in rising index order.
        std::snprintf(key, sizeof key, "[SPECL_HEAD_%03d]\r\n", index);
        text += key + name + "\r\n";
    }
    return text;
}

// The header takes 6 + 2 + 200 = 208 bytes, so three quests give 208 + 3 * 102 = 514.
// `declaredCount` changes only the stored count, not how many records follow.
std::vector<unsigned char> questFileBytes(const std::vector<QuestSpec>& quests, int declaredCount) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    for (int i = 0; i < 6; ++i) out.u8(0);
    out.u16(static_cast<uint16_t>(declaredCount < 0 ? quests.size() : static_cast<size_t>(declaredCount)));
    // A disabled quest gets a zero here but still has its record, so the quests after it keep
    // their positions.
    for (size_t i = 0; i < 200; ++i) out.u8(i < quests.size() && quests[i].enabled ? 1 : 0);
    for (const QuestSpec& quest : quests) writeQuestRecord(out, quest);
    return bytes;
}

std::string questCfgText(const std::map<std::string, std::vector<QuestSpec>>& sites) {
    std::string text;
    char key[48];
    for (const auto& [code, quests] : sites) {
        for (size_t i = 0; i < quests.size(); ++i) {
            for (const auto& [field, value] : quests[i].texts) {
                // The number is the quest's position in its list, the same as its record's place
                // in the file: the riddle, third in the demo, gets "[BQST_002_ANSW]". Reordering
                // quests renames their keys.
                std::snprintf(key, sizeof key, "[%s_%03zu_%s]\r\n", code.c_str(), i, field.c_str());
                text += key + value + "\r\n";
            }
        }
    }
    return text;
}

bool writeDemoRulesData(const std::string& installFolder) {
    const std::vector<QuestSpec> quests = demoQuests();
    ArchiveEntrySource entry;
    entry.name = "BQST.dat";
    entry.data = questFileBytes(quests);
    bool ok = writeArchive(installFolder + "/Quest.xcr", {entry});
    const std::string cfg = questCfgText({{"BQST", quests}});
    // Once a write fails, `ok` skips the later ones, but files already written stay in place.
    ok = ok && platform::writeFileAtomically(installFolder + "/English/Quest.cfg", cfg.data(), cfg.size());
    const std::string skills = skillsCfgText({{0, "Healing Mastery"}, {1, "Healing Grandmastery"}, {52, "Leadership"}});
    ok = ok && platform::writeFileAtomically(installFolder + "/English/Skills.cfg", skills.data(), skills.size());
    return ok;
}

}  // namespace datakit
