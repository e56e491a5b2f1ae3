// The game database's ".cfg" tables (Army.cfg, Building.cfg, the names file, Help.cfg) and its
// pack records (".ARM", ".BUI", ".FEA", requirements and the saved type tables) from arbitrary
// bytes. The first byte picks the reader.
#include "fuzz_files.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "rules/army_config.h"
#include "rules/building_config.h"
#include "rules/display_names.h"
#include "rules/game_data.h"
#include "rules/help_texts.h"
#include "rules/type_records.h"
#include "rules/type_requirements.h"

#include <cstdint>
#include <string>

namespace {

// The memory file is static because the returned stream outlives this call and still reads from
// it. Each call refills the same file, so a stream must be finished with before the next call. The
// result may be null, which the caller checks.
std::unique_ptr<platform::Stream> streamOf(const uint8_t* data, size_t size) {
    static platform::MemoryFile memory;
    return platform::Stream::open(fuzzfiles::asMemoryFile(memory, data, size), "r");
}

// Asks the look-ups about whatever tables the reader left, going one step outside them at both
// ends. The answers are dropped; what counts is that no index faults.
void queryTables() {
    using namespace rules;
    // With three entries i runs from -1 to 3, so both -1 and 3 lie outside the list.
    for (int i = -1; i < armyListCount() + 1; ++i) armyListEntry(i);
    for (int row = -1; row <= armyCount() + heroCount(); ++row) {
        // The row doubles as the race, so the race goes out of range as well.
        armyHasRace(row, row);
        armyFlags(armyCode(row));
        armyMissileFor(armyCode(row), 0);
    }
    for (int row = -1; row <= buildingCount(); ++row) {
        buildingHasRace(row, 19);
        buildingMissileFor(buildingCode(row), 0);
        // The remainder keeps the sign in C++, so row -1 passes -1 for both numbers, while row 27
        // passes 7 and 7.
        productionSlotCode(row % 20, buildingCode(row), row % 10);
        constructionSlotLevel(row % 20, row % 5, row % 10);
    }
    int16_t values[5] = {};
    for (int i = 0; i < ruleCount(); ++i) {
        // One array serves for all the outputs here and in the next call, since nothing reads the
        // values afterwards.
        ruleCostValues(ruleRow(i)->code, ruleRow(i)->race, values, values + 4);
        buildingRuleValues(ruleRow(i)->code, ruleRow(i)->race, values, values, values);
    }
    buildTypeRequirements();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without this an empty input would have no first byte to choose the reader from.
    if (size == 0) return 0;
    // A first byte of 7 gives mode 2, the display names; mode 4 falls to the default case.
    const uint8_t mode = data[0] % 5;
    ++data;
    --size;
    switch (mode) {
    case 0:
    case 1: {
        auto file = streamOf(data, size);
        if (!file) return 0;
        if (mode == 0) rules::readArmyTable(file.get());
        else rules::readBuildingTable(file.get());
        queryTables();
        // Both sets are freed whichever was read, since the process goes on to the next input and
        // entries left behind would mix with it.
        rules::freeArmyTables();
        rules::freeBuildingTables();
        break;
    }
    case 2:
    case 3: {
        static platform::MemoryFile memory;
        const std::string& path = fuzzfiles::asMemoryFile(memory, data, size);
        if (mode == 2) {
            rules::loadDisplayNamesFrom(path);
            for (int n = -1; n < 3; ++n) {
                rules::armyDisplayName(n);
                rules::armyAbbreviation(n);
                rules::voiceDisplayName(n);
            }
            rules::eventNameOfText("EBAT");
            rules::customAiDescription("GUARD");
            rules::freeDisplayNames();
        } else {
            rules::loadHelpLinesFrom(path);
            // The length also picks the second argument, so it varies without using up a byte of
            // the text: 30 bytes give 5 - 2 = 3.
            rules::loadHelpTextsFrom(path, size % 25 - 2);
            char out[100];
            rules::tooltipLine(rules::makeTypeCode("BWG0"), out, sizeof out);
            rules::freeHelpTexts();
        }
        break;
    }
    default: {
        // Each reader below gets its own ByteReader over the same bytes, so each starts at the
        // first byte however far the one before it came.
        platform::ByteReader in(data, size);
        rules::ArmyType army;
        rules::BuildingType building;
        rules::FeatureType feature;
        rules::TypeRequirements requirements;
        rules::MissileTable missiles;
        rules::readArmyType(in, army);
        platform::ByteReader b(data, size);
        rules::readBuildingType(b, building);
        platform::ByteReader old(data, size);
        // This reads into the record the previous reader has already filled, not into a fresh one.
        rules::readBuildingTypeEarlier(old, building);
        platform::ByteReader f(data, size);
        rules::readFeatureType(f, feature);
        platform::ByteReader r(data, size);
        rules::readTypeRequirements(r, requirements, 16);
        platform::ByteReader m(data, size);
        rules::readMissileTable(m, missiles);
        break;
    }
    }
    return 0;
}
