#pragma once
// Production planning of a computer player: the option tables that describe its race's units,
// buildings and research and how they depend on each other, the production orders, the wish
// list ordered by priority, the wanted building counts, the tower site, the worker counters and
// the pacing of each kind of production by the side's income and difficulty (`replan`).
//
// The planner decides what a `ComputerPlayer` produces; the player owns one
// (made by `makeProductionPlanner`, race_variants.h), sets `turnTime` and the other turn values
// before each planning step, and keeps the resource sites up to date. The race variants replace
// `replan`.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rules/type_code.h"

namespace ai {

class AiSettings;
class AiSettingsStore;

using rules::TypeCode;

// Room for the option tables of either revision; unitOptionLimit() and the others below give the
// running revision's sizes.
constexpr int kMaxUnitOptions = 40;
constexpr int kMaxBuildingOptions = 36;
constexpr int kMaxResearchOptions = 46;
constexpr int kWishSlots = 60;
constexpr int kKeepLevels = 5;
constexpr int kMaxKeepPositions = 20;
constexpr int kPlannedTowers = 10;
constexpr int kTowerPositions = 146;
constexpr int kConstructionTiers = 2;
constexpr int kConstructionCodes = 9;
constexpr int kMaxLevelFamilies = 5;
constexpr int kBuildingRoleCount = 330;
constexpr int kResourceKinds = 4;
constexpr int kReplanInterval = 15000;

// The revision's sizes of the three option tables: 36/36/46, or 40/30/40 in the earlier one.
int unitOptionLimit();
int buildingOptionLimit();
int researchOptionLimit();

// Category bits of a wish.
enum WishCategory : uint16_t {
    kWishUnits = 1,
    kWishResearch = 2,
    kWishUnitNeeds = 4,
    kWishResearchNeeds = 8,
    kWishBuildings = 16,
    kWishTowers = 32,
    kWishWorkers = 64,
};

// The level digit of a code's fourth letter ('0'-'9'), or -1 when it is not a digit.
int levelDigit(TypeCode code);
// What a code costs the side in the four resources, with no source type; zeros when it has none.
void typeCostFor(TypeCode code, int side, int16_t out[kResourceKinds]);

struct TilePos {
    int16_t x = -1;
    int16_t y = -1;
    bool operator==(const TilePos&) const = default;
};

// A resource building of the map as the player sees it.
struct ResourceSite {
    int16_t id = -1;
    int16_t x = 0, y = 0;       // tile
    uint8_t kind = 0;           // resource kind 0-3
    uint8_t owned = 0;          // the building belongs to the player's side
    uint8_t level = 0;          // the code's last character minus '/': digit 0 gives 1
    uint8_t workers = 0;        // units inside; 8 when depleted
    uint8_t carriersSent = 0;
    uint8_t farFromKeeps = 0;
    uint8_t depleted = 0;
};

struct UnitOption {
    TypeCode code = 0;
    int16_t position = 0;      // the code's dependency row
    int16_t weight = 0;        // -1: excluded
    int16_t bonusWeight = 0;
    uint8_t enabled = 0;
    int16_t ordered = 0;
    int16_t owned = 0;
    int32_t lastOrder = 0;
    int32_t interval = -1;     // ms; -1 unset
    uint8_t inUse = 0;
    int16_t value = 50;
};

struct BuildingOption {
    TypeCode code = 0;
    int16_t position = 0;
    int16_t owned = 0;         // a building of level n counts for levels 0-n
    int16_t underWay = 0;
    int16_t wanted = -1;       // -1: none
    uint8_t available = 0;
    int32_t lastOrder = 0;
    int32_t interval = -1;
    uint8_t inUse = 0;
    int16_t value = 50;
    uint8_t neededByUnit[kMaxUnitOptions] = {};
    uint8_t neededByResearch[kMaxResearchOptions] = {};
    uint8_t producesUnit[kMaxUnitOptions] = {};
    uint8_t constructible = 0;
};

struct ResearchOption {
    TypeCode code = 0;
    int16_t position = 0;
    uint8_t inUse = 0;
    int16_t weight = 0;
    uint8_t researched = 0;
    uint8_t underWay = 0;
    uint8_t researchable = 0;
    int32_t lastOrder = 0;
    int32_t interval = -1;
    uint8_t neededByUnit[kMaxUnitOptions] = {};
    uint8_t neededByResearch[kMaxResearchOptions] = {};
};

// The towers the tower site keeps its distance from: the first 146 positions are kept, and every
// tower noted is counted.
struct TowerPositions {
    TilePos tiles[kTowerPositions];
    int stored = 0;
    int counted = 0;
    void note(TilePos tile) {
        if (stored < kTowerPositions) tiles[stored++] = tile;
        ++counted;
    }
};

// What a building type is to the player's race.
struct BuildingTypeRole {
    uint8_t keepLevel = 0;      // keep level + 2 for a keep
    uint8_t producesUnits = 0;  // 3 when its production slots offer a unit
    uint8_t producesOther = 0;  // 3 when they offer anything else
    uint8_t tower = 0;          // 3 for a tower
    uint8_t resource = 0;       // level digit + 1 for a resource building, 5 for a fixed role
};

struct ProductionWish {
    TypeCode code = 0;
    int16_t priority = 0;
    int16_t firstPriority = 0;
    int16_t cost[kResourceKinds] = {};
    uint16_t category = 0;
    int16_t bonus = 0;
    uint8_t active = 0;         // a request for it is being carried out
    int16_t next = -1;          // the slot of the next wish in the list, -1 at the end
    uint8_t used = 0;
};

class ProductionPlanner {
public:
    // Fills the tables for the side (its race from its player header). `store` may be null (no
    // settings: the neutral side).
    ProductionPlanner(int side, AiSettingsStore* store);
    virtual ~ProductionPlanner();
    ProductionPlanner(const ProductionPlanner&) = delete;
    ProductionPlanner& operator=(const ProductionPlanner&) = delete;

    // The operations a race may replace.
    virtual void refreshUnitOptions();
    virtual void refreshResearchOptions();
    virtual void refreshBuildingOptions();
    virtual void applyUnitWeights();
    virtual void applyResearchWeights();
    virtual void replan();
    virtual void decideProduction();

    // Construction and orders.
    void fillOptionTables();
    void computeProductionOrder();

    // Each turn.
    void countKeeps();
    // The counters from `resourceSites` (refreshed by the player first) and `keepPositions`.
    void countResourceWorkers();
    void chooseTowerSite();
    void addPlannedTower(int x, int y);
    void removePlannedTower(int x, int y);
    void computeBuildingTargets();

    // Wishes.
    void addWish(TypeCode code, int priority, const int16_t cost[kResourceKinds], uint16_t category);
    // addWish, except for a wish that already carries the category. The turn's steps that choose
    // a research, a building, a tower or a need again every turn use it: renewing their own
    // standing wish would stamp its pace clock every turn and it would never come due.
    void addWishOnce(TypeCode code, int priority, const int16_t cost[kResourceKinds], uint16_t category) {
        const ProductionWish* wish = findWish(code);
        if (!wish || !(wish->category & category)) addWish(code, priority, cost, category);
    }
    void removeWish(TypeCode code);
    void markWishTime(TypeCode code, bool started);
    void setWishBonus(TypeCode code, int value);
    void setWishPriority(TypeCode code, int priority, bool markChanged);
    void setWishActive(TypeCode code);
    void clearWishActive(TypeCode code);
    bool hasWish(TypeCode code) const;
    TypeCode wishOfCategory(uint16_t bits) const;
    bool wishCategoryActive(uint16_t bits) const;
    ProductionWish* findWish(TypeCode code);
    const ProductionWish* findWish(TypeCode code) const;
    // The wishes in list order.
    std::vector<const ProductionWish*> wishList() const;

    bool canAfford(const int16_t cost[kResourceKinds]) const;
    bool paceAllows(TypeCode code);
    void stampProduced(TypeCode code);
    int gathererCapacity(int kind) const;
    int paceFactor(uint16_t bits);

    // Replanning's parts; the race variants build their own replan from them.
    void computeResourceNeeds();
    void paceWishes();
    void paceCategory(uint16_t bits);
    // The interval one wish of a paced category asks for, from the category's totals, its pace
    // factor and the gatherer capacities; the chain races replace it.
    virtual int32_t wishInterval(const ProductionWish& wish, uint16_t bits, const int64_t totals[kResourceKinds],
                                 int64_t factor, const int gatherers[kResourceKinds]);
    // Runs when a category has been paced; nothing more in the base.
    virtual void categoryPaced(uint16_t /*bits*/) {}
    // The wish's ratio-based interval as paceCategory computes it, 64-bit and clamped to the
    // 32-bit range.
    static int32_t paceInterval(const int64_t totals[kResourceKinds], const int16_t cost[kResourceKinds],
                                int64_t factor, const int capacity[kResourceKinds], int priority);
    // Stores an interval on the option of a code when its interval is 0 or larger.
    void offerInterval(TypeCode code, int32_t interval);
    int32_t* intervalOf(TypeCode code);

    // Lookups.
    int unitOptionIndex(TypeCode code) const;
    int buildingOptionIndex(TypeCode code) const;
    int researchOptionIndex(TypeCode code) const;
    TypeCode producingBuilding(TypeCode code) const;
    bool canUpgrade(int position) const;

    int side() const { return side_; }
    int race() const;
    int difficulty() const;
    // The slot's settings (re-read through the store with `personalityPath`), or null.
    const AiSettings* settings();
    AiSettingsStore* settingsStore() const { return store_; }

    // Turn values the player sets.
    int32_t turnTime = 0;
    std::string personalityPath;  // at most 260 characters
    int16_t personalityRoll = 1;  // 1d100 at construction, the per-machine generator
    uint8_t onceOnlyBuilt = 0;
    std::vector<ResourceSite> resourceSites;  // head first
    TilePos keepPositions[kMaxKeepPositions];
    int keepPositionCount = 0;
    TilePos towerSite;
    TilePos plannedTowers[kPlannedTowers];
    int16_t wantedUnit = -1;
    // Runs the request stage's merging of four workers; set by the player.
    std::function<void()> mergeFourUnits;

    // Resource counters per kind, rebuilt by countResourceWorkers.
    uint8_t siteWeight[kResourceKinds] = {};
    uint8_t capacity[kResourceKinds] = {};
    uint8_t workers[kResourceKinds] = {};

    // Option tables.
    UnitOption unitOptions[kMaxUnitOptions];
    BuildingOption buildingOptions[kMaxBuildingOptions];
    ResearchOption researchOptions[kMaxResearchOptions];
    int unitOptionCount = 0;
    int buildingOptionCount = 0;
    int researchOptionCount = 0;

    TypeCode constructionCodes[kConstructionTiers][kConstructionCodes + 1] = {};  // -1 after the last
    TypeCode keepCodes[kKeepLevels] = {};  // -1 when absent
    int16_t keepPosition = -1;             // keep level 0's building option
    int16_t workerPosition = -1;
    TypeCode workerCode = static_cast<TypeCode>(-1);
    BuildingTypeRole buildingRoles[kBuildingRoleCount];

    int16_t unitNeedOrder[kMaxUnitOptions + 1] = {};
    int16_t unitProductionOrder[kMaxUnitOptions + 1] = {};
    int16_t researchOrder[kMaxResearchOptions + 1] = {};

    ProductionWish wishSlots[kWishSlots];
    int16_t wishHead = -1;
    uint8_t wishesChanged = 1;
    int16_t resourceNeed[kResourceKinds] = {};

    // The order in which replanning paces the categories.
    static constexpr uint16_t kPaceOrder[7] = {kWishWorkers, kWishTowers, kWishUnits, kWishResearch,
                                               kWishUnitNeeds, kWishResearchNeeds, kWishBuildings};

protected:
    void linkRequirements();
    void forEachRequirement(TypeCode code, const std::function<void(TypeCode)>& visit) const;
    void markFamilyProduces(TypeCode building, int unit);
    // The needs of a code for a unit option (forUnit) or a research option.
    void markNeeds(TypeCode code, int index, bool forUnit, std::vector<TypeCode>& visited);
    void resetWishedIntervals();
    void smoothLevelTargets(int64_t p[], int64_t total[], bool active[]) const;
    // Steps of decideProduction: more or higher buildings, towers, and the needs of the wanted
    // units (or of research).
    void decideBuildings(bool withSettings);
    void decideTowers(bool withSettings);
    void decideNeeds(bool withSettings, bool forResearch);

    int side_;
    AiSettingsStore* store_;
};

}  // namespace ai
