// The retinue's records in the hero, its state, the point rules, the choices of a network game
// and the saved game's chunk.
#include "frontend/retinue.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "frontend/game_lifecycle.h"
#include "frontend/retinue_campaign.h"
#include "frontend/retinue_tables.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "net/start_handshake.h"
#include "rules/hero_record.h"
#include "rules/type_records.h"
#include "world/save_chunk.h"

namespace frontend {
namespace {

// The 136 bytes of statistics that start here run to byte 151, the last of a 152-byte retinue
// record.
constexpr int kStatsOffset = 16;
// The statistics of a fallen unit cover bytes 52 to 187, so they end just before the age at 188.
constexpr int kFallenStatsOffset = 52;
constexpr int kFreshFlagByte = 2;  // the statistics' byte 8 of a fresh unit
// The whole field in the hero record, 19 characters and the terminator, which setRetinueName
// clears as one block.
constexpr int kRetinueNameBytes = kRetinueNameChars + 1;
// The unit types whose recruits the province map is asked about before the offer is filled.
constexpr const char* kProvinceQuestions[] = {"AHJX", "AOOX", "AEEX", "AUCX"};

std::size_t at(int index) { return static_cast<std::size_t>(index); }

bool validSlot(int slot) { return slot >= 0 && slot < kRetinueSlots; }

int retinueOffset(int slot) { return rules::heroRevision().layout.retinue + slot * kRetinueUnitBytes; }
int fallenOffset(int entry) { return rules::heroRevision().layout.fallen + entry * kFallenUnitBytes; }

world::UnitStats statsAt(const rules::HeroRecord& hero, int offset) {
    world::UnitStats stats;
    platform::ByteReader in(hero.raw + offset, world::kUnitStatsBytes);
    world::readUnitStats(in, stats);
    return stats;
}

// Serialises into a temporary buffer first and copies at most kUnitStatsBytes, so the write cannot
// run into the field or record that follows.
void putStats(rules::HeroRecord& hero, int offset, const world::UnitStats& stats) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    world::writeUnitStats(out, stats);
    std::memcpy(hero.raw + offset, bytes.data(), std::min(bytes.size(), world::kUnitStatsBytes));
}

// A fresh statistics block as an emptied place or candidate holds it.
world::UnitStats emptyStats(bool flagBytesSet) {
    world::UnitStats stats;
    stats.level = 0;
    stats.experience = 0;
    stats.typeIndex = -1;
    stats.pad8[0] = kFreshFlagByte;
    // An emptied retinue place carries these two flags set, while a candidate emptied before a
    // battle carries them clear; the parameter tells the two cases apart.
    stats.flags[0] = stats.flags[2] = flagBytesSet ? 1 : 0;
    stats.flags[1] = stats.flags[3] = 0;
    return stats;
}

// The cast back to a signed 16-bit value is what lets "no type" survive the packing: entry
// 0xFFFF0000 gives type -1 and count 0.
int16_t entryType(uint32_t entry) { return static_cast<int16_t>(entry >> 16); }
int16_t entryCount(uint32_t entry) { return static_cast<int16_t>(entry & 0xFFFFu); }

// Shared by the network choices and the saved chunk, so both accept the same values. Type -1 has
// to pass because a slot without an offer holds it.
bool choiceFieldsValid(uint8_t flag, int32_t type, int32_t count) {
    return flag <= 1 && (type == -1 || knownUnitTypeIndex(type)) && count >= 0;
}

// The hero's unit as the retinue screen may show and take it: a unit of no known type is an
// empty place, its level held to 0-19.
RetinueUnit sanitisedUnit(RetinueUnit unit) {
    // Only the in-use mark is cleared; the other fields stay as read. That mark is enough for
    // toggleRetinueMember to refuse the unit.
    if (!knownUnitTypeIndex(unit.stats.typeIndex)) unit.inUse = 0;
    unit.stats.level = static_cast<int16_t>(std::clamp<int>(unit.stats.level, 0, kRetinueLevelCap));
    return unit;
}

// Net hooks: this machine's choices and the store of a side's.
uint8_t hookChoiceFlag(int slot) { return retinueChoiceFlag(slot); }
uint32_t hookRecruitEntry(int slot) { return retinueRecruitEntry(slot); }
bool hookStoreChoice(int side, const uint8_t* flags, const uint32_t* entries) {
    return storeSideRetinue(side, flags, entries);
}

}  // namespace

// The index must lie below both the loaded count and the fixed row limit. recruitCost indexes the
// army table directly and relies on this check.
bool knownUnitTypeIndex(int typeIndex) {
    const rules::TypeTables& tables = rules::typeTables();
    return typeIndex >= 0 && typeIndex < std::min<int>(tables.armyCount, rules::kArmyTypeRows);
}

// ---- records

RetinueUnit readRetinueUnit(const rules::HeroRecord& hero, int slot) {
    RetinueUnit unit;
    // A slot out of range yields an emptied unit with code -1 and type -1, so callers get a unit
    // that is not in use instead of bytes from outside the array.
    if (!validSlot(slot)) return emptyRetinueUnit();
    const int base = retinueOffset(slot);
    unit.inUse = hero.raw[base];
    unit.fallen = hero.raw[base + 1];
    unit.battles = hero.i16(base + 2);
    unit.reserved4 = hero.i32(base + 4);
    unit.reserved8 = hero.i16(base + 8);
    unit.kept10 = {hero.raw[base + 10], hero.raw[base + 11]};
    unit.unitCode = hero.u32(base + 12);
    unit.stats = statsAt(hero, base + kStatsOffset);
    return unit;
}

// Puts back each field that readRetinueUnit takes, the reserved and kept ones included, so reading
// a unit and writing it again preserves bytes this code gives no meaning to. A slot out of range
// is ignored.
void writeRetinueUnit(rules::HeroRecord& hero, int slot, const RetinueUnit& unit) {
    if (!validSlot(slot)) return;
    const int base = retinueOffset(slot);
    hero.raw[base] = unit.inUse;
    hero.raw[base + 1] = unit.fallen;
    hero.put16(base + 2, unit.battles);
    hero.put32(base + 4, unit.reserved4);
    hero.put16(base + 8, unit.reserved8);
    hero.raw[base + 10] = unit.kept10[0];
    hero.raw[base + 11] = unit.kept10[1];
    hero.put32(base + 12, static_cast<uint32_t>(unit.unitCode));
    putStats(hero, base + kStatsOffset, unit.stats);
}

FallenUnit readFallenUnit(const rules::HeroRecord& hero, int entry) {
    FallenUnit unit;
    if (entry < 0 || entry >= kFallenEntries) return unit;
    const int base = fallenOffset(entry);
    unit.inUse = hero.raw[base];
    unit.kept1 = hero.raw[base + 1];
    unit.battles = hero.i16(base + 2);
    unit.reserved4 = hero.i32(base + 4);
    std::memcpy(unit.place, hero.raw + base + 8, kFallenPlaceBytes);
    // The 40 bytes in the record may hold no terminator, so the last one is overwritten; at most
    // 39 characters of the place are kept.
    unit.place[kFallenPlaceBytes - 1] = '\0';
    unit.unitCode = hero.u32(base + 48);
    unit.stats = statsAt(hero, base + kFallenStatsOffset);
    unit.age = hero.i16(base + 188);
    unit.kept190 = {hero.raw[base + 190], hero.raw[base + 191]};
    return unit;
}

void writeFallenUnit(rules::HeroRecord& hero, int entry, const FallenUnit& unit) {
    if (entry < 0 || entry >= kFallenEntries) return;
    const int base = fallenOffset(entry);
    hero.raw[base] = unit.inUse;
    hero.raw[base + 1] = unit.kept1;
    hero.put16(base + 2, unit.battles);
    hero.put32(base + 4, unit.reserved4);
    // Copying through a zeroed buffer clears what a longer earlier place name left in the record
    // and guarantees the terminator.
    char place[kFallenPlaceBytes] = {};
    std::memcpy(place, unit.place, strnlen(unit.place, kFallenPlaceBytes - 1));
    std::memcpy(hero.raw + base + 8, place, kFallenPlaceBytes);
    hero.put32(base + 48, static_cast<uint32_t>(unit.unitCode));
    putStats(hero, base + kFallenStatsOffset, unit.stats);
    hero.put16(base + 188, unit.age);
    hero.raw[base + 190] = unit.kept190[0];
    hero.raw[base + 191] = unit.kept190[1];
}

void retinueName(const rules::HeroRecord& hero, char (&out)[kRetinueNameChars + 1]) {
    const char* field = reinterpret_cast<const char*>(hero.raw + rules::heroRevision().layout.retinueName);
    // The search stops after 19 characters, so a field without a terminator is cut there and the
    // terminator still fits in out.
    const std::size_t length = strnlen(field, kRetinueNameChars);
    std::memcpy(out, field, length);
    out[length] = '\0';
}

void setRetinueName(rules::HeroRecord& hero, const char* name) {
    uint8_t* field = hero.raw + rules::heroRevision().layout.retinueName;
    // Clearing the whole field first removes the tail of a longer old name, and leaves an empty
    // name when the argument is null.
    std::memset(field, 0, kRetinueNameBytes);
    if (name) std::memcpy(field, name, strnlen(name, kRetinueNameChars));
}

RetinueUnit emptyRetinueUnit() {
    RetinueUnit unit;
    unit.inUse = 0;
    unit.fallen = 0;
    unit.battles = 0;
    unit.reserved4 = -1;
    unit.reserved8 = -1;
    unit.unitCode = static_cast<rules::TypeCode>(-1);
    unit.stats = emptyStats(true);
    return unit;
}

// One instance serves the whole program. It is built on the first call and stays in place, so
// references to it remain valid while the game runs.
RetinueState& retinueState() {
    static RetinueState state;
    return state;
}

// ---- rules

int retinueCapacity(int32_t fourthAttribute) {
    // Only the low 16 bits count, read as signed: 0xFFFF is -1 and is raised to 0.
    const int value = std::max<int>(static_cast<int16_t>(fourthAttribute & 0xFFFF), 0);
    // Each full four points open one more place: 0 to 3 give 1, 13 gives 4, and 28 or more give 8.
    return std::min(value / 4, kRetinueSlots - 1) + 1;
}

int16_t recruitCost(int typeIndex) {
    if (!knownUnitTypeIndex(typeIndex)) return 0;
    return rules::typeTables().armies[typeIndex].retinueValue;
}

// An unknown type costs -1 here but 0 in recruitCost. toggleRetinueMember depends on the negative
// value to refuse such a unit.
int16_t retinueCost(int typeIndex, int level) {
    if (!knownUnitTypeIndex(typeIndex)) return -1;
    return static_cast<int16_t>(recruitCost(typeIndex) + levelSurcharge(level));
}

int handicapBonus(int gap) { return retinueBonus(true, gap, 0); }

int32_t retinuePointLimit() { return retinueState().pointLimit; }

void raiseRetinuePointLimit(int points) {
    RetinueState& state = retinueState();
    // Negative points count as 0, so this cannot lower a limit within range. A limit of 95 raised
    // by 10 ends at 100.
    state.pointLimit = std::clamp<int32_t>(state.pointLimit + std::max(points, 0), 0, kRetinuePointCap);
}

void fillRecruitOffer(int side) {
    RetinueState& state = retinueState();
    RetinueCampaignHooks& campaign = retinueCampaignHooks();
    if (game::gameMode() != game::kCampaign && campaign.loadProvinceMap) campaign.loadProvinceMap();
    const int heroRace = rules::currentHero().race();
    if (campaign.provinceAllowsRecruit)
        for (const char* code : kProvinceQuestions) campaign.provinceAllowsRecruit(heroRace, rules::makeTypeCode(code));
    const int race = game::playerHeader(side).race;
    // A race outside either limit never reaches the offer table; its slots all end with type -1,
    // which changeRecruits refuses.
    const bool raceKnown = race >= 0 && race < std::min(kRetinueRaces, rules::heroRevision().races);
    for (int slot = 0; slot < kRetinueSlots; ++slot) {
        const rules::TypeCode code = raceKnown ? recruitOfferCode(race, slot) : 0;
        state.offerType[at(slot)] = code ? rules::unitTypeIndex(code) : -1;
        // The counts are dropped without giving points back, so the offer has to be filled before
        // recruits are bought. prepareRetinueState sets pointsUsed to 0 beforehand.
        state.offerCount[at(slot)] = 0;
    }
}

void prepareRetinueState(int mode, int points) {
    RetinueState& state = retinueState();
    rules::HeroRecord& hero = rules::currentHero();
    state.companionsTaken = {};
    state.pointLimit = std::clamp(points, 0, kRetinuePointCap);
    state.pointsUsed = 0;
    const int capacity = retinueCapacity(hero.attribute(3));
    for (int slot = 0; slot < kRetinueSlots; ++slot) {
        state.open[at(slot)] = slot < capacity ? 1 : 0;
        // This must come before the unit is read below, so that the copy in the state also shows
        // the place as empty. It changes the hero record itself, not just the screen's copy.
        if (slot >= capacity) hero.setRetinueInUse(slot, false);
        state.offerType[at(slot)] = -1;
        state.offerCount[at(slot)] = 0;
        state.chosen[at(slot)] = 0;
        state.units[at(slot)] = sanitisedUnit(readRetinueUnit(hero, slot));
    }
    state.mode = static_cast<int16_t>(mode == 0 ? 0 : 1);
    // The offer is filled after the loop because the loop resets every offer type to -1. With mode
    // 0 the candidates and their count are left alone, since they hold the veterans of the battle
    // just fought.
    if (state.mode == 1) {
        fillRecruitOffer(game::localPlayer());
        for (RetinueUnit& candidate : state.candidates) {
            candidate = emptyRetinueUnit();
            candidate.stats = emptyStats(false);
        }
        state.candidateCount = 0;
    }
}

bool toggleRetinueMember(int slot) {
    RetinueState& state = retinueState();
    if (!validSlot(slot)) return false;
    const RetinueUnit& unit = state.units[at(slot)];
    const int cost = retinueCost(unit.stats.typeIndex, unit.stats.level);
    // Leaving is tested before the mode and the open places, so a chosen member can be taken back
    // even when choosing would be refused. An unknown type's cost of -1 counts as 0 here and the
    // total stops at 0.
    if (state.chosen[at(slot)]) {
        state.chosen[at(slot)] = 0;
        state.pointsUsed = std::max(state.pointsUsed - std::max(cost, 0), 0);
        return true;
    }
    if (state.mode != 1 || !state.open[at(slot)] || !unit.inUse || cost < 0) return false;
    // Spending exactly up to the limit is allowed: with limit 10 and 5 used, a cost of 5 passes
    // and a cost of 6 is refused.
    if (state.pointLimit < state.pointsUsed + cost) return false;
    state.chosen[at(slot)] = 1;
    state.pointsUsed += cost;
    return true;
}

bool changeRecruits(int slot, bool buy) {
    RetinueState& state = retinueState();
    if (!validSlot(slot)) return false;
    const int type = state.offerType[at(slot)];
    if (!knownUnitTypeIndex(type)) return false;
    const int cost = recruitCost(type);
    int32_t& count = state.offerCount[at(slot)];
    if (!buy) {
        if (count <= 0) return false;
        --count;
        state.pointsUsed = std::max(state.pointsUsed - cost, 0);
        return true;
    }
    // The count is held to 16 bits because retinueRecruitEntry sends it in that width and the
    // saved chunk refuses more. Giving back, handled above, does not depend on the mode.
    if (state.mode != 1 || count >= INT16_MAX) return false;
    if (state.pointsUsed + cost > state.pointLimit) return false;  // the purchase is undone
    ++count;
    // Recruits and chosen members draw on the same total, so buying one leaves less for the other.
    state.pointsUsed += cost;
    return true;
}

void writeRetinueBackToHero() {
    RetinueState& state = retinueState();
    rules::HeroRecord& hero = rules::currentHero();
    // Overwrites all eight records, so prepareRetinueState must have copied the hero's units
    // first; otherwise the state's default units replace them. Levels clamped and places emptied
    // during that copy become permanent here.
    for (int slot = 0; slot < kRetinueSlots; ++slot) writeRetinueUnit(hero, slot, state.units[at(slot)]);
}

// ---- battle start

void resetRetinueBattleState() {
    RetinueState& state = retinueState();
    // Only the counts and choices go; the offered types, the point totals and the hero's units
    // stay as they were.
    state.offerCount = {};
    state.chosen = {};
    for (RetinueUnit& candidate : state.candidates) {
        candidate.stats.level = 0;
        candidate.stats.experience = 0;
        candidate.stats.typeIndex = -1;
        candidate.stats.side = -1;
        std::fill(std::begin(candidate.stats.flags), std::end(candidate.stats.flags), uint8_t{0});
    }
    state.sides = {};
    state.sideCompany = {};
}

// ---- 5001

uint8_t retinueChoiceFlag(int slot) { return validSlot(slot) ? retinueState().chosen[at(slot)] : 0; }

uint32_t retinueRecruitEntry(int slot) {
    if (!validSlot(slot)) return 0;
    const RetinueState& state = retinueState();
    // Both halves are cut to 16 bits before joining, so a negative value cannot spill into the
    // other half. Type 12 with count 3 becomes 0x000C0003, and type -1 with count 0 becomes
    // 0xFFFF0000.
    const uint32_t type = static_cast<uint16_t>(static_cast<int16_t>(state.offerType[at(slot)]));
    const uint32_t count = static_cast<uint16_t>(static_cast<int16_t>(state.offerCount[at(slot)]));
    return type << 16 | count;
}

// Stores the flags without checking their values, which storeSideRetinue does beforehand. The
// array must hold eight entries.
void storeRetinueChoices(const uint8_t* flags, int side) {
    if (!flags || side < 0 || side >= kRetinueSides) return;
    for (int slot = 0; slot < kRetinueSlots; ++slot) retinueState().sides[at(side)].chosen[at(slot)] = flags[slot];
}

void storeRetinueRecruits(const uint32_t* entries, int side) {
    if (!entries || side < 0 || side >= kRetinueSides) return;
    SideRetinueChoice& choice = retinueState().sides[at(side)];
    for (int slot = 0; slot < kRetinueSlots; ++slot) {
        choice.recruitType[at(slot)] = entryType(entries[slot]);
        choice.recruitCount[at(slot)] = entryCount(entries[slot]);
    }
}

bool retinueChoiceValid(const uint8_t* flags, const uint32_t* entries) {
    if (!flags || !entries) return false;
    for (int slot = 0; slot < kRetinueSlots; ++slot)
        if (!choiceFieldsValid(flags[slot], entryType(entries[slot]), entryCount(entries[slot]))) return false;
    return true;
}

bool storeSideRetinue(int side, const uint8_t* flags, const uint32_t* entries) {
    // Everything is checked before the first store, so a refused message leaves the side's earlier
    // choice whole instead of mixing old flags with new recruits.
    if (side < 0 || side >= kRetinueSides || !retinueChoiceValid(flags, entries)) return false;
    storeRetinueChoices(flags, side);
    storeRetinueRecruits(entries, side);
    return true;
}

void installRetinueChoiceHooks() {
    net::RetinueChoiceHooks& hooks = net::retinueChoiceHooks();
    hooks.choiceFlag = hookChoiceFlag;
    hooks.recruitEntry = hookRecruitEntry;
    hooks.storeChoice = hookStoreChoice;
}

// ---- "SREC"

void saveRetinueChunk(platform::ByteWriter& out) {
    const RetinueState& state = retinueState();
    out.u32(world::chunkTag("SREC"));
    out.u32(kRetinueChunkBytes);
    // Counts and types take 32 bytes each and the flags 8, which makes the 72-byte body; the 8
    // bytes of head bring it to 80. Both readers below depend on this order.
    for (int32_t count : state.offerCount) out.i32(count);
    for (int32_t type : state.offerType) out.i32(type);
    for (uint8_t flag : state.chosen) out.u8(flag);
}

bool retinueChunkBodyValid(const uint8_t* body, size_t size) {
    if (!body || size < kRetinueChunkBodyBytes) return false;
    platform::ByteReader in(body, kRetinueChunkBodyBytes);
    int32_t counts[kRetinueSlots], types[kRetinueSlots];
    for (int32_t& count : counts) count = in.i32();
    for (int32_t& type : types) type = in.i32();
    // Flags are read one per turn, after all counts and types. A count above 32767 is refused
    // because it would turn negative in a 16-bit entry: 32768 would come back as -32768.
    for (int slot = 0; slot < kRetinueSlots; ++slot)
        if (!choiceFieldsValid(in.u8(), types[slot], counts[slot]) || counts[slot] > INT16_MAX) return false;
    return !in.failed();
}

bool loadRetinueChunk(platform::ByteReader& in) {
    uint8_t body[kRetinueChunkBodyBytes];
    // The body is copied out and checked as a whole before the state is touched. The caller's
    // reader has moved on even when the values are then refused.
    in.bytes(body, sizeof body);
    if (in.failed() || !retinueChunkBodyValid(body, sizeof body)) return false;
    RetinueState& state = retinueState();
    platform::ByteReader fields(body, sizeof body);
    // Only the counts, types and flags come from the chunk; the points used, the limit and the
    // units keep their present values.
    for (int32_t& count : state.offerCount) count = fields.i32();
    for (int32_t& type : state.offerType) type = fields.i32();
    for (uint8_t& flag : state.chosen) flag = fields.u8();
    return true;
}

}  // namespace frontend
