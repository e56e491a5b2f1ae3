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
#include "rules/game_statistics.h"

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

// 32 bytes: the amounts recorded with the gathered flag, then those recorded without it. The
// resource statistics command adds to the same totals.
using ResourceStatistics = rules::PlayerResourceTotals;

UnitStatistics& unitStatistics(int side);          // side 0-6
BuildingStatistics& buildingStatistics(int side);
ResourceStatistics& resourceStatistics(int side);
int16_t& capturedBuildings(int side);
// The side's counts of `countSideRecordEvent` kinds 7 (heroes killed by the side) and 8; kinds
// 3, 4 and 6 are counted in the side's hero record.
int16_t& sideEventCount(int side, int kind);
// The count of hero kills at which the announcer speaks next (49 after a reset).
int32_t& announcerThreshold();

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
// The side's home tile: for the local side the marker's, for the others their start tile; false
// while none is known.
bool homePosition(int side, int& x, int& y);

// The six career counters of the current hero record that the counting raises for the local
// side, in the record's order.
enum CareerCounter { kCareerKills, kCareerSpecialKills, kCareerTKills, kCareerHeroKills, kCareerEvent6, kCareerEvent8 };

void resetPlayerStatistics();
void countUnitStatistic(int typeIndex, int kind, int side, int otherSide, bool victimIsHero);
void countBuildingStatistic(int typeIndex, int kind, int side, int otherSide, bool flag);
void countSideRecordEvent(int side, int kind);

// The local player's available build options: codes in table order, -1 after the last, each with
// its available byte.
constexpr int kMaxListedBuildings = 40;  // 30 in the earlier revision
constexpr int kMaxListedUnits = 30;      // 25 in the earlier revision
struct AvailabilityLists {
    int32_t buildings[kMaxListedBuildings + 1] = {};
    uint8_t buildingAvailable[kMaxListedBuildings] = {};
    int32_t units[kMaxListedUnits + 1] = {};
    uint8_t unitAvailable[kMaxListedUnits] = {};
};
AvailabilityLists& availabilityLists();
int listedBuildingCapacity();
int listedUnitCapacity();
void buildAvailabilityLists(int race);
bool newBuildingAvailable();
bool newUnitAvailable();

}  // namespace campaign
