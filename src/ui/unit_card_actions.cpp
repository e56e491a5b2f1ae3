// The command card's unit buttons.
#include "ui/unit_card_actions.h"

namespace ui {

bool spellBookContents(const world::Unit* /*hero*/, SpellBookRecord* /*record*/) { return false; }
void stopSelection(int) {}
void pickMove(int) {}
void pickAdvance(int) {}
void pickPatrol(int) {}
void pickGuard(int) {}
void openPickList(int) {}
void openFormationMenu(int) {}
void chooseFormation(int) {}
void rotateFormationLeft(int) {}
void rotateFormationRight(int) {}
void startConvertingAround(int) {}
void openSelectionSpellBook(int) {}
void openUnitProductionA(int) {}
void openUnitProductionC(int) {}
void orderBrew(int) {}
void grantProfileEffect(int) {}
void mergeFourAEBX(int) {}
void sacrificeForAADE(int) {}
void sacrificeForAIWX(int) {}
void buttonCorpseHarvest(int) {}
void buttonDebrisHarvest(int) {}
void morphToAUIX(int) {}
void useCorpseHarvest(world::Unit&) {}
void useDebrisHarvest(world::Unit&) {}
CardHandler abilityButtonHandler(int) { return nullptr; }
int abilityButtonKey(int) { return -1; }
CardHandler morphButtonHandler(int) { return nullptr; }
MorphPair morphButtonPair(int) { return {}; }
rules::TypeCode morphSource(rules::TypeCode) { return 0; }
void morphSelection(int, rules::TypeCode, int16_t, int16_t, int16_t, int16_t) {}
bool morphObject(int, int32_t, rules::TypeCode, const int16_t*) { return false; }

}  // namespace ui
