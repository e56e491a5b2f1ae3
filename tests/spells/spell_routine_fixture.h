#pragma once
// A caster for the spell effect routines: a unit of side 0 on a 64 x 64 map at (20, 20) with sight
// 8 and no bonuses, whose side has army room; each cast answers the requests the routine sent to
// the host, decoded; the other commands it sent are in `services.sent`.
#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <vector>

#include "rules/rule_services.h"
#include "spells/effect_command.h"
#include "spells/spell_effects.h"
#include "spells/spell_frame.h"
#include "world/object_registry.h"
#include "world/unit_test_support.h"

namespace testsupport {

// Unit services with a queue of answers for this machine's dice (then `dice`), the rolls asked,
// and the control and local side set by the test.
class RollingServices : public FakeUnitServices {
public:
    int localRoll(int count, int sides) override {
        asked.push_back({count, sides});
        if (rolls.empty()) return dice;
        const int value = rolls.front();
        rolls.pop_front();
        return value;
    }
    bool controlsUnit(const world::Unit&) override { return controls; }
    int localSide() override { return local; }

    std::deque<int> rolls;
    std::vector<std::pair<int, int>> asked;
    bool controls = true;
    int local = 0;
};

// Side 0's hero lives and casts with 50 % more spell power.
class PowerfulHero : public rules::RuleServices {
public:
    bool hasLivingHero(int side) override { return side == 0; }
    int sideBonusSum(int, int kind) override { return kind == 42 ? 50 : 0; }
    int livingHeroStrongestEffect(int, int) override { return 0; }
};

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
