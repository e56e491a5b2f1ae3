#pragma once
// Units for tests: services whose time, dice, effects and hero values the test sets and that
// record the commands sent, a figure double that plays each step at once when told, and a world
// on a text map whose path context the units plan with.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "path_fixture.h"
#include "world/figures/figure.h"
#include "world/unit.h"
#include "world/unit_figure.h"
#include "world/unit_services.h"

namespace testsupport {

class FakeUnitServices : public world::UnitServices {
public:
    int32_t now() override { return time; }
    int roll(int, int) override { return dice; }
    int localRoll(int, int) override { return dice; }
    bool controlsUnit(const world::Unit&) override { return true; }
    bool isComputerSide(int side) override { return computer.count(side) > 0; }
    int localSide() override { return 0; }
    int strongestEffect(const world::GameObject& object, int kind) override {
        auto it = effects.find({&object, kind});
        return it == effects.end() ? 0 : it->second;
    }
    int bonusSum(int, int) override { return 0; }
    int heroAttributeBonus(int, int kind) override { return attribute.count(kind) ? attribute[kind] : 10; }
    int heroSkill(int, int) override { return 0; }
    bool sideOwnsBuilding(int, rules::TypeCode) override { return false; }
    bool anySideHolds(rules::TypeCode) override { return false; }
    int heroMana(int) override { return heroManaValue; }
    int heroMaxMana(int) override { return heroManaTop; }
    void setHeroMana(int, int value) override { heroManaValue = value; }
    bool footStepsOn() override { return false; }
    void sendCommand(uint16_t code, const uint8_t* payload, uint32_t length, bool) override {
        sent.push_back({code, std::vector<uint8_t>(payload, payload + length)});
    }
    void sendCommandToHost(uint16_t code, const uint8_t* payload, uint32_t length) override {
        sentToHost.push_back({code, std::vector<uint8_t>(payload, payload + length)});
    }
    int targetDistance(const world::Unit& unit, const world::GameObject& target) override {
        return distanceOverride >= 0 ? distanceOverride : UnitServices::targetDistance(unit, target);
    }
    bool conversionParams(const world::Unit&, int& seconds, int& radius) override {
        seconds = conversionSeconds;
        radius = 4;
        return conversionSeconds > 0;
    }
    int findConvertibleBuildings(int, int, int, int, int32_t* ids, int) override {
        for (int i = 0; i < convertible; ++i) ids[i] = 100 + i;
        return convertible;
    }
    void convertBuildingsAround(int side, int x, int y, int radius) override { conversions.push_back({side, x, y, radius}); }
    void convertProducersAround(int side, int x, int y, int radius) override {
        producerConversions.push_back({side, x, y, radius});
    }
    void showMessage(int text) override { messages.push_back(text); }
    int conditionResistance(const world::Unit&, int) override { return conditionAnswer; }
    int codesSent(uint16_t code) const {
        int n = 0;
        for (const auto& c : sent) n += c.first == code;
        return n;
    }

    int32_t time = 1000;
    int dice = 50;
    int distanceOverride = -1;
    int conversionSeconds = 0, convertible = 0;
    int conditionAnswer = 0;
    std::vector<std::array<int, 4>> conversions, producerConversions;
    std::vector<int> messages;
    int heroManaValue = 0, heroManaTop = 0;
    std::map<int, bool> computer;
    std::map<int, int> attribute;
    std::map<std::pair<const world::GameObject*, int>, int> effects;
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> sent;
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> sentToHost;
};

// The figure's step calls: a move puts the figure on the new tile at once; `finish` plays the
// end of the sequence (the order step).
class FakeUnitFigure : public world::UnitFigure {
public:
    FakeUnitFigure(world::Unit& unit) : unit_(unit) { unit.attachFigure(this); }
    int16_t figureTileX() const override { return unit_.figure->tileX; }
    int16_t figureTileY() const override { return unit_.figure->tileY; }
    int figureDirection() const override { return direction; }
    int figureState() const override { return state; }
    void startMove(int x, int y, int speed) override {
        unit_.figure->tileX = static_cast<int16_t>(x);
        unit_.figure->tileY = static_cast<int16_t>(y);
        state = world::kFigureWalk;
        moves.push_back({x, y});
        speeds.push_back(speed);
    }
    void startAttackAction(int d, int) override {
        state = world::kFigureAttack;
        attacks.push_back(d);
    }
    void startCastAction() override { state = world::kFigureCast; }
    void startSpecialAction(int) override { state = world::kFigureSpecial; }
    void resetAnimation() override { state = world::kFigureStand; }
    void requestSound(int, int) override {}
    void refreshFigure() override {}
    void setSightRadius(int radius) override { sightRadius = radius; }
    // The running sequence ends: the unit steps its orders.
    bool finish() {
        const int ended = state;
        state = world::kFigureStand;
        return unit_.stepOrders(ended);
    }

    int state = world::kFigureStand;
    int direction = 0;
    int sightRadius = -1;
    std::vector<std::pair<int, int>> moves;
    std::vector<int> speeds, attacks;

private:
    world::Unit& unit_;
};

// The types and the destination tiles of a unit's queued orders, head first.
inline std::vector<int16_t> queueTypes(const world::Unit& u) {
    std::vector<int16_t> out;
    for (world::ListRecord* n = u.orders.head(); n; n = n->next) out.push_back(n->order.type);
    return out;
}
inline std::vector<std::pair<int, int>> queueTiles(const world::Unit& u) {
    std::vector<std::pair<int, int>> out;
    for (world::ListRecord* n = u.orders.head(); n; n = n->next) out.push_back({n->order.x, n->order.y});
    return out;
}

class UnitTest : public PathTest {
protected:
    void SetUp() override {
        PathTest::SetUp();
        world::setUnitServices(&services);
    }
    void TearDown() override {
        figures_.clear();
        world::setUnitServices(nullptr);
        world::setUnitPathContext(nullptr);
        PathTest::TearDown();
    }
    // An open map of the given size with its path context in use.
    void openMap(int width, int height) {
        make(AsciiMap::filled(width, height));
        world::setUnitPathContext(&context());
    }
    // A unit of a type row on a tile, with statistics and a figure double; in its side's list.
    world::Unit& placeUnit(const rules::ArmyType& type, int x, int y, int16_t side = 0, world::UnitStats stats = {}) {
        world::Unit* u = unit(side);
        EXPECT_NE(u, nullptr);
        u->figure->code = type.code;
        u->figure->tileX = static_cast<int16_t>(x);
        u->figure->tileY = static_cast<int16_t>(y);
        if (stats.maxHitPoints == 0) stats.maxHitPoints = stats.hitPoints = 100;
        if (stats.damage == 0) stats.damage = 5;
        if (stats.speed == 0) stats.speed = 10;
        u->initStats(stats, 0, 0);
        u->joinSideList();
        figures_.push_back(std::make_unique<FakeUnitFigure>(*u));
        return *u;
    }
    // A plain striker with the given hit points (at full health), marked in the grid.
    world::Unit& placeWithHitPoints(int x, int y, int16_t side, int hp = 100) {
        world::UnitStats stats;
        stats.hitPoints = stats.maxHitPoints = static_cast<int16_t>(hp);
        world::Unit& u = placeUnit(striker("AFOO"), x, y, side, stats);
        u.markFootprint(0);
        return u;
    }
    FakeUnitFigure& body(world::Unit& u) { return *static_cast<FakeUnitFigure*>(u.unitFigure()); }
    // A unit type row that strikes both layers.
    const rules::ArmyType& striker(const char* code, int size = 1, int moveLayer = 0) {
        const rules::ArmyType& row = armyType(code, size, moveLayer);
        const_cast<rules::ArmyType&>(row).aiRole = 3;
        return row;
    }

    FakeUnitServices services;
    std::vector<std::unique_ptr<FakeUnitFigure>> figures_;
};

}  // namespace testsupport
