// Research lists, upgrades and their effects.
#include "rules/research.h"

#include "game/game_rules_state.h"
#include "rules/army_config.h"
#include "rules/code_list.h"
#include "rules/costs.h"
#include "rules/research_tables.h"
#include "rules/rule_services.h"
#include "rules/rules_revision.h"
#include "rules/type_requirements.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace rules {

// Keeps what each player has researched and turns a newly completed code into its effects.
// applyUpgrade is the entry point: it refuses or records the code, then branches to a movement
// bonus, a unit choice, a spell school bonus, a summoned unit, or the table effects and switches.
// The results land in the one ResearchState behind researchState(), where hasUpgrade,
// researchSwitch and typeBonus read them back. A unit choice can take two steps: chooseUnit marks
// it pending and takeChosenUnit later fills the slot. The cost and list-position lookups stand
// apart and read the built-in tables.
const char* const kSpellSchoolNames[kSpellSchools] = {
    "Healing Spell", "Summoning Spell", "Nature Spell", "Illusion Spell", "Necromancy Spell", "Pyromancy Spell",
    "Alchemy Spell", "Rune Spell",      "Ice Spell",    "Chaos Spell",    "Poison Spell",     "Divination Spell",
    "Arcane Spell",  "Time Spell",      "Goblin Spell", "Dwarf Spell"};

namespace {

// Unit lists hold four-letter codes separated by exactly one space, because applyEffectRow steps
// through them five characters at a time.
constexpr const char* kSevenV = "AADE AVIX AVBX AAIM AVDX AVCX AVJX";
constexpr const char* kSevenF = "AEXX AASP AFIX AFJX AFMX AFNX AWGX";
// The PFLE and PBOW rows use this list whole. The two PBOM rows spell out their own: the range row
// leaves out APMX and the damage row leaves out AEQX.
constexpr const char* kArchers = "AHMX ADMX AEQX AEMX AWMX AKMX AEGX AASP ATFX AEEX APMX AICX";
constexpr const char* kAllUnits = "*";  // every ordinary type without flag bits 18 and 21

// One row adds one amount to one bonus field of some unit types. A research that changes several
// fields has several rows, as PINC has for speed, combat and damage.
struct UpgradeEffect {
    // Each listed code applies the row separately when it is completed, so "PWE0 PWE1 PMIT PANT"
    // with amount 5 comes to 20 once all four are held.
    const char* research;  // space-separated research codes
    TypeBonusField field;
    int amount;
    // Either a unit list or exactly kAllUnits; the star is not understood inside a longer list.
    const char* units;
};

// Row order does not affect the sums, since applyResearchEffect goes through the whole table and
// applies every row that names the code.
const UpgradeEffect kUpgradeEffects[] = {
    {"PPGU PRGU PIGU", kBonusCombat, 3, "AHIX AHJX"},
    {"PWAR", kBonusCombat, 2, "AHCX AHFX AHDX AHEX AECX AWCX AKCX ABCX ABEX"},
    {"PFLE", kBonusDamage, 5, kArchers},
    {"PBOW", kBonusRange, 2, kArchers},
    {"PBOM", kBonusRange, 2, "AHMX ADMX AEMX AWMX AKMX AEQX AEGX AASP ATFX AEEX AICX"},
    {"PBOM", kBonusDamage, 5, "AICX AHMX ADMX AEMX AWMX AKMX AEGX AASP ATFX AEEX APMX"},
    {"PWE0 PWE1 PMIT PANT", kBonusDamage, 5, kAllUnits},
    {"PMSG PMSR", kBonusSpeed, 3, "ADSX"},
    {"PSIE", kBonusRange, 4, "ADNX ASWC ASCA AAMX AANX ASGS AJRX ASBC"},
    {"PZOM", kBonusCombat, 4, "AUBX"},
    {"PTOM", kBonusCombat, 3, "AUJX"},
    {"PHAU", kBonusSpeed, 3, "AUKX AUXX"},
    {"PWAI", kBonusCombat, 3, "AUKX AUXX"},
    {"PSTA", kBonusRange, 2, "AUMX"},
    {"PLKG", kBonusCombat, 4, "AUMX"},
    {"PHOM", kBonusSpeed, 3, "ABCX AAPE ABEX"},
    {"PHOR", kBonusSpeed, 2, "ABCX AAPE ABEX"},
    {"PREA PTRM", kBonusCombat, 3, "ABCX AAPE ABEX"},
    {"PHUN", kBonusRange, 2, "ABIX"},
    {"PBAR", kBonusDamage, 10, "ABGX"},
    {"PSPE", kBonusDamage, 10, "ABIX"},
    {"PGLA", kBonusCombat, 2, "ABIX AMIX AMNX AMJX AMGX ABGX"},
    {"PTRK", kBonusSpeed, 3, "ABIX"},
    {"PEX0 PEX1", kBonusDamage, 10, "AIGX"},
    {"PHE0 PHE1", kBonusSpeed, 2, "AIGX AICX"},
    {"PWS0 PWS1", kBonusDamage, 10, "AMJX AIIX"},
    {"PFMF", kBonusSpeed, 3, "AIWX"},
    {"PIR0 PIR1", kBonusDamage, 10, "AMIX AMGX"},
    {"PHAN", kBonusCombat, 3, "AMIX AMNX AMMX AMGX"},
    {"PWIN", kBonusSpeed, 3, "AMIX AMNX AMMX AMGX"},
    {"PHAG", kBonusCombat, 3, "AAHA"},
    {"PTHU", kBonusDamage, 10, "AOJX AJMX"},
    {"PWF0 PWF1 PWF2", kBonusSpeed, 2, "AOCX"},
    {"PQSL", kBonusRange, 4, "AQMX ASGS"},
    {"PQMP", kBonusRange, 4, "ASGC ASQP ASOC"},
    {"PZOT", kBonusRange, 4, "AJRX"},
    {"PINC", kBonusSpeed, 2, "ADCX"},
    {"PINC", kBonusCombat, 2, "ADCX"},
    {"PINC", kBonusDamage, 10, "ADCX"},
    {"PGS0 PGS1 PGS2", kBonusResistance, 3, "ANLX ANFX"},
    {"PGS0 PGS1 PGS2", kBonusResistance, 6, "ANSX"},
    {"PDRA", kBonusRange, 2, "AEQX"},
    {"PDRA", kBonusDamage, 5, "AEQX"},
    {"PDWA", kBonusDamage, 10, "AEIX"},
    {"PDK0 PDK1 PDK2", kBonusCombat, 2, "AECX"},
    {"PUNI", kBonusDamage, 10, "AEDX"},
    {"PMIG", kBonusCombat, 3, "AWJX AWKX"},
    {"PTHO", kBonusDamage, 10, "AWJX AWKX"},
    {"PDAR", kBonusDamage, 15, "AKNX AKOX"},
    {"PCTH", kBonusDamage, 5, kSevenV},
    {"PIFU", kBonusCombat, 3, kSevenV},
    {"PDWI", kBonusSpeed, 3, "AVCX"},
    {"PSHT", kBonusDamage, 10, "AAIX AAGX AAJX"},
    {"PIRO", kBonusCombat, 3, "AAIX AAGX AAJX"},
    {"PFOR", kBonusSpeed, 2, "AAIX AAGX AAJX ADNX ASWC ASCA ASBA AASX AANX AAMX"},
    {"PAF0 PAF1", kBonusDamage, 10, "AAMX AASX"},
    {"PFP0 PFP1 PFP2", kBonusSpeed, 2, "AUKX AUXX"},
    {"PFP0 PFP1 PFP2", kBonusCombat, 2, "AUKX AUXX"},
    {"PWYV", kBonusSpeed, 3, "AAWY"},
    {"PFBL", kBonusDamage, 5, "AFIX AFJX"},
    {"PFFI", kBonusDamage, 5, "AEXX"},
    {"PFSI", kBonusRange, 2, "AEXX AASP AFMX AFNX AWGX"},
    {"PFKN", kBonusCombat, 3, kSevenF},
    {"PZE0 PZE1 PZE2", kBonusSpeed, 2, kSevenF},
    {"PSHA", kBonusDamage, 10, "AMMX AONX"},
    {"PODR", kBonusResistance, 10, "AHFX AHDX AHEX"},
    {"POPE", kBonusSpeed, 3, "AHFX AHDX AHEX"},
    {"PAC0 PAC1 PAC2", kBonusDamage, 5, "AGSL"},
    {"PFV0 PFV1 PFV2", kBonusSpeed, 2, "AGPC"},
    {"PMU0 PMU1 PMU2", kBonusCombat, 2, "AGPC"},
    {"PSPO", kBonusSpeed, 2, "AGGZ AGSP AGFL"},
    {"PANO", kBonusDamage, 5, "AGGZ AGSP AGFL"},
    {"PVI0 PVI1 PVI2 PVI3 PVI4 PVI5", kBonusDamage, 5, "AGSP"},
    {"PCFA", kBonusCombat, 3, "ALBX ALIX ALMX ALCX AADF AAPT ALDX ALEX ALGX"},
    {"PPC0 PPC1 PPC2", kBonusRange, 2, "ALMX"},
    {"PRR0 PRR1 PRR2", kBonusDamage, 10, "ALDX ALEX AAPT"},
    {"PSP0 PSP1 PSP2", kBonusSpeed, 2, "ALDX ALEX AAPT"},
    {"PMLK", kBonusCombat, 5, "ALCX"},
    {"PFER", kBonusCombat, 3, "ARBX ARIX ARMX ARCX ARGX ARJX AAWA"},
    {"PMBL", kBonusDamage, 10, "ARGX"},
};

// Research that sets a switch, in switch order.
constexpr const char* kSwitchCodes[kResearchSwitches] = {"PPAL", "PGRA", "PZOM", "PTOR", "PFAL", "PDKL", "PNOP",
                                                         "PQEL", "PDEF", "PCOW", "PDBY", "PRAB", "PQBP", "PHUN"};
// Research whose effect reaches the player's existing objects.
constexpr const char* kObjectEffects = "PQBP PRAB PLI0 PLI1 PSO0 PSO1 PENG";
// These codes are never entered in the player's list, so hasUpgrade does not find them and
// applyUpgrade accepts them again.
constexpr const char* kRepeatable = "POMA POMB POMC PSPR PARR";

// The lengths of the three summon lists are passed as plain numbers in applyUpgrade (32, 31 and
// 19). Adding or removing a type means changing the matching number there too.
const char* const kSummonA[] = {"AHFX", "AHMX", "ADIX", "ADMX", "AUJX", "AUKX", "ABCX", "ABIX", "AMIX", "AMNX", "AOIX",
                                "AOCX", "AEMX", "AECX", "AWIX", "AWCX", "AKMX", "AKCX", "AFNX", "AFIX", "AAIX", "AVIX",
                                "AAIM", "ASSC", "ARMX", "AGGZ", "AGPC", "ALIX", "AJMX", "AQMX", "ADCX", "AEFX"};
const char* const kSummonB[] = {"AHDX", "AHEX", "ADJX", "ADLX", "AULX", "AUXX", "ABEX", "ADOX", "AMJX", "AUMX", "AOJX",
                                "AOMX", "AMMX", "AENX", "AEOX", "AWNX", "AWJX", "AKNX", "AKOX", "AEEX", "AAJX", "AADE",
                                "AVJX", "ARCX", "AGFL", "AKJX", "ALMX", "AJJX", "ANLX", "AEQX", "AICX"};
const char* const kSummonC[] = {"AHGX", "ADGX", "AUGX", "ABGX", "AMGX", "AOGX", "AFGX", "AAGX", "AVGX", "ARGX",
                                "ALGX", "AGGX", "AEGX", "AWGX", "AKGX", "AJRX", "AQSX", "AEPX", "AIWX"};

struct OfferedPair {
    const char* code;
    int race;
};
// The order decides which types are offered, as offeredUnitsFor stops at the fourth match. The
// last four pairs have race -1 and match for everyone, so four distinct types can be found
// whatever races are playing.
constexpr OfferedPair kOfferedPairs[24] = {
    {"AUGX", 2},  {"AKGX", 8},  {"AOGX", 5},  {"AJRX", 16}, {"AQSX", 17}, {"AEPX", 18}, {"AIMX", 19}, {"AVGX", 11},
    {"ARGX", 14}, {"AGGX", 15}, {"AUAX", 2},  {"AKOX", 8},  {"AOJX", 5},  {"AVDX", 11}, {"ARCX", 14}, {"AGPY", 15},
    {"AUMX", 2},  {"AKNX", 8},  {"AGCY", 15}, {"AGHY", 15}, {"AAEE", -1}, {"AAEF", -1}, {"AAEA", -1}, {"AAEW", -1}};

// Bonuses add up over all completed research. The sum is stored back in one byte, so a total above
// 255 would wrap.
void raiseBonus(int player, int row, TypeBonusField field, int amount) {
    uint8_t& value = researchState().typeBonuses[player][row][field];
    value = static_cast<uint8_t>(value + amount);
}

void applyEffectRow(int player, const UpgradeEffect& effect) {
    const TypeTables& tables = typeTables();
    // The type table may have more or fewer entries than the bonus array has rows, so the loop
    // stops at the smaller of the two.
    const int rows = tables.armyCount < kArmyTypeRows ? tables.armyCount : kArmyTypeRows;
    if (std::strcmp(effect.units, kAllUnits) == 0) {
        for (int row = 0; row < rows; ++row) {
            const uint32_t flags = armyFlags(tables.armies[row].code);
            if ((flags & (1u << 18 | 1u << 21)) == 0) raiseBonus(player, row, effect.field, effect.amount);
        }
        return;
    }
    const std::string_view units(effect.units);
    // For "AHIX AHJX" (nine characters) the codes start at 0 and 5; position 10 no longer has four
    // characters left and ends the loop.
    for (size_t at = 0; at + 4 <= units.size(); at += 5) {
        const std::string text(units.substr(at, 4));
        const int row = unitTypeIndex(makeTypeCode(text.c_str()));
        // A listed code without a row in the bonus array is passed over, and the rest of the list
        // still applies.
        if (row >= 0 && row < kArmyTypeRows) raiseBonus(player, row, effect.field, effect.amount);
    }
}

// Applies the table effects and switches of a code; true when the code has any.
bool applyResearchEffect(int player, TypeCode code) {
    bool any = false;
    for (const UpgradeEffect& effect : kUpgradeEffects) {
        if (!codeInList(effect.research, code)) continue;
        applyEffectRow(player, effect);
        // Called after the row has been added, so that the player's existing objects are refreshed
        // against the new range bonus.
        if (effect.field == kBonusRange) ruleServices().researchObjectEffect(player, code);
        any = true;
    }
    // Runs even when a table row has matched: PZOM and PHUN have both a bonus row and a switch.
    for (int s = 0; s < kResearchSwitches; ++s) {
        if (code != makeTypeCode(kSwitchCodes[s])) continue;
        researchState().switches[s][player] = 1;
        any = true;
    }
    if (codeInList(kObjectEffects, code)) {
        ruleServices().researchObjectEffect(player, code);
        any = true;
    }
    return any;
}

// Draws one type at random from a summon list and asks for it at the given building. Machines that
// do not control the player stop before the draw, so one research does not summon a unit on each
// machine.
void summonFrom(int player, const char* const* list, int count, int32_t buildingId) {
    if (!ruleServices().controlsPlayer(player)) return;
    // The die gives 1 to count, which is shifted to the list positions 0 to count - 1.
    const int pick = ruleServices().roll(1, count) - 1;
    if (pick < 0 || pick >= count) return;
    ruleServices().summonUnit(player, makeTypeCode(list[pick]), buildingId);
}

// Adds the amount to one randomly drawn spell school of the player's hero. The bonus is changed on
// every machine that runs this, while the announcement and messages are limited to the local
// player.
void raiseSchool(int player, int amount) {
    const bool local = player == game::rulesLocalPlayer();
    if (local) ruleServices().announce(9);
    // Covers both a dead hero and a player without one, for whom the service answers -1. The
    // research is then used up with no school raised.
    if (ruleServices().heroHitPoints(player) <= 0) {
        if (local) ruleServices().schoolBonusMessage(131, 0, -1);
        return;
    }
    const int school = ruleServices().roll(1, kSpellSchools) - 1;
    if (school < 0 || school >= kSpellSchools) return;
    researchState().schoolBonus[player][school] = static_cast<int16_t>(researchState().schoolBonus[player][school] + amount);
    if (local) ruleServices().schoolBonusMessage(129, amount, school);
    // Must follow the change to schoolBonus, because the hero record is rebuilt from the new
    // bonus.
    ruleServices().rebuildSideHero(player);
}

// Counts the used slots, where a zero code marks a free one. Slots are filled from the front, so
// this equals the position firstFreeChosenSlot returns.
int chosenCount(int player) {
    int filled = 0;
    for (TypeCode code : researchState().chosenUnits[player]) filled += code != 0;
    return filled;
}

// Returns 4 when all slots are taken; callers must test for that before using the result as an
// index.
int firstFreeChosenSlot(int player) {
    int slot = 0;
    while (slot < 4 && researchState().chosenUnits[player][slot] != 0) ++slot;
    return slot;
}

// A computer player takes the offer of the free slot's own position (the offer as the player's
// own seat sees it, so that every machine takes the same type); any other player picks in a
// window on its own machine, and every machine waits for that pick (takeChosenUnit).
void chooseUnit(int player) {
    ResearchState& state = researchState();
    const int slot = firstFreeChosenSlot(player);
    if (slot == 4) return;
    if (ruleServices().isComputerPlayer(player)) {
        TypeCode offered[4];
        // The offer is worked out anew because state.offeredUnits holds the local player's view,
        // and an offer depends on which player it is for.
        offeredUnitsFor(player, offered);
        state.chosenUnits[player][slot] = offered[slot];
        return;
    }
    // Set on every machine, although the window opens on one, because takeChosenUnit turns down a
    // pick for a player whose flag is not set.
    state.choicePending[player] = 1;
    if (player == game::rulesLocalPlayer()) ruleServices().chooseOfferedUnit(player);
}

}  // namespace

// The single state shared by all functions here, created on first use.
ResearchState& researchState() {
    static ResearchState state;
    return state;
}

// Leaves the research lists and switches as they are, so bonuses already earned are not rebuilt
// from the lists by this call.
void clearTypeBonuses() { std::memset(researchState().typeBonuses, 0, sizeof(researchState().typeBonuses)); }

// Writes the seven counts and then all 50 slots of each player, used or not. The block therefore
// has a fixed size of 2 * 7 + 4 * 7 * 50 = 1414 bytes, and readResearchLists must follow the same
// order.
void writeResearchLists(platform::ByteWriter& out, const ResearchState& state) {
    for (uint16_t count : state.counts) out.u16(count);
    for (const auto& list : state.lists)
        for (TypeCode code : list) out.u32(code);
}
bool readResearchLists(platform::ByteReader& in, ResearchState& state) {
    uint16_t counts[kResearchPlayers];
    for (uint16_t& count : counts) count = in.u16();
    for (auto& list : state.lists)
        for (TypeCode& code : list) code = in.u32();
    // A count beyond the list is cut to the list.
    for (int p = 0; p < kResearchPlayers; ++p) state.counts[p] = counts[p] > kResearchListSize ? kResearchListSize : counts[p];
    // By the time a failed read is reported, the state has already been overwritten.
    return !in.failed();
}
void writeTypeBonuses(platform::ByteWriter& out, const ResearchState& state) {
    // The array goes out as it lies in memory, by player, then row, then field. Changing the order
    // or size of its dimensions changes the saved layout.
    out.bytes(state.typeBonuses, sizeof(state.typeBonuses));
}
bool readTypeBonuses(platform::ByteReader& in, ResearchState& state) {
    in.bytes(state.typeBonuses, sizeof(state.typeBonuses));
    return !in.failed();
}
void writeResearchSwitches(platform::ByteWriter& out, const ResearchState& state) {
    // Stored switch by switch with seven player bytes each, 14 * 7 = 98 bytes, so the order of
    // kSwitchCodes and of the ResearchSwitch enum is part of the saved layout.
    out.bytes(state.switches, sizeof(state.switches));
}
bool readResearchSwitches(platform::ByteReader& in, ResearchState& state) {
    in.bytes(state.switches, sizeof(state.switches));
    return !in.failed();
}

// A code that starts with P and ends with X asks about a whole family; every other code is looked
// up exactly.
uint8_t hasUpgrade(int player, TypeCode code) {
    if (!validPlayer(player)) return 0;
    const ResearchState& state = researchState();
    const int count = state.counts[player] > kResearchListSize ? kResearchListSize : state.counts[player];
    const TypeCode* list = state.lists[player];
    if (typeCodeLetter(code, 0) == 'P' && typeCodeLetter(code, 3) == 'X') {
        uint8_t level = 0;
        // Digits are tried in rising order, so the highest one held decides the level, not the
        // number held. A player with PWE1 alone gets 2 for "PWEX", the same as one with PWE0 and
        // PWE1.
        for (int n = 0; n <= 8; ++n) {
            // The fourth letter sits in the top byte of a type code, so this swaps the X for the
            // digit n.
            const TypeCode member = (code & 0x00FFFFFFu) | static_cast<TypeCode>('0' + n) << 24;
            for (int i = 0; i < count; ++i)
                if (list[i] == member) level = static_cast<uint8_t>(n + 1);
        }
        return level;
    }
    for (int i = 0; i < count; ++i)
        if (list[i] == code) return 1;
    return 0;
}

// Only the player is checked; the switch must be one of the enum's values.
uint8_t researchSwitch(int player, ResearchSwitch which) {
    return validPlayer(player) ? researchState().switches[which][player] : 0;
}

uint8_t typeBonus(int player, int row, TypeBonusField field) {
    if (!validPlayer(player) || row < 0 || row >= kArmyTypeRows) return 0;
    return researchState().typeBonuses[player][row][field];
}

// The two unnamed values are not used, and the building matters only to the summoning codes.
void applyUpgrade(int player, TypeCode code, int16_t, int16_t, int32_t buildingId) {
    if (!validPlayer(player)) return;
    ResearchState& state = researchState();
    // A full list turns away every code, including the repeatable ones that would not need a slot.
    // The second test keeps a recorded research from adding its bonuses twice.
    if (state.counts[player] >= kResearchListSize || hasUpgrade(player, code)) return;
    const bool local = player == game::rulesLocalPlayer();
    // PQKN can be completed repeatedly while fewer than three units are chosen. With three already
    // chosen it is recorded like other research, and hasUpgrade refuses it from then on. The count
    // has to be taken here, before chooseUnit can fill a slot.
    const bool choosing = code == makeTypeCode("PQKN") && chosenCount(player) < 3;
    if (!codeInList(kRepeatable, code) && !choosing) {
        state.lists[player][state.counts[player]++] = code;
        enableTypeForPlayer(player, code);
    }
    if (code == makeTypeCode("PFAR") && local) ruleServices().researchObjectEffect(player, code);
    if (codeInList("PRA0 PDS0 PDS1 PRA1 PRA2", code)) {
        // PRA1 and PRA2 give 1 and the other three give 2, so a player with all five has 2 + 2 + 2
        // + 1 + 1 = 8.
        state.movementBonus[player] = static_cast<int16_t>(state.movementBonus[player] + (codeInList("PRA1 PRA2", code) ? 1 : 2));
    } else if (code == makeTypeCode("PQKN")) {
        chooseUnit(player);
        // The choice, school and summon branches return early and so skip the general completion
        // announcement at the end.
        return;
    } else if (code == makeTypeCode("PSPR") || code == makeTypeCode("PARR")) {
        raiseSchool(player, code == makeTypeCode("PSPR") ? 1 : 2);
        return;
    } else if (code == makeTypeCode("POMA")) {
        summonFrom(player, kSummonA, 32, buildingId);
        return;
    } else if (code == makeTypeCode("POMB")) {
        summonFrom(player, kSummonB, 31, buildingId);
        return;
    } else if (code == makeTypeCode("POMC")) {
        summonFrom(player, kSummonC, 19, buildingId);
        return;
    } else {
        // The result is ignored: a code without any table effect or switch is still recorded and
        // announced.
        applyResearchEffect(player, code);
    }
    if (local) ruleServices().announce(8);
}

// Fills the four costs and the time from the first table entry with this code. An unlisted code
// gets 100, 100, 0, 0 and a time of 60 instead of an error.
void researchCost(TypeCode code, CostRecord& record) {
    char text[5];
    typeCodeText(code, text);
    for (int i = 0; i < kResearchCostCount; ++i) {
        if (std::strcmp(kResearchCosts[i].code, text) != 0) continue;
        for (int r = 0; r < 4; ++r) record.costs[r] = static_cast<int16_t>(kResearchCosts[i].costs[r]);
        record.time = kResearchCosts[i].time;
        return;
    }
    record.costs[0] = 100;
    record.costs[1] = 100;
    record.costs[2] = 0;
    record.costs[3] = 0;
    record.time = 60;
}

// The result 0 is ambiguous: it stands for the first entry as well as for an absent code, an
// invalid local player or a race without a list.
int researchListIndex(TypeCode code) {
    const int local = game::rulesLocalPlayer();
    if (!validPlayer(local)) return 0;
    const int race = game::playerRace(local);
    // The earlier revision knows fewer races and has lists for those only.
    if (race < 0 || race >= kRaceResearchListCount || race >= rulesRevision().raceCount) return 0;
    char text[5];
    typeCodeText(code, text);
    const RaceResearchList& list = kRaceResearchLists[race];
    for (int i = 0; i < list.count; ++i)
        if (std::strcmp(list.codes[i], text) == 0) return i;
    return 0;
}

// Goes through kOfferedPairs in order and keeps the first four that qualify. If the one other
// active player has race 2, the result is AUGX, AUAX, AUMX and then AAEE from the pairs open to
// everyone.
void offeredUnitsFor(int player, TypeCode out[4]) {
    std::memset(out, 0, 4 * sizeof(TypeCode));
    int filled = 0;
    for (const OfferedPair& pair : kOfferedPairs) {
        if (filled == 4) break;
        bool qualifies = pair.race == -1;
        // The player's own race does not count by itself, but it does when another active player
        // has it too.
        for (int p = 0; p < kResearchPlayers && !qualifies; ++p)
            qualifies = p != player && game::playerActive(p) && game::playerRace(p) == pair.race;
        if (qualifies) out[filled++] = makeTypeCode(pair.code);
    }
}

// Resetting the counts is enough to empty the lists, since hasUpgrade reads no further than the
// count and new codes overwrite the old ones.
void pickRaceUnitCodes() {
    ResearchState& state = researchState();
    std::memset(state.counts, 0, sizeof(state.counts));
    std::memset(state.choicePending, 0, sizeof(state.choicePending));
    offeredUnitsFor(game::rulesLocalPlayer(), state.offeredUnits);
}

// Checks the pick against an offer recomputed for that player, so that each machine reaches the
// same answer without relying on its own state.offeredUnits.
bool takeChosenUnit(int player, TypeCode code) {
    if (!validPlayer(player) || code == 0) return false;
    ResearchState& state = researchState();
    if (!state.choicePending[player]) return false;
    TypeCode offered[4];
    offeredUnitsFor(player, offered);
    const TypeCode* chosen = state.chosenUnits[player];
    if (std::find(offered, offered + 4, code) == offered + 4 || std::find(chosen, chosen + 4, code) != chosen + 4)
        return false;
    const int slot = firstFreeChosenSlot(player);
    if (slot == 4) return false;
    state.chosenUnits[player][slot] = code;
    // Cleared only after a pick is accepted; a rejected one leaves the choice open for another
    // try.
    state.choicePending[player] = 0;
    return true;
}

}  // namespace rules
