// Receiving and replaying the unit step commands.
#include "world/unit_net_steps.h"

#include "platform/byte_io.h"
#include "world/building.h"
#include "world/building_shots.h"
#include "world/figures/figure.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_figure.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace world {

namespace {

int bits(uint32_t word, int shift, int count) { return static_cast<int>(word >> shift & ((1u << count) - 1)); }

// The unit a step command names: its id must be in step with the host's, it must exist, be a
// unit and still belong to the named side, and the sender must act for that side.
Unit* steppingUnit(WorldState& world, int32_t id, int side, int32_t sender) {
    if (!ObjectRegistry::validSide(side) || !unitServices().checkUnitSync(id)) return nullptr;
    GameObject* object = world.registry().findObject(id, side);
    if (!object || object->kind != kUnit || object->side != side) return nullptr;
    if (!unitServices().senderControlsSide(sender, side)) return nullptr;
    return static_cast<Unit*>(object);
}

void playAttack(Unit& unit, const PendingNetStep& step) {
    if (unit.figure && (unit.figure->tileX != step.x || unit.figure->tileY != step.y)) {
        unit.clearUnitFootprint();
        unit.figure->moveFigureTo(step.x, step.y);
    }
    if (UnitFigure* body = unit.unitFigure()) body->startAttackAction(step.direction, step.value18);
}

void play(Unit& unit, const PendingNetStep& step) {
    UnitFigure* body = unit.unitFigure();
    switch (step.kind) {
    case kStepMove:
        if (body) body->startMove(step.x, step.y, step.value18);
        break;
    case kStepAct: playAttack(unit, step); break;
    case kStepStop:
        if (body) body->startCastAction();
        break;
    default: break;
    }
}

// A step of a unit controlled elsewhere plays at once when none runs, else waits in the next
// slot.
void playOrWait(Unit& unit, const PendingNetStep& step) {
    if (unit.stepRunning) {
        unit.setNetStep(1, step);
        return;
    }
    unit.setNetStep(0, step);
    unit.stepRunning = 1;
    play(unit, step);
}

void onMoveStep(const uint8_t* payload, uint32_t length, int32_t sender) {
    if (WorldState* world = currentWorld()) applyMoveStep(*world, payload, length, sender);
}

void onAttackStep(const uint8_t* payload, uint32_t length, int32_t sender) {
    if (WorldState* world = currentWorld()) applyAttackStep(*world, payload, length, sender);
}

}  // namespace

int nearestWholeTile(int lowByte, int near) {
    const int tile = resolveByteTile(lowByte, near);
    return tile < 0 ? tile + 256 : tile;
}

MoveStepCommand unpackMoveStep(const uint8_t* payload) {
    platform::ByteReader in(payload, 5);
    MoveStepCommand c;
    const uint8_t head = in.u8();
    c.side = head & 7;
    c.speed = head >> 3;
    c.unitId = in.i16();
    c.tileX = in.u8();
    c.tileY = in.u8();
    return c;
}

AttackStep unpackAttackStep(const uint8_t* payload) {
    platform::ByteReader in(payload, 16);
    const uint32_t w0 = in.u32(), w1 = in.u32(), w2 = in.u32(), w3 = in.u32();
    AttackStep s;
    s.attackerId = bits(w0, 0, 14);
    s.targetId = bits(w0, 14, 14);
    s.attackerSide = bits(w0, 28, 4);
    s.damage = bits(w1, 0, 10);
    s.counter = bits(w1, 10, 8);
    s.roll = bits(w1, 18, 7);
    s.attackSpeed = bits(w1, 25, 7);
    s.attackerX = bits(w2, 0, 8);
    s.attackerY = bits(w2, 8, 8);
    s.targetX = bits(w2, 16, 8);
    s.targetY = bits(w2, 24, 8);
    s.effectKind = bits(w3, 0, 5);
    s.effectValue = bits(w3, 5, 8);
    s.range = bits(w3, 16, 6);
    s.direction = bits(w3, 22, 3);
    s.targetSide = bits(w3, 25, 3);
    s.damageKind = bits(w3, 28, 4);
    return s;
}

PendingNetStep attackNetStep(const AttackStep& c, const Unit& attacker, const GameObject* target) {
    PendingNetStep s;
    s.kind = kStepAct;
    s.damage = static_cast<int16_t>(c.damage);
    s.damageKind = static_cast<int16_t>(c.damageKind);
    s.range = static_cast<int16_t>(c.range);
    s.roll = static_cast<int16_t>(c.roll);
    s.targetId = static_cast<int16_t>(c.targetId);
    s.targetSide = static_cast<int16_t>(c.targetSide);
    const int nearX = attacker.figure ? attacker.figure->tileX : 0;
    const int nearY = attacker.figure ? attacker.figure->tileY : 0;
    s.x = static_cast<int16_t>(nearestWholeTile(c.attackerX, nearX));
    s.y = static_cast<int16_t>(nearestWholeTile(c.attackerY, nearY));
    s.value18 = static_cast<int16_t>(c.attackSpeed);
    s.value20 = static_cast<int16_t>(c.counter);
    s.direction = static_cast<int16_t>(c.direction);
    s.critKind = static_cast<uint8_t>(c.effectKind);
    s.critValue = static_cast<uint8_t>(c.effectValue);
    const bool known = target && target->figure;
    s.targetX = static_cast<int16_t>(nearestWholeTile(c.targetX, known ? target->figure->tileX : s.x));
    s.targetY = static_cast<int16_t>(nearestWholeTile(c.targetY, known ? target->figure->tileY : s.y));
    return s;
}

void Unit::setNetStep(int slot, const PendingNetStep& step) { (slot == 0 ? pendingStep : nextStep) = step; }

// The order step of a unit this machine does not control: the waiting step becomes the
// current one and plays; with none waiting (or one of no known kind) both slots empty and the
// unit stands.
bool Unit::playNextNetStep() {
    const PendingNetStep step = nextStep;
    nextStep = PendingNetStep{};
    if (step.kind != kStepMove && step.kind != kStepAct && step.kind != kStepStop) {
        pendingStep = PendingNetStep{};
        stepRunning = 0;
        return true;
    }
    pendingStep = step;
    stepRunning = 1;
    play(*this, step);
    return false;
}

void receiveMoveStep(Unit& unit, int tileX, int tileY, int speed) {
    if (unitServices().controlsUnit(unit)) {
        // The controlling machine's order step moves the figure before it sends the step, so its
        // own step finds the figure on the tile already. A step that finds the figure elsewhere
        // (one the order step did not make here) moves it, at the unit's own speed.
        UnitFigure* body = unit.unitFigure();
        if (body && unit.figure && (unit.figure->tileX != tileX || unit.figure->tileY != tileY))
            body->startMove(tileX, tileY, -1);
        unit.stepRunning = 0;
        return;
    }
    PendingNetStep step;
    step.kind = kStepMove;
    step.x = static_cast<int16_t>(tileX);
    step.y = static_cast<int16_t>(tileY);
    step.value18 = static_cast<int16_t>(speed);
    playOrWait(unit, step);
}

void receiveAttackStep(Unit& unit, const PendingNetStep& step) {
    unit.current.targetId = step.targetId;
    unit.current.targetSide = step.targetSide;
    if (unitServices().controlsUnit(unit)) {
        unit.setNetStep(0, step);  // the blow reads it; the order engine started the animation
        return;
    }
    playOrWait(unit, step);
}

void receiveConversionStep(Unit& unit, int tileX, int tileY) {
    PendingNetStep step;
    step.kind = kStepStop;
    step.x = static_cast<int16_t>(tileX);
    step.y = static_cast<int16_t>(tileY);
    if (unitServices().controlsUnit(unit)) {
        // Nothing plays steps on the controlling machine: the byte stays clear there and the
        // conversion the order engine asked for starts at once.
        unit.setNetStep(0, step);
        if (UnitFigure* body = unit.unitFigure()) body->startCastAction();
        return;
    }
    playOrWait(unit, step);
}

void applyMoveStep(WorldState& world, const uint8_t* payload, uint32_t length, int32_t sender) {
    if (length < 5) return;
    const MoveStepCommand c = unpackMoveStep(payload);
    Unit* unit = steppingUnit(world, c.unitId, c.side, sender);
    if (!unit || !unit->figure) return;
    receiveMoveStep(*unit, nearestWholeTile(c.tileX, unit->figure->tileX), nearestWholeTile(c.tileY, unit->figure->tileY), c.speed);
}

void applyAttackStep(WorldState& world, const uint8_t* payload, uint32_t length, int32_t sender) {
    if (length < 16) return;
    const AttackStep c = unpackAttackStep(payload);
    if (!unitServices().checkUnitSync(c.attackerId) || !unitServices().checkUnitSync(c.targetId)) return;
    if (!ObjectRegistry::validSide(c.attackerSide) || !ObjectRegistry::validSide(c.targetSide)) return;
    // A building's shot: every machine launches the missile.
    GameObject* shooter = world.registry().findObject(c.attackerId, c.attackerSide);
    if (shooter && shooter->kind == kBuilding) {
        if (shooter->side == c.attackerSide && unitServices().senderControlsSide(sender, c.attackerSide))
            applyTowerShot(world, static_cast<Building&>(*shooter), c);
        return;
    }
    Unit* unit = steppingUnit(world, c.attackerId, c.attackerSide, sender);
    if (!unit) return;
    const GameObject* target = world.registry().findObject(c.targetId, c.targetSide);
    receiveAttackStep(*unit, attackNetStep(c, *unit, target));
}

void registerUnitStepHandlers(InstallCommandHandler install) {
    install(kMoveStepCode, &onMoveStep);
    install(kAttackStepCode, &onAttackStep);
}

}  // namespace world
