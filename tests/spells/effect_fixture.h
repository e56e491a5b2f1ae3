/*
 * Carries an effect command from a request on one machine to its outcome on both. A test first
 * places units and buildings on both machines and may queue rolls for the host. It then sends a
 * command, which is packed, passed to the host and pumped through the machines. Afterwards it
 * reads hit points from either machine, the resolved commands from the host's sent payloads, and
 * the visuals, sounds and messages from one recorder that serves both machines, so those lists mix
 * the calls of the two.
 */
#pragma once
// Two machines of one game for the effect command: units and buildings placed on every machine
// and in every machine's figure map, rolls of the host scripted, and the visuals and sounds the
// command asks for recorded.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "net/machine_maps.h"
#include "spells/effect_actions.h"
#include "spells/effect_services.h"
#include "support/world_machines.h"
#include "world/unit_test_support.h"
#include "world/building.h"
#include "world/unit.h"

namespace testsupport {

// The host's own rolls come from a script while it lasts.
class ScriptedRolls : public MachineServices {
public:
    // Scripted numbers are handed out in call order and returned as they are, whatever count and
    // sides say, so each must be the total of a whole roll. With 7 and 3 queued, the first call
    // gives 7, the second 3 and the third an ordinary roll.
    int localRoll(int count, int sides) override {
        if (script.empty()) return MachineServices::localRoll(count, sides);
        const int roll = script.front();
        script.pop_front();
        return roll;
    }
    std::deque<int> script;
};

struct VisualCall {
    rules::TypeCode code;
    int32_t objectId;  // -1 at a tile
    bool looping;
    int rowOffset;
    bool operator==(const VisualCall&) const = default;
};

class RecordingEffects : public spells::EffectServices {
public:
    world::Figure* spawnVisualOnObject(world::GameObject& object, rules::TypeCode code, bool looping, int rowOffset,
                                       bool) override {
        visuals.push_back({code, object.id, looping, rowOffset});
        return nullptr;
    }
    void spawnVisualAtTile(int, int, rules::TypeCode code, int rowOffset, bool) override {
        visuals.push_back({code, -1, false, rowOffset});
    }
    void spawnGroundLight(int, int, int, int) override { ++lights; }
    void playSoundAtTile(const char* file, int, int) override { sounds.push_back(file); }
    bool tileInView(int, int) override { return true; }
    void showGlobalMessage(int side, const std::string& text) override { messages.push_back({side, text}); }
    void notifyPanel(int, const world::GameObject&) override {}

    std::vector<VisualCall> visuals;
    std::vector<std::string> sounds;
    std::vector<std::pair<int, std::string>> messages;
    int lights = 0;
};

class EffectMachinesTest : public ::testing::Test {
protected:
    EffectMachinesTest() { spells::setEffectServices(&effects); }
    ~EffectMachinesTest() override {
        // The recorder is a member, so the pointer registered in the constructor must be cleared
        // before it is destroyed. The maps are emptied while the figures in bodies still exist,
        // since members go only after this body has run.
        spells::setEffectServices(nullptr);
        maps.clear();
    }

    ScriptedRolls& rolls(WorldMachine& machine) { return machines.services<ScriptedRolls>(machine); }

    // A unit of the side on every machine, in every figure map.
    void unit(int32_t id, int side, int x, int y, int hp = 100, int maxHp = 100, uint32_t code = 0) {
        world::UnitStats stats;
        stats.hitPoints = static_cast<int16_t>(hp);
        stats.maxHitPoints = static_cast<int16_t>(maxHp);
        stats.damage = 5;
        machines.spawnEverywhere(id, static_cast<int16_t>(side), x, y, stats, code);
        for (int m = 0; m < machines.size(); ++m) {
            WorldMachine& machine = machines[m];
            world::Unit* u = machine.findUnit(id);
            ASSERT_NE(u, nullptr);
            u->stats.hitPoints = static_cast<int16_t>(hp);
            // The figure is created before the insertion, which uses u->figure, and bodies keeps
            // it alive for the rest of the test.
            bodies.push_back(std::make_unique<FakeUnitFigure>(*u));
            machine.figures.insertFigureInRow(u->figure);
        }
    }
    void building(int32_t id, int side, int x, int y, int hp = 300, int maxHp = 300, int attack = 0,
                  const char* code = "BFOO") {
        world::BuildingStats stats;
        stats.hp = static_cast<int16_t>(hp);
        stats.maxHp = static_cast<int16_t>(maxHp);
        stats.attackValues[0] = static_cast<int16_t>(attack);
        machines.spawnBuildingEverywhere(id, static_cast<int16_t>(side), rules::makeTypeCode(code), x, y, stats);
    }

    // A request from a machine, delivered everywhere.
    void send(WorldMachine& from, const spells::EffectCommand& command) {
        const auto payload = spells::packEffectCommand(command);
        machines.asMachine(from, [&] {
            world::unitServices().sendCommandToHost(spells::kEffectCommandCode, payload.data(), spells::kEffectCommandBytes);
        });
        machines.pumpAll();
    }
    // The resolved forms the host sent.
    std::vector<spells::EffectCommand> resolved() {
        std::vector<spells::EffectCommand> out;
        for (const auto& payload : machines.services<MachineServices>(machines.host()).sentPayloads(spells::kEffectCommandCode)) {
            spells::EffectCommand c;
            // Requests and resolved commands share one code, so a request the host sent itself is
            // left out here. The list covers the whole test so far: after two resolved commands
            // the second is at index 1.
            if (spells::unpackEffectCommand(payload.data(), static_cast<uint32_t>(payload.size()), c) && !c.isRequest())
                out.push_back(c);
        }
        return out;
    }
    int hp(WorldMachine& machine, int32_t id) {
        if (world::Unit* u = machine.findUnit(id)) return u->hitPoints();
        if (world::Building* b = machine.findBuilding(id)) return b->hitPoints();
        // -1 stands for an id that is neither a unit nor a building on this machine.
        return -1;
    }

    RecordingEffects effects;
    WorldMachines machines{2, [] { return std::make_unique<ScriptedRolls>(); }};
    // host and guest refer into machines, so they have to be declared after it, as members are
    // initialised in declaration order.
    WorldMachine& host = machines.host();
    WorldMachine& guest = machines.guest();
    MachineMaps maps;
    std::vector<std::unique_ptr<FakeUnitFigure>> bodies;
};

// A request of an action by a caster of a side, with its own tile as target 0 when given.
inline spells::EffectCommand effectRequest(int32_t casterId, int side, int16_t action) {
    spells::EffectCommand c;
    c.casterId = static_cast<int16_t>(casterId);
    c.casterSide = static_cast<uint8_t>(side);
    c.resolveOnHost = 1;
    c.action = action;
    c.spellKey = 255;
    return c;
}

inline void addTarget(spells::EffectCommand& c, int32_t id, int side, int x, int y) {
    // The old count is the slot, and the count then grows: the first call fills index 0 and leaves
    // 1. The arrays have 24 slots, so at most 24 targets may be added.
    const auto at = static_cast<size_t>(c.targetCount++);
    c.targetIds[at] = static_cast<int16_t>(id);
    c.targetSides[at] = static_cast<uint8_t>(side);
    c.targetX[at] = static_cast<int16_t>(x);
    c.targetY[at] = static_cast<int16_t>(y);
}

}  // namespace testsupport
