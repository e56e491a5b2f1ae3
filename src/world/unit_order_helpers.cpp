// Composite unit orders, carriers and the commands they send.
#include "world/unit_order_helpers.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "game/game_rules_state.h"
#include "platform/byte_io.h"
#include "platform/clock.h"
#include "platform/fixed_bytes.h"
#include "rules/building_config.h"
#include "rules/costs.h"
#include "rules/type_records.h"
#include "world/building.h"
#include "world/figures/figure.h"
#include "world/free_tile.h"
#include "world/object_registry.h"
#include "world/path_finder.h"
#include "world/placement.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace world {

namespace {

constexpr int kBuildTiers = 3;              // the build option lists of the command card
// Indexed by resource, in the same order as the stock and cost arrays that `placeBuilding`
// compares.
constexpr int kShortResourceMessage[4] = {20, 19, 17, 18};
constexpr uint32_t kSoundGap = 1000;        // real ms between two plays of one sound

// Distance in tiles where a diagonal step counts as one: from (2, 3) to (5, 4) it is 3.
int chebyshev(int x0, int y0, int x1, int y1) { return std::max(std::abs(x1 - x0), std::abs(y1 - y0)); }

bool isLocal(const Unit& unit) { return unit.side == unitServices().localSide(); }

// Plays a sound file for the local player, at most once per second of real time.
void playLimited(const char* file, uint32_t& lastPlayed, bool& played) {
    const uint32_t now = platform::timeGetTime();
    // The unsigned difference stays right when the millisecond clock wraps to zero. The flag lets
    // the first play through, when `lastPlayed` holds no real time yet.
    if (played && now - lastPlayed < kSoundGap) return;
    played = true;
    lastPlayed = now;
    unitServices().playSoundFile(file);
}

// Placement at a tile through a view whose origin is the map's corner.
class TileView final : public PlacementView {
public:
    // Undoes the scaling in `buildingFits`: tile (5, 7) goes in as pixel (160, 168) and comes back
    // as (5, 7). The two must use the same 32 by 24 tile size.
    PackedTile screenToTile(int px, int py) const override {
        return packTile(static_cast<int16_t>(px / 32), static_cast<int16_t>(py / 24));
    }
};

// A unit without a type record is treated as a ground unit.
int moveLayerOf(const Unit& unit) {
    const rules::ArmyType* type = unit.armyType();
    return type ? static_cast<int>(type->moveLayer) : static_cast<int>(kMoveGround);
}

// Only the footprint's height counts, held to 1-3; without a type record the size is 1.
int sizeClassOf(const Unit& unit) {
    const rules::ArmyType* type = unit.armyType();
    return type ? std::clamp<int>(type->footprint.height, 1, 3) : 1;
}

// Null while there is no path context; the free tile searches are then handed a null sector graph.
SectorGraph* sectorsInUse() {
    PathContext* context = unitPathContext();
    return context ? &context->sectors : nullptr;
}

// The free tile nearest to (x, y) where the unit could stand.
PackedTile freeTileFor(Unit& unit, int x, int y) {
    FreeTileQuery query;
    query.x = x;
    query.y = y;
    query.layer = moveLayerOf(unit);
    query.size = sizeClassOf(unit);
    return findFreeTileNear(unit.world().grid(), sectorsInUse(), query);
}

GameObject* findTarget(const Unit& unit, int32_t id, int side) { return unit.world().registry().findObject(id, side); }

// The kind is checked before the cast, so an id that names a unit gives null rather than a wrongly
// typed building.
Building* findBuilding(const Unit& unit, int32_t id, int side) {
    GameObject* object = findTarget(unit, id, side);
    return object && object->kind == kBuilding ? static_cast<Building*>(object) : nullptr;
}

// The order joins the queue by the mode, behind a move to (mx, my) when that is not the unit's
// own tile; a unit left idle or waiting runs its orders at once.
bool queueWithMove(Unit& unit, const Order& order, int mx, int my, int mode) {
    // Callers that want no walk pass the unit's own tile, which leaves this false.
    const bool moves = mx != unit.tileX() || my != unit.tileY();
    const int placement = placementOfMode(mode);
    if (placement == kPlaceFront) {
        // The order goes in first and the move is then put in front of it, so the queue reads
        // move, order, older orders. Swapping the two calls would run the order before the walk.
        if (!unit.orders.prependRecord(order)) return false;
        if (moves) unit.orderMoveTo(mx, my, -1, 1, false, kPlaceFront);
    } else {
        if (moves) {
            // The move carries the placement itself, so the order only has to be appended behind
            // it. The branch below does the replacing by hand when there is no move.
            unit.orderMoveTo(mx, my, -1, 1, false, placement);
        } else if (placement == kPlaceReplace && !unit.orders.empty()) {
            // The head must be finished while its record still exists; clearing the list first
            // would leave nothing to finish.
            unit.finishOrder(unit.orders.head()->order);
            unit.orders.clearRecordList();
            unit.forgetAutoTarget();
        }
        if (!unit.orders.appendRecord(order)) return false;
    }
    // A unit busy with something else is left alone and reaches the new order through its queue.
    if (unit.lifeState == kLifeIdle || unit.waiting) {
        unit.waiting = 0;
        unit.waitCount = -1;
        unit.runOrders();
    }
    return true;
}

// Without a target the order keeps its default tile, so a caller that allows a null target has to
// set x and y itself.
Order targetOrder(int16_t type, GameObject* target, int32_t id, int side) {
    Order order;
    order.type = type;
    order.target = target;
    order.targetId = id;
    order.targetSide = static_cast<int16_t>(side);
    if (target) {
        order.x = unitServices().objectTileX(*target);
        order.y = unitServices().objectTileY(*target);
    }
    return order;
}

// A move to a free tile beside the target, then an order of a type on it.
bool orderNextTo(Unit& unit, int16_t type, const OrderRequest& request) {
    GameObject* target = findTarget(unit, request.targetId, request.targetSide);
    if (!target || !target->figure) return false;
    // The target's tile stays in x and y, while the free tile to walk to goes into `fromX` and
    // `fromY`. The search starts at the target and uses the ordered unit's own layer and size.
    Order order = targetOrder(type, target, request.targetId, request.targetSide);
    const PackedTile free = freeTileFor(unit, order.x, order.y);
    if (free == kNoTile) return false;
    order.fromX = packedTileX(free);
    order.fromY = packedTileY(free);
    return queueWithMove(unit, order, order.fromX, order.fromY, request.mode);
}

// Whether the unit's side may have it build the code: carriers build from their side's lists.
bool mayBuild(const Unit& unit, rules::TypeCode code) {
    // Code 0 is refused before the search, so a zero in a list slot can never count as a match.
    if (code == 0 || unit.carrierKind() == 0) return false;
    const int race = game::playerRace(unit.side);
    for (int tier = 0; tier < kBuildTiers; ++tier)
        for (int slot = 0; slot < rules::kSlotsPerRow; ++slot)
            if (rules::constructionSlotCode(race, tier, slot) == code) return true;
    return false;
}

bool buildingFits(const Unit& unit, rules::TypeCode code, int x, int y) {
    const TileView view;
    return canPlaceAt(unit.world().grid(), view, code, x * 32, y * 24, &unit, false);
}

// A garrison that can take one more unit: the row gives it room and it holds 0-3 units. A
// building that takes a rally point without room keeps -1 here, which is no place to write to.
bool garrisonHasRoom(const Building& building) {
    if (building.underConstruction || !building.figure) return false;
    const int row = rules::buildingRowIndex(building.figure->code);
    // The row found is checked back against the building's code, so a row that belongs to another
    // code is not trusted for its garrison size.
    if (rules::buildingCode(row) != building.figure->code || rules::buildingGarrison(row) <= 0) return false;
    return building.garrisonCount >= 0 && building.garrisonCount < kGarrisonLimit;
}

bool isResourceBuilding(const Building& building) {
    // The letter sits in bits 8-15 of the type code, and either case is accepted: a code with 0x52
    // or 0x72 there counts.
    return building.figure && std::toupper(static_cast<int>((building.figure->code >> 8) & 0xFF)) == 'R';
}

// Guaranteed: the unit leaves the map for the building's count on every machine, and a machine
// that lost the command would keep the unit outside for good.
void sendUnitIntoBuilding(uint16_t code, const Unit& unit, const Building& building) {
    const auto payload = packUnitIntoBuilding(unit.id, building.id);
    unitServices().sendCommand(code, payload.data(), payload.size(), true);
}

// Shared by all units, so a whole group embarking within a second gives one sound. Embarking and
// disembarking are timed apart and do not silence each other.
uint32_t embarkPlayed = 0, disembarkPlayed = 0;
bool embarkEver = false, disembarkEver = false;

}  // namespace

// Any mode other than append or front, unknown values included, replaces the queue.
int placementOfMode(int mode) {
    switch (mode) {
    case kModeAppend: return kPlaceAppend;
    case kModeFront: return kPlaceFront;
    default: return kPlaceReplace;
    }
}

// Building.

bool orderBuild(Unit& unit, rules::TypeCode code, int x, int y, int mode) {
    const rules::BuildingType* type = rules::findBuildingType(code);
    if (!type) return false;
    // Only a computer side has its site tested when the order is given. For other sides an
    // unsuitable site is still queued and is turned down later by `placeBuilding`.
    if (unitServices().isComputerSide(unit.side) && !buildingFits(unit, code, x, y)) return false;
    Order order;
    order.type = kOrderBuild;
    order.x = static_cast<int16_t>(x);
    order.y = static_cast<int16_t>(y);
    // For a build order this field holds the building's type code, not an object id.
    order.targetId = static_cast<int32_t>(code);
    // A builder standing on the site steps off it first: one tile down, up at the bottom edge.
    int my = y;
    // On a map 64 tiles high, a builder at y = 10 steps to 11 and one at y = 63 steps to 62.
    if (unit.tileX() == x && unit.tileY() == y) my = y + 1 < unit.world().grid().height ? y + 1 : y - 1;
    if (!queueWithMove(unit, order, x, my, mode)) return false;
    // The site is reserved only once the order is in the queue, so a refused order leaves no
    // reservation. The rectangle is centred on x and starts at row y: width 3 at x = 10 covers
    // 9-11, and width 4 covers 9-12.
    unit.world().grid().reserveRect(x - (type->footprint.width - 1) / 2, y, type->footprint.width, type->footprint.height);
    return true;
}

// Checks the build list, the site and the stock as they are now, since they may have changed while
// the builder walked. Nothing is built or paid for here: success only means that the request went
// to the host.
bool placeBuilding(Unit& unit, rules::TypeCode code, int x, int y) {
    UnitServices& services = unitServices();
    if (!mayBuild(unit, code) || !buildingFits(unit, code, x, y)) return false;
    rules::CostRecord cost;
    rules::CostQuery query;
    query.code = code;
    // Without a figure the builder's code is all ones.
    query.builder = unit.figure ? unit.figure->code : static_cast<rules::TypeCode>(-1);
    query.player = unit.side;
    query.record = &cost;
    if (!rules::typeCost(query)) return false;
    // Computer sides skip the stock check. For the others the first resource that falls short ends
    // the attempt, so at most one shortage is announced, and only to the local player.
    if (!services.isComputerSide(unit.side)) {
        const int16_t* stock = game::playerResources(unit.side);
        for (int r = 0; r < 4; ++r) {
            if (stock[r] >= cost.costs[r]) continue;
            if (isLocal(unit)) services.announceEvent(kShortResourceMessage[r]);
            return false;
        }
    }
    // The cost's time is scaled by 1000 for the command, which carries milliseconds: 40 becomes
    // 40000.
    const auto payload = packStartConstruction(code, cost.costs, cost.time * 1000, unit.side, unit.id, x, y);
    services.sendCommandToHost(kStartConstructionCode, payload.data(), payload.size());
    return true;
}

// Orders on objects.

bool orderActOn(Unit& unit, const OrderRequest& request) { return orderNextTo(unit, kOrderService, request); }
bool orderCarrierToTarget(Unit& unit, const OrderRequest& request) { return orderNextTo(unit, kOrderGarrison, request); }
bool orderEnter(Unit& unit, const OrderRequest& request) { return orderNextTo(unit, kOrderRepair, request); }

bool orderAtTile(Unit& unit, int targetSide, int32_t targetId, int mode, int x, int y) {
    GameObject* target = findTarget(unit, targetId, targetSide);
    Order order = targetOrder(kOrderPickUp, target, targetId, targetSide);
    // A tile given by the caller wins over the target's own and lets the order stand even when the
    // target is gone. With either coordinate negative the target must exist.
    if (x >= 0 && y >= 0) {
        order.x = static_cast<int16_t>(x);
        order.y = static_cast<int16_t>(y);
    } else if (!target) {
        return false;
    }
    // The unit's own tile is passed as the move goal, so no move is queued ahead of the order.
    return queueWithMove(unit, order, unit.tileX(), unit.tileY(), mode);
}

bool orderFollowGather(Unit& unit, const OrderRequest& request) {
    GameObject* target = findTarget(unit, request.targetId, request.targetSide);
    if (!target) return false;
    const Order order = targetOrder(kOrderApproach, target, request.targetId, request.targetSide);
    // Those following this unit take its new goal unless theirs is already beside it.
    for (GameObject* o = unit.world().registry().sideList(unit.side); o; o = o->sideNext) {
        if (o == &unit || o->kind != kUnit) continue;
        // Walks the whole queue of each unit on the side, not just its running order, and rewrites
        // matching records in place.
        for (ListRecord* node = static_cast<Unit*>(o)->orders.head(); node; node = node->next) {
            Order& other = node->order;
            if (other.type != kOrderApproach || other.targetId != unit.id) continue;
            // With a new goal of (12, 10), a follower heading for (11, 11) keeps its tile and one
            // heading for (10, 10) is redirected.
            if (chebyshev(other.x, other.y, order.x, order.y) > 1) {
                other.x = order.x;
                other.y = order.y;
            }
        }
    }
    return queueWithMove(unit, order, unit.tileX(), unit.tileY(), request.mode);
}

// Requests.

bool requestBuildingService(Unit& unit, int side, int32_t id) {
    Building* building = findBuilding(unit, id, side);
    // Only an unfinished building without a builder can be taken on, so a second unit asking after
    // a builder is set is refused.
    if (!building || !building->underConstruction || building->builder) return false;
    ConstructionState state;
    state.buildingId = building->id;
    state.hitPoints = building->stats.hp;
    state.frame = building->figure ? static_cast<int16_t>(building->figure->frame) : 0;
    state.total = building->constructionEnd - building->constructionStart;
    // The product needs 64 bits: a total above about 21.4 million ms times 100 would overflow 32.
    // A total of 60000 at 25 percent leaves 45000.
    state.remaining = static_cast<int32_t>(static_cast<int64_t>(state.total) * (100 - building->constructionPercent) / 100);
    state.builderId = unit.id;
    state.stage = building->constructionStage;
    const auto payload = packConstructionState(state);
    unitServices().sendCommand(kConstructionStateCode, payload.data(), payload.size(), true);
    return true;
}

bool requestGarrison(Unit& unit, const OrderRequest& request) {
    Building* building = findBuilding(unit, request.targetId, request.targetSide);
    if (!building || building->side != unit.side || building->garrisonCount >= kWorkerLimit) return false;
    // Only a carrier may enter, and only a building with the resource letter in its code. The
    // count was held against `kWorkerLimit` above, not the garrison limit that `requestRepair`
    // uses.
    if (unit.carrierKind() == 0 || !isResourceBuilding(*building)) return false;
    sendUnitIntoBuilding(kCarrierEntersCode, unit, *building);
    return true;
}

bool requestRepair(Unit& unit, const OrderRequest& request) {
    Building* building = findBuilding(unit, request.targetId, request.targetSide);
    if (!building || building->side != unit.side || !building->figure) return false;
    // Measured to the building figure's own tile, not to the nearest edge of its footprint.
    if (chebyshev(unit.tileX(), unit.tileY(), building->figure->tileX, building->figure->tileY) > kRepairReach) return false;
    if (!garrisonHasRoom(*building)) return false;
    sendUnitIntoBuilding(kEnterGarrisonCode, unit, *building);
    return true;
}

// Carriers.

void Unit::comeOut(int x, int y) {
    if (figure && x >= 0 && y >= 0) figure->moveFigureToTileCentre(x, y);
    inside = 0;
    markFootprint(0);
    if (figure) figure->showChildFigures(true);
    showEffectVisuals(timedEffects);
}

// The reverse of `comeOut`. The footprint is cleared so that the unit stops blocking its tile;
// `embarked` is left to `embark` and `disembark`.
void Unit::goInside() {
    clearUnitFootprint();
    inside = 1;
    if (figure) figure->showChildFigures(false);
    hideEffectVisuals(timedEffects);
}

// Also tidies the list in place: ids that no longer name a unit are dropped and the rest close up,
// so {5, 9, 12} with 9 gone becomes {5, 12} with a count of 2. A unit of size 0 still weighs 1.
int carriedLoad(Unit& carrier) {
    ObjectRegistry& registry = carrier.world().registry();
    int load = 0;
    int kept = 0;
    for (int i = 0; i < carrier.carriedCount && i < kCarrierLoad; ++i) {
        GameObject* object = registry.findObject(carrier.carriedIds[i]);
        if (!object || object->kind != kUnit) continue;
        carrier.carriedIds[kept++] = carrier.carriedIds[i];
        load += std::max<int>(1, static_cast<Unit*>(object)->size);
    }
    carrier.carriedCount = static_cast<uint8_t>(kept);
    return load;
}

bool embark(Unit& carrier, Unit& unit) {
    if (&carrier == &unit || unit.inside) return false;
    // The load is worked out first because `carriedLoad` also corrects `carriedCount`, which the
    // second test and the append below rely on.
    if (carriedLoad(carrier) + std::max<int>(1, unit.size) > kCarrierLoad || carrier.carriedCount >= kCarrierLoad) return false;
    carrier.carriedIds[carrier.carriedCount++] = unit.id;
    unit.goInside();
    unit.embarked = 1;
    // As in `queueWithMove`, the running order is finished before its record is cleared. The
    // queue, current order and waiting state are all emptied so that nothing old resumes after
    // landing.
    if (!unit.orders.empty()) unit.finishOrder(unit.orders.head()->order);
    unit.orders.clearRecordList();
    unit.current = Order{};
    unit.waiting = 0;
    unit.waitCount = -1;
    if (!unit.isDead()) unit.lifeState = kLifeIdle;
    if (isLocal(unit)) {
        playLimited("Embark.wav", embarkPlayed, embarkEver);
        unit.deselect();
    }
    return true;
}

bool unload(Unit& carrier, int mode, int index) {
    UnitServices& services = unitServices();
    // With orders still queued, mode 1 puts the unloading behind them and keeps the passenger
    // index in `fromX`. With an empty queue it goes on and unloads now.
    if (mode == 1 && !carrier.orders.empty()) {
        Order order;
        order.type = kOrderUnload;
        order.targetId = 1;
        order.fromX = static_cast<int16_t>(index);
        return carrier.orders.appendRecord(order);
    }
    // Called for its tidying, not its result: the count and index tests below need a list without
    // lost passengers.
    carriedLoad(carrier);
    if (carrier.carriedCount == 0) return false;
    // A negative index passes this test and means every passenger; otherwise it is a position in
    // the tidied list.
    if (index >= carrier.carriedCount) return false;
    FreeTileQuery query;
    // Layer and size stay at the query's defaults and are not taken from the carrier. One landing
    // tile is found for the whole group.
    query.x = carrier.tileX();
    query.y = carrier.tileY();
    const PackedTile land = findFreeTileNear(carrier.world().grid(), sectorsInUse(), query);
    const int reach = services.isComputerSide(carrier.side) ? kUnloadReachComputer : kUnloadReachHuman;
    if (land == kNoTile || chebyshev(query.x, query.y, packedTileX(land), packedTileY(land)) > reach) {
        if (isLocal(carrier)) services.showMessage(kUnloadTooFarText);
        return false;
    }
    int32_t ids[kCarrierLoad];
    int16_t sides[kCarrierLoad];
    int count = 0;
    ObjectRegistry& registry = carrier.world().registry();
    for (int i = 0; i < carrier.carriedCount; ++i) {
        if (index >= 0 && i != index) continue;
        const GameObject* unit = registry.findObject(carrier.carriedIds[i]);
        ids[count] = carrier.carriedIds[i];
        sides[count++] = unit ? unit->side : carrier.side;
    }
    const auto payload = packUnloadRequest(carrier.id, carrier.side, ids, sides, count, packedTileX(land), packedTileY(land));
    // Only the request is sent; the passengers stay in the carrier's list until `disembark` takes
    // them out one by one.
    services.sendCommand(kUnloadRequestCode, payload.data(), payload.size(), true);
    return true;
}

bool disembark(Unit& carrier, Unit& unit, int x, int y) {
    int at = -1;
    for (int i = 0; i < carrier.carriedCount; ++i)
        if (carrier.carriedIds[i] == unit.id) at = i;
    if (at < 0) return false;
    // Closes the gap so the remaining order is kept: taking 9 out of {5, 9, 12} leaves {5, 12}.
    // The count must drop after the copy, as it marks the end of the range.
    std::copy(carrier.carriedIds + at + 1, carrier.carriedIds + carrier.carriedCount, carrier.carriedIds + at);
    --carrier.carriedCount;
    unit.embarked = 0;
    unit.comeOut(x, y);
    if (!unit.isDead()) unit.lifeState = kLifeIdle;
    if (isLocal(unit)) playLimited("Disembark.wav", disembarkPlayed, disembarkEver);
    return true;
}

// Merge.

bool mergeUnits(Unit& leader) {
    if (leader.merged) return false;
    // Set before any command goes out, so a second call for the same leader sends no further
    // removals and no second spawn.
    leader.merged = 1;
    UnitServices& services = unitServices();
    ObjectRegistry& registry = leader.world().registry();
    const int x = leader.current.x, y = leader.current.y;
    const int side = leader.side;
    // Slot 0 is not visited. A partner that is gone, or that is the leader itself, is skipped, and
    // the merge goes ahead with those that remain.
    for (int k = 1; k < 4; ++k) {
        GameObject* partner = registry.findObject(leader.partnerIds[k]);
        if (!partner || partner == &leader) continue;
        const auto payload = packRemoveObject(partner->id, partner->side);
        services.sendCommand(kRemoveObjectCode, payload.data(), payload.size(), true);
        if (partner->kind == kUnit) services.notifyPanel(*static_cast<Unit*>(partner));
    }
    services.notifyPanel(leader);
    const auto self = packRemoveObject(leader.id, side);
    services.sendCommand(kRemoveObjectCode, self.data(), self.size(), true);
    SpawnUnitRequest request;
    request.side = side;
    request.code = rules::makeTypeCode("AEAX");
    request.x = static_cast<int16_t>(x);
    request.y = static_cast<int16_t>(y);
    request.effectAtTile = 1;
    request.effect = rules::makeTypeCode("EZ13");
    const auto spawn = packSpawnUnit(request);
    // The spawn is asked of the host alone, after the removals have been sent. It uses the tile
    // and side copied at the top of the function.
    services.sendCommandToHost(kSpawnUnitCode, spawn.data(), spawn.size());
    return true;
}

// Payloads.

std::array<uint8_t, 60> packSpawnUnit(const SpawnUnitRequest& r) {
    // The order of the writes is the command's layout, so a field cannot be moved without changing
    // the reader too. The fields around the name take 36 bytes, which leaves 24 of the 60 for the
    // name.
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i32(r.id);
    out.i32(r.side);
    out.u32(r.code);
    out.i16(r.x);
    out.i16(r.y);
    out.i16(r.experience);
    out.u8(r.effectAtTile);
    out.text(std::string_view(r.name, sizeof r.name), sizeof r.name);
    out.i16(r.moveX);
    out.i16(r.moveY);
    out.u32(r.effect);
    out.i32(r.lifetime);
    out.u8(r.uncounted);
    out.u8(static_cast<uint8_t>(r.profile));
    out.i16(r.profileValue);
    out.u8(r.skillRule);
    return platform::fixedBytes<60>(bytes);
}

std::array<uint8_t, 25> packStartConstruction(rules::TypeCode code, const int16_t costs[4], int32_t timeMs, int side,
                                              int32_t builderId, int x, int y) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i16(-1);
    out.u32(code);
    for (int r = 0; r < 4; ++r) out.i16(costs[r]);
    out.i32(timeMs);
    // Side in bits 0-2 and builder id in bits 16-29: side 3 and builder 100 give 0x00640003.
    out.u32((static_cast<uint32_t>(side) & 7u) | (static_cast<uint32_t>(builderId) & 0x3FFFu) << 16);
    // Tiles travel as their low byte, so x = 300 is sent as 44 and the receiver has to work out
    // the rest.
    out.u8(static_cast<uint8_t>(x));
    out.u8(static_cast<uint8_t>(y));
    out.u8(0);
    return platform::fixedBytes<25>(bytes);
}

std::array<uint8_t, 26> packConstructionState(const ConstructionState& s) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i32(s.buildingId);
    out.i16(s.hitPoints);
    out.i16(s.frame);
    out.i32(s.remaining);
    out.i32(s.total);
    out.u8(s.builderLeaves);
    out.u32(0);
    out.i32(s.builderId);
    out.u8(s.stage);
    return platform::fixedBytes<26>(bytes);
}

std::array<uint8_t, 4> packUnitIntoBuilding(int32_t unitId, int32_t buildingId) {
    // Unit id in bits 0-13, building id in bits 18-31, and the four bits between stay zero. Unit 5
    // and building 2 give 0x00080005, sent low byte first as 05 00 08 00. Ids above 16383 would
    // lose their upper bits.
    const uint32_t word = (static_cast<uint32_t>(unitId) & 0x3FFFu) | (static_cast<uint32_t>(buildingId) & 0x3FFFu) << 18;
    return {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word >> 16),
            static_cast<uint8_t>(word >> 24)};
}

std::array<uint8_t, 3> packRemoveObject(int32_t id, int side, uint8_t flags) {
    // The id goes as 16 bits, low byte first. The last byte shares side and flags: side 2 with
    // flags 0x10 gives 0x12, and the low four bits of `flags` are dropped.
    return {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), static_cast<uint8_t>((side & 0x0F) | (flags & 0xF0))};
}

std::array<uint8_t, 19> packHandBuildings(int side, const int32_t* ids, int count, uint8_t everyMachine) {
    // Eight ids are the most that fit: 3 bytes of head plus 2 * 8 make 19. Extra ids are cut off
    // and unused places stay zero.
    count = std::clamp(count, 0, 8);
    std::array<uint8_t, 19> out{};
    out[0] = static_cast<uint8_t>(side);
    out[1] = static_cast<uint8_t>(count);
    out[2] = everyMachine;
    for (int i = 0; i < count; ++i) {
        out[static_cast<size_t>(3 + 2 * i)] = static_cast<uint8_t>(ids[i]);
        out[static_cast<size_t>(4 + 2 * i)] = static_cast<uint8_t>(ids[i] >> 8);
    }
    return out;
}

std::array<uint8_t, 8> packObjectDestroyed(int32_t id, int32_t killerId) {
    std::array<uint8_t, 8> out{};
    // Both ids are written low byte first. They are made unsigned before shifting, so a killer id
    // of -1 goes out as four bytes of FF.
    for (int i = 0; i < 4; ++i) {
        out[static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(id) >> (8 * i));
        out[static_cast<size_t>(4 + i)] = static_cast<uint8_t>(static_cast<uint32_t>(killerId) >> (8 * i));
    }
    return out;
}

std::array<uint8_t, 33> packUnloadRequest(int32_t carrierId, int carrierSide, const int32_t* ids, const int16_t* sides,
                                          int count, int landX, int landY) {
    count = std::clamp(count, 0, kCarrierLoad);
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i16(static_cast<int16_t>(carrierId));
    out.u8(static_cast<uint8_t>(carrierSide));
    out.i16(static_cast<int16_t>(count));
    // Both loops write every slot, zero past the count, so the landing tile is at the same offset
    // however many units leave. Nine fixed bytes and three per slot fill the 33 with eight slots.
    for (int i = 0; i < kCarrierLoad; ++i) out.i16(i < count ? static_cast<int16_t>(ids[i]) : int16_t{0});
    for (int i = 0; i < kCarrierLoad; ++i) out.u8(i < count ? static_cast<uint8_t>(sides[i]) : uint8_t{0});
    out.i16(static_cast<int16_t>(landX));
    out.i16(static_cast<int16_t>(landY));
    return platform::fixedBytes<33>(bytes);
}

}  // namespace world
