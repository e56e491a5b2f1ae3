// The quest rules' default answers: the quest window of the interface, the reward item put down
// by the site, nothing else yet.
#include "rules/item_table.h"
#include "rules/quests.h"
#include "spells/item_drop.h"
#include "ui/quest_window.h"

namespace rules {

int QuestWorld::countOthers(int, int, TypeCode, bool) { return 0; }
int QuestWorld::livingHeroesOfOthers(int) { return 0; }
bool QuestWorld::ownsBuildingOfCode(int, TypeCode) { return false; }
bool QuestWorld::quiet() { return false; }
void QuestWorld::openQuestWindow(int state, const QuestOffer& offer, const QuestSite& site) {
    ui::openQuestWindow(state, offer, site.id, site.side);
}
void QuestWorld::messageLine(int) {}
void QuestWorld::transferResources(int, const int16_t[4], bool) {}
void QuestWorld::requestUnit(int, TypeCode, int, int, int, const char*) {}
// The item of a quest file: one the item table does not have gives nothing.
void QuestWorld::dropItem(int item, int tileX, int tileY) {
    if (!itemTable().item(item)) return;
    spells::dropItemNearTile(tileX, tileY, makeItemSlot(static_cast<int16_t>(item)));
}
void QuestWorld::sendResearch(TypeCode, int, int, int) {}
void QuestWorld::gainExperience(const QuestUnit&, int) {}
void QuestWorld::heroQuestDone() {}
void QuestWorld::showQuestDisplay(const QuestSite&, bool) {}

}  // namespace rules
