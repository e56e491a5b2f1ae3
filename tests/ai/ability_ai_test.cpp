// The ability AI on one machine: the weighted area count, the rules as the figure codes run them
// (order, the local player's exclusions, counts against own hit points, the clock, the timed
// state's command), the computer side's passes and their timers, the hero's plans and casts,
// and a computer hero's quest rewards.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ai/ability_ai.h"
#include "ai/ability_ai_services.h"
#include "ai/hero_ability_ai.h"
#include "core/revision.h"
#include "datakit/demo_codes.h"
#include "frontend/new_hero_record.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "net/ability_commands.h"
#include "rules/hero_record.h"
#include "rules/quests.h"
#include "rules/research.h"
#include "rules/side_hero_record.h"
#include "spells/spell_routine_fixture.h"
#include "spells/spell_services.h"
#include "world/building.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/timed_effects.h"

namespace {

uint32_t code(const char* text) { return rules::makeTypeCode(text); }

constexpr int kComputer = 1;  // a computer side, hostile to side 0
constexpr int kCost = 10;     // every spell's mana cost here

// Fixes the answers the rules depend on: one mana cost for every spell and no allies but the side
// itself. Hero mana is read from the side hero records, so a test sets it there and the AI sees
// the change.
class AiUnitServices : public testsupport::RollingServices {
public:
    int spellBaseManaCost(int) override { return kCost; }
    bool allied(int a, int b) override { return a == b; }
    int heroMana(int side) override { return rules::sideHeroRecord(side).mana; }
    int heroMaxMana(int side) override { return rules::sideHeroRecord(side).maxMana; }
};

// Records what the ability AI asks of the panel, the casting and the inventory.
class RecordingAi : public ai::AbilityAiServices {
public:
    bool worldEffectsExist() const override { return true; }
    bool isNight() const override { return night; }
    bool isDay() const override { return !night; }
    void useBuildingPower(ai::BuildingPower power, world::Building&) override { powers.push_back(power); }
    // The spell is noted before the result is known, so casts lists attempts, including those that
    // castsSucceed makes fail.
    bool beginCast(world::Unit&, int spell, int) override {
        casts.push_back(spell);
        return castsSucceed;
    }
    // Only the request is noted; the potion counts and the hero's hit points stay as the test set
    // them.
    bool drinkHealingPotion(int side) override {
        drinks.push_back("heal " + std::to_string(side));
        return true;
    }
    bool drinkManaPotion(int side) override {
        drinks.push_back("mana " + std::to_string(side));
        return true;
    }
    bool night = false;
    bool castsSucceed = true;
    std::vector<ai::BuildingPower> powers;
    std::vector<int> casts;
    std::vector<std::string> drinks;
};

// Answers side 0 as the local player and drops the message about missing army room.
class QuietSpells : public spells::SpellServices {
public:
    int localSide() override { return 0; }
    void announceNoArmyRoom() override {}
};

// Puts recording services, a 64-row figure map and a computer side 1 around the spell fixture.
// Services, figure map, AI state, player header and hero records are global, so SetUp and TearDown
// mirror each other; a test that changes other globals, such as stocks, research or the revision,
// has to restore them itself.
class AbilityAiTest : public testsupport::SpellRoutineTest {
protected:
    void SetUp() override {
        SpellRoutineTest::SetUp();
        // This replaces the services of the base fixture, so it comes after its SetUp; TearDown
        // hands them back before the base cleans up.
        world::setUnitServices(&dice);
        spells::setSpellServices(&quiet);
        ai::setAbilityAiServices(&recorder);
        world::setFigureMap(&figures);
        figures.initFigureMap(64);
        // The base fixture made the caster before this map existed. The area count finds figures
        // through their rows, so the caster has to be listed by hand.
        figures.insertFigureInRow(caster().figure);
        ai::resetAbilityAi();
        dice.dice = 1;  // every die shows 1 unless a test says otherwise
        // Both copies are taken before the slot and the records are changed, and TearDown writes
        // them back.
        headers_ = game::playerHeader(kComputer);
        heroes_ = rules::sideHeroRecords();
        game::setComputerSlot(kComputer, true);
        for (const char* type : {"AABA", "AHLX"}) const_cast<rules::ArmyType&>(striker(type)).size = 1;
    }
    void TearDown() override {
        game::setComputerSlot(kComputer, false);
        // The saved header goes back after the slot is cleared, so that it has the last word on
        // the fields both of them write.
        game::playerHeader(kComputer) = headers_;
        game::gameOptions().quests = 0;
        rules::sideHeroRecords() = heroes_;
        ai::resetAbilityAi();
        // The figures leave the map while it is still the installed one.
        figures.releaseAllFigures();
        world::setFigureMap(nullptr);
        ai::setAbilityAiServices(nullptr);
        spells::setSpellServices(nullptr);
        world::setUnitServices(&services);
        SpellRoutineTest::TearDown();
    }

    // A unit of a code on a tile, in its figure row.
    world::Unit& at(int x, int y, int side, int maxHp = 100, const char* type = "AFOO", int mana = 0) {
        world::UnitStats stats;
        stats.hitPoints = stats.maxHitPoints = static_cast<int16_t>(maxHp);
        world::Unit& u = placeUnit(striker(type), x, y, static_cast<int16_t>(side), stats);
        // Current and maximum mana start equal, and 0 by default, so a unit placed without the
        // last argument cannot pay for an ability.
        u.maxMana = u.mana = static_cast<int16_t>(mana);
        figures.insertFigureInRow(u.figure);
        return u;
    }
    // Makes a building through the base fixture and then gives its figure a code and a tile. The
    // figure goes into its row last, once the tile is known.
    world::Building& buildingAt(int x, int y, int side, const char* type, int maxHp = 300) {
        world::Building* b = building(static_cast<int16_t>(side));
        EXPECT_NE(b, nullptr);
        b->figure->code = code(type);
        b->figure->tileX = static_cast<int16_t>(x);
        b->figure->tileY = static_cast<int16_t>(y);
        b->stats.hp = b->stats.maxHp = static_cast<int16_t>(maxHp);
        figures.insertFigureInRow(b->figure);
        return *b;
    }
    // An effect is a bare figure without an object or a side, so the area count can reach it only
    // through its row.
    void effectAt(const char* type, int x, int y) {
        world::AnimatedEffect* f = pool().spawnAnimatedEffect();
        ASSERT_NE(f, nullptr);
        f->code = code(type);
        f->tileX = static_cast<int16_t>(x);
        f->tileY = static_cast<int16_t>(y);
        figures.insertFigureInRow(f);
    }
    int sent(uint16_t c) const { return dice.codesSent(c); }

    AiUnitServices dice;
    QuietSpells quiet;
    RecordingAi recorder;
    world::FigureMap figures;
    game::PlayerHeader headers_;
    rules::SideHeroRecords heroes_;
};

// ---- the area count

TEST_F(AbilityAiTest, AreaCountWeighsBySizeAndKeepsOnlyWhatItsArgumentsAsk) {
    // The expected weights fit the maximum hit points divided by 32, rounded down, plus 1: 200
    // gives 7, 100 gives 4, 60 gives 2 and 320 gives 11. The dead unit still weighs 4, because its
    // maximum counts and not its current 0.
    world::Unit& big = at(22, 20, kComputer, 200);  // weight 7
    // Both offsets from 20, 20 are 4, so a radius of 4 takes the unit in only when the area is a
    // square; its straight distance is about 5.7.
    at(24, 24, kComputer, 100);                        // weight 4, in the square's corner
    world::Unit& dead = at(18, 20, kComputer, 100);    // weight 4 when dead
    dead.stats.hitPoints = 0;
    at(19, 19, 0, 60);                                 // own: weight 2
    // EDTH is the corpse and EDB1 the debris of the cases below; each adds 1 when its filter asks
    // for it.
    effectAt("EDTH", 21, 21);
    effectAt("EDB1", 21, 19);
    buildingAt(16, 16, kComputer, "BFOO", 320);        // weight 11
    buildingAt(17, 17, kComputer, "BRES", 320);        // a resource building: never counted

    // In these cases sides is 2 for hostile, 1 for own and allied and 0 for both; kinds is 1 for
    // units, 2 for buildings, 0 for the two together and -1 for effects alone; hp is 4 for living,
    // 1 for dead and 3 for unhurt. The count ends once it reaches enough and may overshoot it, as
    // 7 does for 1.
    struct Case {
        const char* what;
        int r, sides, kinds, hp, filter, enough;
        int expected;
    } cases[] = {
        {"hostile living units, the corner too", 4, 2, 1, 4, 0, 100, 7 + 4},
        {"a 200-point unit weighs 7", 2, 2, 1, 4, 0, 100, 7},
        {"kinds -1 counts corpses only", 5, 0, -1, -1, 5, 100, 1},
        {"kinds -1 with filter 7 counts debris only", 5, 0, -1, -1, 7, 100, 1},
        {"filter 5 and hp 1: the corpse and the dead unit", 5, 0, 1, 1, 5, 100, 1 + 4},
        {"filter 5 and hp 4: the corpse and every living unit", 5, 0, 1, 4, 5, 100, 1 + 7 + 4 + 2 + 4},
        {"enough stops at the first that reaches it", 5, 2, 1, 4, 0, 1, 7},
        {"sides 1: own and allied only (the caster too)", 5, 1, 1, 4, 0, 100, 2 + 4},
        {"sides 2 buildings: the resource building is passed", 5, 2, 2, 4, 0, 100, 11},
        {"unhurt hostile units and buildings", 5, 2, 0, 3, 0, 100, 7 + 4 + 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world::GameObject* last = nullptr;
        // The fixed 0 after the radius is the side that asks, so side 1 is hostile and the
        // caster's side is its own.
        EXPECT_EQ(ai::findTargetsInArea(20, 20, c.r, 0, c.sides, c.kinds, c.hp, c.filter, c.enough, &last), c.expected);
    }
    // With a limit of 1 the first match ends the search, and that object is handed back through
    // the last argument.
    world::GameObject* last = nullptr;
    ai::findTargetsInArea(20, 20, 2, 0, 2, 1, 4, 0, 1, &last);
    EXPECT_EQ(last, &big);
    // The box ends at the map's edge.
    EXPECT_EQ(ai::findTargetsInArea(0, 0, 3, 0, 0, 0, 0, 0, 100), 0);
}

TEST_F(AbilityAiTest, AreaCountSaturatesAtThe16BitMost) {
    // Each unit weighs 1024. The first 31 make 31744 and the next would give 32768, one more than
    // 16 signed bits hold, so the result has to stay at 32767 and not turn negative.
    for (int i = 0; i < 33; ++i) at(30, 30, kComputer, 32767);  // 33 x 1024
    EXPECT_EQ(ai::findTargetsInArea(30, 30, 1, 0, 2, 1, 4, 0, 32767), 32767);
}

// One enemy unit is changed step by step, and each mark is taken off again before the next is
// tried, so every answer depends on a single field.
TEST_F(AbilityAiTest, FilteredCountsOfTheBuildingPowersAndUnitFlags) {
    world::Unit& plain = at(25, 20, kComputer);
    EXPECT_TRUE(ai::enemyUnitNear(caster()));
    EXPECT_FALSE(ai::enemyFlaggedUnitNear(caster()));
    plain.armyFlags |= 0x08000000u;
    EXPECT_TRUE(ai::enemyFlaggedUnitNear(caster()));
    // Being inside something hides the unit from the count even though its figure is still in its
    // row.
    plain.inside = 1;
    EXPECT_FALSE(ai::enemyUnitNear(caster()));
    plain.inside = 0;
    plain.concealed = 1;
    EXPECT_FALSE(ai::enemyUnitNear(caster())) << "a hidden unit is not seen";
    plain.concealed = 0;
    plain.poisoned = 1;
    // Filter 2 finds the poisoned unit, whose 100 hit points weigh 4.
    EXPECT_EQ(ai::findTargetsInArea(20, 20, 6, 0, 2, 1, 4, 2, 10), 4);
    // A plain assignment, so the flag set earlier is gone; filter 9 now matches on 0x2000 alone.
    plain.armyFlags = 0x2000u;
    EXPECT_EQ(ai::findTargetsInArea(20, 20, 6, 0, 2, 1, 4, 9, 10), 4);
    // Filter 8 passes over a unit with this condition bit, so the only enemy in range adds
    // nothing.
    plain.stats.condition = 0x2;
    EXPECT_EQ(ai::findTargetsInArea(20, 20, 6, 0, 2, 1, 4, 8, 10), 0);
}

// ---- the rules by figure code

TEST_F(AbilityAiTest, AWoundedUnitCastsAgainstOneSmallEnemyButNotTwo) {
    // The rule takes 20 of the 50 mana and leaves 30. That would pay for a second use, so the
    // later refusal comes from the enemy count and not from the price.
    world::Unit& ward = at(40, 40, kComputer, 100, "AWJX", 50);  // rule 8: 20 mana
    ward.stats.hitPoints = 30;
    at(42, 40, 0, 20);  // weight 1
    EXPECT_TRUE(ai::decideUnitAbility(ward));
    EXPECT_EQ(ward.mana, 30);
    // The new mana value is also sent as a command.
    EXPECT_EQ(sent(net::kUnitManaCode), 1);
    at(43, 41, 0, 20);  // weight 2 now: neither 3 nor exactly 1
    EXPECT_FALSE(ai::decideUnitAbility(ward));
    EXPECT_EQ(ward.mana, 30);
}

// Both friends are wounded and one is poisoned as well, so both rules could run at first and the
// mana spent shows which one did: 80 - 40 = 40, then 40 - 30 = 10.
TEST_F(AbilityAiTest, RowsRunTheirRulesInOrderAndSpareTheLocalPlayersUnits) {
    // "AEDX": rule 11 (40 mana, wounded friends) before rule 4 (30 mana, a poisoned friend).
    world::Unit& healer = at(40, 40, kComputer, 100, "AEDX", 80);
    world::Unit& friendA = at(41, 40, kComputer, 100);
    friendA.stats.hitPoints = 50;
    world::Unit& friendB = at(41, 41, kComputer, 100);
    friendB.stats.hitPoints = 50;
    friendB.poisoned = 1;
    EXPECT_TRUE(ai::decideUnitAbility(healer));
    EXPECT_EQ(healer.mana, 40) << "rule 11 first";
    // Healing the friends by hand takes away the reason for rule 11, while the 40 mana left would
    // still have paid for it.
    friendA.stats.hitPoints = friendB.stats.hitPoints = 100;
    EXPECT_TRUE(ai::decideUnitAbility(healer));
    EXPECT_EQ(healer.mana, 10) << "then rule 4 for the poisoned friend";

    // "AUGX" is "local: no; 30": the local player's summoner never summons here, the computer's does.
    dice.sentToHost.clear();
    // The two summoners have the same code and the same mana and differ in side; only the one of
    // side 1 spends 40 and sends a request to the host.
    world::Unit& mine = at(10, 10, 0, 100, "AUGX", 60);
    EXPECT_FALSE(ai::decideUnitAbility(mine));
    EXPECT_EQ(mine.mana, 60);
    EXPECT_TRUE(dice.sentToHost.empty());
    world::Unit& theirs = at(10, 40, kComputer, 100, "AUGX", 60);
    EXPECT_TRUE(ai::decideUnitAbility(theirs));
    EXPECT_EQ(theirs.mana, 20);
    ASSERT_EQ(dice.sentToHost.size(), 1u);
    // The search radius of the rule that ran stays readable in the shared AI state.
    EXPECT_EQ(ai::abilityAiState().abilitySearchRadius, 7);
    // A failed roll leaves everything as it was.
    dice.dice = 2;
    dice.sentToHost.clear();
    EXPECT_FALSE(ai::decideUnitAbility(theirs));
    EXPECT_EQ(theirs.mana, 20);
    EXPECT_TRUE(dice.sentToHost.empty());
    // An unknown code decides nothing.
    dice.dice = 1;
    EXPECT_FALSE(ai::decideUnitAbility(at(12, 12, kComputer, 100, "AZZZ", 60)));
    EXPECT_TRUE(ai::abilityRowOf(code("AZZZ")).empty());
}

TEST_F(AbilityAiTest, TheEarlySummonEndsAfterTenMinutes) {
    // "AGGX": rule 44 (no enemies), local: no, rule 29 (1d20, the first 600,000 ms, 30 mana, room 4).
    world::Unit& caller = at(40, 40, kComputer, 100, "AGGX", 100);
    // The limit itself still counts: 600000 passes and 600001 does not. The 70 mana left would pay
    // for another 30, so the clock alone refuses the second call.
    dice.time = 600000;
    EXPECT_TRUE(ai::decideUnitAbility(caller));
    EXPECT_EQ(caller.mana, 70);
    dice.time = 600001;
    EXPECT_FALSE(ai::decideUnitAbility(caller));
    EXPECT_EQ(caller.mana, 70);
}

TEST_F(AbilityAiTest, APendingTimedStateIsSwitchedOnForEveryMachine) {
    world::Unit& brewer = at(40, 40, kComputer, 100, "AFOO");
    // Both fields are set together, and using the state clears both, so the next decision does not
    // send it again.
    brewer.abilityRequest = brewer.timedStatePending = 1;
    EXPECT_TRUE(ai::decideUnitAbility(brewer));
    EXPECT_EQ(brewer.abilityRequest, 0);
    EXPECT_EQ(brewer.timedStatePending, 0);
    ASSERT_EQ(dice.sent.size(), 1u);
    const auto& [sentCode, payload] = dice.sent[0];
    EXPECT_EQ(sentCode, ai::kTimedStateCode);
    // The payload has its full 194 bytes even for one unit. Its numbers are little-endian: a
    // 16-bit 1 at byte 0, the unit's id at byte 2 and the side as 32 bits at byte 66.
    ASSERT_EQ(payload.size(), 194u);
    EXPECT_EQ(payload[0] | payload[1] << 8, 1);
    EXPECT_EQ(static_cast<int16_t>(payload[2] | payload[3] << 8), brewer.id);
    EXPECT_EQ(payload[66] | payload[67] << 8 | payload[68] << 16 | payload[69] << 24, kComputer);
    // The local player's unit keeps its mark: its own machine switches the state by hand.
    world::Unit& own = at(10, 10, 0, 100, "AFOO");
    own.abilityRequest = own.timedStatePending = 1;
    EXPECT_FALSE(ai::decideUnitAbility(own));
    EXPECT_EQ(own.timedStatePending, 1);
}

// Each refusal breaks one condition while the others hold, so it shows which check stopped the
// power: first the upgrade, then 999 of the 1000 stock, then the disabled building.
TEST_F(AbilityAiTest, BuildingPowersNeedTheirUpgradeStockAndTargetsAndAnUnblockedBuilding) {
    // "BKG2": local: no; rule 15 ("PCNX", 1000 of resource 3, n >= 5 or n >= 1 and own hp < 100).
    world::Building& keep = buildingAt(40, 40, kComputer, "BKG2", 300);
    int16_t* stock = game::playerResources(kComputer);
    // Stocks and research outlast the test and TearDown does not restore them, so the old values
    // are kept here and written back at the end.
    const int16_t saved = stock[3];
    rules::ResearchState& research = rules::researchState();
    const uint16_t researched = research.counts[kComputer];
    stock[3] = 1000;
    // A weight of 7 meets the rule's n >= 5, so the keep's own hit points do not matter.
    at(44, 44, 0, 200);  // weight 7
    EXPECT_FALSE(ai::decideUnitAbility(keep)) << "without the upgrade";
    // Research is a list with a count: the code goes into the first free place and the count moves
    // on. Putting the old count back later is enough to forget it.
    research.lists[kComputer][research.counts[kComputer]++] = code("PCN0");  // level 1 of the family
    stock[3] = 999;
    EXPECT_FALSE(ai::decideUnitAbility(keep)) << "short of stock";
    stock[3] = 1000;
    keep.disabled = 1;
    EXPECT_FALSE(ai::decideUnitAbility(keep)) << "blocked";
    keep.disabled = 0;
    EXPECT_TRUE(ai::decideUnitAbility(keep));
    EXPECT_EQ(recorder.powers, (std::vector<ai::BuildingPower>{ai::BuildingPower::Spell99}));
    // The local player's keep is left to its button.
    world::Building& own = buildingAt(10, 40, 0, "BKG2", 300);
    // The local keep gets its enemy, upgrade and stock as well, so the refusal can come only from
    // its being the local player's.
    at(12, 40, kComputer, 200);
    rules::ResearchState& r = rules::researchState();
    r.lists[0][r.counts[0]++] = code("PCN0");
    stock = game::playerResources(0);
    const int16_t ownSaved = stock[3];
    stock[3] = 1000;
    EXPECT_FALSE(ai::decideUnitAbility(own));
    // Still the one entry from the computer's keep.
    EXPECT_EQ(recorder.powers.size(), 1u);
    --r.counts[0];
    stock[3] = ownSaved;
    research.counts[kComputer] = researched;
    game::playerResources(kComputer)[3] = saved;
}

// ---- the passes of a computer side

TEST_F(AbilityAiTest, APassUsesOneAbilityAndTheTimerStepsFromItself) {
    // The two summoners have 120 mana together and a summon costs 40. The sum is checked because
    // it does not matter which of them acts: 80 after one pass, 40 after two.
    world::Unit& first = at(40, 40, kComputer, 100, "AUGX", 60);
    world::Unit& second = at(40, 44, kComputer, 100, "AUGX", 60);
    dice.time = 5000;
    ai::useAbilitiesForPlayer(kComputer);
    EXPECT_EQ(first.mana + second.mana, 80) << "one use per pass";
    // The timer starts at the clock, 5000, and a pass that used an ability adds 250.
    EXPECT_EQ(ai::abilityAiState().abilityTimer[kComputer], 5250);
    ai::useAbilitiesForPlayer(kComputer);  // not due yet
    EXPECT_EQ(first.mana + second.mana, 80);
    dice.time = 5250;
    ai::useAbilitiesForPlayer(kComputer);
    EXPECT_EQ(first.mana + second.mana, 40);
    EXPECT_EQ(ai::abilityAiState().abilityTimer[kComputer], 5500);
    // Nothing left to pay with: the next pass waits a second.
    first.mana = second.mana = 0;
    // At 5500 the pass is due but finds no unit able to pay, so it adds 1000 and the timer stands
    // at 6500.
    dice.time = 5500;
    ai::useAbilitiesForPlayer(kComputer);
    EXPECT_EQ(ai::abilityAiState().abilityTimer[kComputer], 6500);
    // A pass also builds the hero plans when they are not there yet.
    EXPECT_TRUE(ai::abilityAiState().heroPlansBuilt);
}

// At level 1 a die decides whether the pass runs at all. A 7 ends the call before any unit is
// asked, and the timer stays at the clock's 100, so the next call tries again without waiting.
TEST_F(AbilityAiTest, LowDifficultiesPassOnOneCallInTwenty) {
    world::Unit& caller = at(40, 40, kComputer, 100, "AUGX", 60);
    game::playerHeader(kComputer).aiLevel = 1;
    dice.time = 100;
    dice.rolls = {7};  // the 1d20 of the difficulty
    ai::useAbilitiesForPlayer(kComputer);
    EXPECT_EQ(caller.mana, 60);
    EXPECT_EQ(ai::abilityAiState().abilityTimer[kComputer], 100) << "the timer waits";
    // Scripted rolls are used up in order, so the first 1 lets the pass run and the second lets
    // the summon succeed. The timer then moves from 100 to 350.
    dice.rolls = {1, 1};  // the difficulty's die, then the summon's
    ai::useAbilitiesForPlayer(kComputer);
    EXPECT_EQ(caller.mana, 20);
    EXPECT_EQ(ai::abilityAiState().abilityTimer[kComputer], 350);
}

// Without the reset the old timer of 3601000 would keep the side idle for nearly an hour of the
// new game.
TEST_F(AbilityAiTest, ANewGamesTimersStartFromItsOwnClock) {
    // The last game ended at an hour of game time; its timers are far ahead of a new clock.
    dice.time = 3600000;
    ai::useAbilitiesForPlayer(kComputer);
    ai::tickDamagedBuildingTimer(kComputer);
    // No unit can act yet, so this is the idle step of 1000; the building timer steps by 20000.
    EXPECT_EQ(ai::abilityAiState().abilityTimer[kComputer], 3601000);
    EXPECT_EQ(ai::abilityAiState().damagedBuildingTimer[kComputer], 3620000);
    ai::resetAbilityAi();
    dice.time = 2000;
    world::Unit& caller = at(40, 40, kComputer, 100, "AUGX", 60);
    ai::useAbilitiesForPlayer(kComputer);
    EXPECT_EQ(caller.mana, 20) << "the new game's first pass runs at once";
    ai::useAbilitiesForPlayer(kComputer);
    EXPECT_EQ(caller.mana, 20) << "and the next waits for its step";
    ai::tickDamagedBuildingTimer(kComputer);
    // The building timer, too, starts from the new clock: 2000 + 20000.
    EXPECT_EQ(ai::abilityAiState().damagedBuildingTimer[kComputer], 22000);
}

// The revision is a global setting. The test switches it back to the current one, both for its
// last checks and for the tests that follow.
TEST_F(AbilityAiTest, TheEarlierRevisionKnowsFewerCodesAndRepairsHalfBrokenBuildings) {
    core::setRevision(core::RevisionId::Earlier);
    EXPECT_TRUE(ai::abilityRowOf(code("AOSX")).empty());
    EXPECT_TRUE(ai::abilityRowOf(code("ASPC")).empty());
    EXPECT_FALSE(ai::abilityRowOf(code("AAGX")).empty());
    world::Unit& caller = at(40, 40, kComputer, 100, "AHGX", 100);  // 51, local: no, 32
    EXPECT_TRUE(ai::decideUnitAbility(caller));

    world::Building& broken = buildingAt(10, 40, kComputer, "BFOO", 300);
    // Half of 300 is 150, so 149 is below it and 150 is not.
    broken.stats.hp = 149;
    buildingAt(14, 40, kComputer, "BFOO", 300).stats.hp = 150;
    dice.time = 1000;
    ai::tickDamagedBuildingTimer(kComputer);
    EXPECT_EQ(sent(274), 1) << "only the one below half";
    // The first tick at 1000 set the timer to 21000. One millisecond earlier nothing is sent; at
    // 21000 the building is still broken and gets its second command.
    dice.time = 20999;
    ai::tickDamagedBuildingTimer(kComputer);
    EXPECT_EQ(sent(274), 1);
    dice.time = 21000;
    ai::tickDamagedBuildingTimer(kComputer);
    EXPECT_EQ(sent(274), 2);
    core::setRevision(core::RevisionId::Current);
    // This tick comes before the timer's 41000; the one at 41000 is due, yet no command is added
    // in the current revision.
    ai::tickDamagedBuildingTimer(kComputer);
    dice.time = 41000;
    ai::tickDamagedBuildingTimer(kComputer);
    EXPECT_EQ(sent(274), 2) << "the current revision only keeps the timer";
}

// ---- the hero

class HeroAiTest : public AbilityAiTest {
protected:
    // Adds a hero to the computer side, with 300 hit points, 100 of 200 mana and no skills. The
    // plans are left unbuilt, so a test that needs spells calls knows() first.
    void SetUp() override {
        AbilityAiTest::SetUp();
        world::UnitStats stats;
        stats.hero = 1;
        stats.hitPoints = stats.maxHitPoints = 300;
        // Placed directly and not through at(), which builds its own stats and has no way to set
        // the hero flag.
        hero_ = &placeUnit(striker("AHRO"), 30, 30, kComputer, stats);
        figures.insertFigureInRow(hero_->figure);
        registry().sideHero[kComputer] = hero_;
        rules::SideHeroRecord& record = rules::sideHeroRecord(kComputer);
        record = rules::SideHeroRecord{};
        record.mana = 100;
        record.maxMana = 200;
        dice.time = 10000;
    }
    void TearDown() override {
        // The registry's pointer is dropped before the base fixture takes the units away.
        registry().sideHero[kComputer] = nullptr;
        AbilityAiTest::TearDown();
    }
    // The hero knows spells up to the level within their school.
    void knows(std::initializer_list<int> spellIds) {
        rules::SideHeroRecord& record = rules::sideHeroRecord(kComputer);
        int slot = 0;
        for (int id : spellIds) {
            // The tens of a spell id choose the school and the ones the level it needs. Spell 48
            // becomes skill code 14 at level 9, and spell 139 becomes code 23 at level 10. Slots
            // after the last id given keep their earlier content.
            record.skills[slot].code = 10 + id / 10;
            record.skills[slot].level = static_cast<int16_t>(id % 10 + 1);
            ++slot;
        }
        // The plans are built from the records, so this has to follow the loop above; a skill
        // added later would not show in a plan.
        ai::buildHeroSpellPlans();
        dice.time += 1000;  // the slots' timers start at the plan's building
    }
    ai::HeroSpellPlan& plan() { return ai::abilityAiState().heroPlans[kComputer]; }
    world::Unit& hero() { return *hero_; }

    world::Unit* hero_ = nullptr;
};

TEST_F(HeroAiTest, PlansTakeTheLastKnownSpellOfEachListAndOnlyRealSpellsActivate) {
    // Spells 53 and 143 alone (a school's level also teaches the spells below, so only a plan
    // filled from a list shows it): the plan holds them but stays inactive and never casts.
    ai::HeroSpellPlan& p = plan();
    // Filling the plan from a predicate bypasses the hero record. Slots count from 0 here, so
    // slots[11] is the twelfth.
    ai::fillHeroSpellPlan(p, [](int spell) { return spell == 53 || spell == 143; });
    EXPECT_EQ(p.active, 0);
    EXPECT_EQ(p.slots[11], 53);
    EXPECT_EQ(p.slots[1], 143);
    // With all timers at 0 and two large enemies near, the missing active mark is what keeps the
    // hero from casting.
    p.timers.fill(0);
    at(32, 30, 0, 200);
    at(33, 31, 0, 200);
    EXPECT_FALSE(ai::useHeroAbilities(hero()));
    EXPECT_TRUE(recorder.casts.empty());

    // Both spells appear in the list of the first slot; each is given level 9, which is what 18
    // and 48 need.
    knows({18, 48});
    EXPECT_EQ(plan().active, 1);
    EXPECT_EQ(plan().manaReserve, -1);
    EXPECT_EQ(plan().slots[0], 48) << "the later entry wins";
    EXPECT_TRUE(ai::heroKnowsSpell(kComputer, 48));
    // Spell 49 needs level 10 of the same school, and 160 and -1 lie outside the spell ids, so
    // they give false.
    EXPECT_FALSE(ai::heroKnowsSpell(kComputer, 49)) << "one level short";
    EXPECT_FALSE(ai::heroKnowsSpell(kComputer, 160));
    EXPECT_FALSE(ai::heroKnowsSpell(kComputer, -1));
    knows({129, 139});
    EXPECT_TRUE(ai::heroKnowsSpell(kComputer, 139));
    core::setRevision(core::RevisionId::Earlier);
    // Spell 129 belongs to school 12 counted from 0, the thirteenth, and 139 to the one after it,
    // which the earlier revision leaves out although the record holds the skill.
    EXPECT_TRUE(ai::heroKnowsSpell(kComputer, 129));
    EXPECT_FALSE(ai::heroKnowsSpell(kComputer, 139)) << "thirteen schools";
    core::setRevision(core::RevisionId::Current);
}

TEST_F(HeroAiTest, OneLargeEnemyRunsTheFightSlotsOneThenThree) {
    knows({48, 16});  // slot 1: 48; slot 3: 16
    // The other slots are emptied with -1, so whatever is cast comes from one of these two.
    for (size_t i = 0; i < ai::kHeroPlanSlots; ++i)
        if (i != 0 && i != 2) plan().slots[i] = -1;
    at(32, 30, 0, 200);  // weight 7
    EXPECT_TRUE(ai::useHeroAbilities(hero()));
    EXPECT_EQ(recorder.casts, (std::vector<int>{48}));
    // knows() moved the clock from 10000 to 11000, and this slot waits 1000 after its cast.
    EXPECT_EQ(plan().timers[0], 12000);
    // The clock has not moved, so the first slot is not due and the choice falls to the third,
    // which then waits 60000: 11000 + 60000 = 71000.
    EXPECT_TRUE(ai::useHeroAbilities(hero()));
    EXPECT_EQ(recorder.casts, (std::vector<int>{48, 16}));
    EXPECT_EQ(plan().timers[2], 71000);
    // With slot 3's effect on the hero, the slot waits for its end and nothing is cast.
    plan().timers[2] = 0;
    // The effect carries spell 16 and ends at 45000. The slot, made due again just above, takes
    // that end as its new timer and does not cast the spell a second time.
    world::TimedEffect* effect = world::newTimedEffect({}, 45000, &hero(), nullptr, 16);
    ASSERT_TRUE(world::addTimedEffect(hero().timedEffects, effect));
    EXPECT_FALSE(ai::useHeroAbilities(hero()));
    EXPECT_EQ(plan().timers[2], 45000);
}

TEST_F(HeroAiTest, TheReserveStartsOpenAndAReserveOfZeroHoldsTheSpareMana) {
    knows({72});  // slot 5, a lasting spell of spare mana
    EXPECT_EQ(plan().manaReserve, -1);
    // The reserve is drawn from the gap between mana and maximum, 200 - 100. The recorder takes no
    // mana for a cast, so the hero still has 100 afterwards.
    dice.rolls = {30};  // the new reserve: 30 + (100 - 1)
    EXPECT_TRUE(ai::useHeroAbilities(hero()));
    EXPECT_EQ(recorder.casts, (std::vector<int>{72}));
    EXPECT_EQ(plan().manaReserve, 129);
    // -1 means no reserve has been drawn and lets the spell through; 0 is a real value that blocks
    // it, even with 100 mana and a timer that is due.
    plan().manaReserve = 0;
    plan().timers[4] = 0;
    EXPECT_FALSE(ai::useHeroAbilities(hero()));
    EXPECT_EQ(recorder.casts.size(), 1u);
    // Mana above the maximum: the reserve is the mana itself (no die of no sides).
    rules::sideHeroRecord(kComputer).mana = 250;
    // The mana of 250 is above this reserve, so the slot gets as far as casting. A new reserve is
    // drawn even though the cast itself is made to fail.
    plan().manaReserve = 200;
    recorder.castsSucceed = false;
    plan().timers[4] = 0;
    dice.rolls.clear();
    // The earlier draw is wiped from the list, so an empty list means that no die was asked for in
    // this call.
    dice.asked.clear();
    ai::useHeroAbilities(hero());
    EXPECT_EQ(plan().manaReserve, 250);
    EXPECT_TRUE(dice.asked.empty());
}

TEST_F(HeroAiTest, OnlyAComputerHeroDrinksOrVisitsAndOnlySidesWithPlansDecide) {
    rules::SideHeroRecord& record = rules::sideHeroRecord(kComputer);
    // The hero has both potions, 40 of 300 hit points and 10 of 200 mana, so both drinks are
    // called for.
    record.healingPotionCount = record.manaPotionCount = 2;
    record.mana = 10;
    hero().stats.hitPoints = 40;
    at(32, 30, 0, 20);
    game::gameOptions().quests = 1;
    // Drinking does not count as using an ability: both potions are asked for and the result is
    // still false.
    EXPECT_FALSE(ai::useHeroAbilities(hero()));
    EXPECT_EQ(recorder.drinks, (std::vector<std::string>{"heal 1", "mana 1"}));

    recorder.drinks.clear();
    dice.local = kComputer;  // the same hero as the local player's
    EXPECT_FALSE(ai::useHeroAbilities(hero()));
    EXPECT_TRUE(recorder.drinks.empty());

    // A hero of the neutral side has no plan to read.
    hero().side = 6;
    EXPECT_FALSE(ai::useHeroAbilities(hero()));
    // The side is put back before TearDown runs.
    hero().side = kComputer;
}

// The hero comes from the same race and class setup as a new hero record, without knows(), so this
// checks that the class's own starting spells fill usable slots.
TEST_F(HeroAiTest, TheDemoComputerHerosClassLearnsSpellsItsPlanCasts) {
    rules::HeroRecord record;
    ASSERT_TRUE(frontend::setRecordRace(1, record));
    ASSERT_TRUE(frontend::setRecordClass(datakit::kDemoComputerHeroClass, record));
    rules::setSideHero(&record, kComputer, true);
    ai::buildHeroSpellPlans();
    EXPECT_EQ(plan().active, 1);
    EXPECT_EQ(plan().slots[1], 22) << "the fight of two or more";
    EXPECT_EQ(plan().slots[9], 21) << "its own wounds";
    EXPECT_EQ(plan().slots[7], 20) << "spare mana and army room";
}

// Keeps the side, type and experience of each requested unit in the order of the calls; the
// windows and messages a quest would show do nothing.
class RecordingQuests : public rules::QuestWorld {
public:
    void requestUnit(int player, rules::TypeCode type, int experience, int, int, const char*) override {
        units.push_back({player, static_cast<int>(type), experience});
    }
    void messageLine(int) override {}
    void showQuestDisplay(const rules::QuestSite&, bool) override {}
    void openQuestWindow(int, const rules::QuestOffer&, const rules::QuestSite&) override {}
    void heroQuestDone() override {}
    std::vector<std::array<int, 3>> units;
};

TEST_F(HeroAiTest, AComputerHeroCollectsAQuestSitesRewardAndTheLocalHeroDoesNot) {
    RecordingQuests quests;
    rules::setQuestWorld(&quests);
    game::gameOptions().quests = 1;
    // The site stands one tile from the hero at 30, 30, near enough for a visit.
    world::Building& site = buildingAt(31, 31, world::kNeutralSide, "BQST");
    site.questSite = 1;
    dice.local = 0;
    // The first roll of 95 gives both a group and a single unit. The 4d20 of 40 is the experience
    // of the single unit, the 4d8 of 20 that of each group member.
    dice.rolls = {95, 3, 6, 40, 4, 20};  // a, b, c; 4d20; 2d4; 4d8
    EXPECT_TRUE(ai::useHeroAbilities(hero()));
    std::vector<std::array<int, 3>> expected(6, {kComputer, static_cast<int>(code("AUKX")), 20});
    expected.push_back({kComputer, static_cast<int>(code("AUGX")), 40});
    // The comparison also fixes the order: the six of the group are requested before the single
    // unit.
    EXPECT_EQ(quests.units, expected);
    EXPECT_NE(site.quest.questResting, 0) << "the site rests after the visit";

    quests.units.clear();
    // A second, unused site is needed because the first one is resting; the refusal then comes
    // from the hero being the local player's.
    world::Building& other = buildingAt(29, 29, world::kNeutralSide, "BQST");
    other.questSite = 1;
    dice.local = kComputer;
    EXPECT_FALSE(ai::useHeroAbilities(hero()));
    EXPECT_TRUE(quests.units.empty());
    // The object lives on this test's stack, so the global pointer to it is cleared before the
    // test returns.
    rules::setQuestWorld(nullptr);
}

TEST(ComputerQuestReward, TheHundredDieChoosesTheKindsAndOutOfRangeDiceAreBroughtIn) {
    // The cases sit on both sides of each border: up to 9 an upgrade, 10 to 59 a group, 60 to 89 a
    // single unit, from 90 a single unit and a group. 0 behaves like the lowest roll and 101 like
    // the highest.
    struct Case {
        int a;
        bool upgrade, single, group;
    } cases[] = {
        {9, true, false, false}, {10, false, false, true}, {59, false, false, true},
        {60, false, true, false}, {89, false, true, false}, {90, false, true, true},
        {0, true, false, false}, {101, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        const ai::ComputerQuestReward r = ai::computerQuestReward(c.a, 3, 6);
        EXPECT_EQ(r.upgrade, c.upgrade);
        EXPECT_EQ(r.single, c.single);
        EXPECT_EQ(r.group, c.group);
    }
    // The first number chooses the kind of reward, and the other two choose the code within it:
    // changing the last from 6 to 15 turns AUGX into AADE and AUKX into AAIM.
    EXPECT_STREQ(ai::computerQuestReward(5, 3, 6).upgradeCode, "PRG2");
    EXPECT_STREQ(ai::computerQuestReward(95, 3, 6).singleCode, "AUGX");
    EXPECT_STREQ(ai::computerQuestReward(95, 3, 6).groupCode, "AUKX");
    EXPECT_STREQ(ai::computerQuestReward(95, 3, 15).singleCode, "AADE");
    EXPECT_STREQ(ai::computerQuestReward(95, 3, 15).groupCode, "AAIM");
    // Values outside the dice still give a code from the tables; 99 as the last number gives the
    // same AADE as 15.
    EXPECT_STREQ(ai::computerQuestReward(5, 0, 0).upgradeCode, "PFLA");
    EXPECT_STREQ(ai::computerQuestReward(95, 11, 99).singleCode, "AADE");
}

}  // namespace
