// The hero's level-up in a game of three machines (the host plays side 0, A side 1, B side 2):
// A's new level and values reach every machine through 700, the heal request reaches the host
// and no other machine, and a 700 that B sends in A's name changes nothing anywhere.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "net/command_executor.h"
#include "net/game_command.h"
#include "net/hero_record_commands.h"
#include "net/item_records.h"
#include "rules/hero_record.h"
#include "rules/side_hero_record.h"
#include "rules/type_code.h"
#include "spells/effect_command.h"
#include "support/world_machines.h"
#include "ui/control_panel.h"
#include "ui/control_panel_input.h"
#include "world/experience.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_stats.h"

namespace {

using testsupport::WorldMachine;
using testsupport::WorldMachines;

constexpr int kMachines = 3;
constexpr int16_t kSideA = 1;
constexpr int32_t kHeroId = 2001;

// The 503s each machine received: the side it plays and the sender.
struct Received {
    int32_t side;
    int32_t sender;
    std::vector<uint8_t> payload;
};
std::vector<Received>& received() {
    static std::vector<Received> list;
    return list;
}
void recordEffect(const uint8_t* payload, uint32_t length, int32_t sender) {
    received().push_back({net::localSide(), sender, std::vector<uint8_t>(payload, payload + length)});
}

// Nothing of the view is built here: effects and texts go nowhere.
class QuietLevelServices : public world::ExperienceServices {
public:
    void spawnEffect(world::Unit&, rules::TypeCode) override {}
    void showText(world::Unit&, const char*, int, int) override {}
};

class PanelLevelUpMachines : public ::testing::Test {
protected:
    void SetUp() override {
        savedHero_ = rules::currentHero();
        machines_.separateGameValues();
        net::currentExecutor() = net::executeCommand;
        net::registerCommandHandler(spells::kEffectCommandCode, recordEffect);
        world::setExperienceServices(&quiet_);
        received().clear();
        world::UnitStats stats;
        stats.hero = 1;
        machines_.spawnEverywhere(kHeroId, kSideA, 12, 14, stats, rules::makeTypeCode("HERO"));
        for (int m = 0; m < kMachines; ++m) {
            machines_.asMachine(machines_[m], [&] {
                WorldMachine& machine = machines_[m];
                machine.registry().sideHero[kSideA] = machine.findUnit(kHeroId);
                rules::SideHeroRecord& record = rules::sideHeroRecord(kSideA);
                const int16_t attributes[4] = {12, 9, 7, 5};
                for (int i = 0; i < 4; ++i) record.attributes[i] = attributes[i];
                record.skills[0] = {12, 1, 2};
                record.level = 2;
                // The derived values (the maximum hit points of level 2); the hero lacks 30.
                rules::setSideHero(nullptr, kSideA, true);
                world::Unit* hero = machine.findUnit(kHeroId);
                hero->stats.hitPoints = static_cast<int16_t>(hero->stats.maxHitPoints - 30);
            });
        }
        // A's current hero has just reached level 3.
        rules::HeroRecord& hero = rules::currentHero();
        hero.clear();
        hero.setLevel(2);
        hero.setExperience(60);
        hero.setNextLevelExperience(rules::experienceForLevel(3));
    }
    void TearDown() override {
        world::setExperienceServices(nullptr);
        received().clear();
        rules::currentHero() = savedHero_;
    }

    struct HeroValues {
        int16_t level;
        std::array<int16_t, 4> attributes;
        int16_t skill0;
        bool operator==(const HeroValues&) const = default;
    };
    HeroValues valuesOn(WorldMachine& machine) {
        HeroValues v{};
        machines_.asMachine(machine, [&] {
            const rules::SideHeroRecord& record = rules::sideHeroRecord(kSideA);
            v.level = record.level;
            for (int i = 0; i < 4; ++i) v.attributes[static_cast<size_t>(i)] = record.attributes[i];
            v.skill0 = record.skills[0].level;
        });
        return v;
    }

    WorldMachines machines_{kMachines};
    WorldMachine& host_ = machines_.host();
    WorldMachine& a_ = machines_[1];
    WorldMachine& b_ = machines_[2];
    QuietLevelServices quiet_;
    rules::HeroRecord savedHero_;
};

TEST_F(PanelLevelUpMachines, TheNewLevelReachesEveryMachineAndTheHealOnlyTheHost) {
    ui::ControlPanel panel;
    bool raised = false;
    machines_.asMachine(a_, [&] { raised = ui::checkHeroLevelUp(panel); });
    ASSERT_TRUE(raised);
    machines_.pumpAll();

    const HeroValues expected{3, {12, 9, 7, 5}, 2};
    for (int m = 0; m < kMachines; ++m) EXPECT_EQ(valuesOn(machines_[m]), expected) << machines_[m].name;
    // The request runs where it is made (which leaves it to the host) and on the host; B never
    // sees it.
    std::vector<int32_t> sides;
    for (const Received& r : received()) {
        sides.push_back(r.side);
        EXPECT_EQ(r.sender, a_.playerId);
    }
    EXPECT_EQ(sides, (std::vector<int32_t>{a_.side, host_.side}));
    spells::EffectCommand heal;
    ASSERT_TRUE(spells::unpackEffectCommand(received().back().payload.data(),
                                            static_cast<uint32_t>(received().back().payload.size()), heal));
    EXPECT_EQ(heal.casterId, kHeroId);
    EXPECT_EQ(heal.targetIds[0], kHeroId);
    EXPECT_EQ(heal.values[0], 30);

    // B claims A's hero is back at level 1 with other values: nobody takes it.
    net::HeroStatsCommand forged;
    forged.side = kSideA;
    forged.attributes[0] = 1;
    forged.level = 1;
    const auto payload = net::packHeroStats(forged);
    machines_.asMachine(b_, [&] {
        world::unitServices().sendCommand(net::kHeroStatsCode, payload.data(), static_cast<uint32_t>(payload.size()), true);
    });
    machines_.pumpAll();
    for (int m = 0; m < kMachines; ++m) EXPECT_EQ(valuesOn(machines_[m]), expected) << machines_[m].name;
}

}  // namespace
