#pragma once
// The command card's buttons for one building of the local side: the recruit window and its
// production list, the rally point, cancelling work, the builder, keep conversion, the
// information window, garrison release, the building spawns, the exchange, the daylight spells
// and the building powers; the availability tests the card builder asks; the idle worker.
#include <array>
#include <cstdint>

#include "rules/type_code.h"

namespace world {
class Building;
class GameObject;
class Unit;
}  // namespace world

namespace ui {

constexpr int kProductionSlots = 9;

enum ProductionKind : uint8_t {
    kProduceUnit = 0,
    kProduceResearchP = 1,
    kProduceResearchR = 2,
    kProduceBuilding = 3,
    kProduceUnitOption = 4,
};

struct ProductionSlot {
    uint8_t inUse = 0;
    uint8_t kind = 0;
    int32_t code = 0;
    std::array<int16_t, 4> cost{};
    int32_t time = 0;
    uint8_t marked = 0;
};

// What the building window shows.
struct ProductionList {
    int32_t objectId = 0;
    world::GameObject* object = nullptr;
    std::array<int32_t, 3> reserved{};
    std::array<ProductionSlot, kProductionSlots> slots{};
};

void buildProductionList(world::Building& building, ProductionList& list);
// Slot i by the production letter: "A" a unit, "B" a building, "P" and "R" researches; any other
// letter clears the slot.
void setProductionSlot(int i, char letter, int side, rules::TypeCode code, ProductionList& list);
// The unit's production options of kind 2, 4 or 8 into the slots from 0, at most nine.
void gatherUnitProductionA(world::Unit& unit, ProductionList& list);
void gatherUnitProductionB(world::Unit& unit, ProductionList& list);
void gatherUnitProductionC(world::Unit& unit, ProductionList& list);

// The handlers (each given its button's position).
void cancelBuildingWork(int position);
void openBuildingWindow(int position);
void pickRallyPoint(int position);
void selectBuilder(int position);
void startKeepConversion(int position);
void selectNextIdleWorker(int position);
void openObjectInfo(int position);
void ejectGarrison(int position);
void spawnABBX(int position);
void spawnAVBX(int position);
void openExchange(int position);
void castDaylightChangeA(int position);
void castDaylightChangeB(int position);
void castDaylightChangeC(int position);
void spawnAUKX(int position);
void spawnAUXX(int position);
void spawnAADU(int position);
void buttonBPCAAbility(int position);
void buttonBKGAbility(int position);
void buttonBPSSAbility(int position);
void buttonBKRAbility(int position);
void buttonBKLAbility(int position);
void buttonBPHAbility(int position);

// The paying routines of the building powers (also the ability keys' and the computer player's).
void useBPCAAbility(world::Building& building);
void useBPHAbility(world::Building& building);
void useBKGAbility(world::Building& building);
void useBPSSAbility(world::Building& building);
void useBKLAbility(world::Building& building);

// The availability tests of the card builder. Unless said, each asks that the selection's first
// object be a finished building of the local side.
bool isOwnFinishedBAGR(const world::GameObject* object);
// "BATC", "BPCG", "BAPR" or "BPDU" (the "ABBX" spawn).
bool canSpawnABBX();
// "BAS0"-"BAS2" (the "AVBX" spawn).
bool canSpawnAVBX();
// "BPHE" or "BPHO", with race 6 or 7 or upgrade "PELC".
bool canUseBPHAbility();
// "BPCA" or "BPMT" (also under construction), with race 0 or 6 or upgrade "PHOL".
bool canUseBPCAAbility();
// "BKG0"-"BKG4" (also under construction), with race 15 or upgrade "PCNX".
bool canUseBKGAbility();
// "BPSS" (also under construction), with race 0 or upgrade "PSWS".
bool canUseBPSSAbility();
// For races 0, 6 and 13: a building "BKL0"-"BKL4", "BPCA" or "BPMT" is selected; other races
// always pass.
bool powerBuildingOfRace();
// Race 13 with "BKL0"-"BKL4"; race 2 with "BKU0"-"BKU4"; race 11 with "BWL0" or "BWL1"; race 14
// owning "PFAX" with "BKR0"-"BKR4"; race 10 with "BPAH"; race 18 with "BPDC" (never in the
// earlier revision).
bool canUseBKLAbility();
bool raceBKUBuilding();
bool raceBWLBuilding();
bool canUseBKRAbility();
bool canSpawnAtBPAH();
bool canSpawnAADU();
// The race's trading post ("BPMA" race 0, "BPQM" 12, "BPMI" 3, "BPTP" 1, "BPHS" 7, "BPTR" 10,
// "BPME" 6, "BPHP" 18); with upgrade "PTRA" any of them.
bool tradingPostAvailable();
// 4 or more objects selected, all units of type "AEBX", within 30 tiles in x and in y.
bool canMergeAEBX();
// The unit has flag 0x10000, neither 4 nor 0x2000 (B: nor 0x800), is no hero and has no own name.
bool canConvertA(const world::Unit& unit);
bool canConvertB(const world::Unit& unit);

// The exchange window's rate: 50, raised by the local hero's skill 63, at most 90.
int exchangeRate();
constexpr int kExchangeTitleText = 116;

// The handlers' rate-limit timestamps forgotten (a new game; tests).
void resetBuildingCardTimers();

}  // namespace ui
