// The automatic target search, the attack distance, flight and stepping aside, and the
// conversion of the buildings around a tile.
#include "world/target_search.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/byte_io.h"
#include "rules/type_code.h"
#include "rules/type_records.h"
#include "world/figures/figure.h"
#include "world/movement_grid.h"
#include "world/path_class_table.h"
#include "world/unit.h"
#include "world/unit_order_helpers.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace world {

namespace {

// Chooses what a unit or shooting building goes for by scanning grid cells, and turns a unit's
// choice into an order. acquireTarget runs findTarget over a rectangle; each occupant found is
// treated as enemy, prey or capturable building and scored, and the highest score wins. The unit
// then attacks or flees, and one that finds nothing may step aside. Nothing is kept here between
// calls: the search leaves its result in the unit's automatic target fields and orders, and
// buildings change side through a command.
constexpr int kNoCellFound = 1000;
constexpr int kFarthestTarget = 25;   // tiles; a target farther away scores 0
constexpr int kNearTargets = 11;      // tiles within which nearer targets score higher
// At 21 a capture loses to an armed enemy within range, which scores at least 50, but beats an
// unarmed one that attacks no friend: at distance 1 that one gets 60 - 40 = 20.
constexpr int kCaptureScore = 21;     // a neutral building worth capturing
constexpr int kTutorialMode = 3;      // the game mode without captures
constexpr int kNoDamageGameType = 12;  // the game type in which "BMFL" takes no damage
constexpr int kMaxConverted = 8;
constexpr uint16_t kChangeSideCode = 260;
constexpr uint32_t kChangeSideLength = 19;
constexpr int kFleeSteps = 2;
constexpr int kFleeStride = 4;  // tiles per flight step
constexpr int kRetreatTries = 100;
constexpr int kEdgeMargin = 2;  // tiles a step aside keeps from the map's edges

// Tile steps of the eight directions (0 north, clockwise).
constexpr int kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

int chebyshev(int x0, int y0, int x1, int y1) { return std::max(std::abs(x1 - x0), std::abs(y1 - y0)); }

rules::TypeCode codeOf(const GameObject& object) { return object.figure ? object.figure->code : 0; }

const rules::BuildingType* buildingTypeOf(const GameObject& building) {
    return building.figure ? rules::findBuildingType(building.figure->code) : nullptr;
}

// The grid layers an attacker reaches, as bits: 1 the ground, 2 the second layer, 3 both; 0 for
// any other value of its type's target field.
int reachOf(const GameObject& attacker) {
    int value = 0;
    if (attacker.kind == kUnit) {
        const rules::ArmyType* type = static_cast<const Unit&>(attacker).armyType();
        value = type ? type->aiRole : 0;
    } else if (attacker.kind == kBuilding) {
        const rules::BuildingType* type = buildingTypeOf(attacker);
        value = type ? type->targetValue152 : 0;
    }
    // The value serves directly as the bit mask: 2 has only bit 1 set, so findTarget skips layer 0
    // and scans layer 1.
    return value >= 1 && value <= 3 ? value : 0;
}

// findTarget asks catchScore only for codes in this list, so a type given a preference there must
// be listed here too.
bool isCatcher(rules::TypeCode code) {
    return oneOf(code, {"AVHX", "ASCA", "ASGC", "AADE", "AMGX", "AVGX", "ABHX", "AMIX", "AVJX", "AMMX", "AOMX",
                        "AMNX", "AJRX"});
}

// What a catcher makes of a unit it does not fight: healers feed on creatures while hurt, the
// others herd or tame their own kind of creature; 0 when it wants nothing of it.
int catchScore(const Unit& catcher, const Unit& prey, UnitServices& services) {
    const rules::TypeCode code = codeOf(catcher);
    const rules::TypeCode preyCode = codeOf(prey);
    const bool healer = oneOf(code, {"AMIX", "AMGX", "AMMX", "AMNX"}) ||
                        (catcher.isHero() && services.heroHealsOnCreatures(catcher.side));
    const int missing = catcher.maxHitPoints(1) - catcher.hitPoints();
    // A hurt healer is settled in this branch: prey it cannot feed on scores 0, and the herding
    // rules below are tried only at full health.
    if (healer && missing > 0) {
        const bool feeds = code == rules::makeTypeCode("AMIX")
                               ? oneOf(preyCode, {"ACCA", "ACPE", "ACSE", "ACSH", "ACCO", "ACTU"})
                               : oneOf(preyCode, {"ACCA", "ACPE", "ACSE", "ACSH", "ACCO", "ACTU", "ACGO"});
        // The score grows with the wound up to 201: 100 missing points give 26, and 400 give 101,
        // more than the 100 of an AOSX target. The + 1 keeps a loss of 1 to 3 points above 0.
        return feeds ? std::min(missing / 4, 200) + 1 : 0;
    }
    if ((oneOf(code, {"ASCA"}) && oneOf(preyCode, {"ACCO"})) || (oneOf(code, {"ASGC"}) && oneOf(preyCode, {"AOSX"})) ||
        (oneOf(code, {"AOMX", "AJRX"}) && oneOf(preyCode, {"ACSH"})))
        return 1;
    if (oneOf(code, {"AADE", "AVGX", "AVHX", "AVJX"}) && oneOf(preyCode, {"ACSO"})) {
        const int bar = catcher.manaBar();
        // The emptier the bar, the higher the score: 0 gives 29, 6 gives 5, and from 7 on the
        // creature is left alone.
        return bar <= 6 ? 29 - 4 * bar : 0;
    }
    return 0;
}

// An object of another, unallied side that the searching side may strike.
bool isEnemyFor(int side, const GameObject& object, UnitServices& services) {
    if (object.side == side || services.allied(side, object.side) || object.lifeState == kLifeDead) return false;
    if (object.kind == kUnit) {
        const Unit& unit = static_cast<const Unit&>(object);
        if (unit.isCreature() || unit.inside || unit.concealed) return false;
    } else if (object.kind == kBuilding) {
        // Neutral buildings are left to isCapturable, which findTarget asks after this test.
        if (object.side == kNeutralSide) return false;
        if (side == services.localSide() && services.attacksEnded(object)) return false;
    } else {
        return false;
    }
    // A computer side may strike whatever passed the tests above; another side is held to tiles
    // the local player sees, so an object without a figure is no enemy for it.
    return services.isComputerSide(side) ||
           (object.figure && services.visibleToLocalPlayer(object.figure->tileX, object.figure->tileY));
}

// A neutral building whose type carries a value in its target field is worth taking.
bool isCapturable(const GameObject& object) {
    if (object.kind != kBuilding || object.side != kNeutralSide || object.lifeState == kLifeDead) return false;
    const rules::BuildingType* type = buildingTypeOf(object);
    return type && type->targetValue152 > 0;
}

// A tile a fleeing unit may run to: on the map, affordable for its movement layer, and free.
bool fleeTileOpen(const MovementGrid& grid, int x, int y, int moveLayer) {
    // The cell is tested first, so a tile off the map is refused before its path class is asked
    // for.
    const GridCell* cell = grid.cellAt(x, y, cellLayerOf(moveLayer));
    return cell && terrainCost(moveLayer, grid.pathClassAt(x, y)) <= kForbiddenCost && !(cell->flags & kCellOccupied);
}

int moveLayerOf(const Unit& unit) {
    const rules::ArmyType* type = unit.armyType();
    return type ? type->moveLayer : static_cast<int>(kMoveGround);
}

}  // namespace

// Type exclusions come first, then the fixed 100 for AOSX, which holds at any distance. Other
// targets get a base from the distance, 30 more when they are attacking a friend of the attacker,
// and 40 less when they have no attack. Within range the sum lies between 50 - 40 = 10 and 61 + 30
// = 91, so the cast to a byte loses nothing.
int targetScore(const GameObject& attacker, const GameObject& target) {
    UnitServices& services = unitServices();
    const rules::TypeCode code = codeOf(target);
    if (target.kind == kBuilding) {
        if (code == rules::makeTypeCode("BMFL") && services.gameType() == kNoDamageGameType) return 0;
        const char second = rules::typeCodeLetter(code, 1);
        if (second == 'L' || second == 'R' || second == 'S') return 0;
    }
    if (code == rules::makeTypeCode("AOSX")) return 100;
    if (!attacker.figure || !target.figure) return 0;
    const int d = chebyshev(attacker.figure->tileX, attacker.figure->tileY, target.figure->tileX, target.figure->tileY);
    if (d > kFarthestTarget) return 0;
    // The two halves meet at 50: distance 1 gives 60, 11 gives 50, and 12 to 25 all stay at 50.
    int score = d <= kNearTargets ? 61 - d : 50;
    if (target.kind == kUnit) {
        const GameObject* victim = static_cast<const Unit&>(target).attackTarget;
        if (victim && services.allied(attacker.side, victim->side)) score += 30;
    } else if (target.kind == kBuilding) {
        const GameObject* victim = services.heldTowerTarget(target);
        if (victim && victim->side == attacker.side) score += 30;
    }
    int16_t attack[3];
    target.attackRecord(attack, 1);
    if (attack[0] <= 0) score -= 40;
    return static_cast<uint8_t>(score);
}

// Scans rows, then columns, then layers, and replaces the best only on a strictly higher score, so
// a tie goes to the smallest y, then the smallest x, then the lower layer. An object covering
// several cells is met at each of them.
GameObject* findTarget(int side, int x0, int x1, int y0, int y1, GameObject& attacker, int32_t* scoreOut,
                       int minScore) {
    if (scoreOut) *scoreOut = 0;
    int16_t attack[3];
    attacker.attackRecord(attack, 1);
    const int reach = reachOf(attacker);
    if (attack[0] <= 0 || reach == 0) return nullptr;

    UnitServices& services = unitServices();
    const MovementGrid& grid = attacker.world().grid();
    const bool catcher = attacker.kind == kUnit && isCatcher(codeOf(attacker));
    // Only units of the local side are held back by fog; for them the scan skips buildings whose
    // figure was never seen.
    const bool unseenHidden =
        attacker.kind == kUnit && attacker.side == services.localSide() && services.fogOfWarOn();
    const bool captures = services.gameMode() != kTutorialMode;

    // Only a candidate that beats the best so far is taken, so nothing scoring 0 ever is.
    int best = minScore == 255 ? 0 : minScore;
    GameObject* chosen = nullptr;
    for (int y = std::max(y0, 0); y <= std::min(y1, grid.height - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, grid.width - 1); ++x)
            for (int layer = 0; layer < 2; ++layer) {
                if (!(reach & (1 << layer))) continue;
                const GridCell* cell = grid.cellAt(x, y, layer);
                if (!cell || !(cell->flags & kCellOccupied) || !cell->object || cell->object == &attacker) continue;
                GameObject& object = *cell->object;
                if (object.kind == kBuilding && unseenHidden && object.figure && !object.figure->everSeen) continue;
                int score = 0;
                // The first kind that fits decides: an enemy that scores 0 is not tried again as
                // prey or as a capture.
                if (isEnemyFor(side, object, services))
                    score = targetScore(attacker, object);
                else if (catcher && object.kind == kUnit && object.lifeState != kLifeDead)
                    score = catchScore(static_cast<const Unit&>(attacker), static_cast<const Unit&>(object), services);
                else if (captures && isCapturable(object))
                    score = kCaptureScore;
                if (score > best) {
                    best = score;
                    chosen = &object;
                }
            }
    if (chosen && scoreOut) *scoreOut = best;
    return chosen;
}

GameObject* acquireTarget(Unit& unit, int x0, int x1, int y0, int y1, bool justLook, bool special) {
    // The mark is read and cleared before any return, so it counts for one call only, even if the
    // unit is dead.
    const bool stepMark = unit.autoTargetFlag != 0;
    unit.autoTargetFlag = 0;
    if (!unitServices().gameRunning() || unit.isCreature() || unit.isDead()) return nullptr;

    const bool hadOrders = !unit.orders.empty();
    int32_t score = 0;
    GameObject* target = findTarget(unit.side, x0, x1, y0, y1, unit, &score, 255);
    unit.autoTargetFound = static_cast<uint8_t>(score);
    if (target && hadOrders) {
        const Order& head = unit.orders.head()->order;
        // A unit already striking this target keeps its order, since giving it again would replace
        // the running one at each search. The id is compared only when the order holds no pointer.
        if (head.type == kOrderStrike && (head.target == target || (!head.target && head.targetId == target->id)))
            return target;
    }
    if (!target) {
        // This can happen with justLook too, because that flag is tested only after a target was
        // found.
        if (!hadOrders && stepMark && unit.profile != 1) retreatRandomly(unit);
        unit.forgetAutoTarget();
        return nullptr;
    }
    if (justLook) return target;
    unit.autoTargetSide = static_cast<uint8_t>(target->side);
    unit.autoTargetId = target->id;
    if (special)
        fleeFrom(unit, *target);
    else
        unit.orderTarget(target, -1, 2, true, kPlaceReplace);
    return target;
}

// Lays the target's footprint over the grid and measures to the closest cell that really holds the
// target. Callers must rule out -1 before comparing with a range, as it would pass for very near;
// 1000 simply reads as too far.
int targetDistance(const Unit* unit, const GameObject* target) {
    if (!unit || !target) return -1;
    if (!target->figure) return kNoCellFound;
    int width = 0, height = 0, top = 0, layer = 0;
    const int16_t fx = target->figure->tileX;
    const int16_t fy = target->figure->tileY;
    if (target->kind == kBuilding) {
        const rules::BuildingType* type = buildingTypeOf(*target);
        if (!type) return kNoCellFound;
        width = type->footprint.width;
        height = type->footprint.height;
        // A building's figure tile lies in its top row, a unit's in its bottom row: with y 10 and
        // height 2, a building covers rows 10 and 11, a unit rows 9 and 10.
        top = fy;
    } else if (target->kind == kUnit) {
        const rules::ArmyType* type = static_cast<const Unit*>(target)->armyType();
        if (!type) return kNoCellFound;
        width = std::max<int>(1, type->footprint.width);
        height = std::max<int>(1, type->footprint.height);
        top = fy - height + 1;
        layer = cellLayerOf(moveLayerOf(*unit));
    } else {
        return kNoCellFound;
    }
    const MovementGrid& grid = unit->world().grid();
    // Even widths reach further right: at x 10, width 3 covers 9 to 11 and width 2 covers 10 and
    // 11.
    const int left = fx - (width - 1) / 2;
    int nearest = kNoCellFound;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) {
            // Footprint cells beyond the map's edges have no cell and are left out.
            const GridCell* cell = grid.cellAt(x, y, layer);
            if (cell && cell->object == target) nearest = std::min(nearest, chebyshev(unit->tileX(), unit->tileY(), x, y));
        }
    return nearest;
}

void convertBuildingsAround(int side, int x, int y, int radius, int flag) {
    int32_t ids[kMaxConverted] = {};
    // The search fills ids and yields the count while the arguments are evaluated, so both are
    // ready when handBuildingsTo starts.
    handBuildingsTo(side, ids, unitServices().findConvertibleBuildings(side, x, y, radius, ids, kMaxConverted), flag);
}

void handBuildingsTo(int side, const int32_t* ids, int count, int flag) {
    // Ids past the eighth are dropped, and a negative count becomes 0, which sends nothing.
    count = std::clamp(count, 0, kMaxConverted);
    if (count == 0) return;
    const auto payload = packHandBuildings(side, ids, count, static_cast<uint8_t>(flag));
    unitServices().sendCommand(kChangeSideCode, payload.data(), kChangeSideLength, true);
}

// Plans up to two strides in x and y, then gives one move order to the last tile reached. Only the
// landing tiles are tested, not those between them.
bool fleeFrom(Unit& unit, const GameObject& enemy) {
    UnitServices& services = unitServices();
    if (!services.gameRunning() || services.flightLevel() < 2 || services.allied(unit.side, enemy.side)) return false;
    if (!enemy.figure || !unit.figure) return false;
    const MovementGrid& grid = unit.world().grid();
    const int moveLayer = moveLayerOf(unit);
    // Away from the enemy first, then turning one, two and three directions to either side
    // (clockwise first), and straight back towards it last.
    static constexpr int kTurns[8] = {0, 1, -1, 2, -2, 3, -3, 4};
    int x = unit.tileX();
    int y = unit.tileY();
    int steps = 0;
    for (int step = 0; step < kFleeSteps; ++step) {
        // Taken anew from the planned position at each step. With the enemy due west, away is 2,
        // so from (20,20) the tries are (24,20), (24,24), then (24,16).
        const int away = rules::directionTo(enemy.figure->tileX, enemy.figure->tileY, x, y);
        bool moved = false;
        for (int turn : kTurns) {
            // Adding 8 keeps the remainder from going negative: away 0 with turn -3 gives 5.
            const int direction = (away + turn + 8) % 8;
            const int nx = x + kStepX[direction] * kFleeStride;
            const int ny = y + kStepY[direction] * kFleeStride;
            if (!fleeTileOpen(grid, nx, ny, moveLayer)) continue;
            x = nx;
            y = ny;
            moved = true;
            break;
        }
        // When the second step is blocked, the first is still used.
        if (!moved) break;
        ++steps;
    }
    if (steps == 0) return false;
    return unit.orderMoveTo(x, y, -1, 0, true, kPlaceReplace);
}

bool retreatRandomly(Unit& unit) {
    UnitServices& services = unitServices();
    const MovementGrid& grid = unit.world().grid();
    const int moveLayer = moveLayerOf(unit);
    for (int tries = 0; tries < kRetreatTries; ++tries) {
        const int direction = services.localRoll(1, 8) - 1;
        const int distance = services.localRoll(1, 6) + 4;
        if (direction < 0 || direction > 7) continue;
        const int x = unit.tileX() + kStepX[direction] * distance;
        const int y = unit.tileY() + kStepY[direction] * distance;
        // On a map 64 tiles wide this accepts x from 2 to 61.
        if (x < kEdgeMargin || y < kEdgeMargin || x >= grid.width - kEdgeMargin || y >= grid.height - kEdgeMargin)
            continue;
        // Units standing on the tile do not rule it out, whereas fleeFrom wants an unoccupied one.
        if (!grid.passableIgnoringUnits(x, y, 1, moveLayer)) continue;
        // The first suitable tile settles it: if the order is refused, no other tile is tried.
        return unit.orderMoveTo(x, y, -1, 2, true, kPlaceReplace);
    }
    return false;
}

}  // namespace world
