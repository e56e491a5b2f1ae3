// A headless fight of two machines on the demo data set: the host plays side 0 (three demo
// Spiders, whose bite poisons, and a Footman), the guest side 1 (two veteran Axemen). Each machine runs
// the orders of its own units and sends their steps; the host decides every blow, poison and
// death, until one side is beaten. The run goes to stdout as a readable log of the commands each machine sent with both
// machines' world digests, and ends with both worlds (and their shared dice) alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ascii_map.h"
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "datakit/demo_set.h"
#include "demo_set_fixture.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "gfx/frame_rate.h"
#include "gfx/sprite_set.h"
#include "platform/shell_folders.h"
#include "rules/army_config.h"
#include "rules/building_config.h"
#include "rules/display_names.h"
#include "rules/game_data.h"
#include "rules/help_texts.h"
#include "rules/type_records.h"
#include "support/temp_folder.h"
#include "support/world_machines.h"
#include "unit_test_support.h"
#include "world/aura_pass.h"
#include "world/path_finder.h"
#include "world/side_tick.h"
#include "world/target_search.h"
#include "world/unit_stats.h"

namespace {

using namespace world;
using testsupport::WorldMachine;
using testsupport::WorldMachines;

constexpr int32_t kTickMs = 250;
constexpr int kFigureUpdatesPerTick = 10;
constexpr int kMapWidth = 32, kMapHeight = 24;

int16_t s16At(const std::vector<uint8_t>& p, size_t at) { return static_cast<int16_t>(p[at] | p[at + 1] << 8); }

// The figure double of the fight: it carries the unit's footprint to each new tile, as the army
// figure does, and lands the strike (the unit's shot) when an attack sequence ends.
class FightFigure : public testsupport::FakeUnitFigure {
public:
    explicit FightFigure(Unit& unit) : FakeUnitFigure(unit), unit_(unit) {}
    void startMove(int x, int y, int speed) override {
        unit_.clearUnitFootprint();
        FakeUnitFigure::startMove(x, y, speed);
        unit_.markFootprint(0);
    }
    void play() {
        if (state == kFigureAttack) unit_.shoot(kFigureAttack);
        if (unit_.isDead()) return;
        if (state != kFigureStand || !unit_.orders.empty()) finish();
    }

private:
    Unit& unit_;
};

// One machine's map, path tables and figures.
struct Battlefield {
    testsupport::AsciiMap map = testsupport::AsciiMap::filled(kMapWidth, kMapHeight);
    std::unique_ptr<PathContext> paths;
    std::map<int32_t, std::unique_ptr<FightFigure>> figures;
};

class TwoMachineFight : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameServicesForTest();
        gfx::setSlownessCounter(0);
        ASSERT_TRUE(demo_.load());

        machines_ = std::make_unique<WorldMachines>(2);
        for (int m = 0; m < 2; ++m) {
            WorldMachine& machine = (*machines_)[m];
            Battlefield& field = fields_[m];
            ASSERT_TRUE(machine.world.grid().createMovementGrid(&field.map, kMapWidth, kMapHeight));
            field.paths = std::make_unique<PathContext>(machine.world.grid());
            field.paths->rebuildPathGrid();
            machine.pathContext = field.paths.get();
        }
    }
    void TearDown() override {
        for (Battlefield& field : fields_) {
            field.figures.clear();
            field.paths.reset();  // before the grids of the worlds go
        }
        machines_.reset();
        demo_.unload();
        resetGameServicesForTest();
    }

    // A soldier of a demo row with the statistics its side gives it, on every machine.
    void soldier(const char* code, int32_t id, int x, int y, int16_t side, int32_t experience = 0) {
        const rules::TypeCode typeCode = rules::makeTypeCode(code);
        ASSERT_NE(rules::findUnitType(typeCode), nullptr) << code;
        UnitStats stats;
        initUnitStats(side, typeCode, stats);
        stats.experience = experience;
        machines_->spawnEverywhere(id, side, x, y, stats, typeCode);
        for (int m = 0; m < 2; ++m) {
            WorldMachine& machine = (*machines_)[m];
            machines_->asMachine(machine, [&] {
                Unit& u = *machine.findUnit(id);
                fields_[m].figures[id] = std::make_unique<FightFigure>(u);
                u.markFootprint(0);
            });
        }
        names_[id] = code;
    }

    // One quarter second on every machine: figures play out, waits and the aura pass run, the
    // sides tick, a machine's idle units look for a target; then the network delivers.
    void tick() {
        machines_->advance(kTickMs);
        const int32_t now = machines_->gameTime();
        for (int m = 0; m < 2; ++m) {
            WorldMachine& machine = (*machines_)[m];
            machines_->asMachine(machine, [&] {
                for (auto& [id, figure] : fields_[m].figures) {
                    Unit* u = machine.findUnit(id);
                    if (u && !u->isDead()) figure->play();
                }
                for (int update = 0; update < kFigureUpdatesPerTick; ++update) {
                    runPendingWaits(machine.world);
                    updateAuraPass(machine.world);
                    runPendingWaits(machine.world);
                }
                tickSides(machine.registry(), now);
                for (auto& [id, figure] : fields_[m].figures) {
                    Unit* u = machine.findUnit(id);
                    if (u && !u->isDead() && u->side == machine.side && u->orders.empty())
                        acquireTarget(*u, 0, kMapWidth - 1, 0, kMapHeight - 1, false, false);
                }
            });
            machines_->pumpAll();
        }
    }

    // The commands each machine sent since the last call, with both digests.
    void logTick(int tick) {
        for (int m = 0; m < 2; ++m) {
            WorldMachine& machine = (*machines_)[m];
            auto& sent = machines_->services(machine).sent;
            for (size_t i = logged_[m]; i < sent.size(); ++i) {
                const testsupport::SentCommand& c = sent[i];
                const int id = c.payload.size() >= 2 ? static_cast<int16_t>(c.payload[0] | c.payload[1] << 8) : -1;
                if (c.code == 312 || c.code == 506 || c.code == 518) ++counts_[c.code];
                if (c.code == 310 || c.code == 311) continue;  // steps would drown the log
                std::printf("%4d  %-6s sends %d about %s %d", tick, machine.name.c_str(), c.code,
                            names_.count(id) ? names_[id].c_str() : "?", id);
                if (c.code == 312) std::printf(": %d hit points left after %d", s16At(c.payload, 6), s16At(c.payload, 8));
                std::printf("\n");
            }
            logged_[m] = sent.size();
        }
        for (auto& [id, name] : names_) {
            Unit* u = machines_->host().findUnit(id);
            const int level = u ? u->stats.level : -1;
            if (!u && !gone_.count(id)) {
                gone_.insert(id);
                std::printf("%4d  %s %d died\n", tick, name.c_str(), id);
            } else if (u && levels_[id] != level) {
                if (levels_.count(id)) std::printf("%4d  %s %d reached level %d\n", tick, name.c_str(), id, level);
                levels_[id] = level;
            }
        }
        std::printf("%4d  digests host %016llx guest %016llx\n", tick,
                    static_cast<unsigned long long>(machines_->worldDigest(machines_->host())),
                    static_cast<unsigned long long>(machines_->worldDigest(machines_->guest())));
    }
    bool anyLevelUp() const {
        for (const auto& [id, level] : levels_)
            if (level > 0) return true;
        return false;
    }

    testsupport::DemoSetGame demo_;
    std::unique_ptr<WorldMachines> machines_;
    Battlefield fields_[2];
    std::map<int32_t, std::string> names_;
    std::map<int32_t, int> levels_;
    std::set<int32_t> gone_;
    std::map<uint16_t, int> counts_;
    size_t logged_[2] = {};
};

TEST_F(TwoMachineFight, PoisonDeathAndLevelUpLeaveBothMachinesAlike) {
    // The veterans are one point short of their first level: a kill of a soldier gives one.
    soldier("ANSP", 10, 12, 10, 0, 4);
    soldier("ANSP", 12, 12, 12, 0, 4);
    soldier("ANSP", 13, 12, 14, 0, 4);
    soldier("AHFM", 11, 11, 12, 0, 4);
    soldier("ADFM", 2010, 19, 11, 1, 4);
    soldier("ADFM", 2011, 19, 13, 1, 4);
    for (int m = 0; m < 2; ++m)
        machines_->asMachine((*machines_)[m], [&] { startSideTicks((*machines_)[m].registry(), machines_->gameTime()); });

    std::printf("tick  event\n");
    int tick = 0;
    // Until one side has no unit left (at most ten minutes of game time).
    const auto sideLeft = [&](int16_t side) {
        for (GameObject* o = machines_->host().registry().sideList(side); o; o = o->sideNext)
            if (o->kind == kUnit && !static_cast<Unit*>(o)->isDead()) return true;
        return false;
    };
    for (; tick < 2400 && sideLeft(0) && sideLeft(1); ++tick) {
        this->tick();
        logTick(tick);
    }
    std::printf("-- after %d ticks: %d blows, %d heals, %d condition states\n", tick, counts_[312], counts_[506],
                counts_[518]);
    EXPECT_GT(counts_[518], 0) << "nobody was poisoned";
    EXPECT_FALSE(gone_.empty()) << "nobody died";
    EXPECT_TRUE(anyLevelUp()) << "nobody rose a level";
    EXPECT_EQ(machines_->worldDigest(machines_->host()), machines_->worldDigest(machines_->guest()));
    for (auto& [id, name] : names_) {
        Unit* onHost = machines_->host().findUnit(id);
        Unit* onGuest = machines_->guest().findUnit(id);
        ASSERT_EQ(onHost == nullptr, onGuest == nullptr) << name << " " << id;
        if (!onHost) continue;
        EXPECT_EQ(onHost->stats.hitPoints, onGuest->stats.hitPoints) << name << " " << id;
        EXPECT_EQ(onHost->poisoned, onGuest->poisoned) << name << " " << id;
        EXPECT_EQ(onHost->stats.level, onGuest->stats.level) << name << " " << id;
        EXPECT_EQ(onHost->stats.experience, onGuest->stats.experience) << name << " " << id;
        EXPECT_EQ(onHost->tileX(), onGuest->tileX()) << name << " " << id;
        EXPECT_EQ(onHost->tileY(), onGuest->tileY()) << name << " " << id;
        EXPECT_EQ(onHost->stats.condition, onGuest->stats.condition) << name << " " << id;
        EXPECT_EQ(onHost->auraTimer, onGuest->auraTimer) << name << " " << id;
        EXPECT_EQ(onHost->isDead(), onGuest->isDead()) << name << " " << id;
    }
    // Only rolls every machine makes alike draw from the shared dice.
    EXPECT_EQ(machines_->host().sharedDice.getDiceWord0(), machines_->guest().sharedDice.getDiceWord0());
    EXPECT_EQ(machines_->host().sharedDice.getDiceWord1(), machines_->guest().sharedDice.getDiceWord1());
}

}  // namespace
