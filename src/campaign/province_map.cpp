/*
 * Loads the province table for the current hero and answers from it whether a race may recruit an
 * army type. A load fills one shared state: first the raster, then the records, whose fixed fields
 * come from the province file and whose state word comes from the hero's copy. Lines of the
 * language folder's text file then replace texts in those records. The finished list is put in
 * place as the last step. Before a successful load the list is empty, and every recruit question
 * is answered with yes.
 */
#include "campaign/province_map.h"

#include "campaign/campaign.h"
#include "core/cfg_reader.h"
#include "core/command_line.h"
#include "core/dice.h"
#include "core/user_folders.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "rules/hero_files.h"
#include "rules/hero_record.h"

#include <cstdio>
#include <cstring>
#include <span>

namespace campaign {

namespace {

// A text line's key takes the first 19 characters; its text begins at character 20.
constexpr size_t kTextColumn = 20;

// Freeing the map empties the records alone; the raster is an array inside this object and keeps
// its bytes until the next load.
struct ProvinceMapState {
    uint8_t raster[kProvinceRasterBytes] = {};
    std::vector<ProvinceRecord> records;
};

ProvinceMapState& state() {
    static ProvinceMapState map;
    return map;
}

bool readRaster(uint8_t* raster) {
    platform::File file;
    if (!file.open(kProvinceRasterFile, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting))
        return false;
    std::memset(raster, 0, kProvinceRasterBytes);
    // Any result that is not negative counts as success, so a file shorter than the raster is
    // accepted and the part it does not cover stays zero from the memset.
    return file.read(raster, kProvinceRasterBytes) >= 0;
}

// The copy is made from the province file as read, followed by the rolls. Its rolls are this
// machine's own: the copy is made on the machine of the hero alone (the offer is built on every
// machine of a game at different times), so they must not move the dice that every machine of a
// game rolls alike.
bool makeHeroCopy(const std::string& path, const std::vector<unsigned char>& provinces) {
    std::vector<unsigned char> copy(provinces);
    for (int i = 0; i < kProvinceCopyRollBytes; ++i)
        copy.push_back(static_cast<unsigned char>(core::rollMachineDice(1, 255, 0)));
    // The file has to be written whole or not at all: loadProvinceMap makes a copy when none
    // exists and refuses one that is too short, so a partial file would block each later load.
    return platform::writeFileAtomically(path, copy.data(), copy.size());
}

ProvinceRecord readRecord(std::span<const unsigned char> bytes, std::span<const unsigned char> copyBytes) {
    ProvinceRecord record;
    // Each field gets a fresh reader that skips to its offset, so the fields can be read in any
    // order and one read cannot shift the next.
    auto at = [&](std::span<const unsigned char> from, int offset) {
        platform::ByteReader reader(from);
        reader.skip(static_cast<size_t>(offset));
        return reader;
    };
    at(bytes, kProvinceNameOffset).text(record.name, sizeof record.name);
    at(bytes, kProvinceDescriptionOffset).text(record.description, sizeof record.description);
    record.state = at(copyBytes, kProvinceStateOffset).i16();
    for (int s = 0; s < kProvinceScenarios; ++s) {
        // For scenario 3 the stride is 2844, which puts the rules at 3912 and the victory text at
        // 4040; its 130 bytes end at 4170, where the kind begins.
        const int stride = kProvinceScenarioStride * s;
        at(bytes, kProvinceRulesOffset + stride).text(record.rules[s], sizeof record.rules[s]);
        at(bytes, kProvinceVictoryOffset + stride).text(record.victory[s], static_cast<size_t>(kProvinceVictorySize[s]));
    }
    record.kind = at(bytes, kProvinceKindOffset).i16();
    record.key = at(bytes, kProvinceKeyOffset).i16();
    return record;
}

enum class TextKind { Name, Description, Victory, Rules };

struct TextKey {
    const char* prefix;   // the first 13 characters
    const char* pattern;  // read with it: the scenario (where there is one), then the province
    TextKind kind;
};
constexpr TextKey kTextKeys[] = {
    {"[CAMP_PROVNAM", "[CAMP_PROVNAME_%3d]", TextKind::Name},
    {"[CAMP_PROVDES", "[CAMP_PROVDESC_%3d]", TextKind::Description},
    {"[CAMP_SCENVIC", "[CAMP_SCENVIC%1d_%3d]", TextKind::Victory},
    {"[CAMP_SCENRUL", "[CAMP_SCENRUL%1d_%3d]", TextKind::Rules},
};

// Puts a line's text into the field it names; lines naming no record or scenario, and lines too
// short to hold a text, are left out.
void applyTextLine(const char* line, std::vector<ProvinceRecord>& records) {
    for (const TextKey& key : kTextKeys) {
        if (std::strncmp(line, key.prefix, 13) != 0) continue;
        // Scenario 0 lets the name and description keys, which carry no scenario, pass the range
        // test below.
        int scenario = 0, province = -1;
        const bool scenarioText = key.kind == TextKind::Victory || key.kind == TextKind::Rules;
        // "[CAMP_SCENVIC2_ 17]" gives scenario 2 and province 17, since %3d skips the padding
        // blank. The province number is the record's position in the file, counted from 0.
        const int read = scenarioText ? std::sscanf(line, key.pattern, &scenario, &province)
                                      : std::sscanf(line, key.pattern, &province);
        if (read != (scenarioText ? 2 : 1)) return;
        if (province < 0 || static_cast<size_t>(province) >= records.size()) return;
        if (scenario < 0 || scenario >= kProvinceScenarios) return;
        if (std::strlen(line) < kTextColumn) return;
        const char* text = line + kTextColumn;
        ProvinceRecord& record = records[static_cast<size_t>(province)];
        switch (key.kind) {
            case TextKind::Name: copyField(record.name, text); break;
            case TextKind::Description: copyField(record.description, text); break;
            // The size is passed because the array has 820 bytes for each scenario, while scenario
            // 3 may use 130 of them.
            case TextKind::Victory: copyField(record.victory[scenario], kProvinceVictorySize[scenario], text); break;
            case TextKind::Rules: copyField(record.rules[scenario], text); break;
        }
        return;
    }
}

void readTexts(std::vector<ProvinceRecord>& records) {
    auto file = platform::Stream::open(std::string(core::languageSelection().folder) + kProvinceTextFile, "r");
    if (!file) return;
    char line[core::kCfgLineSize];
    while (core::readCfgLine(file.get(), line)) applyTextLine(line, records);
}

}  // namespace

// The path follows the hero who is current at the call, so after a change of hero the records need
// a fresh load.
std::string provinceCopyPath() {
    return std::string(core::savedGamesFolder()) + "\\Quorvin." + rules::safeHeroName(rules::currentHero().name());
}

bool loadProvinceMap() {
    // The old records go first; otherwise an early return below would leave the previous hero's
    // answers in force.
    freeProvinceMap();
    ProvinceMapState& map = state();
    if (!readRaster(map.raster)) return false;

    std::vector<unsigned char> provinces;
    if (!platform::readWholeFile(kProvinceFile, provinces)) return false;
    const std::string copyPath = provinceCopyPath();
    // A negative size is taken as a missing file. A copy that exists is not remade, so its rolls
    // and states last from one load to the next.
    if (platform::fileSize(copyPath) < 0 && !makeHeroCopy(copyPath, provinces)) return false;
    std::vector<unsigned char> copy;
    // This size test also keeps the subspans of the copy below within bounds. Two provinces take
    // 8360 bytes, so their copy needs at least 8364.
    if (!platform::readWholeFile(copyPath, copy) || copy.size() < provinces.size() + kProvinceCopyRollBytes) return false;

    // Whole division leaves out a partial record at the end: 8400 bytes give 2 records, and the
    // last 40 bytes are not read.
    const size_t count = provinces.size() / kProvinceRecordBytes;
    std::vector<ProvinceRecord> records;
    records.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t offset = i * kProvinceRecordBytes;
        records.push_back(readRecord(std::span<const unsigned char>(provinces).subspan(offset, kProvinceRecordBytes),
                                     std::span<const unsigned char>(copy).subspan(offset, kProvinceRecordBytes)));
    }
    readTexts(records);
    map.records = std::move(records);
    return true;
}

void freeProvinceMap() { state().records = {}; }

// Refers to the live list, so pointers to its records must not be kept across a load or a free.
const std::vector<ProvinceRecord>& provinceRecords() { return state().records; }

bool provinceAllowsRecruit(int race, int armyType) {
    for (const ProvinceRecord& record : state().records) {
        if (record.kind == kProvinceRecruitKind && record.key == armyType) return record.state == race;
    }
    return true;
}

}  // namespace campaign
