#pragma once
// What the campaign rules' files share: bounds for the indexes and counts that the data files gave.
#include <algorithm>

#include "campaign/campaign.h"

namespace campaign {

// A count read from the data, held to its table's room.
inline int boundedCount(int count, int room) { return std::clamp(count, 0, room); }

inline bool isLocation(int location) { return location >= 0 && location < boundedCount(campaignState().locationCount, kMaxLocations); }
inline bool isAction(int action) { return action >= 0 && action < boundedCount(campaignState().actionCount, kMaxActions); }
inline bool isAmbush(int ambush) { return ambush >= 0 && ambush < boundedCount(campaignState().ambushCount, kMaxAmbushes); }
inline bool isCampaignMap(int map) { return map >= 0 && map < boundedCount(campaignState().mapCount, kMaxMaps); }
inline bool isRatedRace(int race) { return race >= 0 && race < kCampaignRaces; }

// Every condition of a list passes at the location.
bool allConditionsPass(int location, const CampaignCondition* conditions, int count);

}  // namespace campaign
