// The behaviour profile file reader and the evaluation of what it read, over arbitrary input: the
// bytes are a ".uai" file. A read either takes a whole file with a valid header or nothing; the
// record's bytes come back unchanged through the codec; display texts end within their fields.
// A valid profile is then followed by units of two machines on a small open map (one of them
// another side's, one the picked target) for a few evaluations, with the record's own subjects,
// leash and action types; nothing may fault, and only the controlling machine gives orders.
#include "ai/unit_profile_set.h"
#include "ai/unit_profiles.h"
#include "fuzz_files.h"
#include "fuzz_machines.h"
#include "support/battle_driver.h"
#include "world/object_registry.h"
#include "world/unit.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

bool headerValid(const uint8_t* data, size_t size) {
    if (size < ai::kProfileHeaderSize + ai::kProfileRecordSize) return false;
    const int16_t version = static_cast<int16_t>(data[ai::kProfileVersionAt] | data[ai::kProfileVersionAt + 1] << 8);
    const int16_t record = static_cast<int16_t>(data[ai::kProfileSizeAt] | data[ai::kProfileSizeAt + 1] << 8);
    return version == 1 && record == 1204 && std::memcmp(data + ai::kProfileMagicAt, "UnitAIV1", 9) == 0;
}

uint32_t fuzzClock = 0;
uint32_t readFuzzClock() { return fuzzClock; }

void follow(const ai::UnitProfileInfo& info) {
    std::vector<ai::UnitProfileInfo>* set = ai::getUnitProfileSet();
    if (!set) return;
    const std::vector<ai::UnitProfileInfo> saved = *set;
    set->push_back(info);
    const int index = static_cast<int>(set->size()) - 1;
    ai::setProfileClock(&readFuzzClock);
    {
        testsupport::WorldMachines machines(2);
        const fuzzmachines::OpenMaps maps(machines, 24);
        world::UnitStats stats;
        stats.hitPoints = stats.maxHitPoints = 100;
        const struct {
            int32_t id;
            int16_t side;
            int x, y;
        } placed[] = {{10, 0, 8, 8}, {11, 0, 12, 9}, {2010, 1, 9, 10}, {6010, 6, 20, 20}};
        for (const auto& p : placed) machines.spawnEverywhere(p.id, p.side, p.x, p.y, stats);
        std::vector<std::unique_ptr<testsupport::BattleBody>> bodies;
        for (int m = 0; m < machines.size(); ++m) {
            testsupport::WorldMachine& machine = machines[m];
            machines.asMachine(machine, [&] {
                for (const auto& p : placed) {
                    machine.findUnit(p.id)->markFootprint(0);
                    bodies.push_back(std::make_unique<testsupport::BattleBody>(*machine.findUnit(p.id)));
                }
                for (const int32_t id : {int32_t{10}, int32_t{2010}}) {
                    world::Unit& u = *machine.findUnit(id);
                    ai::setUnitProfile(u, index, id == 10 ? 11 : -1);
                }
                ai::addAttackRecord(machine.findUnit(2010), *machine.findUnit(10));
            });
        }
        for (int round = 0; round < 4; ++round) {
            fuzzClock += 1500;
            for (int m = 0; m < machines.size(); ++m) {
                testsupport::WorldMachine& machine = machines[m];
                machines.asMachine(machine, [&] {
                    for (const int32_t id : {int32_t{10}, int32_t{2010}, int32_t{6010}}) {
                        world::Unit* u = machine.findUnit(id);
                        if (!u) continue;
                        const bool controls = world::unitServices().controlsUnit(*u);
                        const size_t before = u->orders.empty() ? 0 : 1;
                        ai::applyUnitProfile(*u);
                        // Another machine's unit is left as it was.
                        if (!controls) require((u->orders.empty() ? 0 : 1) == before);
                    }
                });
            }
            machines.advance(500);
            machines.pumpAll();
        }
        for (int m = 0; m < machines.size(); ++m) ai::resetProfileGameState(machines[m].world);
    }
    ai::setProfileClock(nullptr);
    *set = saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::MemoryFile memory;
    const std::string& path = fuzzfiles::asMemoryFile(memory, data, size);
    ai::UnitProfileInfo info;
    const bool read = ai::readUnitProfile(path.c_str(), info);
    require(read == headerValid(data, size));
    if (!read) return 0;
    require(info.name.size() < ai::kProfileNameField + 1 && info.description.size() <= ai::kProfileDescriptionField);
    uint8_t record[ai::kProfileRecordSize];
    ai::encodeUnitProfile(info.profile, record);
    require(std::memcmp(record, data + ai::kProfileHeaderSize, sizeof record) == 0);
    for (const ai::ProfileRule& rule : info.profile.rules) require(rule.label.size() <= 20);
    follow(info);
    return 0;
}
