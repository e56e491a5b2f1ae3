#pragma once
// The targets of the army groups: per enemy side a table of scored candidates, and a table of the
// resource sites of every side not allied with the owner for the conversion groups. A table is
// rebuilt at most every 15 seconds however many groups ask; between rebuilds the groups score the
// cached entries, looking each object up again by id, and add their own terms (distance,
// strength, role, present target, a random share) when they choose (army_group_list.h).
#include <cstdint>

namespace world {
class GameObject;
}

namespace ai {

class ComputerPlayer;

constexpr int kTargetCategories = 8;  // 0-6 the sides, 7 the resource sites
constexpr int kResourceSiteCategory = 7;
constexpr int kCandidatesPerCategory = 200;
constexpr uint32_t kNeverBuilt = 0xFFFFFFFFu;
constexpr int32_t kCandidateLifeMs = 15000;

struct TargetCandidate {
    int16_t defence = 0;  // 32-bit estimate clamped to 32767
    int16_t score = 0;
    int16_t x = 0, y = 0;
    int16_t objectId = -1;
    uint8_t economyFlag = 0;
    uint8_t groupsOnIt = 0;
};

// The worth of an object as a target (0 for a missing, dead or map-less one), from the owner's
// point of view. `buildings`: the object's side still has a building, so its units score 0.
// Clamped to 32767.
int32_t scoreTargetCandidate(const ComputerPlayer& owner, const world::GameObject* object, bool buildings);
// The worth of a resource site: the owner's need of the resource (0-3) halved, shifted left by
// the digit (modulo 32), plus 10; another resource number stands for the need itself, unhalved.
int32_t resourceSiteValue(const ComputerPlayer& owner, int resource, int digit);
// Whether a group keeps its present target reached at `cost` (-1 not reached): a hero group keeps
// a building below (heroTargetPercent + 25) percent of half its strength, any other group any
// target below half its strength.
bool keepsPresentTarget(bool hero, bool building, int cost, int strength, int heroTargetPercent);
// The building's travel cost from the last reach marking; -1 not reached. Units count 0.
int reachCost(const world::GameObject& object);
// Marks the travel cost of every building of every side from the tile's region for ground
// movement weighted by the side's threat; false when the tile has no region of size class 1.
bool markReachCosts(int tileX, int tileY, int side);

}  // namespace ai
