// The command card's building buttons and the production lists.
#include "ui/building_card_actions.h"

namespace ui {

void buildProductionList(world::Building&, ProductionList&) {}
void setProductionSlot(int, char, int, rules::TypeCode, ProductionList&) {}
void gatherUnitProductionA(world::Unit&, ProductionList&) {}
void gatherUnitProductionB(world::Unit&, ProductionList&) {}
void gatherUnitProductionC(world::Unit&, ProductionList&) {}
void cancelBuildingWork(int) {}
void openBuildingWindow(int) {}
void pickRallyPoint(int) {}
void selectBuilder(int) {}
void startKeepConversion(int) {}
void selectNextIdleWorker(int) {}
void openObjectInfo(int) {}
void ejectGarrison(int) {}
void spawnABBX(int) {}
void spawnAVBX(int) {}
void openExchange(int) {}
void castDaylightChangeA(int) {}
void castDaylightChangeB(int) {}
void castDaylightChangeC(int) {}
void spawnAUKX(int) {}
void spawnAUXX(int) {}
void spawnAADU(int) {}
void buttonBPCAAbility(int) {}
void buttonBKGAbility(int) {}
void buttonBPSSAbility(int) {}
void buttonBKRAbility(int) {}
void buttonBKLAbility(int) {}
void buttonBPHAbility(int) {}
void useBPCAAbility(world::Building&) {}
void useBPHAbility(world::Building&) {}
void useBKGAbility(world::Building&) {}
void useBPSSAbility(world::Building&) {}
void useBKLAbility(world::Building&) {}
bool isOwnFinishedBAGR(const world::GameObject*) { return false; }

}  // namespace ui
