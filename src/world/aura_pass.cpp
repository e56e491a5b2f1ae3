/*
 * Ages diseases and status countdowns, then lets heroes inspire and aura units weaken the units
 * near them. updateAuraPass thins out the calls, and runAuraPass builds a fresh AuraPass, so the
 * side flags, the host flag and the skill 109 total are read once and hold for the whole pass. The
 * pass first gathers its sources into per-side lists kept in the registry and only then visits the
 * units. That order matters, because a unit of the first side is already tested against the
 * sources of later sides. Sides out of the game neither give sources nor are visited.
 */
#include "world/aura_pass.h"

#include <algorithm>
#include <cstdlib>

#include "core/game_clock.h"
#include "game/game_setup.h"
#include "world/figures/figure.h"
#include "world/game_services.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_conditions.h"
#include "world/unit_figure.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace world {

namespace {

// A player side whose header is active, or the neutral side.
bool sideInGame(int side) { return side == kNeutralSide || game::playerHeader(side).active != 0; }

// The kind test has to come first, since the cast to Unit relies on it. Units without a figure are
// passed over like dead ones.
bool livingUnit(const GameObject* object) {
    if (object->kind != kUnit || !object->figure) return false;
    const Unit& unit = static_cast<const Unit&>(*object);
    return !unit.isDead() && unit.hitPoints() > 0;
}

void refresh(Unit& unit) {
    if (UnitFigure* body = unit.unitFigure()) body->refreshFigure();
}

// The heroes' total of skill 109 over the player sides in the game.
int skill109Sum(UnitServices& services) {
    int sum = 0;
    for (int side = 0; side < kNeutralSide; ++side)
        if (sideInGame(side)) sum += services.heroSkill(side, 109);
    return sum;
}

class AuraPass {
public:
    explicit AuraPass(ObjectRegistry& registry)
        : registry_(registry), services_(unitServices()), host_(isHost()) {
        for (int side = 0; side < kSideCount; ++side) inGame_[side] = sideInGame(side);
        skill109_ = skill109Sum(services_);
        // Upper limit for disease severity: a skill total of 25 gives 35, and from 90 on it stays
        // at 100.
        cap_ = std::min(100, 10 + skill109_);
    }

    void run() {
        gatherSources();
        for (int side = 0; side < kSideCount; ++side) {
            if (!inGame_[side]) continue;
            for (GameObject* object = registry_.sideList(side); object;) {
                // The successor is read before the visit, so the walk can go on even if passUnit
                // takes the unit out of the side list.
                GameObject* next = object->sideNext;
                if (livingUnit(object)) passUnit(static_cast<Unit&>(*object));
                object = next;
            }
        }
    }

private:
    // Each living unit gives at most one source: a hero its inspiration, an aura unit its aura.
    void gatherSources() {
        // The nodes belong to the registry and outlive this object, so those of the last pass are
        // given back before new ones are taken.
        registry_.freeAuraSources();
        for (int side = 0; side < kSideCount; ++side) {
            if (!inGame_[side]) continue;
            for (GameObject* object = registry_.sideList(side); object; object = object->sideNext) {
                if (!livingUnit(object)) continue;
                const Unit& unit = static_cast<const Unit&>(*object);
                // The high byte is the kind and the low byte the strength: 0x0232 is kind 2 with
                // strength 50. A hero counts as kind 0 whatever its special attack holds.
                const int kind = unit.isHero() ? 0 : unit.stats.specialAttack >> 8;
                if (!unit.isHero() && (kind < 1 || kind > 4)) continue;
                AuraNode* node = registry_.takeAuraNode();
                if (!node) break;  // none left: the side's other units give none
                node->kind = static_cast<uint8_t>(kind);
                node->x = unit.tileX();
                node->y = unit.tileY();
                const int radius = kind == 0 ? inspirationRadius(unit) : hostileAuraRadius(unit);
                node->radius = static_cast<uint8_t>(std::clamp(radius, 0, kMaxAuraRadius));
                node->strength = static_cast<uint8_t>(kind == 0 ? 0 : unit.stats.specialAttack & 0xFF);
                const int list = kind == 0 ? kAuraInspiring : kAuraHostile;
                node->next = registry_.auraSources[side][list];
                registry_.auraSources[side][list] = node;
            }
        }
    }

    // The checks against 20 keep the table indices in range and must run before the lookup. The
    // comparison is strict: with radius 4, a table distance of 3 is reached and one of 4 is not.
    bool reaches(const AuraNode& node, const Unit& unit) const {
        const int dx = std::abs(unit.tileX() - node.x), dy = std::abs(unit.tileY() - node.y);
        return dx < 20 && dy < 20 && registry_.distance[dx][dy] < node.radius;
    }

    // Countdowns run before the aura tests, so a unit whose condition ends in this pass can be
    // inspired or tested again at once. Heroes take part only in the countdowns and in disease.
    void passUnit(Unit& unit) {
        worsenDisease(unit);
        if (unit.auraTimer > 0 && --unit.auraTimer == 0) {
            // Noted before the condition is cleared, because only a unit coming out of panic drops
            // its orders.
            const bool panicked = unit.stats.condition == kConditionPanic;
            unit.stats.condition = 0;
            if (panicked && !unit.isDead()) unit.dropOrders();
            unit.dirty = 1;
            refresh(unit);
        }
        if (unit.inspireTimer > 0 && --unit.inspireTimer == 0) {
            unit.inspired = 0;
            unit.dirty = 1;
            refresh(unit);
        }
        if (unit.isHero()) return;
        if (host_)
            for (int side = 0; side < kSideCount; ++side)
                if (inGame_[side] && !friendly(unit, side)) faceHostileAuras(unit, side);
        inspire(unit);
    }

    // Passes between two steps grow with resistance and shrink with skill 109: resistance 10 and
    // skill 4 give 2 * 6 + 5 = 17. When the skill is far above the resistance the limit falls
    // below 1 and severity rises on each pass until the cap.
    void worsenDisease(Unit& unit) {
        if (!unit.diseased) return;
        ++unit.diseaseCounter;
        if (unit.diseaseCounter < 2 * (unit.resistanceValue(1) - skill109_) + 5) return;
        if (unit.diseaseSeverity < cap_) ++unit.diseaseSeverity;
        unit.diseaseCounter = 0;
        unit.dirty = 1;
    }

    static bool friendly(const Unit& unit, int side) { return side == unit.side || sidesAllied(unit.side, side); }

    // Inspiration by any hero of the unit's own or an allied side; leaving every hero's reach
    // starts the countdown of the side hero's duration. A hostile status keeps every hero out
    // of reach.
    void inspire(Unit& unit) {
        bool near = false;
        const bool open = (unit.stats.condition & kConditionHostile) == 0;
        for (int side = 0; side < kSideCount && open && !near; ++side) {
            if (!inGame_[side] || !friendly(unit, side)) continue;
            for (const AuraNode* node = registry_.auraSources[side][kAuraInspiring]; node && !near; node = node->next)
                near = reaches(*node, unit);
        }
        if (near) {
            // Inspired with no countdown running means the unit was already in reach, so nothing
            // needs sending. A unit that comes back during its countdown has the timer cleared and
            // is marked dirty.
            const bool steady = unit.inspired && unit.inspireTimer == 0;
            if (!unit.inspired || unit.inspireLevel < kInspiredLevel) {
                unit.inspired = 1;
                unit.inspireLevel = kInspiredLevel;
            }
            if (!steady) {
                unit.inspireTimer = 0;
                unit.dirty = 1;
            }
        } else if (unit.inspired && unit.inspireTimer == 0) {
            const Unit* hero = registry_.sideHero[unit.side];
            // At least 1, because a timer of 0 on an inspired unit means that no countdown runs,
            // and the inspiration would not wear off.
            unit.inspireTimer = static_cast<int16_t>(std::max(1, inspirationDuration(hero ? *hero : unit)));
        }
    }

    void faceHostileAuras(Unit& unit, int side) {
        for (const AuraNode* node = registry_.auraSources[side][kAuraHostile]; node; node = node->next) {
            // The first aura that leaves a condition ends the search. A resisted roll leaves one
            // too, so the unit is spared further rolls until that status runs out after
            // kResistedPasses.
            if (unit.stats.condition != 0) return;
            if (reaches(*node, unit)) checkHostile(unit, *node);
        }
    }

    void checkHostile(Unit& unit, const AuraNode& node) {
        const int kind = node.kind;
        const int own = unit.stats.specialAttack >> 8;
        if (own == kind || own == 2) return;  // its own kind, and a panic aura withstands every kind
        const int answer = services_.conditionResistance(unit, kind);
        if (answer & 1) return;
        // With a chance of 30, rolls of 31 and more are resisted.
        if (services_.localRoll(1, 100) > conditionChance(unit, answer, node.strength)) {
            unit.stats.condition = kConditionResisted;
            unit.auraTimer = kResistedPasses;
        } else {
            setHostileCondition(unit, kind, answer);
        }
        sendConditionState(unit);
    }

    ObjectRegistry& registry_;
    UnitServices& services_;
    bool host_;
    bool inGame_[kSideCount] = {};
    int skill109_ = 0;
    int cap_ = 0;
};

}  // namespace

int inspirationRadius(const Unit&) { return kInspirationRadius; }
int hostileAuraRadius(const Unit&) { return kHostileAuraRadius; }
int inspirationDuration(const Unit&) { return kInspirationPasses; }

void runAuraPass(WorldState& world) { AuraPass(world.registry()).run(); }

void updateAuraPass(WorldState& world) {
    ObjectRegistry& registry = world.registry();
    if (++registry.auraPassCalls < kAuraPassInterval) return;
    // The counter restarts before the pause check, so a pass that falls due during a pause is
    // dropped and not made up for afterwards.
    registry.auraPassCalls = 0;
    if (!unitServices().gameRunning() || core::gameClock().speed <= 0) return;
    runAuraPass(world);
}

}  // namespace world
