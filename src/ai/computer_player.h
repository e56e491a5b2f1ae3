#pragma once
// A computer player: plays one side on the host. Its turn looks at the world, picks the side it
// fights, keeps a roster of its own objects, plans production (its planner, one variant per
// race), defends its home, calls its hero back when in danger, converts around its keeps and may
// resign. The neutral side and sides of difficulty 8 play a passive turn: no production, three
// targets on the enemy's side and idle units sent at them.
//
// The turn acts on the side's objects through the world's order, production and conversion
// operations; of its own it sends only the resignation (540). Its rolls come from this
// machine's own generator, as only the host runs turns.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/production_planner.h"
#include "ai/production_requests.h"
#include "platform/threads.h"

namespace world {
class GameObject;
class Unit;
}  // namespace world

namespace ai {

class ArmyGroupList;
class ComputerPlayerSet;
struct ProductionRequest;

constexpr int kGrudgeLimit = 10000;
constexpr int kPassiveDifficulty = 8;
constexpr int32_t kReplanPeriod = 15000;
constexpr int kRosterIdLimit = 14000;
constexpr int kHomeGuardRadius = 30;
constexpr int kHomeDefenceReach = 35;
constexpr int kNoEnemyScore = -1000;

// One own unit or building of the roster.
struct RosterEntry {
    int16_t id = -1;
    uint32_t code = 0;                       // refreshed each turn
    ProductionRequest* request = nullptr;    // the entry's open request, none
    int16_t groupSlot = -1;                  // army group slot, -1 none
    uint8_t reserved = 0;
};

// The enemy-choice tables: base score by own difficulty against a human side (H) and by the
// difficulty of a computer side (C); difficulties outside 0-7 take the "other" value 0.
int humanSideBase(int difficulty);
int computerSideBase(int difficulty);
// The shift of the grudge part against a computer side by own difficulty (2 for 0, 8 and others).
int grudgeShift(int difficulty);

// The parts of the score of a side as the enemy: the base by difficulty, the grudge part, the
// rivalry table's value, the nearness of the start tiles; the total is at least 1.
struct EnemyScore {
    int base = 0;
    int32_t grudgePart = 0;
    int rivalry = 0;
    int distancePart = 0;
    int64_t total = 0;
};

struct TilePoint {
    int x = -1;
    int y = -1;
    bool operator==(const TilePoint&) const = default;
};

class ComputerPlayer {
public:
    ComputerPlayer(int side, std::unique_ptr<ProductionPlanner> planner, ComputerPlayerSet* set);
    virtual ~ComputerPlayer();
    ComputerPlayer(const ComputerPlayer&) = delete;
    ComputerPlayer& operator=(const ComputerPlayer&) = delete;

    // The race's operations, carried out by the planner.
    void refreshUnitOptions() { planner_->refreshUnitOptions(); }
    void refreshResearchOptions() { planner_->refreshResearchOptions(); }
    void refreshBuildingOptions() { planner_->refreshBuildingOptions(); }
    void applyUnitWeights() { planner_->applyUnitWeights(); }
    void applyResearchWeights() { planner_->applyResearchWeights(); }
    void replan() { planner_->replan(); }
    void decideProduction() { planner_->decideProduction(); }

    void takeComputerTurn();
    void addGrudge(int damage, int attackerSide);
    TilePoint findConversionSpot(int32_t targetId, int radius, int32_t unitId) const;
    int32_t defenceAround(const world::GameObject& object, int mode) const;
    int32_t threatAround(int x, int y) const;
    bool shouldResign(bool alliesMustAgree) const;

    // The turn's steps.
    void chooseEnemy();
    EnemyScore enemyScore(int otherSide) const;
    void choosePassiveTargets();
    void sendIdleUnitsAtTargets();
    void defendHome();
    void guardHero();
    void syncRoster();
    void startConversions();
    void collectResourceSites();
    void refreshResourceSites();

    int side() const { return side_; }
    int difficulty() const;
    bool passive() const;
    ComputerPlayerSet* set() const { return set_; }
    ProductionPlanner& planner() { return *planner_; }
    const ProductionPlanner& planner() const { return *planner_; }

    int16_t mainEnemy = -1;
    std::array<int32_t, 7> grudge{};
    std::vector<RosterEntry> roster;  // head first
    RequestList requests;             // the open tasks, newest first
    std::array<int32_t, 3> passiveTargets{-1, -1, -1};  // ground, air, water
    int16_t homeX = -1, homeY = -1;
    uint8_t firstTurn = 1;
    int32_t nextReplan = 0;
    uint8_t constructionStarted = 0;
    uint8_t heroCalledHome = 0;
    uint8_t hasConverter = 1;
    uint8_t keepConstruction = 0;
    // Turns taken (each call past the guard) and replans run: the demo run's figures.
    int32_t turnsTaken = 0;
    int32_t replansRun = 0;
    // The army groups, made with the player (not part of the saved state).
    std::unique_ptr<ArmyGroupList> armyGroups;

private:
    int side_;
    std::unique_ptr<ProductionPlanner> planner_;
    ComputerPlayerSet* set_;
    platform::RecursiveMutex mutex_;
};

}  // namespace ai
