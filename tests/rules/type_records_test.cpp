/*
 * Checks how type records are turned into bytes and back, and what loading does to them on the way
 * into the type tables. The first tests work on records in memory: widths, a round trip, and input
 * that must be refused. The load tests then go through a real archive built in SetUp, where they
 * show that loading corrects some fields and overwrites others, so a row in the tables need not
 * equal the record in the file.
 */
#include "datakit/pack_writer.h"
#include "game_data_fixture.h"
#include "rules/game_data.h"
#include "rules/rules_revision.h"
#include "rules/type_requirements.h"

#include <cstring>

namespace {

using namespace rules;
using gamedbtest::GameDataFixture;

// Measures a record by writing it to a buffer, so the result is what the writer really emits and
// not the size of the struct in memory.
template <typename Write, typename Record>
size_t encodedSize(Write write, const Record& record) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    write(out, record);
    return bytes.size();
}

// The saved-state records keep their widths in both revisions; the requirements record is the
// one that differs (16 races in the earlier revision).
TEST(TypeRecordSizes, BothRevisions) {
    for (core::RevisionId id : {core::RevisionId::Current, core::RevisionId::Earlier}) {
        const RulesRevision& rev = rulesRevision(id);
        EXPECT_EQ(encodedSize(writeArmyType, ArmyType{}), 332u);
        EXPECT_EQ(encodedSize(writeBuildingType, BuildingType{}), 200u);
        EXPECT_EQ(encodedSize(writeFeatureType, FeatureType{}), 68u);
        EXPECT_EQ(encodedSize(writeFootprint, Footprint{}), 34u);
        EXPECT_EQ(encodedSize(writeMissileTable, MissileTable{}), kMissileTableSize);
        std::vector<uint8_t> bytes;
        platform::ByteWriter out(bytes);
        TypeRequirements record;
        record.code = makeTypeCode("BHK0");
        // The race count is passed in, so both layouts can be written without switching the global
        // revision.
        writeTypeRequirements(out, record, rev.raceCount);
        ASSERT_EQ(bytes.size(), static_cast<size_t>(rev.requirementRecordSize));
        uint32_t code = 0;
        // The code comes later in the current layout, at byte 348 instead of 280. Reading it there
        // shows that the fields before it have the right total width, which the record size alone
        // would not.
        std::memcpy(&code, bytes.data() + (id == core::RevisionId::Current ? 348 : 280), 4);
        EXPECT_EQ(code, record.code);
    }
    std::vector<uint8_t> region;
    platform::ByteWriter out(region);
    writeTypeTables(out, typeTables());
    // The calculated size has to follow the writer, since the saved state region is laid out from
    // it.
    EXPECT_EQ(region.size(), typeTablesSize());
}

TEST(TypeRecordCodecs, RoundTripAndRefusals) {
    ArmyType army;
    army.code = makeTypeCode("AHFM");
    std::strcpy(army.name, "Footman");
    army.timing[2] = 7;
    army.launchOffsets[7] = {3, -4};
    const auto bytes = datakit::armyTypeBytes(army);
    platform::ByteReader in(bytes.data(), bytes.size());
    ArmyType back;
    ASSERT_TRUE(readArmyType(in, back));
    EXPECT_STREQ(back.name, "Footman");
    EXPECT_EQ(back.launchOffsets[7].y, -4);

    // A name without a terminator is cut to its field; a footprint too wide or tall is refused.
    std::vector<uint8_t> raw = bytes;
    // Fills bytes 6 to 25, the whole name field, and so overwrites the terminator. The reader must
    // keep the last place for its own, which leaves 19 characters.
    std::memset(raw.data() + 6, 'N', 20);
    platform::ByteReader named(raw.data(), raw.size());
    ASSERT_TRUE(readArmyType(named, back));
    EXPECT_EQ(std::strlen(back.name), 19u);
    for (auto [width, height] : {std::pair{17, 1}, std::pair{1, 16}}) {
        // Starts again from the valid bytes, so the footprint is the only thing wrong with the
        // record.
        raw = bytes;
        raw[56] = static_cast<uint8_t>(width);
        raw[57] = static_cast<uint8_t>(height);
        platform::ByteReader wide(raw.data(), raw.size());
        EXPECT_FALSE(readArmyType(wide, back)) << width << "x" << height;
    }
    // One byte short of the 332 that an army record takes.
    platform::ByteReader shortRecord(bytes.data(), 331);
    EXPECT_FALSE(readArmyType(shortRecord, back));
}

TEST(TypeRecordCodecs, SightRadius) {
    struct Case { int sightClass, radius; };
    // The radius is not a steady function of the class: 18 gives 19, but 19 falls back to 13.
    // Classes outside the table, here 49 and -1, leave the caller's 99 in place.
    for (const Case& c : {Case{0, 4}, Case{4, 7}, Case{8, 10}, Case{12, 13}, Case{15, 16}, Case{18, 19}, Case{19, 13}, Case{24, 16},
                          Case{45, 13}, Case{48, 16}, Case{49, 99}, Case{-1, 99}}) {
        int radius = 99, a = 0, b = 1, d = 1;
        sightRadiusOfClass(c.sightClass, radius, a, b, d);
        EXPECT_EQ(radius, c.radius) << c.sightClass;
        // These outputs are written even for a class outside the table, when the radius is left
        // alone.
        EXPECT_EQ(a, 4);
        EXPECT_EQ(b + d, 0);
    }
}

class TypeRecordLoad : public GameDataFixture {
protected:
    void SetUp() override {
        ArmyType army;
        // Only timings 1 and 3 are set, so the load test can tell values that are kept from those
        // that are filled in.
        army.timing[1] = 5;
        army.timing[3] = 7;
        army.profile = 3;
        army.baseStats[kHitPoints] = 90;
        army.size = 2;
        BuildingType building;
        // These building values differ from the ones expected after loading, which shows that
        // loading replaces them.
        building.baseStats[kCombatValue] = 77;
        building.armourValues = {1, 2, 3, {4, 5}};
        building.footprint = datakit::solidFootprint(3, 2);
        // A building in the older, longer layout, built by hand at its byte positions. The zero
        // fill also supplies the terminator after the eight letters of the name.
        std::vector<uint8_t> earlier(1700, 0);
        std::memcpy(earlier.data() + 5, "Old Hall", 8);
        earlier[62] = 3;
        earlier[63] = 2;
        earlier[1642] = 9;  // sound kind
        auto armyBytes = datakit::armyTypeBytes(army);
        auto shortArmy = armyBytes;
        // Cut by one byte, for the refusal test.
        shortArmy.resize(331);
        ASSERT_TRUE(datakit::writeArchive(folder_ / "Assets/Sides/Pack.xcr",
                                          {{"AHFM.ARM", armyBytes}, {"AHSH.ARM", shortArmy},
                                           {"BHBA.BUI", datakit::buildingTypeBytes(building)}, {"BOLD.BUI", earlier}}));
        openArchive("Assets\\Sides\\Pack.xcr");
    }
};

TEST_F(TypeRecordLoad, ArmyRecordNormalisedWithPristineCopy) {
    ASSERT_TRUE(loadArmyRecord(3, "AHFM", "Pack.xcr"));
    const ArmyType& row = typeTables().armies[3];
    EXPECT_EQ(row.code, makeTypeCode("AHFM"));
    // Timings that were not set come out as 1, while 5 and 7 are kept. The profile 3 is lowered to
    // 2.
    EXPECT_EQ(row.timing[0], 1);
    EXPECT_EQ(row.timing[1], 5);
    EXPECT_EQ(row.timing[2], 1);
    EXPECT_EQ(row.timing[3], 7);
    EXPECT_EQ(row.profile, 2);
    // The second half of the table holds a copy of each row, kArmyTypeRows further on, and it
    // receives the corrected record too.
    EXPECT_EQ(typeTables().armies[3 + kArmyTypeRows].profile, 2);
    EXPECT_FALSE(loadArmyRecord(4, "AHSH", "Pack.xcr"));  // 331 bytes
    // The first row number past the end is refused, so a load cannot spill into the copies.
    EXPECT_FALSE(loadArmyRecord(kArmyTypeRows, "AHFM", "Pack.xcr"));
    EXPECT_FALSE(loadArmyRecord(4, "AXXX", "Pack.xcr"));

    // The count must cover row 3 before the type can be looked up by its code.
    typeTables().armyCount = 4;
    UnitStatBlock block;
    copyUnitTypeStats(makeTypeCode("AHFM"), block);
    EXPECT_EQ(block.currentHitPoints, 90);
    EXPECT_EQ(block.size, 2);
    UnitStatBlock marked;
    // A block already marked as filled is left alone, so its hit points stay at 0 instead of
    // becoming 90.
    marked.filledMark[1] = 1;
    copyUnitTypeStats(makeTypeCode("AHFM"), marked);
    EXPECT_EQ(marked.currentHitPoints, 0);
}

TEST_F(TypeRecordLoad, BuildingRecordsOfBothLayouts) {
    ASSERT_TRUE(loadBuildingRecord(0, "BHBA", "Pack.xcr"));
    ASSERT_TRUE(loadBuildingRecord(1, "BOLD", "Pack.xcr"));
    for (int row : {0, 1}) {
        const BuildingType& type = typeTables().buildings[row];
        // Both layouts end up with the same fixed combat and armour values, whatever the file
        // held: the 77 written for BHBA becomes 10.
        EXPECT_EQ(type.baseStats[kCombatValue], 10);
        EXPECT_EQ(type.baseStats[kResistance], 25);
        EXPECT_EQ(type.armourValues.armour, 30);
        EXPECT_EQ(type.armourValues.resistantGroup, 8);
        EXPECT_EQ(type.armourValues.vulnerableGroup, 3);
    }
    const BuildingType& old = typeTables().buildings[1];
    EXPECT_STREQ(old.name, "Old Hall");
    EXPECT_EQ(old.soundKind, 9);
    // The older record's size comes from bytes 62 and 63. Its row masks were left at zero in the
    // file and are not filled in from the size.
    EXPECT_EQ(old.footprint2.width, 3);
    EXPECT_EQ(old.footprint2.height, 2);
    EXPECT_EQ(old.footprint2.rowMask[0], 0);
}

}  // namespace
