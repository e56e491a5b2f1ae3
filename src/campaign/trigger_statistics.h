#pragma once
// Per-side counters of units and buildings created, lost, killed, destroyed and captured, of
// resources gathered and spent and of a few hero events. The world counts its events here; each
// count re-tests the triggers whose conditions read it. The results screen and the hero's career
// counters read the same records, which the saved game stores byte for byte.
//
// The local player's lists of build options its race can gain live here too, with a flag for
// each that rises when the option has just become available.
#include <cstdint>

#include "platform/byte_io.h"

namespace campaign {

constexpr int kStatisticsSides = 7;      // sides 0-5 and the neutral side 6
constexpr int kMaxStatisticsTypes = 480;  // per-type rows held in memory
// The per-type rows of the records on disk: 280 army and 330 building types, 480 of each in
// the earlier revision.
int statisticsArmyTypes();
int statisticsBuildingTypes();

struct OpponentTally {
    int16_t total = 0;
    int16_t perType[kMaxStatisticsTypes] = {};
};

struct UnitStatistics {  // 5624 bytes on disk (9624)
    int16_t created = 0;
    int16_t killed = 0;  // enemy units killed
    int16_t lost = 0;
    int16_t createdPerType[kMaxStatisticsTypes] = {};
    int16_t livingPerType[kMaxStatisticsTypes] = {};
    int16_t killedPerType[kMaxStatisticsTypes] = {};
    OpponentTally opponents[kStatisticsSides];
    int16_t specialKills = 0;  // victims "AADR", "AADU", "AADW", "AADG", "AADB", "AADC"
    int16_t tKills = 0;        // victims whose code has 'T' as its second letter
};

struct BuildingStatistics {  // 6620 bytes on disk (9620)
    int16_t built = 0;
    int16_t destroyed = 0;  // enemy buildings destroyed
    int16_t lost = 0;
    int16_t builtPerType[kMaxStatisticsTypes] = {};
    int16_t standingPerType[kMaxStatisticsTypes] = {};
    int16_t destroyedPerType[kMaxStatisticsTypes] = {};
    OpponentTally opponents[kStatisticsSides];
};

struct ResourceStatistics {  // 32 bytes
    int32_t gathered[4] = {};
    int32_t other[4] = {};
};

UnitStatistics& unitStatistics(int side);          // side 0-6
BuildingStatistics& buildingStatistics(int side);
ResourceStatistics& resourceStatistics(int side);
int16_t& capturedBuildings(int side);

void writeUnitStatistics(platform::ByteWriter& out, const UnitStatistics& record);
bool readUnitStatistics(platform::ByteReader& in, UnitStatistics& record);
void writeBuildingStatistics(platform::ByteWriter& out, const BuildingStatistics& record);
bool readBuildingStatistics(platform::ByteReader& in, BuildingStatistics& record);
void writeResourceStatistics(platform::ByteWriter& out, const ResourceStatistics& record);
bool readResourceStatistics(platform::ByteReader& in, ResourceStatistics& record);

// The local side's highest living keep: level (the fourth letter of its code as a digit) and
// tile; level -1 and the local start position without one.
struct LocalKeepMarker {
    int16_t level = -1;
    int16_t x = 0;
    int16_t y = 0;
};
const LocalKeepMarker& localKeepMarker();

void resetPlayerStatistics();
void countUnitStatistic(int typeIndex, int kind, int side, int otherSide, bool victimIsHero);
void countBuildingStatistic(int typeIndex, int kind, int side, int otherSide, bool flag);
void countSideRecordEvent(int side, int kind);

// The local player's available build options.
void buildAvailabilityLists(int race);
bool newBuildingAvailable();
bool newUnitAvailable();

}  // namespace campaign
