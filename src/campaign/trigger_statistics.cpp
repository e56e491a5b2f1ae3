// Per-side statistics counters: the records, their codecs and the counting operations.
#include "campaign/trigger_statistics.h"

#include <algorithm>
#include <initializer_list>

#include "audio/announcer.h"
#include "campaign/trigger_runtime.h"
#include "campaign/trigger_table.h"
#include "core/revision.h"
#include "game/game_in_play.h"
#include "game/game_setup.h"
#include "rules/army_config.h"
#include "rules/building_config.h"
#include "rules/hero_record.h"
#include "rules/hero_revision.h"
#include "rules/rules_revision.h"
#include "rules/side_hero_record.h"
#include "rules/type_code.h"
#include "rules/type_records.h"
#include "rules/type_requirements.h"
#include "world/building.h"
#include "world/figures/figure_base.h"
#include "world/object_registry.h"
#include "world/world_state.h"

namespace campaign {

namespace {

// One record per side, and a scratch record behind them that answers a side outside 0-6: it is
// cleared on every such access, so a stray side neither counts nor reads anything.
constexpr int kScratch = kStatisticsSides;
// The test in `countSideRecordEvent` is "greater than", so a threshold of 49 announces at 50. The
// threshold then becomes 99 and the next announcement falls at 100.
constexpr int32_t kFirstAnnouncedKill = 49;
constexpr int32_t kAnnouncedKillStep = 50;
constexpr int kHeroKillsEvent = 14;  // the announcer's event for the hero's kills

// Counting kinds.
constexpr int kLost = 0;
constexpr int kCreated = 1;
constexpr int kKilled = 2;
constexpr int kUpgradedInto = 10;
constexpr int kCaptured = 11;

// The arrays hold one entry per side plus the scratch entry. The threshold, keep marker and build
// lists exist once because they describe the local side alone.
struct SideStatistics {
    UnitStatistics units[kStatisticsSides + 1];
    BuildingStatistics buildings[kStatisticsSides + 1];
    int16_t captured[kStatisticsSides + 1] = {};
    int16_t event7[kStatisticsSides + 1] = {};
    int16_t event8[kStatisticsSides + 1] = {};
    int32_t announcerThreshold = kFirstAnnouncedKill;
    LocalKeepMarker keep;
    AvailabilityLists lists;
};

SideStatistics& sideStatistics() {
    static SideStatistics statistics;
    return statistics;
}

bool validSide(int side) { return side >= 0 && side < kStatisticsSides; }

// The array size is part of the parameter type, so an array without the scratch slot does not
// compile. `Record{}` is zero for the plain `int16_t` counters too, which lets one template serve
// records and counters. A reference to the scratch record is good only until the next access with
// a stray side.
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
// Rows carry no length, so `count` must equal the one used for writing or everything after the row
// is read out of place. Entries past `count` are zeroed up to `kMaxStatisticsTypes`, so `row` must
// have that many elements.
void readRow(platform::ByteReader& in, int16_t* row, int count) {
    for (int i = 0; i < count; ++i) row[i] = in.i16();
    for (int i = count; i < kMaxStatisticsTypes; ++i) row[i] = 0;
}

}  // namespace

namespace {

// The range test comes first because the other two use `side` to look up per-side data.
bool takesPart(int side) {
    return validSide(side) && game::playerHeader(side).active == 1 && !game::sideGameState(side).out;
}

int localSide() { return game::localPlayer(); }

// Stops at 32767, since one more would turn the stored count negative.
void raise(int16_t& count) {
    if (count < INT16_MAX) ++count;
}
// A loss that was never counted as a creation leaves the count at 0 instead of going below it.
void lower(int16_t& count) {
    if (count > 0) --count;
}

// Career counters are consecutive 32-bit values in the current hero's record, so counter 2 lies 8
// bytes past the layout's statistics offset. That offset depends on the hero revision and must not
// be hard-coded.
void raiseCareer(CareerCounter counter) {
    rules::HeroRecord& hero = rules::currentHero();
    const int offset = rules::heroRevision().layout.statistics + 4 * counter;
    hero.put32(offset, hero.i32(offset) + 1);
}

// Re-tests, for the counted side, every trigger whose condition reads the counts just changed.
void evaluateAfterCount(int side, std::initializer_list<int> conditions) {
    // Callers change their counts first and call this last, so the conditions see the new values.
    // The once-a-second pass does not poll conditions 3-6, 8, 9 and 27, so a condition left out of
    // a caller's list is not re-tested when that count changes. Trigger 0 is included here, while
    // the timed loop starts at 1.
    TriggerRuntime* runtime = triggerRuntime();
    if (!runtime) return;
    const int count = activeTriggerCount();
    for (int i = 0; i < count; ++i) {
        const int condition = triggerTable().triggers[i].condition;
        if (std::find(conditions.begin(), conditions.end(), condition) != conditions.end())
            evaluateTriggerConditions(*runtime, side, i, nullptr);
    }
}

bool isSpecialVictim(rules::TypeCode code) {
    for (const char* text : {"AADR", "AADU", "AADW", "AADG", "AADB", "AADC"})
        if (code == rules::makeTypeCode(text)) return true;
    return false;
}

// The code of a unit type row, 0 outside the table.
rules::TypeCode armyRowCode(int row) {
    // The statistics rows and the type table have separate sizes, so an index accepted as typed
    // still needs this check before it is used on the table.
    return row >= 0 && row < rules::kArmyTypeRows ? rules::typeTables().armies[row].code : 0;
}

// The local side's highest living keep, or level -1.
void recomputeKeepMarker() {
    // The marker is rebuilt from nothing each time, so losing the highest keep lets a lower one
    // take its place. With no world loaded it stays at its default.
    LocalKeepMarker& marker = sideStatistics().keep;
    marker = LocalKeepMarker{};
    world::WorldState* world = world::currentWorld();
    if (!world) return;
    for (const world::GameObject* object = world->registry().sideList(localSide()); object; object = object->sideNext) {
        // A keep with no hit points left may still be in the side's list and must not count. The
        // kind test also has to come before the cast to `Building` below.
        if (object->kind != world::kBuilding || !object->figure || object->hitPoints() <= 0) continue;
        const rules::TypeCode code = object->figure->code;
        if (!static_cast<const world::Building*>(object)->isKeep()) continue;
        const char digit = rules::typeCodeLetter(code, 3);
        // A keep whose code has no digit at position 3 counts as level 0, which still beats the
        // starting level of -1.
        const int level = digit >= '0' && digit <= '9' ? digit - '0' : 0;
        // Between keeps of equal level, the first in the side's list stays the marker.
        if (level <= marker.level) continue;
        marker.level = static_cast<int16_t>(level);
        marker.x = object->figure->tileX;
        marker.y = object->figure->tileY;
    }
}

}  // namespace

// These two sizes bound the per-type counting and also set the length of every saved row, so a
// record must be read under the same revision as it was written.
int statisticsArmyTypes() { return earlierRevision() ? 480 : 280; }
int statisticsBuildingTypes() { return earlierRevision() ? 480 : 330; }

UnitStatistics& unitStatistics(int side) { return sideRecord(sideStatistics().units, side); }
BuildingStatistics& buildingStatistics(int side) { return sideRecord(sideStatistics().buildings, side); }
// Resource totals are kept by the rules module, not in `SideStatistics`, so a stray side is passed
// on as -1 and does not reach the scratch record.
ResourceStatistics& resourceStatistics(int side) { return rules::playerResourceTotals(validSide(side) ? side : -1); }
int16_t& capturedBuildings(int side) { return sideRecord(sideStatistics().captured, side); }
// Every kind other than 7 answers with the counter of kind 8.
int16_t& sideEventCount(int side, int kind) {
    return kind == 7 ? sideRecord(sideStatistics().event7, side) : sideRecord(sideStatistics().event8, side);
}
int32_t& announcerThreshold() { return sideStatistics().announcerThreshold; }

namespace {

// The shape both records share: three totals, three per-type rows, then each opponent's total
// and per-type row.
void writeTallies(platform::ByteWriter& out, std::initializer_list<int16_t> totals,
                  std::initializer_list<const int16_t*> rows, const OpponentTally* opponents, int types) {
    for (int16_t total : totals) out.i16(total);
    for (const int16_t* row : rows) writeRow(out, row, types);
    // The side's own slot is written too, so a tally's position is its side number.
    for (int side = 0; side < kStatisticsSides; ++side) {
        out.i16(opponents[side].total);
        writeRow(out, opponents[side].perType, types);
    }
}

void readTallies(platform::ByteReader& in, std::initializer_list<int16_t*> totals, std::initializer_list<int16_t*> rows,
                 OpponentTally* opponents, int types) {
    for (int16_t* total : totals) *total = in.i16();
    for (int16_t* row : rows) readRow(in, row, types);
    for (int side = 0; side < kStatisticsSides; ++side) {
        opponents[side].total = in.i16();
        readRow(in, opponents[side].perType, types);
    }
}

}  // namespace

// With 280 types and seven sides this is 3 totals, 3 x 280 row entries, 7 x 281 opponent entries
// and the 2 special counts: 2812 values, or 5624 bytes.
void writeUnitStatistics(platform::ByteWriter& out, const UnitStatistics& record) {
    writeTallies(out, {record.created, record.killed, record.lost},
                 {record.createdPerType, record.livingPerType, record.killedPerType}, record.opponents,
                 statisticsArmyTypes());
    out.i16(record.specialKills);
    out.i16(record.tKills);
}

bool readUnitStatistics(platform::ByteReader& in, UnitStatistics& record) {
    // Reading goes into a local record that is copied over only when the whole input was there, so
    // a short chunk leaves the caller's record as it was.
    UnitStatistics read;
    readTallies(in, {&read.created, &read.killed, &read.lost}, {read.createdPerType, read.livingPerType, read.killedPerType},
                read.opponents, statisticsArmyTypes());
    read.specialKills = in.i16();
    read.tKills = in.i16();
    if (in.failed()) return false;
    record = read;
    return true;
}

void writeBuildingStatistics(platform::ByteWriter& out, const BuildingStatistics& record) {
    writeTallies(out, {record.built, record.destroyed, record.lost},
                 {record.builtPerType, record.standingPerType, record.destroyedPerType}, record.opponents,
                 statisticsBuildingTypes());
}

bool readBuildingStatistics(platform::ByteReader& in, BuildingStatistics& record) {
    BuildingStatistics read;
    readTallies(in, {&read.built, &read.destroyed, &read.lost},
                {read.builtPerType, read.standingPerType, read.destroyedPerType}, read.opponents,
                statisticsBuildingTypes());
    if (in.failed()) return false;
    record = read;
    return true;
}

void writeResourceStatistics(platform::ByteWriter& out, const ResourceStatistics& record) {
    for (int32_t amount : record.gathered) out.i32(amount);
    for (int32_t amount : record.spent) out.i32(amount);
}

bool readResourceStatistics(platform::ByteReader& in, ResourceStatistics& record) {
    ResourceStatistics read;
    for (int32_t& amount : read.gathered) amount = in.i32();
    for (int32_t& amount : read.spent) amount = in.i32();
    if (in.failed()) return false;
    record = read;
    return true;
}

// ---- the keep marker

const LocalKeepMarker& localKeepMarker() {
    LocalKeepMarker& marker = sideStatistics().keep;
    // Without a living keep the marker points at the side's start position. The level stays
    // negative, so the position is taken from the player header again on each call until a keep is
    // found.
    if (marker.level < 0) {
        const game::PlayerHeader& header = game::playerHeader(localSide());
        marker.x = static_cast<int16_t>(header.startX);
        marker.y = static_cast<int16_t>(header.startY);
    }
    return marker;
}

// A stray side leaves `x` and `y` untouched, but a negative position is still written before false
// is returned. Only the local side's home follows its keep; the others answer with their start
// position.
bool homePosition(int side, int& x, int& y) {
    if (!validSide(side)) return false;
    if (side == localSide()) {
        const LocalKeepMarker& marker = localKeepMarker();
        x = marker.x;
        y = marker.y;
    } else {
        x = game::playerHeader(side).startX;
        y = game::playerHeader(side).startY;
    }
    return x >= 0 && y >= 0;
}

// ---- counting

void resetPlayerStatistics() {
    SideStatistics& statistics = sideStatistics();
    statistics.announcerThreshold = kFirstAnnouncedKill;
    rules::setBuildingWatch(false);
    rules::setUnitWatch(false);
    for (int side = 0; side < kStatisticsSides; ++side) {
        // Clearing `out` brings every side back into play; `takesPart` would otherwise refuse its
        // events.
        game::sideGameState(side).out = 0;
        statistics.units[side] = UnitStatistics{};
        statistics.buildings[side] = BuildingStatistics{};
        statistics.captured[side] = 0;
        statistics.event7[side] = 0;
        statistics.event8[side] = 0;
        rules::playerResourceTotals(side) = ResourceStatistics{};
        rules::SideHeroRecord& hero = rules::sideHeroRecord(side);
        for (int kind : {3, 4, 6}) hero.eventCounters[kind] = 0;
    }
    statistics.keep = LocalKeepMarker{};
    // The lists depend on the local side's race, so the player headers must be filled in before
    // this reset.
    buildAvailabilityLists(game::playerHeader(localSide()).race);
}

// `side` is the one whose record changes. For a kill it is the killer, `typeIndex` is the victim's
// type and `otherSide` the victim's owner; the owner's loss needs its own call with `kLost`. An
// index outside the rows still counts in the totals.
void countUnitStatistic(int typeIndex, int kind, int side, int otherSide, bool victimIsHero) {
    if (!game::isPlayMode() || !validSide(side)) return;
    UnitStatistics& record = sideStatistics().units[side];
    const bool typed = typeIndex >= 0 && typeIndex < statisticsArmyTypes();
    const bool local = side == localSide();
    switch (kind) {
        case kCreated:
            raise(record.created);
            if (typed) {
                raise(record.createdPerType[typeIndex]);
                raise(record.livingPerType[typeIndex]);
            }
            break;
        case kKilled: {
            // Killing one's own unit counts nowhere and re-tests no trigger.
            if (!validSide(otherSide) || otherSide == side) return;
            OpponentTally& opponent = record.opponents[otherSide];
            raise(record.killed);
            if (local) raiseCareer(kCareerKills);
            if (typed) {
                raise(record.killedPerType[typeIndex]);
                raise(opponent.perType[typeIndex]);
            }
            raise(opponent.total);
            const rules::TypeCode victim = armyRowCode(typeIndex);
            if (isSpecialVictim(victim)) {
                raise(record.specialKills);
                if (local) raiseCareer(kCareerSpecialKills);
            }
            if (victim != 0 && rules::typeCodeLetter(victim, 1) == 'T') {
                raise(record.tKills);
                if (local) raiseCareer(kCareerTKills);
            }
            if (victimIsHero && local) raiseCareer(kCareerHeroKills);
            break;
        }
        case kLost:
            raise(record.lost);
            if (typed) lower(record.livingPerType[typeIndex]);
            break;
        default: return;
    }
    evaluateAfterCount(side, {4, 5, 6});
}

// `flag` matters for captures alone: when false, the captured and built totals rise but the
// per-type rows do not.
void countBuildingStatistic(int typeIndex, int kind, int side, int otherSide, bool flag) {
    if (!game::isPlayMode() || !validSide(side)) return;
    BuildingStatistics& record = sideStatistics().buildings[side];
    const bool typed = typeIndex >= 0 && typeIndex < statisticsBuildingTypes();
    const auto raiseBuiltAndStanding = [&] {
        if (!typed) return;
        raise(record.builtPerType[typeIndex]);
        raise(record.standingPerType[typeIndex]);
    };
    switch (kind) {
        case kCreated:
            raise(record.built);
            raiseBuiltAndStanding();
            break;
        case kCaptured:
            raise(sideStatistics().captured[side]);
            raise(record.built);
            if (flag) raiseBuiltAndStanding();
            break;
        case kKilled: {
            if (!validSide(otherSide)) return;
            OpponentTally& opponent = record.opponents[otherSide];
            if (typed) {
                raise(record.destroyedPerType[typeIndex]);
                raise(opponent.perType[typeIndex]);
            }
            // Destroying one's own building moves only the per-type rows. If side 2 destroys its
            // own type 5, `destroyedPerType[5]` and `opponents[2].perType[5]` rise, while both
            // totals stay.
            if (side != otherSide) {
                raise(record.destroyed);
                raise(opponent.total);
            }
            break;
        }
        case kLost:
            raise(record.lost);
            if (typed) lower(record.standingPerType[typeIndex]);
            break;
        // The new type rises in both rows but the built total does not, so the rows can add up to
        // more than the total.
        case kUpgradedInto: raiseBuiltAndStanding(); break;
        default: return;
    }
    // A kill is counted for the destroyer, whose own buildings are unchanged, so it needs no new
    // scan. The scan runs before the triggers are tested, so they see the current marker.
    if (kind != kKilled && side == localSide()) recomputeKeepMarker();
    evaluateAfterCount(side, {3, 8, 9, 27});
}

// Unlike the unit and building counts, events are refused once a side is out of the game.
void countSideRecordEvent(int side, int kind) {
    if (!game::isPlayMode() || !takesPart(side)) return;
    SideStatistics& statistics = sideStatistics();
    uint8_t* heroCounters = rules::sideHeroRecord(side).eventCounters;
    const bool local = side == localSide();
    switch (kind) {
        case 3:
        case 4:
        case 6:
            // One byte each in the hero record: it stops at its top rather than start again.
            if (heroCounters[kind] < UINT8_MAX) ++heroCounters[kind];
            // The counter stops at 255 and the threshold passes 249 to 299 at the fifth
            // announcement, so a full counter does not announce again.
            if (kind == 3 && local && heroCounters[kind] > statistics.announcerThreshold) {
                audio::announce(kHeroKillsEvent);
                statistics.announcerThreshold += kAnnouncedKillStep;
            }
            if (kind == 6 && local) raiseCareer(kCareerEvent6);
            break;
        case 7: raise(statistics.event7[side]); break;
        case 8:
            raise(statistics.event8[side]);
            if (local) raiseCareer(kCareerEvent8);
            break;
        // This shares its counter with `kCaptured` but leaves the building record alone.
        case 9: raise(statistics.captured[side]); break;
        default: return;
    }
    evaluateAfterCount(side, {3, 4, 5, 6, 27});
}

// ---- the available build options

int listedBuildingCapacity() { return earlierRevision() ? 30 : kMaxListedBuildings; }
int listedUnitCapacity() { return earlierRevision() ? 25 : kMaxListedUnits; }

AvailabilityLists& availabilityLists() { return sideStatistics().lists; }

// Entries keep the order of the type tables, and matches beyond the capacity are dropped. The
// closing -1 can land at index `capacity`, so each array needs one element more than that.
void buildAvailabilityLists(int race) {
    AvailabilityLists& lists = sideStatistics().lists;
    lists = AvailabilityLists{};
    int count = 0;
    for (int row = 0; row < rules::buildingCount() && count < listedBuildingCapacity(); ++row)
        if (rules::buildingHasRace(row, race)) lists.buildings[count++] = static_cast<int32_t>(rules::buildingCode(row));
    lists.buildings[count] = -1;
    count = 0;
    for (int row = 0; row < rules::armyCount() && count < listedUnitCapacity(); ++row)
        if (rules::armyHasRace(row, race)) lists.units[count++] = static_cast<int32_t>(rules::armyCode(row));
    lists.units[count] = -1;
}

namespace {

// Whether a listed code is open to the local side: its record exists and every requirement of
// the local race is available.
bool requirementsMet(rules::TypeCode code, int local, int race) {
    const rules::TypeRequirements* record = rules::findPlayerTypeRecord(code);
    if (!record) return false;
    // The race indexes `required` below, so it is checked against the revision's race count first.
    if (race < 0 || race >= rules::rulesRevision().raceCount) return false;
    for (rules::TypeCode required : record->required[race])
        if (required != 0 && !rules::isTypeAvailable(local, required)) return false;
    return true;
}

// The building that produces a unit for the local race (0 when none does).
rules::TypeCode producingBuilding(rules::TypeCode unit, int race) {
    // This pair is answered before the general producer lookup, whatever that lookup would say.
    if (race == 2 && unit == rules::makeTypeCode("AUIX")) return rules::makeTypeCode("BAGY");
    return rules::producerOf(race, unit);
}

// Marks each listed code available or not; true when one has just become available.
template <typename Test>
bool recheckList(const int32_t* codes, uint8_t* available, int capacity, Test test) {
    // The loop does not stop at the first news: flags left stale would be reported as new on the
    // next call. Flags 0, 1, 1 with results yes, no, yes become 1, 0, 1 and return true; an entry
    // that is lost and regained is news again.
    bool news = false;
    for (int i = 0; i < capacity && codes[i] != -1 && codes[i] != 0; ++i) {
        const bool now = test(static_cast<rules::TypeCode>(codes[i]));
        if (now && !available[i]) news = true;
        available[i] = now ? 1 : 0;
    }
    return news;
}

bool watching() { return game::isPlayMode() && !game::gameOverFlag() && !triggerEngine().gameOver; }

}  // namespace

// The call updates the flags it compares against, so news is reported once and an immediate second
// call returns false. The watch set here stays on until `resetPlayerStatistics` clears it, unless
// other code does so.
bool newBuildingAvailable() {
    if (!watching()) return false;
    rules::setBuildingWatch(true);
    const int local = localSide();
    const int race = game::playerHeader(local).race;
    AvailabilityLists& lists = sideStatistics().lists;
    return recheckList(lists.buildings, lists.buildingAvailable, listedBuildingCapacity(),
                       [&](rules::TypeCode code) { return requirementsMet(code, local, race); });
}

bool newUnitAvailable() {
    if (!watching()) return false;
    rules::setUnitWatch(true);
    const int local = localSide();
    const int race = game::playerHeader(local).race;
    AvailabilityLists& lists = sideStatistics().lists;
    return recheckList(lists.units, lists.unitAvailable, listedUnitCapacity(), [&](rules::TypeCode code) {
        const rules::TypeCode producer = producingBuilding(code, race);
        // A unit needs more than its own requirements: a building that produces it for this race
        // must exist and be available too.
        return requirementsMet(code, local, race) && producer != 0 && rules::isTypeAvailable(local, producer);
    });
}

}  // namespace campaign
