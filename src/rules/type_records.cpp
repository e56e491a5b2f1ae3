/*
 * Converts unit, building and feature records between their byte layout and the structs, loads
 * single records from archive entries, and keeps them in one shared set of tables. A loader
 * fetches the entry's bytes, decodes them, adjusts some values and stores the result in the
 * caller's row; it does not touch the table's row count. The lookups search those tables by code,
 * and the stat block functions copy values out of the row found. The table codecs run the same
 * record codecs over all rows, so a change to a record's layout also changes the saved form.
 */
#include "rules/type_records.h"

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "rules/army_config.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace rules {

using platform::ByteReader;
using platform::ByteWriter;

namespace {

void readShorts(ByteReader& in, int16_t* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = in.i16();
}
void writeShorts(ByteWriter& out, const int16_t* values, int count) {
    for (int i = 0; i < count; ++i) out.i16(values[i]);
}
void readPoints(ByteReader& in, Point16* out, int count) {
    for (int i = 0; i < count; ++i) {
        out[i].x = in.i16();
        out[i].y = in.i16();
    }
}
void writePoints(ByteWriter& out, const Point16* points, int count) {
    for (int i = 0; i < count; ++i) {
        out.i16(points[i].x);
        out.i16(points[i].y);
    }
}
void readArmour(ByteReader& in, ArmourValues& out) {
    out.armour = in.i16();
    out.resistantGroup = in.i16();
    out.vulnerableGroup = in.i16();
    readShorts(in, out.extra, 2);
}
void writeArmour(ByteWriter& out, const ArmourValues& values) {
    out.i16(values.armour);
    out.i16(values.resistantGroup);
    out.i16(values.vulnerableGroup);
    writeShorts(out, values.extra, 2);
}
void readAttack(ByteReader& in, AttackValues& out) {
    out.damage = in.i16();
    out.damageKind = in.i16();
    out.range = in.i16();
}
void writeAttack(ByteWriter& out, const AttackValues& values) {
    out.i16(values.damage);
    out.i16(values.damageKind);
    out.i16(values.range);
}

// The whole entry "<code><extension>" of an archive, at most `limit` bytes; false when it does
// not open. The size is the entry's size.
bool readEntry(const char* codeText, const char* extension, const char* archiveName, std::vector<uint8_t>& bytes,
               int32_t& entrySize, size_t limit) {
    core::ArchiveManager* archives = core::appGlobals().archives;
    if (!archives || !codeText || !archiveName) return false;
    char entryName[32];
    // At most four characters of the code are used, so a longer code text still names the entry of
    // its first four.
    std::snprintf(entryName, sizeof entryName, "%.4s%s", codeText, extension);
    const int32_t handle = archives->openArchiveEntry(archiveName, entryName);
    if (handle < 0) return false;
    bool ok = archives->seekArchiveEntry(handle, 0, platform::SeekBegin) >= 0;
    // Reports the full size even when it exceeds the limit; loadBuildingRecord needs it to tell
    // the two building layouts apart.
    entrySize = archives->archiveEntrySize(handle);
    if (ok) {
        bytes.assign(limit, 0);
        // Asks for the smaller of the entry's size and the limit, so the read cannot overrun the
        // buffer. A negative size falls back to the limit.
        const int32_t got = archives->readArchiveEntry(handle, bytes.data(), static_cast<uint32_t>(
                                                                                 entrySize >= 0 && static_cast<size_t>(entrySize) < limit ? entrySize : limit));
        // Cuts the buffer to what arrived. A failed read leaves it empty while the function still
        // returns true, so callers must check the length themselves.
        bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    // Reached after a failed seek as well, so an opened handle is closed on either path.
    archives->closeArchiveEntry(handle);
    return ok;
}

}  // namespace

// Takes all 34 bytes before judging the dimensions, so a refused footprint still leaves the reader
// at the next field.
bool readFootprint(ByteReader& in, Footprint& out) {
    out.width = in.u8();
    out.height = in.u8();
    for (uint16_t& mask : out.rowMask) mask = in.u16();
    out.cursorValue = in.i16();
    return in.ok() && out.width <= kFootprintMaxWidth && out.height <= kFootprintRows;
}

void writeFootprint(ByteWriter& out, const Footprint& footprint) {
    out.u8(footprint.width);
    out.u8(footprint.height);
    for (uint16_t mask : footprint.rowMask) out.u16(mask);
    out.i16(footprint.cursorValue);
}

// The order of the reads is the layout: fields have no stored offsets, so adding, removing or
// moving one shifts everything after it. The reads and skips add up to 332 bytes and must match
// writeArmyType step for step.
bool readArmyType(ByteReader& in, ArmyType& out) {
    out.code = in.u32();
    out.restat = in.u8();
    out.moveLayer = in.u8();
    in.text(out.name, sizeof out.name);
    out.value26 = in.i16();
    out.buildTime = in.i16();
    readShorts(in, out.baseStats, 5);
    readArmour(in, out.armourValues);
    readAttack(in, out.attackValues);
    // The result is only remembered here; reading goes on so that a bad footprint in one table row
    // does not put the following rows out of step.
    bool ok = readFootprint(in, out.footprint);
    out.specialAttack = in.i16();
    out.growthCounter = in.i16();
    readShorts(in, out.cost, 4);
    // Two filler bytes at offset 102 bring the effect records to offset 104. Each record takes 24
    // bytes, so the four end at 200.
    in.skip(2);
    for (EffectRecord& effect : out.innate) {
        effect.kind = in.i32();
        effect.strength = in.i16();
        in.bytes(effect.rest, sizeof effect.rest);
    }
    out.size = in.i16();
    out.retinueValue = in.i16();
    out.frameOffset = in.i16();
    out.soundKind = in.i16();
    out.typeIndexPlusOne = in.i16();
    out.idleSound = in.u8();
    in.text(out.typeText, sizeof out.typeText);
    // One filler byte at offset 243 puts the following 16-bit fields back on even offsets.
    in.skip(1);
    out.deathEffect = in.i16();
    out.profile = in.i16();
    readShorts(in, out.timing, 4);
    out.aiRole = in.i16();
    out.figureValue = in.i16();
    out.figureFlags = in.u8();
    out.byte261 = in.u8();
    out.voiceSet = in.i16();
    out.hitSoundKind = in.i16();
    out.attackSound = in.i16();
    readPoints(in, out.dirOffsets, 8);
    readPoints(in, out.launchOffsets, 8);
    return ok && in.ok();
}

void writeArmyType(ByteWriter& out, const ArmyType& type) {
    out.u32(type.code);
    out.u8(type.restat);
    out.u8(type.moveLayer);
    out.text(type.name, sizeof type.name);
    out.i16(type.value26);
    out.i16(type.buildTime);
    writeShorts(out, type.baseStats, 5);
    writeArmour(out, type.armourValues);
    writeAttack(out, type.attackValues);
    writeFootprint(out, type.footprint);
    out.i16(type.specialAttack);
    out.i16(type.growthCounter);
    writeShorts(out, type.cost, 4);
    // Zeros stand in for the two bytes the reader skips, which keeps the record at its fixed
    // length.
    out.zeros(2);
    for (const EffectRecord& effect : type.innate) {
        out.i32(effect.kind);
        out.i16(effect.strength);
        out.bytes(effect.rest, sizeof effect.rest);
    }
    out.i16(type.size);
    out.i16(type.retinueValue);
    out.i16(type.frameOffset);
    out.i16(type.soundKind);
    out.i16(type.typeIndexPlusOne);
    out.u8(type.idleSound);
    out.text(type.typeText, sizeof type.typeText);
    out.zeros(1);
    out.i16(type.deathEffect);
    out.i16(type.profile);
    writeShorts(out, type.timing, 4);
    out.i16(type.aiRole);
    out.i16(type.figureValue);
    out.u8(type.figureFlags);
    out.u8(type.byte261);
    out.i16(type.voiceSet);
    out.i16(type.hitSoundKind);
    out.i16(type.attackSound);
    writePoints(out, type.dirOffsets, 8);
    writePoints(out, type.launchOffsets, 8);
}

namespace {
// Bytes 0-101, the same in both ".BUI" layouts.
bool readBuildingHead(ByteReader& in, BuildingType& out) {
    out.code = in.u32();
    out.byte4 = in.u8();
    in.text(out.name, sizeof out.name);
    out.buildTime = in.i16();
    readShorts(in, out.cost, 4);
    readShorts(in, out.baseStats, 5);
    readArmour(in, out.armourValues);
    readAttack(in, out.attackValues);
    bool ok = readFootprint(in, out.footprint);
    out.missile = in.u32();
    out.value100 = in.i16();
    return ok;
}
}  // namespace

// The shared head covers 102 bytes and the rest brings the record to 200. The numbers in names
// such as value102 and figureValue150 are the offsets in this layout.
bool readBuildingType(ByteReader& in, BuildingType& out) {
    bool ok = readBuildingHead(in, out);
    out.value102 = in.i16();
    out.soundKind = in.u8();
    in.skip(1);
    readPoints(in, out.flamePoints, 3);
    readPoints(in, out.dirOffsets, 8);
    out.figureValue150 = in.i16();
    out.targetValue152 = in.i16();
    // The read stands before the test of ok on purpose: the other way round, a bad first footprint
    // would skip these 34 bytes and shift the emit points.
    ok = readFootprint(in, out.footprint2) && ok;
    readPoints(in, out.emitPoints, 3);
    return ok && in.ok();
}

void writeBuildingType(ByteWriter& out, const BuildingType& type) {
    out.u32(type.code);
    out.u8(type.byte4);
    out.text(type.name, sizeof type.name);
    out.i16(type.buildTime);
    writeShorts(out, type.cost, 4);
    writeShorts(out, type.baseStats, 5);
    writeArmour(out, type.armourValues);
    writeAttack(out, type.attackValues);
    writeFootprint(out, type.footprint);
    out.u32(type.missile);
    out.i16(type.value100);
    out.i16(type.value102);
    out.u8(type.soundKind);
    out.zeros(1);
    writePoints(out, type.flamePoints, 3);
    writePoints(out, type.dirOffsets, 8);
    out.i16(type.figureValue150);
    out.i16(type.targetValue152);
    writeFootprint(out, type.footprint2);
    writePoints(out, type.emitPoints, 3);
}

// Builds a current record from the longer entry by jumping to the fields that both layouts have.
// The length is checked first, so the skips below stay within the data.
bool readBuildingTypeEarlier(ByteReader& in, BuildingType& out) {
    if (in.remaining() < static_cast<size_t>(kBuildingTypeEarlierEntrySize)) return false;
    const size_t start = in.position();
    // Fields this layout does not supply, such as the emit points, keep their defaults and not
    // what the caller's record held before.
    out = BuildingType{};
    bool ok = readBuildingHead(in, out);
    // Skips are counted from where the record began, so it need not start at the reader's first
    // byte. After the 102-byte head this one passes over 1538 bytes.
    in.skip(1640 - (in.position() - start));
    out.value102 = in.i16();
    out.soundKind = in.u8();
    // The two fields above end at offset 1643, so 9 bytes are passed over here.
    in.skip(1652 - (in.position() - start));
    readPoints(in, out.flamePoints, 3);
    readPoints(in, out.dirOffsets, 8);
    out.figureValue150 = in.i16();
    out.targetValue152 = in.i16();
    // Only the dimensions are copied; the row masks of the second footprint stay zero, which by
    // the mask's rule marks no cell as free.
    out.footprint2.width = out.footprint.width;
    out.footprint2.height = out.footprint.height;
    return ok && in.ok();
}

bool readFeatureType(ByteReader& in, FeatureType& out) {
    out.code = in.u32();
    in.text(out.name, sizeof out.name);
    bool ok = readFootprint(in, out.footprint);
    out.noCells = in.u8();
    out.walkOver = in.u8();
    out.ambientSound = in.u8();
    // This 32-bit value lies at the odd offset 61, directly after three single bytes; the skip
    // after it fills the record to 68.
    out.value61 = in.i32();
    in.skip(3);
    return ok && in.ok();
}

void writeFeatureType(ByteWriter& out, const FeatureType& type) {
    out.u32(type.code);
    out.text(type.name, sizeof type.name);
    writeFootprint(out, type.footprint);
    out.u8(type.noCells);
    out.u8(type.walkOver);
    out.u8(type.ambientSound);
    out.i32(type.value61);
    out.zeros(3);
}

TypeTables& typeTables() {
    // Made on the first call and kept on the heap, as the tables take several hundred kilobytes.
    // Callers all share this one set, so pointers from the lookups stay valid but see later
    // changes to their row.
    static std::unique_ptr<TypeTables> tables = std::make_unique<TypeTables>();
    return *tables;
}

void writeTypeTables(ByteWriter& out, const TypeTables& tables) {
    // Runs over all 560 army rows, copies and unused rows included. The counts do not shorten the
    // output, so its size is constant.
    for (const ArmyType& type : tables.armies) writeArmyType(out, type);
    for (const BuildingType& type : tables.buildings) writeBuildingType(out, type);
    for (const FeatureType& type : tables.features) writeFeatureType(out, type);
    out.u16(tables.armyCount);
    out.u16(tables.buildingCount);
    out.u16(tables.featureCount);
}

bool readTypeTables(ByteReader& in, TypeTables& tables) {
    bool ok = true;
    // The record is read before ok is tested, so one refused row does not stop the reading of
    // those behind it.
    for (ArmyType& type : tables.armies) ok = readArmyType(in, type) && ok;
    for (BuildingType& type : tables.buildings) ok = readBuildingType(in, type) && ok;
    for (FeatureType& type : tables.features) ok = readFeatureType(in, type) && ok;
    tables.armyCount = in.u16();
    tables.buildingCount = in.u16();
    tables.featureCount = in.u16();
    ok = ok && in.ok() && tables.armyCount <= kArmyTypeRows && tables.buildingCount <= kBuildingTypeRows &&
         tables.featureCount <= kFeatureTypeRows;
    // Rows already read stay overwritten after a failure, but with zero counts unitTypeIndex and
    // the building and feature lookups find nothing.
    if (!ok) tables.armyCount = tables.buildingCount = tables.featureCount = 0;
    return ok;
}

size_t typeTablesSize() {
    // Must agree with writeTypeTables: 560 x 332 + 330 x 200 + 520 x 68 bytes, and 6 for the three
    // counts, make 287286.
    return static_cast<size_t>(kArmyTypeRows) * 2 * kArmyTypeSize + static_cast<size_t>(kBuildingTypeRows) * kBuildingTypeSize +
           static_cast<size_t>(kFeatureTypeRows) * kFeatureTypeSize + 6;
}

bool loadArmyRecord(int row, const char* codeText, const char* archiveName) {
    if (row < 0 || row >= kArmyTypeRows) return false;
    std::vector<uint8_t> bytes;
    int32_t size = 0;
    // A shorter entry is refused by the length test; of a longer one only the first 332 bytes are
    // used.
    if (!readEntry(codeText, ".ARM", archiveName, bytes, size, kArmyTypeSize) || bytes.size() != kArmyTypeSize) return false;
    ByteReader in(bytes.data(), bytes.size());
    ArmyType type;
    if (!readArmyType(in, type)) return false;
    // Zero timings become 1 and any nonzero profile becomes 2. Both changes come before the copy
    // below, so the pristine row has them too.
    for (int16_t& timing : type.timing) {
        if (timing == 0) timing = 1;
    }
    if (type.profile != 0) type.profile = 2;
    TypeTables& tables = typeTables();
    tables.armies[row + kArmyTypeRows] = type;  // the pristine copy, taken before the code is set
    // The working row goes by the code it was asked for, whatever the entry holds, so findUnitType
    // can find it under that code.
    type.code = makeTypeCode(codeText);
    tables.armies[row] = type;
    return true;
}

bool loadBuildingRecord(int row, const char* codeText, const char* archiveName) {
    if (row < 0 || row >= kBuildingTypeRows) return false;
    std::vector<uint8_t> bytes;
    int32_t size = 0;
    if (!readEntry(codeText, ".BUI", archiveName, bytes, size, kBuildingTypeEarlierEntrySize)) return false;
    ByteReader in(bytes.data(), bytes.size());
    BuildingType type;
    // Exactly 1700 bytes selects the older layout; any other size is read as the current one and
    // needs at least 200 bytes.
    const bool ok = size == kBuildingTypeEarlierEntrySize ? readBuildingTypeEarlier(in, type)
                                                         : bytes.size() >= kBuildingTypeSize && readBuildingType(in, type);
    if (!ok) return false;
    // These five values replace the entry's own for every building loaded here. Speed, hit points,
    // sight class and the attack values stay as read. Saved tables already contain the replaced
    // values, so readBuildingType does not repeat this.
    type.baseStats[kCombatValue] = 10;
    type.baseStats[kResistance] = 25;
    type.armourValues.armour = 30;
    type.armourValues.resistantGroup = 8;
    type.armourValues.vulnerableGroup = 3;
    type.code = makeTypeCode(codeText);
    typeTables().buildings[row] = type;
    return true;
}

bool loadFeatureRecord(int row, const char* codeText, const char* archiveName) {
    if (row < 0 || row >= kFeatureTypeRows) return false;
    std::vector<uint8_t> bytes;
    int32_t size = 0;
    if (!readEntry(codeText, ".FEA", archiveName, bytes, size, kFeatureTypeSize) || bytes.size() != kFeatureTypeSize) return false;
    ByteReader in(bytes.data(), bytes.size());
    FeatureType type;
    if (!readFeatureType(in, type)) return false;
    // The row keeps the code stored in the entry, so findFeatureType matches that code and not
    // codeText.
    typeTables().features[row] = type;
    return true;
}

ArmyType* findUnitType(TypeCode code) {
    TypeTables& tables = typeTables();
    // Hero rows follow directly after the ordinary ones. The cap keeps the search out of the
    // pristine copies: 270 ordinary and 20 hero rows would make 290, and the search stops at 280.
    const int rows = std::min<int>(tables.armyCount + heroCount(), kArmyTypeRows);
    for (int i = 0; i < rows; ++i) {
        if (tables.armies[i].code == code) return &tables.armies[i];
    }
    return nullptr;
}

bool anyUnitTypeRowHolds(TypeCode code) {
    // Unused rows have code 0, so without this test a zero code would match one of them.
    if (code == 0) return false;
    const TypeTables& tables = typeTables();
    for (int i = 0; i < kArmyTypeRows; ++i) {
        if (tables.armies[i].code == code) return true;
    }
    return false;
}

int unitTypeIndex(TypeCode code) {
    const TypeTables& tables = typeTables();
    // Stops before the hero rows, so a hero's code gives -1 here although findUnitType finds it.
    for (int i = 0; i < tables.armyCount; ++i) {
        if (tables.armies[i].code == code) return i;
    }
    return -1;
}

BuildingType* findBuildingType(TypeCode code) {
    TypeTables& tables = typeTables();
    for (int i = 0; i < tables.buildingCount; ++i) {
        if (tables.buildings[i].code == code) return &tables.buildings[i];
    }
    return nullptr;
}

FeatureType* findFeatureType(TypeCode code) {
    TypeTables& tables = typeTables();
    for (int i = 0; i < tables.featureCount; ++i) {
        if (tables.features[i].code == code) return &tables.features[i];
    }
    return nullptr;
}

void copyUnitTypeStats(TypeCode code, UnitStatBlock& block) {
    // Either mark means the block already has its own values, which must not be overwritten. The
    // marks are not set here, so while both are zero another call copies again and puts the hit
    // points back to full.
    if (block.filledMark[0] || block.filledMark[1]) return;
    const ArmyType* type = findUnitType(code);
    // An unknown code leaves the block exactly as it was, and the caller is not told.
    if (!type) return;
    std::memcpy(block.baseStats, type->baseStats, sizeof block.baseStats);
    block.currentHitPoints = type->baseStats[kHitPoints];
    block.specialAttack = type->specialAttack;
    block.growthCounter = type->growthCounter;
    block.armourValues = type->armourValues;
    block.attackValues = type->attackValues;
    block.size = type->size;
}

void copyBuildingTypeStats(TypeCode code, BuildingStatBlock& block) {
    if (block.filledMark) return;
    const BuildingType* type = findBuildingType(code);
    if (!type) return;
    std::memcpy(block.baseStats, type->baseStats, sizeof block.baseStats);
    block.currentHitPoints = type->baseStats[kHitPoints];
    block.missile = type->missile;
    block.armourValues = type->armourValues;
    block.attackValues = type->attackValues;
}

void sightRadiusOfClass(int sightClass, int& radius, int& second, int& third, int& fourth) {
    // Set before the range test, so these three are valid even for a class that leaves the radius
    // alone.
    second = 4;
    third = 0;
    fourth = 0;
    if (sightClass < 0 || sightClass > 48) return;
    // Up to class 18 the radius grows by 3 from band to band. Above that, groups of three classes
    // alternate: class 25 gives (25 - 19) % 6 = 0 and so 13, class 40 gives 21 % 6 = 3 and so 16.
    if (sightClass <= 1) radius = 4;
    else if (sightClass <= 4) radius = 7;
    else if (sightClass <= 8) radius = 10;
    else if (sightClass <= 12) radius = 13;
    else if (sightClass <= 15) radius = 16;
    else if (sightClass <= 18) radius = 19;
    else radius = (sightClass - 19) % 6 < 3 ? 13 : 16;  // 19-21 13, 22-24 16, ... 46-48 16
}

}  // namespace rules
