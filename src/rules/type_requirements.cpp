/*
 * Keeps one table of what type codes require per race and how many sources make them available per
 * player, and decides from it what can be built. buildTypeRequirements fills the table from the
 * army, building and dependency rows and zeroes the player counts, so it has to run before types
 * are enabled. Enabling and disabling move those counts and recheck the local player's lists, and
 * checkProductionEntries reads them through isTypeAvailable. The read and write functions carry
 * the same records to and from a saved game. The shared state is that table and two watch flags.
 */
#include "rules/type_requirements.h"

#include "game/game_mode.h"
#include "game/game_rules_state.h"
#include "rules/army_config.h"
#include "rules/availability_watch_services.h"
#include "rules/building_config.h"
#include "rules/rules_revision.h"
#include "rules/side_heroes.h"
#include "rules/type_records.h"

#include <cstring>
#include <memory>

namespace rules {

namespace {

// Both flags start off and both must be on before changes are rechecked, so types enabled earlier
// cause no announcements.
bool buildingWatch = false;
bool unitWatch = false;

bool validPlayer(int player) { return player >= 0 && player < kPlayers; }

bool watchingLocal(int player) {
    return player == game::rulesLocalPlayer() && buildingWatch && unitWatch;
}

struct AvailabilityChange {
    bool buildings = false;
    bool units = false;
};

// The local player's lists of build options checked again; both are always checked.
AvailabilityChange recheckAvailableLists() {
    AvailabilityWatchServices& services = availabilityWatchServices();
    AvailabilityChange change;
    change.buildings = services.newBuildingAvailable();
    change.units = services.newUnitAvailable();
    return change;
}

void recheckAndAnnounce(int player) {
    if (!watchingLocal(player) || game::gameMode() == game::kTutorial) return;
    // The lists are rechecked before the lock test, so locked input silences the announcement but
    // does not skip the recheck.
    const AvailabilityChange change = recheckAvailableLists();
    AvailabilityWatchServices& services = availabilityWatchServices();
    if (services.gameInputLocked()) return;
    // When both lists gained something, one combined announcement replaces the two separate ones.
    if (change.buildings && change.units) services.announce(24);
    else if (change.buildings) services.announce(23);
    else if (change.units) services.announce(22);
}

// The code itself, or for a family member with digit n the members 0 to n.
template <typename Fn>
void forEachSource(TypeCode code, Fn fn) {
    // A negative level marks a code outside any family. For a member with digit 2, fn runs for
    // digits 0, 1 and 2 in that order.
    const int level = familyLevel(code);
    if (level < 0) {
        fn(code);
        return;
    }
    for (int digit = 0; digit <= level; ++digit) fn(familyMember(code, digit));
}

bool codeIsOneOf(TypeCode code, std::initializer_list<const char*> texts) {
    for (const char* text : texts) {
        if (makeTypeCode(text) == code) return true;
    }
    return false;
}

constexpr std::initializer_list<const char*> kBarredUnits = {"AADR", "AADU", "AADW", "AADB", "AADC", "AADG"};

}  // namespace

RequirementsTable& requirementsTable() {
    // Created on first use and kept on the heap, as the records take several hundred kilobytes.
    // The reference stays valid for the whole run.
    static std::unique_ptr<RequirementsTable> table = std::make_unique<RequirementsTable>();
    return *table;
}

int requirementSlots() { return rulesRevision().requirementSlots; }

// The field order is the saved layout and must match readTypeRequirements. With 20 races the parts
// add up to 320 + 20 + 7 + 1 + 4 + 2 + 20 + 2 = 376 bytes; with 16 races they give 304.
void writeTypeRequirements(platform::ByteWriter& out, const TypeRequirements& record, int races) {
    for (int race = 0; race < races; ++race) {
        for (TypeCode code : record.required[race]) out.u32(code);
    }
    out.bytes(record.hasRequirements, static_cast<size_t>(races));
    out.bytes(record.available, kPlayers);
    // The seven player counts plus this byte make eight, which keeps the code that follows on a
    // multiple of four.
    out.zeros(1);
    out.u32(record.code);
    out.i16(record.index);
    out.bytes(record.depValue, static_cast<size_t>(races));
    out.zeros(2);
}

bool readTypeRequirements(platform::ByteReader& in, TypeRequirements& record, int races) {
    // Cleared first, so that races beyond the given count hold zeros and not values from an
    // earlier game.
    record = TypeRequirements{};
    for (int race = 0; race < races; ++race) {
        for (TypeCode& code : record.required[race]) code = in.u32();
    }
    in.bytes(record.hasRequirements, static_cast<size_t>(races));
    in.bytes(record.available, kPlayers);
    in.skip(1);
    record.code = in.u32();
    record.index = in.i16();
    in.bytes(record.depValue, static_cast<size_t>(races));
    in.skip(2);
    return in.ok();
}

void writeRequirementsTable(platform::ByteWriter& out) {
    const RequirementsTable& table = requirementsTable();
    const int races = rulesRevision().raceCount;
    // Unused slots are written too, which keeps the region the same length whatever the count is.
    for (int i = 0; i < requirementSlots(); ++i) writeTypeRequirements(out, table.records[i], races);
    out.u16(table.count);
}

bool readRequirementsTable(platform::ByteReader& in) { return readRequirementsTable(in, requirementsTable()); }

bool readRequirementsTable(platform::ByteReader& in, RequirementsTable& table) {
    const int races = rulesRevision().raceCount;
    bool ok = true;
    // The read stands before ok in the expression, so a failed record does not stop the later ones
    // from being read.
    for (int i = 0; i < requirementSlots(); ++i) ok = readTypeRequirements(in, table.records[i], races) && ok;
    table.count = in.u16();
    // A count above the revision's slots would send later searches past the used region, so it
    // fails the load just as a short stream does.
    if (!ok || !in.ok() || table.count > requirementSlots()) {
        table.count = 0;
        return false;
    }
    return true;
}

// Returns the number of dependency rows, not of records. Records must exist before the last loop,
// because setTypeRequirements ignores a code that has none.
int buildTypeRequirements() {
    RequirementsTable& table = requirementsTable();
    for (int slot = 0; slot < kTypeRequirementSlots; ++slot) {
        table.records[slot] = TypeRequirements{};
        table.records[slot].index = static_cast<int16_t>(slot);
    }
    table.count = 0;
    for (int row = 0; row < armyCount(); ++row) addTypeRecord(armyCode(row));
    for (int row = 0; row < buildingCount(); ++row) addTypeRecord(buildingCode(row));
    // Gives a record to dependency codes that appear in neither the army nor the building rows;
    // codes already present are left alone.
    for (int i = 0; i < dependencyCount(); ++i) addTypeRecord(dependencyCode(i));
    for (int i = 0; i < dependencyCount(); ++i) {
        setTypeRequirements(dependencySide(i), dependencyCode(i), dependencyRequirement(i, 0), dependencyRequirement(i, 1),
                            dependencyRequirement(i, 2), dependencyRequirement(i, 3), dependencyValue(i));
    }
    return dependencyCount();
}

bool addTypeRecord(TypeCode code) {
    RequirementsTable& table = requirementsTable();
    for (int i = 0; i < table.count; ++i) {
        // A duplicate counts as success and adds nothing, so the same code may come from several
        // sources.
        if (table.records[i].code == code) return true;
    }
    if (table.count >= requirementSlots()) return false;
    TypeRequirements& record = table.records[table.count++];
    record.code = code;
    std::memset(record.hasRequirements, 0, sizeof record.hasRequirements);
    return true;
}

// The pointer leads into the shared table, so a write through it changes the rules in force. Null
// means that the code has no record.
TypeRequirements* findPlayerTypeRecord(TypeCode code) {
    RequirementsTable& table = requirementsTable();
    for (int i = 0; i < requirementSlots(); ++i) {
        if (table.records[i].code == code) return &table.records[i];
    }
    return nullptr;
}

// A second call for the same race and code replaces all four requirements and the value; it does
// not add to them.
void setTypeRequirements(int race, TypeCode code, TypeCode r0, TypeCode r1, TypeCode r2, TypeCode r3, uint8_t value) {
    TypeRequirements* record = findPlayerTypeRecord(code);
    if (!record || race < 0 || race >= rulesRevision().raceCount) return;
    record->required[race][0] = r0;
    record->required[race][1] = r1;
    record->required[race][2] = r2;
    record->required[race][3] = r3;
    record->hasRequirements[race] = 1;
    record->depValue[race] = value;
}

bool isTypeAvailable(int player, TypeCode code) {
    const TypeRequirements* record = findPlayerTypeRecord(code);
    if (!record) return false;
    // Unit codes count as available once they have a record, whatever the player. Other codes need
    // at least one source of that player.
    if (isUnitCode(code)) return true;
    return validPlayer(player) && record->available[player] > 0;
}

// Adds one source to the code and, for a family member, to each lower member as well, so that a
// higher level also satisfies requirements for the lower ones.
void enableTypeForPlayer(int player, TypeCode code) {
    if (!validPlayer(player)) return;
    forEachSource(code, [&](TypeCode source) {
        TypeRequirements* record = findPlayerTypeRecord(source);
        if (!record) return;
        // Stops at 255, since wrapping round to 0 would turn the type unavailable.
        if (record->available[player] < 255) ++record->available[player];
        recheckAndAnnounce(player);
    });
    // Runs once more after all sources are counted, and also when none of them had a record.
    recheckAndAnnounce(player);
}

// Takes back one source from the same members that enableTypeForPlayer raised. A type with other
// sources left stays available.
void disableTypeForPlayer(int player, TypeCode code) {
    if (!validPlayer(player)) return;
    forEachSource(code, [&](TypeCode source) {
        TypeRequirements* record = findPlayerTypeRecord(source);
        if (!record) return;
        if (record->available[player] > 0) --record->available[player];
        // The result is dropped because losing a type is not announced; the call only brings the
        // lists up to date. Unlike on enabling, this happens in the tutorial too.
        if (watchingLocal(player)) recheckAvailableLists();
    });
}

void setBuildingWatch(bool on) { buildingWatch = on; }
void setUnitWatch(bool on) { unitWatch = on; }

int buildLevelLimit() {
    const int cap = game::buildLevelCapOption();
    // Keeps the option within 0 to 5: -1 gives 0 and 9 gives 5.
    return cap < 0 ? 0 : cap > 5 ? 5 : cap;
}

// Levels 0 to -4 each select a rule of their own; other levels are compared with the cap. A cap of
// 0 refuses everything, the special levels included.
bool productionAllowed(int player, TypeCode code, int cap, int level) {
        if (cap == 0) return false;
    switch (level) {
    case 0: return !(game::gameOptionByte(29) && codeIsOneOf(code, kBarredUnits));
    case -1: return heroHitPoints(player) > 0;
    case -2: return !game::gameOptionByte(37);
    case -3: return !game::gameOptionByte(39);
    case -4: return !game::gameOptionByte(33) && !game::playerBarFlagL(player);
    default: break;
    }
    if (game::gameOptionByte(31) && codeIsOneOf(code, {"BAV0", "BAV1", "BAV2", "BAN0", "BAN1", "BAN2", "BAE0", "BAE1", "BAE2"})) return false;
    if (game::gameOptionByte(29) && codeIsOneOf(code, kBarredUnits)) return false;
    // The level must lie below the cap: with a cap of 2, level 1 is allowed and level 2 is not.
    return cap > level;
}

void initProductionEntry(TypeCode code, ProductionEntry& entry) {
    // Clears the whole entry, callerData included, so a caller has to fill in its own data after
    // this call.
    entry = ProductionEntry{};
    entry.code = code;
    entry.offered = 1;
    const char first = typeCodeLetter(code, 0);
    // The first letter chooses the table. Other letters, and codes without a row, keep a cost and
    // time of 0 but still start as offered.
    if (first == 'B' || first == 'b') {
        if (const BuildingType* type = findBuildingType(code)) {
            std::memcpy(entry.cost, type->cost, sizeof entry.cost);
            entry.time = type->buildTime;
        }
    } else if (first == 'A' || first == 'a') {
        if (const ArmyType* type = findUnitType(code)) {
            std::memcpy(entry.cost, type->cost, sizeof entry.cost);
            entry.time = type->buildTime;
        }
    }
}

bool checkProductionEntries(int player, ProductionEntry* entries, int count) {
    const int playerRace = game::playerRace(player);
    // The race indexes the requirement rows, so one outside the array falls back to race 0.
    const int race = playerRace >= 0 && playerRace < kMaxRaces ? playerRace : 0;
    for (int i = 0; entries && i < count; ++i) {
        ProductionEntry& entry = entries[i];
        const TypeRequirements* record = findPlayerTypeRecord(entry.code);
        if (!record) {
            // Without a record the entry is withdrawn, but neither reason flag is raised.
            entry.offered = 0;
            continue;
        }
        bool missing = false;
        for (TypeCode required : record->required[race]) {
            // The first zero ends the list, so requirements must be filled from the front without
            // gaps.
            if (required == 0) break;
            if (!isTypeAvailable(player, required)) {
                missing = true;
                break;
            }
        }
        if (missing) {
            entry.missingRequirement = 1;
            entry.offered = 0;
            // The cost is not looked at when a requirement is missing, so cannotAfford keeps its
            // earlier value.
            continue;
        }
        bool tooDear = false;
        const int16_t* stocks = game::playerResources(player);
        // One resource that falls short is enough; a cost equal to the stock can still be paid.
        for (int r = 0; r < 4; ++r) tooDear = tooDear || entry.cost[r] > stocks[r];
        entry.cannotAfford = tooDear ? 1 : entry.cannotAfford;
        entry.offered = tooDear ? 0 : 1;
    }
    return true;
}

}  // namespace rules
