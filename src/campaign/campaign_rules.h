#pragma once
// The rules that read and change the campaign while the hero moves over the campaign map: shown and
// reachable locations, the action menu, conditions and effects, diplomacy, rewards, the date,
// ambushes, companions, bonuses, the pending battle's end, a battle's rating and hints. Every
// change of state is saved (`saveCampaignProgress`), except by runCampaignAction, whose caller saves.
#include <cstdint>

#include "campaign/campaign.h"

namespace campaign {

// Locations.
void setCurrentLocation(int location, bool reveal);
void revealLocationAndNeighbours(int location);
bool locationEntryAllowed(int location);
bool isLocationShown(int location);
// 0 current; 1 shown, linked to the current one and enterable; 2 shown otherwise; 3 not shown.
int locationStanding(int location);
int countLocationTexts(int location);
// The link from one location to another: its text (null without a link), days (0) and route (true).
const char* linkText(int from, int to);
int linkTravelTime(int from, int to);
bool isLandRoute(int from, int to);
int findLocationAt(int32_t x, int32_t y, int32_t distance, bool shownOnly);
const char* currentLocationName();

// The date.
void advanceCampaignDate(int days);
int campaignYear();
int campaignDayOfYear();

// Conditions and effects.
bool testCampaignCondition(int location, const CampaignCondition& condition);
bool applyCampaignEffect(int location, bool won, const CampaignCondition& condition);

// The action menu of a location.
int countLocationActions(int location);
bool getLocationAction(int location, int row, LocationAction& out);

// Runs an action (answer: won for a battle, the option for a choice); the last experience reward.
int runCampaignAction(const CampaignAction& action, int answer);
// The pending battle becomes action `action` (its code) at `location` (nothing is saved).
void setPendingAction(int action, const char* code, int location);
// Finishes the pending battle with the outcome and saves; the experience reward it gave.
int finishPendingAction(bool won);
// The reward message once, then the empty text.
const char* takeRewardMessage();

// Diplomacy and options.
int raceAttitudeCategory(int race);
// Stores the four options and the "CampaignDifficulty" setting the units' hit points read.
void setCampaignOptions(int scrollSpeed, int difficulty, int dialogSounds, int resolution);

// The ambush a journey meets: its position in the list of location `out.listLocation`, or -1.
struct AmbushRoll {
    int16_t ambush = -1;
    int16_t from = -1;
    int16_t listLocation = -1;
    int16_t to = -1;
};
int rollAmbush(int from, int to, AmbushRoll& out);

// Companions: two slots of mercenary table rows, -1 empty.
int countCampaignCompanions();
bool hasFreeCompanionSlot();
bool isCampaignCompanion(int mercenary);
int campaignCompanion(int slot);
void setCampaignCompanion(int value, bool clear);

// The owned bonuses of a kind: sub 0 sums their values, otherwise the levels of those whose value
// is sub.
int32_t campaignBonusTotal(int kind, int sub);

// The opponents' strength 0-5 for a hero playing the race.
int16_t opponentStrength(int race);
// A battle action's rating 0-5 (0 for other actions).
int rateCampaignBattle(const CampaignAction& action, int heroRace);

// The hint for a level: true when a hint's condition passed (text holds its text).
bool loadCampaignHint(int level, char* text, int textSize, int& count);
// The same from a hints file at that path.
bool readCampaignHint(const char* path, int level, char* text, int textSize, int& count);

}  // namespace campaign
