#pragma once
// A caster for the spell effect routines: a unit of side 0 on a 64 x 64 map at (20, 20) with sight
// 8 and no bonuses, whose side has army room; each cast answers the requests the routine sent to
// the host, decoded; the other commands it sent are in `services.sent`.
#include <gtest/gtest.h>

#include <vector>

#include "spells/effect_command.h"
#include "spells/spell_effects.h"
#include "spells/spell_frame.h"
#include "world/object_registry.h"
#include "world/unit_test_support.h"

namespace testsupport {

class SpellRoutineTest : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        openMap(64, 64);
        world::UnitStats stats;
        caster_ = &placeUnit(striker("ACST"), 20, 20, 0, stats);
        for (int side = 0; side < 7; ++side) {
            registry().armyLimit[side] = 100;
            registry().armySize[side] = 0;
        }
    }

    world::Unit& caster() { return *caster_; }

    // Runs the routine of a spell id and answers the 503 requests it sent, in order.
    std::vector<spells::EffectCommand> cast(int spellId, int level, const world::SpellTarget& target = {}) {
        services.sent.clear();
        services.sentToHost.clear();
        spells::SpellRoutine routine = spells::spellEffect(spellId);
        EXPECT_NE(routine, nullptr) << "spell " << spellId << " has no routine";
        if (routine) routine(*caster_, level, target);
        return requests();
    }

    std::vector<spells::EffectCommand> requests() const {
        std::vector<spells::EffectCommand> out;
        for (const auto& [code, payload] : services.sentToHost) {
            if (code != spells::kEffectCommandCode) continue;
            spells::EffectCommand c;
            EXPECT_TRUE(spells::unpackEffectCommand(payload.data(), static_cast<uint32_t>(payload.size()), c));
            out.push_back(c);
        }
        return out;
    }

    world::Unit* caster_ = nullptr;
};

}  // namespace testsupport
