// Casting: the cast command's bytes, the level a cast is rolled at, where summons land, the
// army room of summons, the waiting cast of the player's picks, and the cast command between
// two machines (who may send it, the failure shown everywhere).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <optional>
#include <vector>

#include "effect_fixture.h"
#include "net/control_authority.h"
#include "rules/hero_skills.h"
#include "rules/side_hero_record.h"
#include "rules/special_skills.h"
#include "rules/type_records.h"
#include "spells/cast_command.h"
#include "spells/cast_targets.h"
#include "spells/item_drop.h"
#include "spells/pending_cast.h"
#include "spells/spell_services.h"
#include "ui/game_screen.h"
#include "ui/spell_casting.h"
#include "world/figures/figure.h"
#include "world/timed_effects.h"

namespace {

using spells::CastSpellCommand;
using testsupport::WorldMachine;

constexpr int32_t kHero = 10;
constexpr int32_t kOther = 2010;  // side 1's caster

TEST(CastCommand, TwentyEightBytesAndBack) {
    CastSpellCommand c;
    c.spellId = 23;
    c.casterSide = 1;
    c.casterId = 2005;
    c.level = 2;
    const std::vector<uint8_t> expected = {0x17, 0x00, 0x01, 0x00, 0xD5, 0x07, 0x00, 0x00, 0x02, 0x00, 0xFF, 0xFF,
                                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const auto packed = spells::packCastSpellCommand(c);
    EXPECT_EQ(std::vector<uint8_t>(packed.begin(), packed.end()), expected);

    CastSpellCommand full{157, 6, -7, -1, 14, 6, 0x12345678, -3, 400, 3};
    const auto bytes = spells::packCastSpellCommand(full);
    CastSpellCommand read;
    ASSERT_TRUE(spells::unpackCastSpellCommand(bytes.data(), spells::kCastSpellCommandBytes, read));
    EXPECT_EQ(read, full);
    EXPECT_EQ(read.target(), (world::SpellTarget{14, 6, 0x12345678, -3, 400, 3}));
    for (uint32_t length : {0u, 27u, 29u}) {
        std::vector<uint8_t> wrong(std::max<uint32_t>(length, 1), 0);
        CastSpellCommand untouched = full;
        EXPECT_FALSE(spells::unpackCastSpellCommand(wrong.data(), length, untouched)) << length;
        EXPECT_EQ(untouched, full);
    }
}

// Failed casts show on every machine: the bursts are counted.
class CountingSpellServices : public spells::SpellServices {
public:
    int32_t now() override { return 5000; }
    int localSide() override { return 0; }
    void showUnitText(world::ArmyFigure&, const char*, int, int) override {}
    void castFailureBurst(world::Figure&) override { ++bursts; }
    void notifyPanel(int, int, int32_t) override {}
    void announceNoArmyRoom() override { ++announced; }
    int bursts = 0;
    int announced = 0;
};

class Casting : public testsupport::EffectMachinesTest {
protected:
    void SetUp() override {
        spells::setSpellServices(&spellFx_);
        spells::resetPendingCast();
        ASSERT_TRUE(maps.lay(machines, 64, 64));
        rules::TypeTables& tables = rules::typeTables();
        armyCount_ = tables.armyCount;
        for (const auto& [code, size] : {std::pair{"AVBX", 2}, std::pair{"AAEY", 1}}) {
            rules::ArmyType& row = tables.armies[tables.armyCount++];
            row = rules::ArmyType{};
            row.code = rules::makeTypeCode(code);
            row.size = static_cast<uint8_t>(size);
            row.footprint.width = row.footprint.height = 1;
        }
        unit(kHero, 0, 20, 20);
        unit(kOther, 1, 40, 40);
        for (int m = 0; m < machines.size(); ++m) {
            for (int32_t id : {kHero, kOther}) {
                world::Unit* hero = machines[m].findUnit(id);
                hero->stats.hero = 1;
                hero->markFootprint(0);
                machines[m].registry().sideHero[hero->side] = hero;
                machines[m].registry().armyLimit[hero->side] = 10;
            }
        }
        for (int side : {0, 1}) {
            saved_[side] = rules::sideHeroRecord(side);
            rules::sideHeroRecord(side).mana = 500;
            rules::sideHeroRecord(side).abilityValues[6] = 12;  // sight
        }
    }
    void TearDown() override {
        for (int side : {0, 1}) {
            rules::sideHeroRecord(side) = saved_[side];
            rules::castingBonus(side) = 0;
        }
        machines.asMachine(host, [] { net::computerSideFlags().fill(0); });
        rules::typeTables().armyCount = armyCount_;
        spells::resetPendingCast();
        spells::setSpellServices(nullptr);
    }

    // The side's percent for a spell's first try becomes `percent`: the casting bonus makes up
    // the rest after the count's share and the attribute bonus.
    void steerPercent(int side, int count, int percent) {
        rules::castingBonus(side) = static_cast<int16_t>(percent - (100 - 50 * count) - rules::sideAttributeBonus(side, 11, 0));
    }
    // A cast begun on the host, with its rolls scripted; the 280s it sent.
    std::vector<CastSpellCommand> castOnHost(int32_t caster, int spell, std::deque<int> script, bool* begun = nullptr) {
        rolls(host).script = std::move(script);
        auto& sent = machines.services<testsupport::MachineServices>(host).sent;
        sent.clear();
        machines.asMachine(host, [&] {
            const bool ok = ui::beginCast(host.findUnit(caster), spell, nullptr);
            if (begun) *begun = ok;
        });
        std::vector<CastSpellCommand> out;
        for (const auto& command : sent) {
            CastSpellCommand c;
            if (command.code == spells::kCastSpellCommandCode &&
                spells::unpackCastSpellCommand(command.payload.data(), static_cast<uint32_t>(command.payload.size()), c))
                out.push_back(c);
        }
        return out;
    }
    bool castWaits(WorldMachine& machine, int32_t id) {
        const world::Unit* u = machine.findUnit(id);
        return u && u->castState != 0 && !u->orders.empty() && u->orders.head()->order.type == world::kOrderCast;
    }

    CountingSpellServices spellFx_;
    rules::SideHeroRecord saved_[2];
    uint16_t armyCount_ = 0;
};

TEST_F(Casting, TheLevelIsTheCountLessOneForEveryMissedTry) {
    struct Case {
        const char* what;
        int school, spell;
        bool computer;
        int firstPercent;  // before the computer's 50
        std::deque<int> rolls;
        int level;
        size_t rollsLeft;
    } cases[] = {
        {"school 25, rank 4: three levels, a negative percent rises by 50 a miss", 25, 4, false, -50, {1, 1, 1}, 1, 0},
        {"school 20, rank 0: two levels", 20, 0, false, 100, {100, 7}, 2, 1},
        {"school 20, rank 5: two levels", 20, 5, false, 100, {100, 7}, 2, 1},
        {"school 5, rank 5: no level, the cast fails untried", 5, 5, false, 100, {1}, -1, 1},
        {"three misses fail", 25, 4, false, -50, {100, 100, 100}, -1, 0},
        {"a player's 50 misses at 0 and hits at 50", 20, 0, false, 0, {50, 50}, 1, 0},
        {"a computer side gets 50 more", 20, 0, true, 0, {50, 50}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rules::sideHeroRecord(0).spellSchools[0] = static_cast<int16_t>(c.school);
        machines.asMachine(host, [&] { net::computerSideFlags()[0] = c.computer ? 1 : 0; });
        steerPercent(0, c.school / 10 + (c.school % 10 > c.spell % 10 ? 1 : 0), c.firstPercent);
        bool begun = false;
        const auto sent = castOnHost(kHero, c.spell, c.rolls, &begun);
        EXPECT_TRUE(begun);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].level, c.level);
        EXPECT_EQ(sent[0].targetMode, -1);
        EXPECT_EQ(rolls(host).script.size(), c.rollsLeft);
    }
    EXPECT_EQ(spells::castLevel(0, 100, [] { return 1; }), -1);
}

TEST_F(Casting, ShortOfManaSendsNothing) {
    rules::sideHeroRecord(0).mana = 0;
    rules::sideHeroRecord(0).spellSchools[0] = 20;
    bool begun = true;
    EXPECT_TRUE(castOnHost(kHero, 4, {}, &begun).empty());
    EXPECT_FALSE(begun);
}

// Spell 10 summons by a "BMCP" within the caster's sight, else within 2 tiles of the caster.
TEST_F(Casting, ASummonLandsByItsBuildingOneLevelHigherElseNearTheCaster) {
    rules::sideHeroRecord(0).spellSchools[1] = 10;  // one level in school 1
    steerPercent(0, 1, 100);
    // Far away: the caster's tile moved by (1 - 3, 5 - 3).
    building(30, 0, 60, 60, 300, 300, 0, "BMCP");
    auto sent = castOnHost(kHero, 10, {1, 1, 5});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].level, 1);
    EXPECT_EQ(sent[0].tileX, 18);
    EXPECT_EQ(sent[0].tileY, 22);
    EXPECT_GE(sent[0].targetObject, 0);
    EXPECT_LT(sent[0].targetObject, 2000);  // an id of side 0
    EXPECT_EQ(sent[0].targetMode, -1);

    building(31, 1, 26, 23, 300, 300, 0, "BMCP");  // another side's counts too
    sent = castOnHost(kHero, 10, {1});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].level, 2);
    EXPECT_LE(std::max(std::abs(sent[0].tileX - 26), std::abs(sent[0].tileY - 23)), 1);
}

// The room check of a summon tests the spell's own unit type, whoever casts; a summon or an
// instant cast never touches the cast that waits for the player's pick.
TEST_F(Casting, SummonsCheckTheirOwnTypeAndLeaveTheWaitingCastAlone) {
    rules::sideHeroRecord(0).spellSchools[1] = 10;
    rules::sideHeroRecord(1).spellSchools[1] = 10;
    rules::sideHeroRecord(1).spellSchools[0] = 10;
    steerPercent(0, 1, 100);
    steerPercent(1, 1, 100);
    CastSpellCommand waiting{29, 0, kHero, 1, -1, 0, 77, 5, 6, 0};
    spells::pendingCast().command = waiting;
    // The player's last summon was spell 15 ("AAEY", size 1).
    EXPECT_EQ(castOnHost(kHero, 15, {1, 3, 3}).size(), 1u);
    EXPECT_EQ(spells::pendingCast().pendingSummonType, rules::makeTypeCode("AAEY"));
    // Side 1 has room for one: its spell 10 ("AVBX", size 2) is refused all the same.
    host.registry().armySize[1] = 9;
    bool begun = false;
    EXPECT_TRUE(castOnHost(kOther, 10, {1, 3, 3}, &begun).empty());
    EXPECT_TRUE(begun);
    host.registry().armySize[1] = 0;
    EXPECT_EQ(castOnHost(kOther, 10, {1, 3, 3}).size(), 1u);
    EXPECT_EQ(castOnHost(kOther, 3, {1}).size(), 1u);
    EXPECT_EQ(spells::pendingCast().command, waiting);
    EXPECT_EQ(spells::pendingCast().pendingSummonType, rules::makeTypeCode("AAEY"));
}

// A building spell waits for the player's map point, a creature spell for the choice; each is
// sent once the pick is made.
TEST_F(Casting, PicksCompleteTheWaitingCast) {
    rules::sideHeroRecord(0).spellSchools[1] = 10;
    rules::sideHeroRecord(0).spellSchools[2] = 10;
    steerPercent(0, 1, 100);
    const spells::PendingCastState& state = spells::pendingCast();
    ASSERT_TRUE(castOnHost(kHero, 11, {1}).empty());
    EXPECT_EQ(state.command.spellId, 11);
    EXPECT_EQ(state.command.level, 1);
    EXPECT_EQ(state.command.targetMode, 7);
    EXPECT_EQ(state.command.targetObject, static_cast<int32_t>(rules::makeTypeCode("BMCP")));
    EXPECT_GE(state.command.choice, 0);  // the building's id, of side 0
    EXPECT_LT(state.command.choice, 2000);
    EXPECT_EQ(ui::gameScreen().pointerMode, ui::kPointerSpellPoint);
    EXPECT_EQ(ui::gameScreen().pointerParam, rules::makeTypeCode("BMCP"));
    auto& sent = machines.services<testsupport::MachineServices>(host).sent;
    sent.clear();
    machines.asMachine(host, [] { ui::completePointCast(30, 31); });
    ASSERT_EQ(sent.size(), 1u);
    CastSpellCommand expected = state.command;
    EXPECT_EQ(expected.tileX, 30);
    EXPECT_EQ(expected.tileY, 31);
    auto bytes = spells::packCastSpellCommand(expected);
    EXPECT_EQ(sent.back().payload, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ui::resetGameScreen();

    ASSERT_TRUE(castOnHost(kHero, 29, {1, 3, 3}).empty());
    EXPECT_EQ(state.command.spellId, 29);
    EXPECT_EQ(state.command.targetMode, -1);
    EXPECT_LE(std::max(std::abs(state.command.tileX - 20), std::abs(state.command.tileY - 20)), 1);
    EXPECT_GE(state.command.targetObject, 0);
    EXPECT_LT(state.command.targetObject, 2000);
    sent.clear();
    machines.asMachine(host, [] { ui::onCreatureChoice(1); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(state.command.choice, 1);
    bytes = spells::packCastSpellCommand(state.command);
    EXPECT_EQ(sent.back().payload, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

TEST_F(Casting, AChoiceOutsideTheFourOptionsSendsNothing) {
    auto& sent = machines.services<testsupport::MachineServices>(host).sent;
    spells::pendingCast().command = {29, 0, kHero, 1, -1, 0, 77, 5, 6, 0};
    struct Case {
        void (*callback)(int32_t);
        int32_t value;
        bool sends;
    } cases[] = {
        {ui::onCreatureChoice, -1, false}, {ui::onCreatureChoice, 4, false}, {ui::onWeatherChoice, 7, false},
        {ui::onItemChoice, -2, false},     {ui::onItemChoice, 1000, false},  {ui::onCreatureChoice, 3, true},
        {ui::onWeatherChoice, 2, true},    {ui::onItemChoice, 1, true},
    };
    for (const Case& c : cases) {
        sent.clear();
        machines.asMachine(host, [&] { c.callback(c.value); });
        EXPECT_EQ(sent.size(), c.sends ? 1u : 0u) << c.value;
    }
    EXPECT_EQ(spells::pendingCast().command.choice, 3);
    EXPECT_EQ(spells::pendingCast().command.targetObject, 2);
    EXPECT_EQ(spells::pendingCast().chosenItemIndex, 1);

    // The item picked goes to the conjuring spell once; a cancelled pick leaves none.
    spells::pendingCast().offeredItems[1] = rules::makeItemSlot(22);
    machines.asMachine(host, [] { ui::onItemChoice(1); });
    std::optional<rules::ItemSlot> picked = spells::takeConjuredItemChoice();
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->itemIndex(), 22);
    EXPECT_FALSE(spells::takeConjuredItemChoice().has_value());
    machines.asMachine(host, [] { ui::onItemChoice(1); });
    machines.asMachine(host, [] { ui::onItemChoice(-1); });
    EXPECT_FALSE(spells::takeConjuredItemChoice().has_value());
}

TEST_F(Casting, AReceiverDropsCastsOfNoSpellOrNoSideAndSendersThatDoNotPlayTheSide) {
    struct Case {
        const char* what;
        int16_t spell, side;
        int32_t caster;
        WorldMachine* from;
        uint32_t length;
        bool queued;
    } cases[] = {
        {"spell 160", 160, 0, kHero, &host, 28, false},
        {"spell -1", -1, 0, kHero, &host, 28, false},
        {"side 7", 3, 7, kHero, &host, 28, false},
        {"side -1", 3, -1, kHero, &host, 28, false},
        {"27 bytes", 3, 0, kHero, &host, 27, false},
        {"a caster of another side than named", 3, 1, kHero, &host, 28, false},
        {"the guest for the host's side", 3, 0, kHero, &guest, 28, false},
        {"the guest for its own side", 3, 1, kOther, &guest, 28, true},
        {"the host for its side", 3, 0, kHero, &host, 28, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int m = 0; m < machines.size(); ++m)
            for (int32_t id : {kHero, kOther}) {
                machines[m].findUnit(id)->dropOrders();
                machines[m].findUnit(id)->castState = 0;
            }
        CastSpellCommand cast{c.spell, c.side, c.caster, 2, -1, 0, 0, 0, 0, 0};
        const auto payload = spells::packCastSpellCommand(cast);
        machines.asMachine(*c.from, [&] {
            world::unitServices().sendCommand(spells::kCastSpellCommandCode, payload.data(), c.length, true);
        });
        machines.pumpAll();
        for (int m = 0; m < machines.size(); ++m)
            EXPECT_EQ(castWaits(machines[m], c.caster), c.queued) << machines[m].name;
    }
    // The handler checks its sender itself, whatever path the bytes took.
    host.findUnit(kHero)->dropOrders();
    host.findUnit(kHero)->castState = 0;
    const auto payload = spells::packCastSpellCommand({3, 0, kHero, 2, -1, 0, 0, 0, 0, 0});
    machines.asMachine(host, [&] { spells::onCastSpellCommand(payload.data(), 28, guest.playerId); });
    EXPECT_FALSE(castWaits(host, kHero));
    machines.asMachine(host, [&] { spells::onCastSpellCommand(payload.data(), 28, host.playerId); });
    EXPECT_TRUE(castWaits(host, kHero));
}

// A cast that failed every try goes to every machine, guaranteed, and every machine shows the
// failure; a successful one runs on the caster's machine alone.
TEST_F(Casting, AFailedCastShowsOnEveryMachine) {
    machines.setLinkFaults({7, 100, false});  // nothing unguaranteed arrives
    rules::sideHeroRecord(0).spellSchools[0] = 5;
    ASSERT_EQ(castOnHost(kHero, 5, {}).size(), 1u);
    machines.pumpAll();
    for (int m = 0; m < machines.size(); ++m) {
        WorldMachine& machine = machines[m];
        ASSERT_TRUE(castWaits(machine, kHero)) << machine.name;
        EXPECT_EQ(machine.findUnit(kHero)->castValue, -1);
        machines.asMachine(machine, [&] { machine.findUnit(kHero)->shoot(world::kFigureSpecial); });
    }
    EXPECT_EQ(spellFx_.bursts, 2);
    for (int m = 0; m < machines.size(); ++m) EXPECT_NE(machines[m].findUnit(kHero)->castCooldownEnd, 0);
}

// The cast order: a unit inside casts nothing; the cast it is carrying out is not restarted.
TEST_F(Casting, TheCastOrderSkipsUnitsInsideAndTheCastUnderWay) {
    machines.asMachine(host, [&] {
        world::Unit& hero = *host.findUnit(kHero);
        hero.inside = 1;
        EXPECT_FALSE(hero.orderCast(3, 1, {}));
        EXPECT_TRUE(hero.orders.empty());
        hero.inside = 0;
        ASSERT_TRUE(hero.orderCast(3, 1, {-1, 0, 0, 4, 4, 0}));
        ASSERT_EQ(hero.current.type, world::kOrderCast);
        EXPECT_TRUE(hero.orderCast(3, 2, {-1, 0, 0, 9, 9, 0}));
        EXPECT_EQ(hero.castValue, 1);
        EXPECT_EQ(hero.castTarget.tileX, 4);
        EXPECT_TRUE(hero.orderCast(4, 2, {}));
        EXPECT_EQ(hero.castSpell, 4);
        EXPECT_EQ(testsupport::queueTypes(hero), std::vector<int16_t>{world::kOrderCast});
    });
}

// The heroes' casts end alike on both machines: on the host's hero a heal, a summon by a point, a
// lasting effect, a teleport and a failed cast; on the guest's hero a heal of its own. Each cast
// is begun on the caster's machine, reaches both, and is carried out on both as the unit's action
// step does; every machine's world, timed effects and failures agree after each one.
TEST_F(Casting, TwoMachinesEndAlikeAfterTheHeroesCasts) {
    for (int side : {0, 1}) {
        rules::sideHeroRecord(side).spellSchools[0] = 30;
        rules::sideHeroRecord(side).spellSchools[1] = 30;
    }
    struct Cast {
        const char* what;
        WorldMachine* from;
        int32_t caster;
        int spell;
        int percent;  // of the first try: above 0 every try hits, below every one misses
    } casts[] = {
        {"heal", &host, kHero, 0, 100},
        {"summon by a point", &host, kHero, 10, 100},
        {"lasting effect", &host, kHero, 2, 100},
        {"teleport", &host, kHero, 13, 100},
        {"failed cast", &host, kHero, 3, -200},
        {"the guest's heal", &guest, kOther, 0, 100},
    };
    int failures = 0;
    for (const Cast& c : casts) {
        SCOPED_TRACE(c.what);
        const int side = c.caster == kHero ? 0 : 1;
        steerPercent(side, 3, c.percent);
        rolls(*c.from).script = {1, 1, 1, 3, 3, 3, 3};
        bool begun = false;
        machines.asMachine(*c.from, [&] { begun = ui::beginCast(c.from->findUnit(c.caster), c.spell, nullptr); });
        ASSERT_TRUE(begun);
        machines.pumpAll();
        for (int m = 0; m < machines.size(); ++m) {
            WorldMachine& machine = machines[m];
            ASSERT_TRUE(castWaits(machine, c.caster)) << machine.name;
            machines.asMachine(machine, [&] {
                world::Unit& hero = *machine.findUnit(c.caster);
                hero.shoot(world::kFigureSpecial);
                // The rest after a cast ends in the unit's tick; the next cast comes after it.
                hero.castCooldownStart = hero.castCooldownEnd = 0;
            });
        }
        machines.pumpAll();
        if (c.percent < 0) failures += 2;
        EXPECT_EQ(spellFx_.bursts, failures) << "a failed cast bursts on both machines";
        EXPECT_TRUE(machines.digestsAgree(world::kFullDigest));
        std::vector<int32_t> kinds[2];
        for (int m = 0; m < machines.size(); ++m)
            for (const world::TimedEffect* n = machines[m].findUnit(c.caster)->timedEffects.head; n; n = n->next)
                kinds[m].push_back(n->record.kind);
        EXPECT_EQ(kinds[0], kinds[1]);
    }
    // The lasting effect is there, the summons stand and the teleport moved the hero, alike.
    EXPECT_NE(host.findUnit(kHero)->timedEffects.head, nullptr);
    for (int m = 0; m < machines.size(); ++m) {
        int units = 0;
        for (world::GameObject* o = machines[m].registry().sideList(0); o; o = o->sideNext) units += o->kind == world::kUnit;
        EXPECT_EQ(units, 1 + 3) << machines[m].name << ": the hero and the three summoned at level 3";
        EXPECT_NE(machines[m].findUnit(kHero)->figure->tileX * 100 + machines[m].findUnit(kHero)->figure->tileY, 2020)
            << machines[m].name << ": the hero left (20, 20)";
    }
}

}  // namespace
