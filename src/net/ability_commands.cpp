// Unit ability and effect commands: morphs and transforms with the host's id round, cleared
// effects, mana, assassinations and shouts.
#include "net/ability_commands.h"

#include <algorithm>
#include <vector>

#include "core/game_text.h"
#include "net/command_executor.h"
#include "net/control_authority.h"
#include "net/creation_commands.h"
#include "net/net_session.h"
#include "net/play_services.h"
#include "platform/byte_io.h"
#include "platform/clock.h"
#include "platform/fixed_bytes.h"
#include "rules/costs.h"
#include "rules/hero_skills.h"
#include "rules/resources.h"
#include "rules/type_records.h"
#include "world/experience.h"
#include "world/figures/figure.h"
#include "world/figures/figure_services.h"
#include "world/net_step.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_order_helpers.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace net {
namespace {

// The single morph packs side and sound into one byte: side 3 with sound is 0x13.
constexpr int kMorphSideMask = 0x0F;
constexpr uint8_t kMorphSoundBit = 0x10;
// The group record keeps the side in the low three bits and the unit count in the five above: side
// 2 with 5 units is 2 + 40 = 42. Sides above 7 do not fit, which sendMorphGroup checks.
constexpr int kGroupSideMask = 0x07;
constexpr int kGroupCountShift = 3;
constexpr int kFloatingTextKind = 4;
constexpr int kFloatingTextMs = 1000;
constexpr int kShoutText = 1172;
constexpr int kAssassinText = 1206;
constexpr int kResources = 4;

// ---- who may send what

bool sentByHost(int32_t sender) {
    const NetSession* session = activeSession();
    // Without a session every command is this machine's own.
    if (!session) return true;
    // A host id of 0 matches no sender, so a command from sender 0 is not taken for the host's.
    return session->hostPlayerId() != 0 && sender == session->hostPlayerId();
}

bool actsFor(int32_t sender, int32_t side) { return world::unitServices().senderControlsSide(sender, side); }

// A negative cost would pass the stock comparison in morphPaid even for a side that holds nothing.
bool costsValid(const std::array<int16_t, 4>& costs) {
    return std::none_of(costs.begin(), costs.end(), [](int16_t cost) { return cost < 0; });
}

// ---- the world

world::WorldState* playingWorld() {
    world::WorldState* world = world::currentWorld();
    // A world without its object pool counts as none, so the handlers drop commands that arrive
    // before objects can exist.
    return world && world->objectPool() ? world : nullptr;
}

// A living unit of the side under the id, once the id has passed the repair check.
world::Unit* syncedUnit(int32_t id, int32_t side) {
    if (!validSide(side) || !checkUnitSync(id)) return nullptr;
    world::ObjectRegistry* registry = world::objectRegistry();
    world::GameObject* object = registry ? registry->findObject(id, side) : nullptr;
    // The kind has to be checked before the cast below, since the registry returns objects of
    // other kinds as well.
    if (!object || object->kind != world::kUnit || object->side != side) return nullptr;
    auto* unit = static_cast<world::Unit*>(object);
    // Dead units count as missing, so a late command cannot morph or change them.
    return unit->isDead() ? nullptr : unit;
}

// A transform may also turn one of the side's buildings into a unit (a "BAGR" into an "AUIX").
world::GameObject* syncedTransformSource(int32_t id, int32_t side) {
    if (world::Unit* unit = syncedUnit(id, side)) return unit;
    // A dead unit gets here too and is then refused by the building test.
    if (!validSide(side) || !checkUnitSync(id)) return nullptr;
    world::ObjectRegistry* registry = world::objectRegistry();
    world::GameObject* object = registry ? registry->findObject(id, side) : nullptr;
    if (!object || object->kind != world::kBuilding || object->side != side) return nullptr;
    return object;
}

void chargeCosts(int side, const std::array<int16_t, 4>& costs) {
    // A free command, such as a spell's morph, does not reach the resource code at all.
    if (std::all_of(costs.begin(), costs.end(), [](int16_t cost) { return cost == 0; })) return;
    rules::spendResources(side, costs.data());
}

int32_t reserveId(int side) {
    world::ObjectRegistry* registry = world::objectRegistry();
    // Without a registry the answer is -1; the callers treat any negative id as a refusal.
    return registry ? registry->nextFreeId(side) : -1;
}

// The length comes from the array type, so it agrees with the exact size the matching unpack
// function demands.
template <size_t N>
void sendToAll(uint16_t code, const std::array<uint8_t, N>& payload) {
    world::unitServices().sendCommand(code, payload.data(), static_cast<uint32_t>(N), true);
}

template <size_t N>
void sendToHost(uint16_t code, const std::array<uint8_t, N>& payload) {
    world::unitServices().sendCommandToHost(code, payload.data(), static_cast<uint32_t>(N));
}

// One unit becomes another on this machine: the old one leaves (out of play for a morph, deleted
// for a transform), the new one is spawned with the new id at the tile, and this machine's
// selection follows. Returns nothing; an old unit that is not here gives a new one without
// experience.
struct MorphStep {
    int32_t unitId;
    int32_t newId;
    int side;
    rules::TypeCode code;
    // The low bytes of the tile; morphOne completes them with the old object's position.
    uint8_t x, y;
    bool sound;
    bool transform;
};

void morphOne(const MorphStep& step, int32_t sender) {
    world::UnitServices& services = world::unitServices();
    const bool local = services.localSide() == step.side;
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry) return;
    // A transform deletes its source, so the selection is emptied while the object still exists.
    if (local && step.transform) registry->deselectAll();
    world::Unit* old = syncedUnit(step.unitId, step.side);
    int experience = 0;
    bool stoodOnMap = false;
    int nearX = 0, nearY = 0;
    if (old) {
        // The control groups take the new id before the old unit goes, so the newcomer keeps its
        // place in them.
        if (local) playServices().replaceInSelectionGroups(old->id, step.newId);
        // Position and standing are read here because the old unit is gone by the time the spawn
        // needs them. A unit inside another object is not selected again after a morph.
        stoodOnMap = old->figure && !old->inside;
        nearX = old->tileX();
        nearY = old->tileY();
        services.showUnitEffect(*old, "EZ41", false);
        if (step.sound || step.transform) services.playSoundAt("Morph.wav", nearX, nearY);
        if (!step.transform) {
            // The spawn adds the side's bonus for the new type again.
            experience = old->stats.experience - rules::spellPowerBonus(step.side, step.code);
            old->killObject(true);
        } else {
            // A transformed unit hands on no experience; the new one starts from 0.
            registry->deleteObjectByLogic(*old);
        }
    } else if (world::GameObject* building = step.transform ? syncedTransformSource(step.unitId, step.side) : nullptr) {
        // A building without a figure has no tile, so 0 stands in as the reference point.
        nearX = building->figure ? building->figure->tileX : 0;
        nearY = building->figure ? building->figure->tileY : 0;
        services.playSoundAt("Morph.wav", nearX, nearY);
        registry->deleteObjectByLogic(*building);
    }
    world::SpawnUnitRequest spawn;
    spawn.id = step.newId;
    spawn.side = step.side;
    spawn.code = step.code;
    // Tiles travel as single bytes, so tile 300 arrives as 44; the old object's tile is passed
    // along as the reference for finding the full coordinate. If there was no old object, the
    // reference is 0.
    spawn.x = static_cast<int16_t>(world::resolveByteTile(step.x, nearX));
    spawn.y = static_cast<int16_t>(world::resolveByteTile(step.y, nearY));
    // The subtraction above can go below zero and the record holds 16 bits, so the value is kept
    // within 0 to 32767.
    spawn.experience = static_cast<int16_t>(std::clamp(experience, 0, INT16_MAX));
    spawn.uncounted = step.transform ? 0 : 1;
    const std::array<uint8_t, kSpawnUnitBytes> payload = world::packSpawnUnit(spawn);
    // The new unit takes the same road as a spawn command from the network, with the original
    // sender, so the checks of applySpawnUnit hold here as well.
    applySpawnUnit(payload.data(), kSpawnUnitBytes, sender);

    // Looked up again because the spawn reports nothing back here; if it was refused, the
    // selection step is skipped.
    world::GameObject* created = registry->findObject(step.newId, step.side);
    if (created && (created->kind != world::kUnit || created->side != step.side)) created = nullptr;
    // Command card and selection belong to the player at this machine, so other sides' morphs
    // leave them alone.
    if (local) {
        playServices().rebuildCommandCard();
        if (created && (stoodOnMap || step.transform)) created->toggleSelect(false);
    }
    services.refreshArmyLimit(step.side);
}

bool readCosts(platform::ByteReader& in, std::array<int16_t, 4>& costs) {
    for (int16_t& cost : costs) cost = in.i16();
    // Asked after the costs, which are the last field of each record that has them.
    return in.ok();
}

void writeCosts(platform::ByteWriter& out, const std::array<int16_t, 4>& costs) {
    for (int16_t cost : costs) out.i16(cost);
}

// Whether the side pays for a morph the host is asked for, as it pays for a purchase: a side the
// computer does not play must hold the costs the command charges, and a request from another
// machine must charge at least the side's price of the new type for each of its `units` (the
// host's own requests may be free: a spell's morph costs nothing).
bool morphPaid(int32_t sender, int side, rules::TypeCode code, int units, const std::array<int16_t, 4>& costs) {
    world::UnitServices& services = world::unitServices();
    // The costs are the total for all units, so they are compared with the stock directly. Sides
    // played by the computer skip this test.
    if (!services.isComputerSide(side)) {
        for (int r = 0; r < kResources; ++r)
            if (services.resourceStock(side, r) < costs[static_cast<size_t>(r)]) return false;
    }
    if (sentByHost(sender)) return true;
    rules::CostRecord price;
    rules::CostQuery query;
    query.code = code;
    query.player = static_cast<int16_t>(side);
    query.record = &price;
    // A type without a price cannot be bought by another machine.
    if (!rules::typeCost(query)) return false;
    for (int r = 0; r < kResources; ++r)
        if (costs[static_cast<size_t>(r)] < price.costs[r] * units) return false;
    return true;
}

// The request of a morph or transform, checked on the host; the resend goes to all.
bool allocateSingle(MorphCommand command, bool transform, int32_t sender) {
    // Held until the answer is sent, so that no other holder of the lock takes an id between the
    // search and the sending.
    IdMutexLock lock;
    if (!playingWorld() || !validSide(command.side) || !costsValid(command.costs)) return false;
    const bool found = transform ? syncedTransformSource(command.unitId, command.side) != nullptr
                                 : syncedUnit(command.unitId, command.side) != nullptr;
    // The new type must be known before an id is spent on it.
    if (!found || !rules::findUnitType(command.code)) return false;
    if (!transform && !morphPaid(sender, command.side, command.code, 1, command.costs)) return false;
    command.newId = reserveId(command.side);
    if (command.newId < 0) return false;
    // The command goes out again with the new id in place of -1; that is how applySingle tells the
    // order from the request.
    sendToAll(transform ? kTransformUnitCode : kMorphUnitCode,
              transform ? packTransformUnit(command) : packMorphUnit(command));
    return true;
}

void applySingle(const MorphCommand& command, int32_t sender, bool transform) {
    if (!playingWorld() || !validSide(command.side) || !costsValid(command.costs)) return;
    // Both halves of the round arrive under one command code. With -1 the command is a request,
    // which changes nothing here and at most makes the host send the order.
    if (command.newId == -1) {
        // A request: only the host answers it, and only for the side's controller.
        if (actsFor(sender, command.side) && isHost()) {
            allocateSingle(command, transform, sender);
        }
        return;
    }
    // An order with an id is obeyed only from the host, as it is the one that hands out ids.
    if (!sentByHost(sender) || !world::ObjectRegistry::validId(command.newId)) return;
    if (!rules::findUnitType(command.code)) return;
    morphOne({command.unitId, command.newId, command.side, command.code, command.x, command.y, command.sound, transform},
             sender);
    // Charged when the order is carried out, not when the host grants it. The charge does not
    // depend on finding the old unit, so a machine that has lost it still keeps the same stock as
    // the others.
    chargeCosts(command.side, command.costs);
}

}  // namespace

// ---- records

std::array<uint8_t, kMorphUnitBytes> packMorphUnit(const MorphCommand& c) {
    // The fields are written in the order unpackMorphUnit reads them: 2 + 2 + 1 + 4 + 1 + 1 + 8
    // bytes, 19 in all. Changing one side alone shifts the fields after it.
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i16(static_cast<int16_t>(c.unitId));
    out.i16(static_cast<int16_t>(c.newId));
    out.u8(static_cast<uint8_t>((c.side & kMorphSideMask) | (c.sound ? kMorphSoundBit : 0)));
    out.u32(c.code);
    out.u8(c.x);
    out.u8(c.y);
    writeCosts(out, c.costs);
    return platform::fixedBytes<kMorphUnitBytes>(bytes);
}

bool unpackMorphUnit(const uint8_t* payload, uint32_t length, MorphCommand& c) {
    // The length must match exactly, so neither a short nor an overlong record is read.
    if (!payload || length != kMorphUnitBytes) return false;
    platform::ByteReader in(payload, length);
    c.unitId = in.i16();
    // Read as signed, so the bytes FF FF come back as the -1 that marks a request.
    c.newId = in.i16();
    const uint8_t sideByte = in.u8();
    c.side = sideByte & kMorphSideMask;
    c.sound = (sideByte & kMorphSoundBit) != 0;
    c.code = in.u32();
    c.x = in.u8();
    c.y = in.u8();
    return readCosts(in, c.costs);
}

std::array<uint8_t, kMorphUnitBytes> packTransformUnit(const MorphCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i16(static_cast<int16_t>(c.unitId));
    // The side stands between the two ids here, unlike in the morph record. Both records have the
    // same length, so the length check cannot tell them apart; the command code must.
    out.u8(static_cast<uint8_t>(c.side));
    out.i16(static_cast<int16_t>(c.newId));
    out.u32(c.code);
    out.u8(c.x);
    out.u8(c.y);
    writeCosts(out, c.costs);
    return platform::fixedBytes<kMorphUnitBytes>(bytes);
}

bool unpackTransformUnit(const uint8_t* payload, uint32_t length, MorphCommand& c) {
    if (!payload || length != kMorphUnitBytes) return false;
    platform::ByteReader in(payload, length);
    c.unitId = in.i16();
    c.side = in.u8();
    c.newId = in.i16();
    // The record has no sound bit; a transform is always heard.
    c.sound = true;
    c.code = in.u32();
    c.x = in.u8();
    c.y = in.u8();
    return readCosts(in, c.costs);
}

std::array<uint8_t, kMorphGroupBytes> packMorphGroup(const MorphGroupCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    // All slots are written whatever the count, which keeps the record at one fixed size; the
    // count tells the receiver how many to use.
    for (int16_t id : c.unitIds) out.i16(id);
    for (int16_t id : c.newIds) out.i16(id);
    out.u8(static_cast<uint8_t>((c.side & kGroupSideMask) | (c.count << kGroupCountShift)));
    out.u32(c.code);
    for (uint8_t x : c.x) out.u8(x);
    for (uint8_t y : c.y) out.u8(y);
    writeCosts(out, c.costs);
    return platform::fixedBytes<kMorphGroupBytes>(bytes);
}

bool unpackMorphGroup(const uint8_t* payload, uint32_t length, MorphGroupCommand& c) {
    if (!payload || length != kMorphGroupBytes) return false;
    platform::ByteReader in(payload, length);
    for (int16_t& id : c.unitIds) id = in.i16();
    for (int16_t& id : c.newIds) id = in.i16();
    const uint8_t packed = in.u8();
    c.side = packed & kGroupSideMask;
    // The shift leaves values up to 31, so the receiver still has to compare the count with
    // kMorphGroupMax before using it as a loop limit.
    c.count = packed >> kGroupCountShift;
    c.code = in.u32();
    for (uint8_t& x : c.x) x = in.u8();
    for (uint8_t& y : c.y) y = in.u8();
    return readCosts(in, c.costs);
}

std::array<uint8_t, kClearEffectsBytes> packClearEffects(const UnitRef& unit) {
    // Written by hand with the low byte first: id 0x1234 becomes 34, 12, followed by the side.
    return {static_cast<uint8_t>(unit.id), static_cast<uint8_t>(unit.id >> 8), static_cast<uint8_t>(unit.side)};
}

bool unpackClearEffects(const uint8_t* payload, uint32_t length, UnitRef& unit) {
    if (!payload || length != kClearEffectsBytes) return false;
    platform::ByteReader in(payload, length);
    unit.id = in.i16();
    unit.side = in.u8();
    return in.ok();
}

std::array<uint8_t, kUnitManaBytes> packUnitMana(const UnitManaCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i16(static_cast<int16_t>(c.id));
    // The side takes four bytes in this record, where the morph and clear records give it one or
    // less.
    out.i32(c.side);
    out.i16(c.mana);
    return platform::fixedBytes<kUnitManaBytes>(bytes);
}

bool unpackUnitMana(const uint8_t* payload, uint32_t length, UnitManaCommand& c) {
    if (!payload || length != kUnitManaBytes) return false;
    platform::ByteReader in(payload, length);
    c.id = in.i16();
    c.side = in.i32();
    c.mana = in.i16();
    return in.ok();
}

std::array<uint8_t, kAssassinationBytes> packAssassination(const AssassinationCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    // The order of this list is the order in the record; the list in unpackAssassination has to
    // name the same fields in the same order.
    for (int16_t value : {c.x, c.y, c.offsetX, c.offsetY, c.killerId, c.killerSide, c.reward}) out.i16(value);
    return platform::fixedBytes<kAssassinationBytes>(bytes);
}

bool unpackAssassination(const uint8_t* payload, uint32_t length, AssassinationCommand& c) {
    if (!payload || length != kAssassinationBytes) return false;
    platform::ByteReader in(payload, length);
    for (int16_t* value : {&c.x, &c.y, &c.offsetX, &c.offsetY, &c.killerId, &c.killerSide, &c.reward}) *value = in.i16();
    return in.ok();
}

std::array<uint8_t, kUnitShoutBytes> packUnitShout(int32_t unitId) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    // The shout carries a full 32-bit id and no side, so the receiver searches by id alone.
    out.i32(unitId);
    return platform::fixedBytes<kUnitShoutBytes>(bytes);
}

bool unpackUnitShout(const uint8_t* payload, uint32_t length, int32_t& unitId) {
    if (!payload || length != kUnitShoutBytes) return false;
    platform::ByteReader in(payload, length);
    unitId = in.i32();
    return in.ok();
}

// ---- sending

namespace {

MorphCommand requestFor(const world::GameObject& object, rules::TypeCode newCode, const int16_t unitCosts[4],
                        bool sound) {
    MorphCommand c;
    c.unitId = object.id;
    // -1 marks the command as a request that still needs an id from the host.
    c.newId = -1;
    c.side = object.side;
    c.sound = sound;
    c.code = newCode;
    // An object without a figure sends 255 for both coordinates, the low byte of -1.
    c.x = static_cast<uint8_t>(object.figure ? object.figure->tileX : -1);
    c.y = static_cast<uint8_t>(object.figure ? object.figure->tileY : -1);
    // No cost list means a free morph.
    for (int i = 0; i < kResources; ++i) c.costs[static_cast<size_t>(i)] = unitCosts ? unitCosts[i] : 0;
    return c;
}

}  // namespace

// True means that the request was sent. The unit stays as it is until the host's order comes back
// and applyMorphUnit carries it out.
bool sendMorphUnit(const world::Unit& unit, rules::TypeCode newCode, const int16_t unitCosts[4], bool sound) {
    if (!validSide(unit.side)) return false;
    sendToHost(kMorphUnitCode, packMorphUnit(requestFor(unit, newCode, unitCosts, sound)));
    return true;
}

// Takes any object, since a building can be the source as well.
bool sendTransformUnit(const world::GameObject& object, rules::TypeCode newCode, const int16_t unitCosts[4]) {
    if (!validSide(object.side)) return false;
    sendToHost(kTransformUnitCode, packTransformUnit(requestFor(object, newCode, unitCosts, true)));
    return true;
}

// Sends one request for several units of one side. The first unit decides the side, and a null
// unit or one of another side makes the whole request fail before anything is sent.
bool sendMorphGroup(const world::Unit* const* units, int count, rules::TypeCode newCode, const int16_t unitCosts[4]) {
    if (!units || count <= 0 || count > kMorphGroupMax || !units[0]) return false;
    MorphGroupCommand c;
    c.count = count;
    c.side = units[0]->side;
    // The side is checked against its three bits as well, since packing would otherwise cut it to
    // a different side.
    if (c.side < 0 || c.side > kGroupSideMask || !validSide(c.side)) return false;
    c.code = newCode;
    // The receiver looks at the first id to recognise a request; filling all of them leaves no
    // slot that looks granted.
    c.newIds.fill(-1);
    for (int i = 0; i < count; ++i) {
        if (!units[i] || units[i]->side != c.side) return false;
        c.unitIds[static_cast<size_t>(i)] = static_cast<int16_t>(units[i]->id);
        c.x[static_cast<size_t>(i)] = static_cast<uint8_t>(units[i]->tileX());
        c.y[static_cast<size_t>(i)] = static_cast<uint8_t>(units[i]->tileY());
    }
    for (int r = 0; r < kResources; ++r)
        c.costs[static_cast<size_t>(r)] = static_cast<int16_t>(unitCosts ? unitCosts[r] * count : 0);
    sendToHost(kMorphGroupCode, packMorphGroup(c));
    return true;
}

void sendUnitMana(const world::Unit& unit) {
    UnitManaCommand c;
    c.id = unit.id;
    c.side = unit.side;
    // A hero's mana is kept with its side, not in the unit, so it is asked from the services.
    c.mana = static_cast<int16_t>(unit.isHero() ? world::unitServices().heroMana(unit.side) : unit.mana);
    const auto payload = packUnitMana(c);
    world::unitServices().sendCommand(kUnitManaCode, payload.data(), kUnitManaBytes, true);
}

void sendUnitShout(int32_t unitId) {
    const auto payload = packUnitShout(unitId);
    world::unitServices().sendCommand(kUnitShoutCode, payload.data(), kUnitShoutBytes, true);
}

// ---- the host's half

bool allocateMorphId(MorphCommand command, int32_t sender) { return allocateSingle(command, false, sender); }

// Works on its own copy of the command, so the caller's record keeps its -1.
bool allocateTransformId(MorphCommand command, int32_t sender) { return allocateSingle(command, true, sender); }

// Checks the units one by one, gives each one found a new id and sends the shortened group to all.
// It gives up without sending if no unit is left, the ids run out or the payment does not hold.
bool allocateMorphGroupIds(MorphGroupCommand command, int32_t sender) {
    IdMutexLock lock;
    if (!playingWorld() || !validSide(command.side) || !costsValid(command.costs)) return false;
    if (command.count <= 0 || command.count > kMorphGroupMax || !rules::findUnitType(command.code)) return false;
    MorphGroupCommand resend = command;
    // The slots are emptied first, so the unused ones go out as zeros and not as leftovers of the
    // request.
    resend.unitIds.fill(0);
    resend.newIds.fill(0);
    resend.x.fill(0);
    resend.y.fill(0);
    int packed = 0;
    for (int i = 0; i < command.count; ++i) {
        const size_t from = static_cast<size_t>(i);
        // Missing units are left out and the later ones move up: of units 5, 6 and 7 with 6 dead,
        // slots 0 and 1 hold 5 and 7.
        if (!syncedUnit(command.unitIds[from], command.side)) continue;
        const int32_t id = reserveId(command.side);
        if (id < 0) return false;
        const size_t to = static_cast<size_t>(packed++);
        resend.unitIds[to] = command.unitIds[from];
        resend.newIds[to] = static_cast<int16_t>(id);
        resend.x[to] = command.x[from];
        resend.y[to] = command.y[from];
    }
    if (packed == 0) return false;
    // The group pays for the units that morph.
    for (int16_t& cost : resend.costs) cost = static_cast<int16_t>(cost * packed / command.count);
    if (!morphPaid(sender, command.side, command.code, packed, resend.costs)) return false;
    resend.count = packed;
    sendToAll(kMorphGroupCode, packMorphGroup(resend));
    return true;
}

// ---- receiving

void applyMorphUnit(const uint8_t* payload, uint32_t length, int32_t sender) {
    MorphCommand c;
    // Records that do not unpack are dropped without an answer.
    if (unpackMorphUnit(payload, length, c)) applySingle(c, sender, false);
}

void applyTransformUnit(const uint8_t* payload, uint32_t length, int32_t sender) {
    MorphCommand c;
    if (unpackTransformUnit(payload, length, c)) applySingle(c, sender, true);
}

void applyMorphGroup(const uint8_t* payload, uint32_t length, int32_t sender) {
    MorphGroupCommand c;
    // The count and side come from the network, so they are checked before the count is used to
    // walk the arrays.
    if (!unpackMorphGroup(payload, length, c) || !playingWorld()) return;
    if (!validSide(c.side) || c.count <= 0 || c.count > kMorphGroupMax || !costsValid(c.costs)) return;
    // One slot speaks for the group, because the sender marks all new ids alike.
    if (c.newIds[0] == -1) {
        if (actsFor(sender, c.side) && isHost()) allocateMorphGroupIds(c, sender);
        return;
    }
    if (!sentByHost(sender) || !rules::findUnitType(c.code)) return;
    for (int i = 0; i < c.count; ++i) {
        const size_t at = static_cast<size_t>(i);
        // A bad id costs that one unit its morph; the rest of the group goes on.
        if (!world::ObjectRegistry::validId(c.newIds[at])) continue;
        // The sound flag is set for the first slot only, so a group does not play the same sound
        // once per unit.
        morphOne({c.unitIds[at], c.newIds[at], c.side, c.code, c.x[at], c.y[at], i == 0, false}, sender);
    }
    // Charged once, since the costs are already the total of the group.
    chargeCosts(c.side, c.costs);
}

void applyClearEffects(const uint8_t* payload, uint32_t length, int32_t sender) {
    UnitRef c;
    // Only the host may clear effects, so the machines do it on the same word.
    if (!playingWorld() || !sentByHost(sender) || !unpackClearEffects(payload, length, c)) return;
    world::Unit* unit = syncedUnit(c.id, c.side);
    if (!unit) return;
    world::UnitServices& services = world::unitServices();
    services.removeTimedEffects(*unit);
    services.showUnitEffect(*unit, "EZ13", false);
}

void applyUnitMana(const uint8_t* payload, uint32_t length, int32_t sender) {
    UnitManaCommand c;
    if (!playingWorld() || !unpackUnitMana(payload, length, c) || !validSide(c.side)) return;
    // The machine that runs the side has set the mana already.
    if (!actsFor(sender, c.side) || controlsPlayer(c.side)) return;
    world::Unit* unit = syncedUnit(c.id, c.side);
    if (!unit) return;
    // The field is signed, so a negative value is raised to 0.
    unit->setMana(std::max<int>(0, c.mana));
    world::unitServices().notifyPanel(*unit);
}

void applyAssassination(const uint8_t* payload, uint32_t length, int32_t sender) {
    AssassinationCommand c;
    world::WorldState* world = playingWorld();
    if (!world || !sentByHost(sender) || !unpackAssassination(payload, length, c)) return;
    // A place outside the map drops the effect and the sound; the reward below is still paid, so
    // the stocks do not depend on it.
    if (world->grid().inside(c.x, c.y)) {
        world::figureServices().spawnEffectAtPoint(rules::makeTypeCode("EZ43"), c.x, c.y,
                                                   c.x * world::kTileWidth + c.offsetX,
                                                   c.y * world::kTileHeight + c.offsetY, false);
        // The sound plays at most once a second of real time, however many fall together.
        static uint32_t lastSound = 0;
        // Needed because lastSound starts at 0: without it, the first sound would be lost while
        // the clock still reads less than the gap.
        static bool soundPlayed = false;
        const uint32_t now = platform::timeGetTime();
        // The unsigned difference stays right when the millisecond clock wraps: from 0xFFFFFF00 to
        // 0x00000100 it gives 512.
        if (!soundPlayed || now - lastSound >= static_cast<uint32_t>(kAssassinationSoundGapMs)) {
            soundPlayed = true;
            lastSound = now;
            world::unitServices().playSoundAt("Assassination.wav", c.x, c.y);
        }
    }
    if (c.reward != 0 && validSide(c.killerSide) && c.killerSide != kNeutralSide) {
        // The reward is paid in the first of the four resources; the neutral side gets none.
        int16_t amounts[kResources] = {c.reward, 0, 0, 0};
        rules::addResources(c.killerSide, amounts);
    }
    // The text needs a living killer on this machine, whereas the reward above does not. Heroes
    // show no text.
    if (world::Unit* killer = syncedUnit(c.killerId, c.killerSide); killer && !killer->isHero())
        world::experienceServices().showText(*killer, core::gameText(kAssassinText), kFloatingTextKind, kFloatingTextMs);
}

void applyUnitShout(const uint8_t* payload, uint32_t length, int32_t sender) {
    int32_t id = -1;
    if (!playingWorld() || !sentByHost(sender) || !unpackUnitShout(payload, length, id) || !checkUnitSync(id)) return;
    world::ObjectRegistry* registry = world::objectRegistry();
    world::GameObject* object = registry ? registry->findObject(id) : nullptr;
    // The cast below is valid only for units, and one without a figure shows no text.
    if (!object || object->kind != world::kUnit || !object->figure) return;
    world::experienceServices().showText(static_cast<world::Unit&>(*object), core::gameText(kShoutText),
                                         kFloatingTextKind, kFloatingTextMs);
}

// Ties each command code to its handler. The three morph codes carry the request to the host as
// well as the order to all, so their handlers must be registered on the host and on the other
// machines alike.
void registerAbilityCommandHandlers() {
    registerCommandHandler(kMorphUnitCode, &applyMorphUnit);
    registerCommandHandler(kTransformUnitCode, &applyTransformUnit);
    registerCommandHandler(kMorphGroupCode, &applyMorphGroup);
    registerCommandHandler(kClearEffectsCode, &applyClearEffects);
    registerCommandHandler(kUnitManaCode, &applyUnitMana);
    registerCommandHandler(kAssassinationCode, &applyAssassination);
    registerCommandHandler(kUnitShoutCode, &applyUnitShout);
}

}  // namespace net
