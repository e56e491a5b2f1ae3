// Orders that other parts of the game create for a unit: conversion of the buildings around
// it, spell casts, quest site visits and trade with a merchant.
#include <algorithm>

#include "world/building.h"
#include "world/figures/figure.h"
#include "world/marker_groups.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_figure.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace world {

namespace {

constexpr int kNoBuildingsText = 65;
constexpr int kMaxConverted = 8;

// The local player's unit marks the buildings it converts and keeps them in a marker group, so
// that the marks come off when its conversion ends.
void markConversionTargets(Unit& unit, const int32_t* ids, int count, int radius) {
    ObjectRegistry& registry = unit.world().registry();
    MarkerGroup group;
    group.count = static_cast<int16_t>(count);
    for (int i = 0; i < count; ++i) {
        GameObject* target = registry.findObject(ids[i]);
        group.targetIds[i] = ids[i];
        group.targetSides[i] = target ? target->side : kNeutralSide;
        if (target && target->kind == kBuilding) static_cast<Building*>(target)->setConversionMark(1);
    }
    group.ownerId = unit.id;
    group.ownerSide = unit.side;
    group.x = static_cast<int16_t>(unit.tileX());
    group.y = static_cast<int16_t>(unit.tileY());
    group.radius = static_cast<int16_t>(radius);
    unit.world().markerGroups().addMarkerGroup(group);
}

}  // namespace

bool Unit::startUnitConversion(int mode) {
    UnitServices& services = unitServices();
    // A conversion for afterwards that comes due as the last order finds the queue empty: it
    // starts at once like one put in front.
    const bool dueNow = mode == 2;
    if (orders.empty()) mode = 0;
    int seconds = 0;
    int radius = 0;
    if (!services.conversionParams(*this, seconds, radius)) return false;
    if (services.isComputerSide(side)) radius += 3;
    if (mode == 1) {
        Order later;
        later.type = kOrderConvertAfter;
        return orders.appendRecord(later);
    }
    const bool headConverts = !orders.empty() && orders.head()->order.type == kOrderConvert;
    if (mode == 0 && inside) return false;
    if (headConverts) return mode == 0;
    int32_t ids[kMaxConverted];
    const int found = std::min(services.findConvertibleBuildings(side, tileX(), tileY(), radius, ids, kMaxConverted),
                               kMaxConverted);
    if (found <= 0) {
        if (side == services.localSide()) services.showMessage(kNoBuildingsText);
        return false;
    }
    if (side == services.localSide()) markConversionTargets(*this, ids, found, radius);
    const int32_t now = services.now();
    Order order;
    order.type = kOrderConvert;
    order.x = tileX();
    order.y = tileY();
    order.targetId = seconds;                      // the conversion time
    order.fromX = static_cast<int16_t>(radius);    // and its radius
    conversionActive = 1;
    conversionRadius = static_cast<int16_t>(radius);
    conversionStart = now;
    conversionEnd = now + seconds * 1000;
    cancelSound();
    if (mode == 0) {
        if (!orders.empty()) finishOrder(orders.head()->order);
        orders.clearRecordList();
        orders.appendRecord(order);
        if (lifeState == kLifeIdle || dueNow) runOrders();
    } else {
        orders.prependRecord(order);
        runOrders();
    }
    services.notifyPanel(*this);
    return true;
}

bool Unit::orderCast(int32_t spell, int32_t level, const SpellTarget& target) {
    // A unit inside a building or a transport casts nothing; a cast of the spell it is already
    // carrying out stands.
    if (inside || embarked || garrisoned) return false;
    if (current.type == kOrderCast && castState && castSpell == spell) return true;
    UnitServices& services = unitServices();
    if (side == services.localSide()) services.heroVoice(0);
    castSpell = spell;
    castValue = level;
    castTarget = target;
    castStarting = 1;
    castState = 1;
    cancelSound();
    Order order;
    order.type = kOrderCast;
    order.targetId = spell;
    order.x = target.tileX;
    order.y = target.tileY;
    if (!orders.empty()) {
        // A waiting cast gives way; whatever else the unit is busy with ends its action and
        // waits behind the cast.
        Order& head = orders.head()->order;
        if (head.type == kOrderCast)
            orders.popFrontRecord();
        else if (lifeState == kLifeBusy)
            finishOrder(head);
    }
    if (!orders.prependRecord(order)) return false;
    return runOrders();
}

namespace {

Order targetOrder(int16_t type, GameObject& target) {
    Order order;
    order.type = type;
    order.target = &target;
    order.targetId = target.id;
    order.targetSide = target.side;
    order.x = unitServices().objectTileX(target);
    order.y = unitServices().objectTileY(target);
    return order;
}

}  // namespace

bool Unit::orderVisitSite(GameObject* target, int placement) {
    if (!target) return false;
    visited = 0;
    return placeOrder(targetOrder(kOrderVisit, *target), placement, false, false);
}

bool Unit::orderTrade(GameObject* target, int placement) {
    if (!target) return false;
    traded = 0;
    return placeOrder(targetOrder(kOrderTrade, *target), placement, false, false);
}

}  // namespace world
