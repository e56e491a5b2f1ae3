// Per-side statistics counters: the records, their codecs and the counting operations.
#include "campaign/trigger_statistics.h"

#include "core/revision.h"

namespace campaign {

namespace {

// One record per side, and a scratch record behind them that answers a side outside 0-6: it is
// cleared on every such access, so a stray side neither counts nor reads anything.
constexpr int kScratch = kStatisticsSides;

struct SideStatistics {
    UnitStatistics units[kStatisticsSides + 1];
    BuildingStatistics buildings[kStatisticsSides + 1];
    ResourceStatistics resources[kStatisticsSides + 1];
    int16_t captured[kStatisticsSides + 1] = {};
};

SideStatistics& sideStatistics() {
    static SideStatistics statistics;
    return statistics;
}

bool validSide(int side) { return side >= 0 && side < kStatisticsSides; }

template <typename Record>
Record& sideRecord(Record (&records)[kStatisticsSides + 1], int side) {
    if (validSide(side)) return records[side];
    records[kScratch] = Record{};
    return records[kScratch];
}

bool earlierRevision() { return core::revision().id == core::RevisionId::Earlier; }

void writeRow(platform::ByteWriter& out, const int16_t* row, int count) {
    for (int i = 0; i < count; ++i) out.i16(row[i]);
}
void readRow(platform::ByteReader& in, int16_t* row, int count) {
    for (int i = 0; i < count; ++i) row[i] = in.i16();
    for (int i = count; i < kMaxStatisticsTypes; ++i) row[i] = 0;
}

}  // namespace

int statisticsArmyTypes() { return earlierRevision() ? 480 : 280; }
int statisticsBuildingTypes() { return earlierRevision() ? 480 : 330; }

UnitStatistics& unitStatistics(int side) { return sideRecord(sideStatistics().units, side); }
BuildingStatistics& buildingStatistics(int side) { return sideRecord(sideStatistics().buildings, side); }
ResourceStatistics& resourceStatistics(int side) { return sideRecord(sideStatistics().resources, side); }
int16_t& capturedBuildings(int side) { return sideRecord(sideStatistics().captured, side); }

void writeUnitStatistics(platform::ByteWriter& out, const UnitStatistics& record) {
    const int types = statisticsArmyTypes();
    out.i16(record.created);
    out.i16(record.killed);
    out.i16(record.lost);
    writeRow(out, record.createdPerType, types);
    writeRow(out, record.livingPerType, types);
    writeRow(out, record.killedPerType, types);
    for (const OpponentTally& opponent : record.opponents) {
        out.i16(opponent.total);
        writeRow(out, opponent.perType, types);
    }
    out.i16(record.specialKills);
    out.i16(record.tKills);
}

bool readUnitStatistics(platform::ByteReader& in, UnitStatistics& record) {
    const int types = statisticsArmyTypes();
    UnitStatistics read;
    read.created = in.i16();
    read.killed = in.i16();
    read.lost = in.i16();
    readRow(in, read.createdPerType, types);
    readRow(in, read.livingPerType, types);
    readRow(in, read.killedPerType, types);
    for (OpponentTally& opponent : read.opponents) {
        opponent.total = in.i16();
        readRow(in, opponent.perType, types);
    }
    read.specialKills = in.i16();
    read.tKills = in.i16();
    if (in.failed()) return false;
    record = read;
    return true;
}

void writeBuildingStatistics(platform::ByteWriter& out, const BuildingStatistics& record) {
    const int types = statisticsBuildingTypes();
    out.i16(record.built);
    out.i16(record.destroyed);
    out.i16(record.lost);
    writeRow(out, record.builtPerType, types);
    writeRow(out, record.standingPerType, types);
    writeRow(out, record.destroyedPerType, types);
    for (const OpponentTally& opponent : record.opponents) {
        out.i16(opponent.total);
        writeRow(out, opponent.perType, types);
    }
}

bool readBuildingStatistics(platform::ByteReader& in, BuildingStatistics& record) {
    const int types = statisticsBuildingTypes();
    BuildingStatistics read;
    read.built = in.i16();
    read.destroyed = in.i16();
    read.lost = in.i16();
    readRow(in, read.builtPerType, types);
    readRow(in, read.standingPerType, types);
    readRow(in, read.destroyedPerType, types);
    for (OpponentTally& opponent : read.opponents) {
        opponent.total = in.i16();
        readRow(in, opponent.perType, types);
    }
    if (in.failed()) return false;
    record = read;
    return true;
}

void writeResourceStatistics(platform::ByteWriter& out, const ResourceStatistics& record) {
    for (int32_t amount : record.gathered) out.i32(amount);
    for (int32_t amount : record.other) out.i32(amount);
}

bool readResourceStatistics(platform::ByteReader& in, ResourceStatistics& record) {
    ResourceStatistics read;
    for (int32_t& amount : read.gathered) amount = in.i32();
    for (int32_t& amount : read.other) amount = in.i32();
    if (in.failed()) return false;
    record = read;
    return true;
}

}  // namespace campaign
