// The quest rules' default answers: the quest window of the interface, nothing else yet.
#include "rules/quests.h"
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
void QuestWorld::dropItem(int, int, int) {}
void QuestWorld::sendResearch(TypeCode, int, int, int) {}
void QuestWorld::gainExperience(const QuestUnit&, int) {}
void QuestWorld::heroQuestDone() {}
void QuestWorld::showQuestDisplay(const QuestSite&, bool) {}

}  // namespace rules
