#pragma once
// Journeys over the campaign map: the hero's marker glides to a linked location, the journey costs
// days, and an ambush met on the way stops the marker half way and offers a battle with an allied
// race. Also the battle dialog of a location's battle row, which pays the battle's cost and starts
// it, and the list of allied races both dialogs offer.
#include <cstdint>

#include "campaign/campaign.h"
#include "campaign/campaign_rules.h"
#include "ui/interface_event.h"

namespace campaign {

// Windows and controls.
constexpr int kAmbushScreen = 368;
constexpr int kAmbushFightButton = 405;
constexpr int kRaceChoiceButton = 381;
constexpr int kAmbushDraw = 21544;
constexpr int kBattleDialogScreen = 366;
constexpr int kBattleFightButton = 367;
constexpr int kBattleCancelButton = 368;
constexpr int kBattleTitleLabel = 12093;
constexpr int kBattleDialogDraw = 21541;
constexpr int kTravelMs = 1000, kAmbushTravelMs = 500;

// The name of race 0-23 (interface strings 277, 278 and 349); empty outside.
const char* campaignRaceName(int race);

// The allied races offered: the hero's race first, then every other race 0-19 of attitude
// category 0 in increasing number; -1 fills the rest.
struct AmbushRaceList {
    int16_t races[kCampaignRaces] = {};
    int16_t chosen = 0;
};
AmbushRaceList buildAllyRaceList(int heroRace);

// The journey in progress.
struct TravelState {
    int16_t from = -1;
    int16_t to = -1;
    LocationAction row;
    AmbushRoll ambush;
    CampaignAmbush ambushRecord;
    bool active = false;
};
const TravelState& travelState();
const AmbushRaceList& ambushRaceList();

// The midpoint of two map points per axis: the smaller plus half the difference.
void journeyMidpoint(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t& x, int32_t& y);

void travelToLocation(int location, int row);
void startTravel(int location, int row);
void arriveAtLocation();
void openAmbushDialog();
void startAmbushBattle();
int ambushDialogEvents(ui::InterfaceEvent& event);

// The battle dialog of a location's battle row.
void openBattleDialog(int location, const char* actionCode);
void payAndStartBattle();
int battleDialogEvents(ui::InterfaceEvent& event);
const AmbushRaceList& battleRaceList();
int battleDialogRating();

// Painters (custom draws 21544, 21541).
void drawAmbushDialog();
void drawBattleDialog();
void installCampaignTravelScreens();

}  // namespace campaign
