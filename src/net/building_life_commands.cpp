// The building life, transport and garrison commands.
#include "net/building_life_commands.h"

#include <algorithm>
#include <initializer_list>

#include "core/app_globals.h"
#include "gfx/display.h"
#include "net/building_life_records.h"
#include "net/command_executor.h"
#include "net/control_authority.h"
#include "net/net_session.h"
#include "net/repair_prices.h"
#include "rules/type_records.h"
#include "world/building.h"
#include "world/building_look.h"
#include "world/building_services.h"
#include "world/figures/figure_base.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_services.h"
#include "world/free_tile.h"
#include "world/net_step.h"
#include "world/object_registry.h"
#include "world/path_finder.h"
#include "world/unit.h"
#include "world/unit_order_helpers.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace net {
namespace {

// Caps the garrisonCount that applyCarrierEnters builds up. It is taken from the world code, so
// both use one limit.
constexpr int kWorkerLimit = world::kWorkerLimit;
constexpr int kUpgradeStatistic = 10;  // the building statistics' event for an upgrade
// Added on top of the sight radius and the side's bonus when an upgrade asks for the sight around
// the building to be checked again.
constexpr int kUpgradeSightMargin = 3;
constexpr int16_t kUpgradedRallyMarker = 2;  // the garrison marker of a building that newly takes a rally point
constexpr int32_t kBuilderLeftDelay = 250;  // ms before a site without a builder decays
constexpr uint32_t kSoundGap = 1000;        // real ms between two "Garrison.wav" of workers
// The first argument of the building services' notifyPanel. It tells whether the id that follows
// is a unit's or a building's.
constexpr int kPanelUnit = 0;
constexpr int kPanelBuilding = 1;

// ---- who may send

bool fromHost(int32_t sender) {
    const NetSession* session = activeSession();
    if (!session) return true;  // without a session every command is this machine's own
    // A host id of 0 matches no sender, so while the session knows no host these commands are
    // refused, even from a sender 0.
    return session->hostPlayerId() != 0 && sender == session->hostPlayerId();
}

// The side is checked first, so senderActsForSide is not asked about a side out of range. Without
// a session any valid side passes.
bool actsFor(int32_t sender, int side) { return validSide(side) && (!activeSession() || senderActsForSide(sender, side)); }

// Stops at the first id that fails. A handler that calls this for its main objects drops the whole
// command, while the loops over lists call it for one id at a time and skip just that entry.
bool synced(std::initializer_list<int32_t> ids) {
    for (int32_t id : ids)
        if (!checkUnitSync(id)) return false;
    return true;
}

// ---- objects

world::GameObject* liveObject(int32_t id) {
    world::ObjectRegistry* registry = world::objectRegistry();
    world::GameObject* object = registry ? registry->findObject(id) : nullptr;
    // A dead object counts as not found, so the handlers need one null check for an unknown id, a
    // dead object and a registry that does not exist.
    return object && object->lifeState != world::kLifeDead ? object : nullptr;
}

world::Building* findBuilding(int32_t id) {
    world::GameObject* object = liveObject(id);
    // Units and buildings are looked up in the same registry, so the kind has to be tested before
    // the cast. An id of the wrong kind gives null.
    return object && object->kind == world::kBuilding ? static_cast<world::Building*>(object) : nullptr;
}

world::Unit* findUnit(int32_t id) {
    world::GameObject* object = liveObject(id);
    return object && object->kind == world::kUnit ? static_cast<world::Unit*>(object) : nullptr;
}

// The unit or building of an id when it still belongs to the side the command names.
world::Unit* findUnitOfSide(int32_t id, int side) {
    world::Unit* unit = findUnit(id);
    return unit && unit->side == side ? unit : nullptr;
}

world::Building* findBuildingOfSide(int32_t id, int side) {
    world::Building* building = findBuilding(id);
    return building && building->side == side ? building : nullptr;
}

// ---- tiles

bool onMap(int x, int y) {
    world::WorldState* game = world::currentWorld();
    // Without a world no tile is on the map, and the handlers that ask drop their command.
    return game && game->grid().inside(x, y);
}

// A coordinate that travelled as its low byte, made whole near the object's coordinate.
int wholeTile(int lowByte, int near) {
    const int tile = world::resolveByteTile(lowByte, near);
    // A negative result is moved up by 256, which keeps its low byte: -6 becomes 250.
    return tile < 0 ? tile + 256 : tile;
}

// An object without a figure counts as standing at tile 0. The callers use these coordinates as
// the place near which wholeTile completes a low byte.
int tileXOf(const world::GameObject& object) { return object.figure ? object.figure->tileX : 0; }
int tileYOf(const world::GameObject& object) { return object.figure ? object.figure->tileY : 0; }

// The free tile nearest to (x, y) where the unit can stand (its move layer and size); the tile
// itself when the search finds none.
void freeTileFor(const world::Unit* unit, int x, int y, int& outX, int& outY) {
    // Set before the early returns below, so the caller gets the requested tile when there is no
    // world or no free tile.
    outX = x;
    outY = y;
    world::WorldState* game = world::currentWorld();
    if (!game) return;
    world::FreeTileQuery query;
    query.x = x;
    query.y = y;
    // Without a unit or an army type the query keeps its default layer and size.
    if (const rules::ArmyType* type = unit ? unit->armyType() : nullptr) {
        query.layer = type->moveLayer;
        // The height alone gives the size, held to 1 to 3: a height of 0 searches as 1, a height
        // of 5 as 3.
        query.size = std::clamp<int>(type->footprint.height, 1, 3);
    }
    // The sectors are optional for the search. Without a path context it gets null and runs on the
    // grid alone.
    world::PathContext* context = world::unitPathContext();
    const world::PackedTile tile =
        world::findFreeTileNear(game->grid(), context ? &context->sectors : nullptr, query);
    if (tile == world::kNoTile) return;
    outX = world::packedTileX(tile);
    outY = world::packedTileY(tile);
}

// ---- the display lock around changes the frame render reads

class DisplayHold {
public:
    // The display is remembered, so the destructor unlocks the same one that was locked here.
    // Without a display both do nothing.
    DisplayHold() : display_(core::appGlobals().display) {
        if (display_) display_->lockDisplay(true);
    }
    ~DisplayHold() {
        if (display_) display_->lockDisplay(false);
    }
    // A copy would release the lock a second time, so copying is ruled out.
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;

private:
    gfx::Display* display_;
};

// "Garrison.wav" for workers entering the local player's buildings, at most once a second.
void playWorkerSound(const world::Building& building) {
    // Both values are shared by all buildings, so workers entering two buildings within a second
    // make one sound.
    static uint32_t last = 0;
    static bool played = false;
    world::BuildingServices& services = world::buildingServices();
    const uint32_t now = services.stampClock();
    // The flag lets the first sound through however small the clock still is. The unsigned
    // difference also holds when the clock wraps: last 0xFFFFFF00 and now 0x100 give 512, still
    // inside the gap.
    if (played && now - last < kSoundGap) return;
    played = true;
    last = now;
    services.playSoundFile("Garrison.wav", tileXOf(building), tileYOf(building));
}

void send(uint16_t code, const uint8_t* payload, uint32_t length) {
    world::buildingServices().sendCommand(code, payload, length, true);
}

}  // namespace

// ---- buildings

void applyBuildingUpgrade(const uint8_t* payload, uint32_t length, int32_t sender) {
    UpgradeCommand c;
    if (!unpackUpgrade(payload, length, c) || !validSide(c.side) || !synced({c.buildingId})) return;
    world::Building* building = findBuildingOfSide(c.buildingId, c.side);
    // A building that already has the new code is left alone, so a repeated command does not count
    // the upgrade in the statistics twice.
    if (!building || !building->figure || building->figure->code == c.code) return;
    if (!actsFor(sender, building->side)) return;
    // Has to be read before upgradeBuilding, because the marker below depends on the difference
    // between the old type and the new one.
    const bool rallyBefore = building->takesRallyPoint();
    world::Figure* figure = building->figure;
    {
        // The lock lasts to the end of this block, so the frame render does not meet a building
        // whose type, figure code and list places disagree. The return for an unknown code
        // releases it as well.
        DisplayHold hold;
        // A code the building type table does not hold changes nothing.
        if (!building->upgradeBuilding(c.code)) return;
        figure->code = c.code;
        // A building that takes a rally point now but did not before gets garrison marker 2.
        if (!rallyBefore && building->takesRallyPoint()) building->garrisonCount = kUpgradedRallyMarker;
        // Taken out and put back, so the side's list takes the building in again with its new
        // code. A building that was not in the list stays out of it.
        if (building->inSideList) {
            building->leaveSideList();
            building->joinSideList();
        }
        // The same for the figure's row in the map: only a figure that is already in a row is
        // inserted again.
        if (world::FigureMap* map = world::figureMap(); map && figure->inRow) {
            map->removeFigureFromRow(figure);
            map->insertFigureInRow(figure);
        }
    }
    figure->invalidate();
    world::FigureServices& figures = world::figureServices();
    // The radius is read after the upgrade. With a radius of 7 and a bonus of 1, the area checked
    // reaches 7 + 1 + 3 = 11 tiles.
    figures.markSightRecheck(figure->tileX, figure->tileY,
                             figure->sightRadius + figures.sideSightBonus(building->side) + kUpgradeSightMargin);
    world::BuildingServices& services = world::buildingServices();
    services.countBuildingStatistic(building->stats.typeRow, kUpgradeStatistic, building->side, -1,
                                    building->producesResources());
    services.notifyPanel(kPanelBuilding, building->side, building->id);
}

void applyConstructionState(const uint8_t* payload, uint32_t length, int32_t sender) {
    world::ConstructionState c;
    if (!unpackConstructionState(payload, length, c) || !synced({c.builderId, c.buildingId})) return;
    world::Building* building = findBuilding(c.buildingId);
    if (!building) return;
    // Only the value 1 means leaving; any other value is treated as a builder going in.
    const bool leaves = c.builderLeaves == 1;
    world::Unit* builder = findUnit(c.builderId);
    if (leaves) {
        // For a leaving builder the site's side decides who may send, and the command's builder
        // may already be dead. For one going in it is the builder's side, which can be an ally of
        // the site's.
        if (!actsFor(sender, building->side)) return;
    } else {
        // A builder goes into a site of its own side or of an ally.
        if (!builder || builder->inside || !actsFor(sender, builder->side)) return;
        if (builder->side != building->side && !world::buildingServices().allied(builder->side, building->side))
            return;
    }
    world::BuildingServices& services = world::buildingServices();
    const int32_t now = services.now();
    building->underConstruction = 1;
    // The inner max keeps the upper bound from falling below 0, since clamp needs its bounds in
    // order. With a maximum of 300, a sent 500 becomes 300; with a maximum of -1 the result is 0.
    building->stats.hp = std::clamp<int16_t>(c.hitPoints, 0, std::max<int16_t>(building->stats.maxHp, 0));
    building->constructionStage = std::min<uint8_t>(c.stage, 2);
    if (building->figure) building->figure->frame = std::max<int16_t>(c.frame, 0);
    if (leaves) {
        // The unit sent out is the one this machine has recorded in the site, not the one the
        // command names. The site forgets it before it comes out.
        if (world::GameObject* current = building->builder) {
            building->builder = nullptr;
            current->comeOut(-1, -1);
        }
        building->decayAt = now + kBuilderLeftDelay;
    } else {
        const int32_t total = std::max(c.total, 0);
        // The command carries durations, not points in time, so each machine sets the construction
        // against its own clock. With now 100000, total 60000 and remaining 45000, the end is
        // 145000 and the start 85000, again 60000 apart. Remaining is held to 0 to total, so the
        // start is not later than now and the end not earlier.
        const int32_t remaining = std::clamp(c.remaining, 0, total);
        building->constructionEnd = now + remaining;
        building->constructionStart = now - total + remaining;
        // A builder already inside makes room for the new one.
        if (world::GameObject* current = building->builder; current && current != builder) current->comeOut(-1, -1);
        builder->goInside();
        building->builder = builder;
    }
    // Comes last, so the look is rebuilt from the new stage, hit points and builder.
    if (world::BuildingLook* look = building->look()) look->refreshLook();
}

void applyConstructionHitPoints(const uint8_t* payload, uint32_t length, int32_t sender) {
    ConstructionHitPointsCommand c;
    if (!fromHost(sender) || !unpackConstructionHitPoints(payload, length, c) || !validSide(c.side)) return;
    if (!synced({c.buildingId})) return;
    world::Building* building = findBuildingOfSide(c.buildingId, c.side);
    // A site that is not under construction ignores the command, so a late one does not overwrite
    // the hit points of a finished building.
    if (!building || !building->underConstruction) return;
    // Set before completeConstruction below, so the construction completes from the host's value
    // and not from what this machine had counted.
    building->stats.hp = std::clamp<int16_t>(c.hitPoints, 0, std::max<int16_t>(building->stats.maxHp, 0));
    if (world::BuildingLook* look = building->look()) look->refreshLook();
    // The host sends the hit points when its construction tick has reached the end: the
    // construction completes on every machine with them.
    building->completeConstruction();
}

// Meant to be called on the host. This function does not check that itself, but
// applyConstructionHitPoints drops the command from any other sender. The receivers look the
// building up by id and side together, so a change of side on the way makes them drop it too.
void sendConstructionHitPoints(int32_t buildingId) {
    const world::Building* building = findBuilding(buildingId);
    if (!building) return;
    ConstructionHitPointsCommand c;
    c.buildingId = building->id;
    c.side = building->side;
    c.hitPoints = building->stats.hp;
    world::BuildingServices& services = world::buildingServices();
    c.stamp = services.stampClock();
    const auto bytes = packConstructionHitPoints(c);
    services.sendCommand(kConstructionHitPointsCode, bytes.data(), static_cast<uint32_t>(bytes.size()), true);
}

void applyStartRepair(const uint8_t* payload, uint32_t length, int32_t sender) {
    StartRepairCommand c;
    if (!unpackStartRepair(payload, length, c) || !validSide(c.side) || !synced({c.buildingId})) return;
    world::Building* building = findBuildingOfSide(c.buildingId, c.side);
    if (!building || !actsFor(sender, building->side)) return;
    // The price is computed again here from what the command restores: a command that pays
    // otherwise, or restores past the maximum, is dropped on every machine alike.
    if (!repairCommandValid(*building, c)) return;
    // A repair whose four costs are all 0 starts without touching the resources. Any other is
    // charged here, on the machine that carries the command out, after the price check and before
    // the repair starts.
    if (std::any_of(std::begin(c.costs), std::end(c.costs), [](int16_t cost) { return cost != 0; }))
        world::buildingServices().spendResources(building->side, c.costs);
    building->startRepair(c.hitPoints, c.fast, c.duration);
}

void applyCarrierEnters(const uint8_t* payload, uint32_t length, int32_t sender) {
    UnitIntoBuilding c;
    if (!unpackUnitIntoBuilding(payload, length, c) || !synced({c.unitId, c.buildingId})) return;
    world::Unit* unit = findUnit(c.unitId);
    world::Building* building = findBuilding(c.buildingId);
    if (!unit || !building || unit->inside || !actsFor(sender, unit->side)) return;
    // Workers count in the resource buildings of their own side only.
    if (unit->side != building->side || !building->isResourceBuilding()) return;
    // A negative count is taken as 0, so -1 and a carrierKind() of 1 give 1 and not 0. At the
    // limit the count stays where it is, but the worker is still used up below.
    building->garrisonCount = static_cast<int16_t>(
        std::min(std::max<int>(building->garrisonCount, 0) + unit->carrierKind(), kWorkerLimit));
    // The worker does not stay inside as an object: from here on it exists only as part of
    // garrisonCount. Its carrierKind() is therefore added before this call.
    unit->killObject(false);
    world::BuildingServices& services = world::buildingServices();
    if (building->side == services.localSide()) playWorkerSound(*building);
    services.notifyPanel(kPanelUnit, unit->side, unit->id);
    services.notifyPanel(kPanelBuilding, building->side, building->id);
}

// ---- transports

void applyBoardTransport(const uint8_t* payload, uint32_t length, int32_t sender) {
    BoardCommand c;
    if (!fromHost(sender) || !unpackBoard(payload, length, c)) return;
    if (!validSide(c.unitSide) || !validSide(c.transportSide) || !synced({c.unitId, c.transportId})) return;
    // The unit and the transport are each matched with their own side from the command. The sides
    // need not be equal here; whether the unit may board is left to embark.
    world::Unit* unit = findUnitOfSide(c.unitId, c.unitSide);
    world::Unit* transport = findUnitOfSide(c.transportId, c.transportSide);
    if (!unit || !transport) return;
    world::embark(*transport, *unit);  // refuses a unit that does not fit the 8 size units
}

void hostUnloadTransport(const uint8_t* payload, uint32_t length, int32_t sender) {
    // Only the host answers, with one kUnloadUnitCode command for each unit. Nothing is moved
    // here; applyUnloadUnit does that when the answer is carried out.
    if (!isHost()) return;
    UnloadRequest c;
    if (!unpackUnloadRequest(payload, length, c) || !validSide(c.transportSide)) return;
    // The count is checked before the loop, because it indexes the fixed arrays of ids and sides.
    // A landing tile off the map drops the whole request.
    if (c.count < 0 || c.count > kMaxUnloaded || !onMap(c.landX, c.landY)) return;
    if (!synced({c.transportId})) return;
    world::Unit* transport = findUnitOfSide(c.transportId, c.transportSide);
    if (!transport || !actsFor(sender, transport->side)) return;
    for (int i = 0; i < c.count; ++i) {
        // A bad entry is skipped and the units after it are still unloaded.
        if (!validSide(c.unitSides[i]) || !synced({c.unitIds[i]})) continue;
        world::Unit* unit = findUnitOfSide(c.unitIds[i], c.unitSides[i]);
        if (!unit) continue;
        UnloadUnitCommand out;
        out.transportId = c.transportId;
        out.transportSide = c.transportSide;
        out.unitId = c.unitIds[i];
        out.unitSide = c.unitSides[i];
        int x = c.landX, y = c.landY;
        // The tile is searched for on the host and sent along, so the machines do not each search
        // and end up with the unit in different places.
        freeTileFor(unit, c.landX, c.landY, x, y);
        // These coordinates travel as 16 bits, so unlike the garrison commands the receiver needs
        // no wholeTile.
        out.x = static_cast<int16_t>(x);
        out.y = static_cast<int16_t>(y);
        const auto bytes = packUnloadUnit(out);
        send(kUnloadUnitCode, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
}

void applyUnloadUnit(const uint8_t* payload, uint32_t length, int32_t sender) {
    UnloadUnitCommand c;
    if (!fromHost(sender) || !unpackUnloadUnit(payload, length, c)) return;
    if (!validSide(c.transportSide) || !validSide(c.unitSide) || !onMap(c.x, c.y)) return;
    if (!synced({c.transportId, c.unitId})) return;
    world::Unit* transport = findUnitOfSide(c.transportId, c.transportSide);
    world::Unit* unit = findUnitOfSide(c.unitId, c.unitSide);
    if (!transport || !unit) return;
    // The tile is used just as the host sent it, without another search. That is why it must pass
    // onMap above.
    world::disembark(*transport, *unit, c.x, c.y);
}

// ---- garrisons

void applyEnterGarrison(const uint8_t* payload, uint32_t length, int32_t sender) {
    UnitIntoBuilding c;
    if (!unpackUnitIntoBuilding(payload, length, c) || !synced({c.unitId, c.buildingId})) return;
    world::Unit* unit = findUnit(c.unitId);
    world::Building* building = findBuilding(c.buildingId);
    // Any machine that acts for the unit's side may send this, not only the host. A unit that is
    // already inside something is refused, so a repeated command does not garrison it twice.
    if (!unit || !building || unit->inside || !actsFor(sender, unit->side)) return;
    if (unit->side != building->side) return;
    building->garrisonUnit(*unit);  // at most 4; a building without room refuses
}

void hostEjectGarrison(const uint8_t* payload, uint32_t length, int32_t sender) {
    if (!isHost()) return;
    EjectRequest c;
    if (!unpackEjectRequest(payload, length, c) || !validSide(c.side) || c.count > kMaxEjected) return;
    const world::Building* building = nullptr;
    // Two cases. With the building standing, the machine of its side asks and each unit gets a
    // kLeaveGarrisonCode answer. With the building gone, the host itself asks and each unit gets a
    // kPlaceOutsideCode answer, which names no building.
    if (c.gone) {
        // Only the host tells of a building that is gone.
        if (!fromHost(sender)) return;
        // May well be null, as findBuilding ignores dead buildings. The building's id is not put
        // through synced here, and the loop copes without a building.
        building = findBuilding(c.buildingId);
    } else {
        if (!synced({c.buildingId})) return;
        building = findBuildingOfSide(c.buildingId, c.side);
        if (!building || !actsFor(sender, building->side)) return;
    }
    for (int i = 0; i < c.count; ++i) {
        const world::Unit* unit = synced({c.unitIds[i]}) ? findUnit(c.unitIds[i]) : nullptr;
        if (!unit) continue;
        // The low bytes are completed near the building, or near the unit itself when there is no
        // building left.
        const world::GameObject& near = building ? static_cast<const world::GameObject&>(*building) : *unit;
        const int tx = wholeTile(c.x, tileXOf(near)), ty = wholeTile(c.y, tileYOf(near));
        int x = tx, y = ty;
        freeTileFor(unit, tx, ty, x, y);
        if (c.gone) {
            PlaceOutsideCommand out;
            out.unitId = unit->id;
            out.x = static_cast<uint8_t>(x);
            out.y = static_cast<uint8_t>(y);
            const auto bytes = packPlaceOutside(out);
            send(kPlaceOutsideCode, bytes.data(), static_cast<uint32_t>(bytes.size()));
        } else {
            LeaveGarrisonCommand out;
            out.buildingId = c.buildingId;
            out.side = c.side;
            out.unitId = unit->id;
            // Only the low byte is sent: tile 300 goes out as 44, and the receiver makes it whole
            // again with wholeTile.
            out.x = static_cast<uint8_t>(x);
            out.y = static_cast<uint8_t>(y);
            const auto bytes = packLeaveGarrison(out);
            send(kLeaveGarrisonCode, bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
    }
}

void applyLeaveGarrison(const uint8_t* payload, uint32_t length, int32_t sender) {
    LeaveGarrisonCommand c;
    if (!fromHost(sender) || !unpackLeaveGarrison(payload, length, c) || !validSide(c.side)) return;
    if (!synced({c.buildingId, c.unitId})) return;
    world::Building* building = findBuildingOfSide(c.buildingId, c.side);
    world::Unit* unit = findUnit(c.unitId);
    if (!building || !unit) return;
    // Completed near the building, the same reference hostEjectGarrison uses for a standing one,
    // so the low bytes lead back to the tile the host chose.
    const int x = wholeTile(c.x, tileXOf(*building)), y = wholeTile(c.y, tileYOf(*building));
    if (!onMap(x, y)) return;
    building->ungarrisonUnit(x, y, *unit);  // a unit not in its garrison stays where it is
}

void applyPlaceOutside(const uint8_t* payload, uint32_t length, int32_t sender) {
    PlaceOutsideCommand c;
    if (!fromHost(sender) || !unpackPlaceOutside(payload, length, c) || !synced({c.unitId})) return;
    world::Unit* unit = findUnit(c.unitId);
    if (!unit) return;
    // There may be no building to measure from, so the unit's own tile is the reference.
    const int tx = wholeTile(c.x, unit->tileX()), ty = wholeTile(c.y, unit->tileY());
    if (!onMap(tx, ty)) return;
    int x = tx, y = ty;
    // Unlike applyLeaveGarrison, this searches again on the receiving machine, starting from the
    // host's tile. If nothing free is found, the unit is put on that tile itself.
    freeTileFor(unit, tx, ty, x, y);
    unit->garrisoned = 0;
    unit->comeOut(x, y);  // marks its footprint
    if (unit->figure) unit->figure->invalidate();
    // Orders from before the unit went in are dropped and it is set idle, so it stands where it
    // came out and does not carry on with them.
    unit->dropOrders();
    unit->lifeState = world::kLifeIdle;
    world::unitServices().notifyPanel(*unit);
}

void applyUnitInside(const uint8_t* payload, uint32_t length, int32_t sender) {
    UnitInsideCommand c;
    if (!fromHost(sender) || !unpackUnitInside(payload, length, c) || !synced({c.unitId})) return;
    world::Unit* unit = findUnit(c.unitId);
    if (!unit) return;
    if (c.comeOut == 1) {
        // A unit that is not inside ignores the command, so a repeated one does not move it. The
        // tile is taken as sent, with no search for a free one.
        if (!unit->inside || !onMap(c.x, c.y)) return;
        unit->comeOut(c.x, c.y);
        unit->embarked = 0;
    } else if (c.comeOut == 0 && !unit->inside) {
        unit->goInside();
    }
}

void applyUnitValueCap(const uint8_t* payload, uint32_t length, int32_t sender) {
    CarriedCapCommand c;
    if (!fromHost(sender) || !unpackCarriedCap(payload, length, c) || !synced({c.transportId})) return;
    world::Unit* transport = findUnit(c.transportId);
    if (!transport) return;
    // Can lower the count but not raise it, since the present count is the upper bound. With 5
    // carried, a sent 3 gives 3 and a sent 7 leaves 5.
    transport->carriedCount = static_cast<uint8_t>(std::clamp<int>(c.count, 0, transport->carriedCount));
}

// Two of these codes are requests that the host answers: kUnloadRequestCode with kUnloadUnitCode,
// and kEjectRequestCode with kLeaveGarrisonCode or kPlaceOutsideCode. Their handlers only choose
// tiles and send; the units move in the handlers of the answers, which accept them from the host
// alone. The other handlers change the world directly, some on the host's word and some on that of
// the machine acting for the side.
void registerBuildingLifeCommands() {
    registerCommandHandler(kBuildingUpgradeCode, &applyBuildingUpgrade);
    registerCommandHandler(kConstructionStateCode, &applyConstructionState);
    registerCommandHandler(kConstructionHitPointsCode, &applyConstructionHitPoints);
    registerCommandHandler(kStartRepairCode, &applyStartRepair);
    registerCommandHandler(kCarrierEntersCode, &applyCarrierEnters);
    registerCommandHandler(kBoardTransportCode, &applyBoardTransport);
    registerCommandHandler(kUnloadRequestCode, &hostUnloadTransport);
    registerCommandHandler(kUnloadUnitCode, &applyUnloadUnit);
    registerCommandHandler(kEnterGarrisonCode, &applyEnterGarrison);
    registerCommandHandler(kEjectRequestCode, &hostEjectGarrison);
    registerCommandHandler(kLeaveGarrisonCode, &applyLeaveGarrison);
    registerCommandHandler(kPlaceOutsideCode, &applyPlaceOutside);
    registerCommandHandler(kUnitInsideCode, &applyUnitInside);
    registerCommandHandler(kCarriedCapCode, &applyUnitValueCap);
}

}  // namespace net
