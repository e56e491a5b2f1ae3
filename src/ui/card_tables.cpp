// The command card's rule tables.
#include "ui/card_tables.h"

#include "ui/building_card_actions.h"
#include "ui/unit_card_actions.h"

namespace ui {

namespace {

using C = CardCondition;

// Button 7 of an own building: the first row that applies.
const BuildingRule kButton7[] = {
    {{"BATC", "BPCG", "BAPR", "BPDU"}, false, true, false, {-1, -1, -1}, nullptr, nullptr, false, spawnABBX, 20, "PSLH",
     C::armyRoom},
    {{"BAS0", "BAS1", "BAS2"}, false, true, false, {-1, -1, -1}, nullptr, nullptr, false, spawnAVBX, 68, "PBRD",
     C::armyRoom},
    {{"BAGR"}, false, true, false, {2, 8, -1}, nullptr, nullptr, false, morphToAUIX, 14, nullptr, C::armyRoom},
    {{}, false, true, true, {-1, -1, -1}, nullptr, nullptr, false, openExchange, 29, "PTRA", C::none},
    {{"BKL0"}, true, false, false, {0, 6, 13}, nullptr, nullptr, false, castDaylightChangeA, 9, "PROD", C::dayOrRain},
    {{"BPCA", "BPMT"}, false, false, false, {0, 6, 13}, nullptr, nullptr, false, castDaylightChangeA, 9, "PROD",
     C::dayOrRain},
    {{"BKU0"}, true, false, false, {2, -1, -1}, nullptr, nullptr, false, castDaylightChangeB, 23, "PDKC", C::night},
    {{"BWL0", "BWL1"}, false, false, false, {11, -1, -1}, nullptr, nullptr, false, castDaylightChangeC, 71, "PSCL",
     C::dry},
    {{"BPHE", "BPHO"}, false, false, false, {6, 7, -1}, "PELC", nullptr, false, buttonBPHAbility, 24, "PELC", C::none},
    {{"BPAH"}, false, false, false, {10, -1, -1}, nullptr, nullptr, false, spawnAUKX, 73, "PAS0", C::none},
    {{"BPDC"}, false, false, false, {18, -1, -1}, nullptr, nullptr, true, spawnAADU, 105, "PDRS", C::none},
    {{"BKR0"}, true, false, false, {14, -1, -1}, nullptr, "PFAX", false, buttonBKRAbility, 95, "PFAX", C::none},
};

// Button 8 of an own completed building (when no popup holds the cancel button there).
const BuildingRule kButton8[] = {
    {{"BPCA", "BPMT"}, false, true, false, {0, 6, -1}, "PHOL", nullptr, false, buttonBPCAAbility, 51, "PHOL", C::none},
    {{"BKG0"}, true, true, false, {15, -1, -1}, "PCNX", nullptr, false, buttonBKGAbility, 84, "PCNX", C::none},
    {{"BPSS"}, false, true, false, {0, -1, -1}, "PSWS", nullptr, false, buttonBPSSAbility, 96, "PSWS", C::none},
    {{"BKL0"}, true, true, false, {13, -1, -1}, nullptr, nullptr, false, buttonBKLAbility, 91, "PCWR", C::none},
    {{"BPAH"}, false, true, false, {10, -1, -1}, nullptr, nullptr, false, spawnAUXX, 74, "PAS1", C::none},
};

// The order of the rows is the order of the buttons: addTransformations walks down, adds each row
// whose race and source match, and stops once the ability row is full. For race 2 and type AUIX
// that gives icon 46, then 44. The three ANLX rows can fill the ability row alone, which leaves no
// place for mana abilities. Each target must also belong to a morph button's pair, since the
// handler is looked up by target, and a row for a new race needs the race test in addOneTypeRow
// widened too.
const MorphRule kMorphs[] = {
    {2, "AUIX", 46, "AUJX", nullptr, {"BPDM"}, 1, false},
    {2, "AUIX", 44, "AUKX", nullptr, {"BPBA"}, 2, false},
    {2, "AUKX", 45, "AUXX", nullptr, {"BPAS"}, 2, false},
    {2, "AUJX", 47, "AULX", nullptr, {"BPCG"}, 1, false},
    {2, "AUJX", 48, "AUMX", nullptr, {"BPBL"}, 2, false},
    {2, "AULX", 55, "AUAX", nullptr, {"BPBL", "BPCG", "BPAS", "BPBA"}, 1, false},
    {18, "ANLX", 99, "ANSX", "PBST", {}, 2, true},
    // Pressed, this one tests all four stocks; its button says the same.
    {18, "ANLX", 100, "ANFX", "PBFR", {}, kEveryStock, true},
    {18, "ANLX", 101, "ANGX", "PBAC", {}, 2, true},
    {18, "ANSX", 102, "AADB", "PBST", {"BKC4"}, 2, true},
    {18, "ANFX", 103, "AADR", "PBFR", {"BKC4"}, 2, true},
    {18, "ANGX", 104, "AADG", "PBAC", {"BKC4"}, 2, true},
};

// Unlike the building rows, several of these can apply to one type, each taking the next free
// button: an AHGW matches the first two rows, icons 49 and 57. Fields left off the end keep their
// defaults, so a short row has no race, upgrade or revision limit. An ability of -1 makes the card
// use the row's own handler, and a mana of 0 drops the mana test, so the AUBX row hangs on race 2
// and the upgrade PZOM alone. Where lastCodeUpgrade is given, the order of the codes matters, as
// it binds the last one listed.
const ManaRule kMana[] = {
    {{"AHGW", "AEDX", "AAAR"}, 49, 11, nullptr, 30},
    {{"AHGW", "AEDX"}, 57, 0, nullptr, 40},
    {{"AHGR", "AIMX"}, 58, 18, nullptr, 30},
    {{"AHGR", "AMMX", "ARGX"}, 59, 2, nullptr, 40},
    {{"ARGX"}, 94, 41, nullptr, 100},
    {{"AHGB", "AEOX"}, 60, 10, nullptr, 20},
    {{"AUMX"}, 54, 47, nullptr, 45},
    {{"AEOX"}, 86, 44, nullptr, 45},
    {{"ALMX"}, 88, 37, nullptr, 25},
    {{"ALGX"}, 93, 38, nullptr, 40},
    {{"ALMX", "AIMX"}, 92, 39, nullptr, 30},
    {{"AAHA", "AHGB"}, 53, 4, nullptr, 20},
    {{"AENX"}, 52, 8, nullptr, 25},
    {{"AENX"}, 61, 3, nullptr, 50},
    {{"AWNX", "AONX"}, 62, 1, nullptr, 40},
    {{"AONX", "AMMX"}, 63, 14, nullptr, 25},
    {{"AONX", "AWNX", "AJJX"}, 64, 9, nullptr, 50},
    {{"AEGX", "ASSC"}, 25, 17, nullptr, 25},
    {{"AWJX", "AWKX"}, 12, 12, nullptr, 20},
    {{"AKNX", "AMMX"}, 65, 5, nullptr, 35},
    {{"AKNX"}, 66, 6, nullptr, 45},
    {{"AADE"}, 69, 21, nullptr, 40},
    {{"AVGX"}, 70, 22, nullptr, 100},
    {{"AUGX"}, 79, 29, nullptr, 40},
    {{"AKOX"}, 89, 40, nullptr, 45},
    {{"AFGX"}, 80, 30, nullptr, 40},
    {{"AVGX"}, 72, 23, nullptr, 30},
    {{"AKNX"}, 67, 7, nullptr, 40},
    // An "ALBX" alone enables it only with its upgrade.
    {{"AKGX", "AQSX", "ASWM", "ALBX"}, 30, 13, nullptr, 35, -1, nullptr, "PBLE"},
    {{"AUBX"}, 10, -1, buttonCorpseHarvest, 0, 2, "PZOM"},
    {{"AAGX"}, 76, -1, buttonDebrisHarvest, 0},
    {{"AOSX"}, 76, -1, buttonDebrisHarvest, 0, 17, "PQSV", nullptr, true},
    {{"AABX"}, 75, 24, nullptr, 40, 10, "PEPO"},
    {{"ADOX"}, 77, 27, nullptr, 40},
    {{"ADOX"}, 78, 28, nullptr, 100},
    {{"AHGX"}, 81, 31, nullptr, 50},
    {{"AGGX"}, 83, 32, nullptr, 30},
    {{"AGGX"}, 82, 33, nullptr, 55},
    {{"AAJX"}, 85, 35, nullptr, 35},
    {{"AOKX"}, 90, 43, nullptr, 75},
    {{"AHGX"}, 97, 45, nullptr, 45},
    {{"AJJX"}, 98, 48, nullptr, 90, -1, nullptr, nullptr, true},
    {{"AIMX"}, 112, 55, nullptr, 100, -1, nullptr, nullptr, true},
    {{"AEPX"}, 106, 49, nullptr, 100, -1, nullptr, nullptr, true},
    {{"ASWC", "ASLC", "ASUC", "ASPC", "ASFP", "ASOC"}, 107, 50, nullptr, 90, -1, nullptr, nullptr, true},
    {{"ASFP"}, 108, 51, nullptr, 90, -1, nullptr, nullptr, true},
    {{"ASFP"}, 109, 52, nullptr, 90, -1, nullptr, nullptr, true},
    {{"ASPC"}, 110, 53, nullptr, 90, -1, nullptr, nullptr, true},
};

}  // namespace

// placeFirstRule stops at the first row that applies, even one it then shows disabled, so a row
// hides any later row that fits the same building. The spans view static arrays: they stay valid
// for the whole run and take their length from the table.
std::span<const BuildingRule> buildingButton7Rules() { return kButton7; }
// The BKG0 row shows how the fields combine: race 15 without PCNX sees the button disabled, race
// 15 with it sees it enabled, and another race sees it only once it owns PCNX, and then enabled at
// once.
std::span<const BuildingRule> buildingButton8Rules() { return kButton8; }
std::span<const MorphRule> morphRules() { return kMorphs; }
std::span<const ManaRule> manaRules() { return kMana; }

}  // namespace ui
