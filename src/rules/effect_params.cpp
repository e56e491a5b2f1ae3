// Effect and missile parameters.
#include "rules/effect_params.h"

#include "rules/army_config.h"
#include "rules/code_list.h"
#include "rules/building_config.h"
#include "rules/research.h"
#include "rules/rule_services.h"

#include <cstring>
#include <string_view>

namespace rules {

namespace {

// The adjacent literals are joined into one string, so each line but the last needs its closing
// space; without it two codes would run together as one word.
constexpr const char* kHeroShooters =
    "AHH0 ABH1 ACH1 ADH1 AFH1 AHH1 AIH1 AJH1 AKH1 ALH1 AMH1 AOH1 AQH1 ARH1 AUH1 AVH1 AWH1 ABH2 ADH2 AJH2 AQH2 AUH2 "
    "ADH3 AHH3 AJH3 AUH3 AHH4 AAHX ABHX ACHX ADHX AEHX AFHX AHHX AIHX AJHX AKHX ALHX AMHX AOHX APHX AQHX ARHX AUHX "
    "AVHX AWHX";

struct ParticleRow {
    const char* code;
    const char* sprite;  // null: the code itself
    ParticleParams params;
};

// The rows the game sets by name, and for the others a visual choice in the same form: a small
// rising puff for glows and auras, a denser burst for impacts and trails.
const ParticleRow kEffectRows[] = {
    {"EARC", "EDUM", {{6, 3, 2, 2, 1, 0, 4, 2, 0, 1, 8, 0, -20, 0, 1}, {0, 0, 0, 0}}},
    {"EBLS", "EZ21", {{4, 2, 1, 2, 1, 0, 6, 1, 0, 1, 6, 0, -25, 0, 0}, {0, 0, 0, 0}}},
    {"ECHC", "EDUM", {{5, 3, 2, 3, 0, 0, 2, 2, 0, 1, 6, 0, -30, 0, 2}, {0, 0, 0, 0}}},
    {"ECHE", "EDUM", {{5, 3, 2, 3, 0, 0, 2, 2, 0, 1, 6, 0, -30, 0, 2}, {0, 0, 0, 0}}},
    {"ECHW", "EDUM", {{5, 3, 2, 3, 0, 0, 2, 2, 0, 1, 6, 0, -30, 0, 2}, {0, 0, 0, 0}}},
    {"ECOM", "EDUM", {{8, 4, 3, 3, 1, 1, 3, 2, 0, 1, 10, 0, -10, 0, 1}, {1, 1, 0, 0}}},
    {"EDVC", "EDUM", {{6, 3, 2, 2, 0, 0, 4, 1, 0, 1, 8, 0, -35, 0, 2}, {0, 0, 0, 0}}},
    {"EIAR", "EDUM", {{4, 2, 2, 2, 1, 0, 5, 1, 0, 1, 5, 0, -20, 0, 0}, {0, 1, 0, 0}}},
    {"EIFM", "EDUM", {{4, 2, 2, 2, 1, 0, 5, 1, 0, 1, 5, 0, -20, 0, 0}, {0, 2, 0, 0}}},
    {"EILE", "EDUM", {{4, 2, 2, 2, 1, 0, 5, 1, 0, 1, 5, 0, -20, 0, 0}, {0, 3, 0, 0}}},
    {"EILU", "EDUM", {{4, 2, 2, 2, 1, 0, 5, 1, 0, 1, 5, 0, -20, 0, 0}, {0, 4, 0, 0}}},
    {"EIMM", "EDUM", {{4, 2, 2, 2, 1, 0, 5, 1, 0, 1, 5, 0, -20, 0, 0}, {0, 5, 0, 0}}},
    {"EISP", "EDUM", {{4, 2, 2, 2, 1, 0, 5, 1, 0, 1, 5, 0, -20, 0, 0}, {0, 6, 0, 0}}},
    {"EIST", "EDUM", {{4, 2, 2, 2, 1, 0, 5, 1, 0, 1, 5, 0, -20, 0, 0}, {0, 7, 0, 0}}},
    {"EMIF", "EDUM", {{3, 2, 1, 1, 1, 0, 8, 1, 0, 1, 4, 0, 0, 0, 0}, {1, 2, 0, 0}}},
    {"EMLE", "EDUM", {{3, 2, 1, 1, 1, 0, 8, 1, 0, 1, 4, 0, 0, 0, 0}, {1, 3, 0, 0}}},
    {"EPGA", "EDUM", {{7, 4, 2, 4, 0, 0, 1, 2, 0, 1, 5, 0, -40, 0, 2}, {0, 0, 0, 0}}},
    {"EPOC", "EDUM", {{9, 4, 4, 1, 1, 1, 4, 2, 0, 1, 20, 0, 0, 0, 2}, {1, 3, 0, 0}}},
    {"ERUC", "EDUM", {{6, 3, 3, 2, 1, 0, 3, 2, 0, 1, 8, 0, -15, 0, 1}, {0, 0, 0, 0}}},
    {"ESIV", "EDUM", {{5, 2, 2, 2, 1, 0, 4, 1, 0, 1, 6, 0, -25, 0, 0}, {0, 0, 0, 0}}},
    {"ESMR", "EDUM", {{8, 4, 3, 2, 0, 0, 2, 3, 0, 1, 12, 0, -45, 0, 2}, {0, 0, 0, 0}}},
    {"ESMX", "EDUM", {{8, 4, 3, 2, 0, 0, 2, 3, 0, 1, 12, 0, -45, 0, 2}, {0, 0, 0, 0}}},
    {"ESSP", "EDUM", {{5, 2, 2, 2, 1, 0, 4, 1, 0, 1, 6, 0, -25, 0, 0}, {1, 0, 0, 0}}},
    {"ESVT", "EDUM", {{5, 2, 2, 2, 1, 0, 4, 1, 0, 1, 6, 0, -25, 0, 0}, {2, 0, 0, 0}}},
    {"EZ33", nullptr, {{2, 2, 1, 1, 1, 0, 10, 1, 0, 1, 4, 0, -30, 0, 0}, {0, 0, 0, 0}}},
    {"EZ39", nullptr, {{2, 2, 1, 1, 1, 0, 10, 1, 0, 1, 4, 0, -30, 0, 0}, {1, 0, 0, 0}}},
};

// A code may stand in both tables with different values, as EMIF does: here it describes the
// missile in flight, there an effect. Changing one row leaves the other as it is.
const ParticleRow kMissileRows[] = {
    {"EMA1", nullptr, {{1, 2, 2, 2, 4, 2, 0, 2, 0, 0, 800, 0, 0, 0, 0}, {0, 0, 0, 0}}},
    {"EMA2", nullptr, {{1, 2, 2, 2, 4, 2, 0, 2, 0, 0, 1000, 0, 0, 0, 0}, {0, 0, 0, 0}}},
    {"EMAP", "EMA0", {{1, 2, 1, 1, 3, 0, 10, 1, 0, 0, 1, 0, 0, 0, 0}, {0, 0, 0, 0}}},
    {"EMF0", nullptr, {{2, 3, 2, 2, 4, 1, 4, 2, 0, 0, 600, 0, -10, 0, 0}, {1, 0, 0, 0}}},
    {"EMF8", nullptr, {{2, 3, 2, 2, 4, 1, 4, 2, 0, 0, 600, 0, -10, 0, 0}, {1, 1, 0, 0}}},
    {"EMFP", "EMA2", {{2, 3, 2, 2, 4, 1, 4, 2, 0, 0, 1000, 0, -10, 0, 0}, {1, 0, 0, 0}}},
    {"EMIF", "EDUM", {{1, 2, 1, 1, 3, 0, 8, 1, 0, 0, 100, 0, 0, 0, -2}, {1, 2, 1, 0}}},
    {"EMIS", "EDUM", {{1, 2, 1, 1, 3, 0, 8, 1, 0, 0, 100, 0, 0, 0, -2}, {1, 1, 1, 0}}},
    {"EMM0", nullptr, {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, -2}, {1, 0, 1, 0}}},
    {"EMM1", nullptr, {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, -2}, {1, 2, 1, 0}}},
    {"EMM2", nullptr, {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, -2}, {1, 3, 1, 0}}},
    {"EMMF", "EMC1", {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, -2}, {1, 4, 1, 0}}},
    {"EMS0", "EMM3", {{1, 2, 1, 1, 3, 0, 10, 1, 0, 0, 1, 0, 0, 0, 0}, {0, 0, 0, 0}}},
    {"EMTF", "EMF0", {{2, 3, 2, 2, 4, 1, 4, 2, 0, 0, 600, 0, -10, 0, 0}, {1, 0, 0, 0}}},
    {"EMTM", "EMM0", {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, -2}, {1, 0, 1, 0}}},
};

// The array size is deduced from the argument, so rows can be added to either table without
// keeping a count. The first row with the code wins, and null means the code has no particles.
template <size_t N>
const ParticleRow* findRow(const ParticleRow (&rows)[N], TypeCode code) {
    for (const ParticleRow& row : rows)
        if (makeTypeCode(row.code) == code) return &row;
    return nullptr;
}

}  // namespace

// The rules run from the most specific to the most general, and the first that matches decides:
// listed shooters, single codes with exceptions, the shooter's own configured missile, then a
// default by attack kind. Reordering them changes which missile is used.
TypeCode missileCodeFor(int attackKind, TypeCode shooter, int player) {
    // Kinds 0, 1 and 5 are settled here for the listed shooters. Their other kinds fall through to
    // the general rules below.
    if (codeInList(kHeroShooters, shooter)) {
        if (attackKind == 5) return makeTypeCode("EMC0");
        if (attackKind == 0) return makeTypeCode("EMA1");
        if (attackKind == 1) return makeTypeCode("EMI0");
    }
    // Rolled for every shot that gets this far, although just the AQDX rule reads it; shots
    // settled above take no roll. Moving the line would change how many dice are drawn.
    const int die = ruleServices().roll(1, 3);
    if (attackKind == 0 && (codeInList("ASPC AKMX", shooter))) return makeTypeCode("EMAP");
    // A roll of 1 gives EMAP, a roll of 2 or 3 gives EMA0.
    if (attackKind == 0 && shooter == makeTypeCode("AQDX")) return makeTypeCode(die == 1 ? "EMAP" : "EMA0");
    if (attackKind == 11) return makeTypeCode(shooter == makeTypeCode("AKMX") ? "EMFP" : "EMA2");
    // A negative player means no side, so the upgrade is asked for after that test. Without the
    // upgrade the shooter goes on to its own missile or the default.
    if (attackKind == 2 && codeInList("AKNX AKOX", shooter) && player >= 0 && hasUpgrade(player, makeTypeCode("PDAR")))
        return makeTypeCode("EMM4");
    // 0 stands for no configured missile, and also covers a shooter that is neither unit nor
    // building; both use the default for the kind.
    TypeCode own = 0;
    if (isUnitCode(shooter)) own = armyMissileFor(shooter, attackKind);
    else if (isBuildingCode(shooter)) own = buildingMissileFor(shooter, attackKind);
    if (own != 0) return own;
    switch (attackKind) {
        case 1: return makeTypeCode("EMIS");
        case 2: return makeTypeCode("EMM2");
        case 3: return makeTypeCode("EMF0");
        case 4: return makeTypeCode("EMM0");
        case 6: return makeTypeCode("EMM3");
        default: return makeTypeCode("EMA0");
    }
}

// When the effect has no row, params is left untouched, so the caller must look at hasParticles
// before using it. The sprite is set in either case, to the effect's own code unless its row names
// another.
void effectDisplayParams(TypeCode effect, TypeCode& sprite, bool& hasParticles, ParticleParams& params) {
    sprite = effect;
    hasParticles = false;
    const ParticleRow* row = findRow(kEffectRows, effect);
    if (!row) return;
    hasParticles = true;
    params = row->params;
    if (row->sprite) sprite = makeTypeCode(row->sprite);
}

void missileDisplayParams(TypeCode missile, TypeCode& sprite, bool& hasTrail, ParticleParams& params, TypeCode& impact) {
    sprite = missile;
    // The impact keeps the missile's own code even where the row draws it with another sprite:
    // EMTM is drawn as EMM0 but its impact stays EMTM. As with effects, params is filled for
    // listed codes alone.
    impact = missile;
    hasTrail = false;
    const ParticleRow* row = findRow(kMissileRows, missile);
    if (!row) return;
    hasTrail = true;
    params = row->params;
    if (row->sprite) sprite = makeTypeCode(row->sprite);
}

void buildingEffectParams(TypeCode building, AmbientParams& params) {
    // The record is cleared first, so the entries no branch writes (5, 8, 11 to 13 and 15) are 0
    // whatever the caller passed in. Entries 0, 2 and 3 get their common values here, before a
    // branch can replace them.
    params = AmbientParams{};
    int16_t* p = params.p;
    p[0] = 3;
    p[2] = 4;
    p[3] = 2;
    auto set = [&](int16_t p1, int16_t p4, int16_t p6, int16_t p7, int16_t p9, int16_t p10, int16_t p14) {
        p[1] = p1;
        p[4] = p4;
        p[6] = p6;
        p[7] = p7;
        p[9] = p9;
        p[10] = p10;
        p[14] = p14;
    };
    char text[5];
    typeCodeText(building, text);
    // Matches BKA0 to BKA4: the first three characters must be equal and the fourth a digit up to
    // 4. The next line does the same for BKG.
    const bool keepA = std::strncmp(text, "BKA", 3) == 0 && text[3] >= '0' && text[3] <= '4';
    const bool keepG = std::strncmp(text, "BKG", 3) == 0 && text[3] >= '0' && text[3] <= '4';
    if (keepA) {
        set(1, 3, 10, 2, 0, 10, 5);
        // A roll of 1 in 4 replaces four of the values just set, so it has to come after the set
        // call.
        if (ruleServices().roll(1, 4) == 1) {
            p[0] = 5;
            p[1] = 2;
            p[2] = 1;
            p[4] = 1;
        }
    } else if (keepG || codeInList("BPLB BWTG BASM BACP BPPS", building)) {
        set(4, 1, 2, 1, 0, 9, 2);
    } else if (codeInList("BADC BPFC", building)) {
        set(building == makeTypeCode("BADC") ? 2 : 32, 2, 2, 1, building == makeTypeCode("BADC") ? 1 : 0, 9, 2);
        // BADC already has 2 here, so the roll changes the outcome for BPFC alone, which goes from
        // 32 to 2. The die is drawn for both.
        if (ruleServices().roll(1, 2) == 1) p[1] = 2;
    } else if (building == makeTypeCode("BPIC")) {
        set(16, 2, 2, 1, 0, 9, 2);
    } else {
        set(1, 3, 10, 2, 0, 10, 2);
    }
}

}  // namespace rules
