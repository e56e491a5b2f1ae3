// Placeholder: journeys, ambushes and the battle dialog are being built.
#include "campaign/campaign_travel.h"

namespace campaign {

const char* campaignRaceName(int) { return ""; }
AmbushRaceList buildAllyRaceList(int heroRace) {
    AmbushRaceList list;
    for (int16_t& r : list.races) r = -1;
    list.races[0] = static_cast<int16_t>(heroRace);
    return list;
}
const TravelState& travelState() {
    static TravelState state;
    return state;
}
const AmbushRaceList& ambushRaceList() {
    static AmbushRaceList list;
    return list;
}
void journeyMidpoint(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t& x, int32_t& y) {
    x = (ax < bx ? ax : bx) + (ax < bx ? bx - ax : ax - bx) / 2;
    y = (ay < by ? ay : by) + (ay < by ? by - ay : ay - by) / 2;
}
void travelToLocation(int, int) {}
void startTravel(int, int) {}
void arriveAtLocation() {}
void openAmbushDialog() {}
void startAmbushBattle() {}
int ambushDialogEvents(ui::InterfaceEvent&) { return 1; }
void openBattleDialog(int, const char*) {}
void payAndStartBattle() {}
int battleDialogEvents(ui::InterfaceEvent&) { return 1; }
const AmbushRaceList& battleRaceList() { return ambushRaceList(); }
int battleDialogRating() { return 0; }
void drawAmbushDialog() {}
void drawBattleDialog() {}
void installCampaignTravelScreens() {}

}  // namespace campaign
