// Critical effects that end or change a unit: stone and crystal, wounds, rage, the magic bonus
// and hidden states, the end of fear and rage, and the spells of a hero's worn items.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/settings.h"
#include "datakit/items_writer.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "platform/clock.h"
#include "rules/item_table.h"
#include "rules/side_hero_record.h"
#include "support/temp_folder.h"
#include "unit_test_support.h"
#include "world/critical_commands.h"
#include "world/game_services.h"
#include "world/object_registry.h"
#include "world/unit_critical_effects.h"
#include "world/unit_mana.h"

using namespace world;

namespace {

// Records what the critical effects ask of the game and answers their questions from plain fields
// that a test sets. One answer feeds back: a slow added through addTimedEffect moves slowEnd,
// which timedEffectEnd then reports, as the ice effect needs to know how long a slow already runs.
class CriticalServices : public testsupport::FakeUnitServices {
public:
    bool isComputerSide(int side) override { return side == computerSide; }
    void showUnitEffect(Unit&, const char* effect, bool attach) override {
        shown.push_back(std::string(effect) + (attach ? "+" : ""));
    }
    void removeUnitEffect(Unit&, const char* effect) override { removed.push_back(effect); }
    void playSoundAt(const char* name, int, int) override { sounds.push_back(name); }
    void particleBurst(const Unit&, int, int) override { ++bursts; }
    void countUnitLost(int side, int) override { lost.push_back(side); }
    void creditKill(Unit&, GameObject* killer, int killerSide) override { credits.push_back({killer, killerSide}); }
    void requestUnitEffect(Unit&, rules::TypeCode effect, int action, int strength) override {
        unitEffects.push_back({static_cast<int>(effect), action, strength});
    }
    void executeSpell(Unit&, int spell, int level, const SpellTarget&, bool payMana) override {
        // Item spells are cast without paying mana, so a cast that paid would be missing from the
        // list and fail the test.
        if (!payMana) spells.push_back({spell, level});
    }
    // Stock exists just for resource 0 of side 0; spendResource notes the payment but leaves stock
    // as it is.
    int resourceStock(int side, int resource) override { return resource == 0 && side == 0 ? stock : 0; }
    void spendResource(int side, int resource, int amount) override { paid.push_back({side, resource, amount}); }
    int32_t timedEffectEnd(const Unit&, int kind) override { return kind == 48 ? slowEnd : 0; }
    void addTimedEffect(Unit&, int kind, int, int32_t end) override {
        // Of two slows the later end wins, so a shorter one cannot cut a longer one.
        if (kind == 48) slowEnd = std::max(slowEnd, end);
    }
    void tintUnit(Unit&, int palette, int32_t end) override { tints.push_back({palette, end}); }

    int computerSide = -1;
    int stock = 0;
    int32_t slowEnd = 0;
    std::vector<std::pair<int, int32_t>> tints;
    int bursts = 0;
    std::vector<std::string> shown, removed, sounds;
    std::vector<int> lost;
    std::vector<std::pair<GameObject*, int>> credits;
    std::vector<std::array<int, 3>> unitEffects, paid;
    std::vector<std::pair<int, int>> spells;
};

class CriticalEffectsTest : public testsupport::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        setUnitServices(&fx);
        platform::setClock(&clock_);
        openMap(24, 24);
    }
    void TearDown() override {
        // clock_ belongs to the fixture, so the platform must stop using it before the fixture is
        // destroyed.
        platform::setClock(nullptr);
        resetGameServicesForTest();
        UnitTest::TearDown();
    }
    // Places units 20 to a row from (2, 2), the 21st at (2, 3), so tests with many units keep them
    // apart.
    Unit& soldier(int16_t side = 0, const char* code = "AFOO", bool hero = false) {
        UnitStats stats;
        stats.hero = hero ? 1 : 0;
        stats.combat = 7;
        Unit& u = placeUnit(striker(code), 2 + placed_ % 20, 2 + placed_ / 20, side, stats);
        ++placed_;
        u.markFootprint(0);
        return u;
    }

    CriticalServices fx;
    platform::ManualClock clock_{50000};
    int placed_ = 0;
};

// Both effects kill outright: the loss is counted for the victim's side and the kill is credited
// to the attacker, found by side and id. Stone shows a visual on the unit, crystal a particle
// burst. The sound plays when the attacker or the victim belongs to the local player, side 0 here.
TEST_F(CriticalEffectsTest, StoneAndCrystalEndTheUnitOnceWithItsAttackerAsKiller) {
    using Turn = void (*)(Unit&, int, int32_t);
    struct Case {
        Turn turn;
        int16_t victimSide, attackerSide;
        const char* effect;  // shown on the unit, or null for the crystal's particles
        std::vector<std::string> sounds;
    } cases[] = {
        {petrify, 0, 1, "EZ42", {"Petrify.wav"}},
        {crystallize, 2, 0, nullptr, {"Crystallize.wav"}},
        {petrify, 2, 1, "EZ42", {}},  // neither side is the local player's: no sound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sounds.empty() ? "silent" : c.sounds[0]);
        clock_.advance(2000);
        fx.shown.clear();
        fx.sounds.clear();
        fx.lost.clear();
        fx.credits.clear();
        fx.bursts = 0;
        Unit& attacker = soldier(c.attackerSide);
        Unit& victim = soldier(c.victimSide);
        // Kept so the registry can be asked after the death; the unit leaves it, but the victim
        // object itself can still be read here.
        const int32_t id = victim.id;
        c.turn(victim, attacker.side, attacker.id);
        EXPECT_TRUE(victim.isDead());
        EXPECT_EQ(fx.lost, std::vector<int>{c.victimSide});
        ASSERT_EQ(fx.credits.size(), 1u);
        EXPECT_EQ(fx.credits[0].first, &attacker);
        EXPECT_EQ(fx.credits[0].second, attacker.side);
        EXPECT_EQ(fx.sounds, c.sounds);
        EXPECT_EQ(fx.shown, c.effect ? std::vector<std::string>{c.effect} : std::vector<std::string>{});
        EXPECT_EQ(fx.bursts, c.effect ? 0 : 1);
        EXPECT_EQ(registry().findObject(id, c.victimSide), nullptr);
        // A second command for the same unit, and a hit-point death after it, add nothing.
        c.turn(victim, attacker.side, attacker.id);
        victim.unitDies(&attacker, attacker.side);
        EXPECT_EQ(fx.lost.size(), 1u);
        EXPECT_EQ(fx.credits.size(), 1u);
    }
}

// A blow's 312 can bring the unit to 0 before the command that petrifies it arrives.
TEST_F(CriticalEffectsTest, PetrifyAfterADeathByHitPointsAddsNothing) {
    Unit& attacker = soldier(1);
    Unit& victim = soldier(0);
    victim.setHitPoints(0, &attacker, 1);
    victim.takeDamage(&attacker, 100);
    ASSERT_TRUE(victim.isDead());
    // The unit is already dead, so neither effect may count another loss, show a visual or play a
    // sound.
    petrify(victim, attacker.side, attacker.id);
    crystallize(victim, attacker.side, attacker.id);
    EXPECT_EQ(fx.lost, std::vector<int>{0});
    EXPECT_EQ(fx.credits.size(), 1u);
    EXPECT_TRUE(fx.shown.empty());
    EXPECT_TRUE(fx.sounds.empty());
    // A petrification whose attacker has gone still kills, credited to the attacker's side.
    Unit& other = soldier(0);
    // No object has the id 13999, so the killer is null while side 1 still gets the credit. Below,
    // side 9 does not exist and is handed on as -1.
    petrify(other, 1, 13999);
    EXPECT_TRUE(other.isDead());
    EXPECT_EQ(fx.credits.back(), (std::pair<GameObject*, int>{nullptr, 1}));
    Unit& third = soldier(0);
    crystallize(third, 9, 13999);  // no such side
    EXPECT_EQ(fx.credits.back(), (std::pair<GameObject*, int>{nullptr, -1}));
}

TEST_F(CriticalEffectsTest, WoundAsksTheHostForItsEffect) {
    Unit& u = soldier();
    woundEffect(u, 7);
    EXPECT_EQ(fx.messages, std::vector<int>{1174});
    EXPECT_EQ(fx.unitEffects, (std::vector<std::array<int, 3>>{{static_cast<int>(rules::makeTypeCode("EZ62")), 19, 7}}));
    // The message appears in both roles, but the effect is requested by the host alone: after the
    // second call there are two messages and still one request.
    setHostForTest(false);
    woundEffect(u, 7);
    EXPECT_EQ(fx.messages.size(), 2u);
    EXPECT_EQ(fx.unitEffects.size(), 1u);
}

// Rage needs a unit able to rage and, for a human side, 10 of resource 0; a computer side gets it
// with an empty stock when setRage is called directly.
TEST_F(CriticalEffectsTest, RageCostsAHumanSideTenAndLastsTwoMinutes) {
    struct Case {
        const char* what;
        bool able, computer;
        int stock;
        bool switched;
        size_t payments;
    } cases[] = {
        {"cannot rage", false, false, 50, false, 0},
        {"nine is not enough", true, false, 9, false, 0},
        {"human side pays", true, false, 10, true, 1},
        {"computer side rages for nothing", true, true, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fx.paid.clear();
        fx.shown.clear();
        fx.stock = c.stock;
        fx.computerSide = c.computer ? 0 : -1;
        Unit& u = soldier(0);
        u.timedStateAble = c.able ? 1 : 0;
        const int calm = u.combatValue(1);
        EXPECT_EQ(setRage(u, true), c.switched);
        EXPECT_EQ(u.timedStateOn != 0, c.switched);
        EXPECT_EQ(fx.paid.size(), c.payments);
        if (!c.switched) continue;
        if (c.payments) {
            EXPECT_EQ(fx.paid[0], (std::array<int, 3>{0, 0, 10}));
        }
        EXPECT_EQ(fx.shown, std::vector<std::string>{"EZ38+"});
        EXPECT_EQ(u.rageEnd, fx.time + 120000);
        EXPECT_EQ(u.combatValue(1), calm + 4);
        // The fake's stock is not reduced by payment, so it is the running rage, not a lack of
        // means, that prevents a second one.
        EXPECT_TRUE(setRage(u, true));  // already raging: no second payment
        EXPECT_EQ(fx.paid.size(), c.payments);
        fx.removed.clear();
        // The state ends on the millisecond stored in rageEnd, not before, and its visual is taken
        // off with it.
        endTimedStates(u, u.rageEnd - 1);
        EXPECT_TRUE(u.timedStateOn);
        endTimedStates(u, u.rageEnd);
        EXPECT_FALSE(u.timedStateOn);
        EXPECT_EQ(fx.removed, std::vector<std::string>{"EZ38"});
    }
}

TEST_F(CriticalEffectsTest, FearEndsWithItsProfileBackAndDeathEndsBothStates) {
    Unit& u = soldier();
    u.profile = 3;
    startProfileEffect(u, 1);
    ASSERT_EQ(u.profile, 4);
    endTimedStates(u, u.profileEffectEnd - 1);
    EXPECT_EQ(u.profile, 4);
    endTimedStates(u, u.profileEffectEnd);
    EXPECT_EQ(u.profile, 3);
    EXPECT_FALSE(u.profileEffectActive);
    EXPECT_EQ(fx.removed, std::vector<std::string>{"EF04"});
    startProfileEffect(u, 0);  // a new fear after the end
    // The end of the first fear gave profile 3 back, so the new one saves 3 again and not the 4
    // worn in between.
    EXPECT_EQ(u.savedProfile, 3);

    fx.removed.clear();
    fx.stock = 10;
    u.timedStateAble = 1;
    setRage(u, true);
    u.unitDies(nullptr, -1);
    // Death ends the fear before the rage, and the comparison holds that order.
    EXPECT_EQ(fx.removed, (std::vector<std::string>{"EF04", "EZ38"}));
    EXPECT_FALSE(u.timedStateOn);
    EXPECT_FALSE(u.profileEffectActive);
}

TEST_F(CriticalEffectsTest, MagicBonusAndHiddenStatesAreStored) {
    Unit& u = soldier();
    const int resistance = u.resistanceValue(1);
    setMagicBonus(u, 30, 4, 1, 2);
    EXPECT_EQ(u.magicValue, 30);
    EXPECT_EQ(u.resistanceValue(1), resistance + 4);
    // The 4 is still passed, yet the resistance returns to its old value: with the other arguments
    // at 0 the bonus does not count, and the one given before is not left behind.
    setMagicBonus(u, 0, 4, 0, 0);
    EXPECT_EQ(u.resistanceValue(1), resistance);
    setHidden(u, true, 9000);
    EXPECT_TRUE(u.concealed);
    EXPECT_EQ(u.hiddenValue, 9000);
    // The per-second tick ends the hidden state at its time; a value of 0 has no end.
    endTimedStates(u, 8999);
    EXPECT_TRUE(u.concealed);
    endTimedStates(u, 9000);
    EXPECT_FALSE(u.concealed);
    setHidden(u, true, 0);
    endTimedStates(u, 2000000);
    EXPECT_TRUE(u.concealed);
    u.setHitPoints(90, nullptr, 1);  // a blow reveals it
    EXPECT_FALSE(u.concealed);
}

// The slow of an ice hit tints the figure until it ends, unless a slow already running lasts
// longer.
TEST_F(CriticalEffectsTest, SecondIceHitKeepsTheLongerTint) {
    Unit& u = soldier();
    iceEffect(u);
    EXPECT_EQ(fx.tints, (std::vector<std::pair<int, int32_t>>{{7, fx.time + 8000}}));
    fx.time += 3000;  // a second hit lengthens the slow: a new tint to its end
    iceEffect(u);
    EXPECT_EQ(fx.tints.back(), (std::pair<int, int32_t>{7, fx.time + 8000}));
    // The spell's slow ends 20000 ms from now, past the 8000 of the new hit, so a third tint would
    // end too early and none is set.
    fx.slowEnd = fx.time + 20000;  // a longer slow from a spell runs: its tint stays
    iceEffect(u);
    EXPECT_EQ(fx.tints.size(), 2u);
}

// Each critical effect of a blow travels in its command and is carried out from it.
TEST_F(CriticalEffectsTest, CriticalCommandsCarryTheirEffectToTheUnit) {
    // A row names the command, the value sent, the payload length and what must hold afterwards.
    // The drains start from 20 mana and 10 experience, so 543 with 5 leaves 15 and 547 with 4
    // leaves 6.
    struct Case {
        uint16_t code;
        int value;
        size_t length;
        bool (*check)(const Unit&, const CriticalServices&);
    } cases[] = {
        {516, 1, 195, [](const Unit& u, const CriticalServices&) { return u.profileEffectActive && u.profileEffectLevel == 1; }},
        {526, 0, 200, [](const Unit& u, const CriticalServices& s) { return u.isDead() && s.shown.back() == "EZ42"; }},
        {532, 0, 200, [](const Unit& u, const CriticalServices& s) { return u.isDead() && s.bursts == 1; }},
        {542, 0, 7, [](const Unit&, const CriticalServices& s) { return s.slowEnd != 0; }},
        {543, 5, 7, [](const Unit& u, const CriticalServices&) { return u.mana == 15; }},
        {544, 9, 15, [](const Unit&, const CriticalServices& s) { return s.unitEffects.size() == 1 && s.unitEffects[0][2] == 9; }},
        {545, 3, 7, [](const Unit&, const CriticalServices& s) { return s.messages.back() == 1175; }},
        {547, 4, 7, [](const Unit& u, const CriticalServices&) { return u.stats.experience == 6; }},
        {548, 3, 7, [](const Unit& u, const CriticalServices&) { return u.armourPenalty == 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Assigning a new object clears the records but keeps the address, so the services pointer
        // set in SetUp stays valid.
        fx = CriticalServices{};
        Unit& attacker = soldier(1);
        Unit& target = soldier(2);
        target.mana = 20;
        target.stats.experience = 10;
        // Sending just records the payload in the fake; the target is not changed until
        // applyCriticalCommand reads it.
        fx.sendCriticalEffect(c.code, target, c.value, attacker);
        ASSERT_EQ(fx.sent.size(), 1u);
        EXPECT_EQ(fx.sent[0].first, c.code);
        const std::vector<uint8_t> payload = fx.sent[0].second;
        EXPECT_EQ(payload.size(), c.length);
        // A unit of another side with the same id is not the one named.
        std::vector<uint8_t> elsewhere = payload;
        // The side lies in a different place in each layout: byte 0 in 544, byte 2 in the 7-byte
        // commands, and byte 66 in the group ones, behind a count of 2 bytes and 32 entries of 2
        // bytes. The target is of side 2, so 3 misses it.
        if (c.code == 544) elsewhere[0] = 3;
        else if (c.length == 7) elsewhere[2] = 3;
        else elsewhere[66] = 3;
        // Applied first, so that a drain reaching the wrong unit shows up as a double effect, such
        // as 20 - 5 - 5 = 10 mana instead of 15.
        applyCriticalCommand(c.code, elsewhere.data(), static_cast<uint32_t>(elsewhere.size()));
        applyCriticalCommand(c.code, payload.data(), static_cast<uint32_t>(payload.size()));
        EXPECT_TRUE(c.check(target, fx));
    }
}

TEST_F(CriticalEffectsTest, GroupCommandsActOnEachUnitFoundAndPayTheReward) {
    Unit& killer = soldier(1);
    Unit& first = soldier(0);
    Unit& second = soldier(2);
    Unit& gone = soldier(2);
    // The dead unit stands in the middle, so the one behind it shows that the walk goes on after a
    // miss.
    const Unit* group[3] = {&first, &gone, &second};
    gone.unitDies(nullptr, -1);  // no longer in the registry: passed over
    const int16_t before = game::playerResources(1)[3];
    // Low byte first: the killer's side, its id and a reward of 25. These 6 bytes follow the 194
    // of the group and make 200.
    const std::vector<uint8_t> tail = {1, 0, static_cast<uint8_t>(killer.id), static_cast<uint8_t>(killer.id >> 8), 25, 0};
    const std::vector<uint8_t> petrifyAll = packUnitGroup(group, 3, tail);
    ASSERT_EQ(petrifyAll.size(), 200u);
    applyCriticalCommand(526, petrifyAll.data(), 200);
    EXPECT_TRUE(first.isDead());
    EXPECT_TRUE(second.isDead());
    EXPECT_EQ(fx.lost.size(), 3u);  // the two petrified and the one that died before
    // The reward is added once for the command, not for each of the two killed.
    EXPECT_EQ(game::playerResources(1)[3], before + 25);
    game::playerResources(1)[3] = before;

    // Rage for a group: a unit that cannot rage is passed over; a computer side needs the price
    // but pays nothing.
    fx.computerSide = 0;
    // This price check belongs to the command: setRage called directly lets a computer side rage
    // with a stock of 0.
    fx.stock = 10;
    Unit& able = soldier(0);
    able.timedStateAble = 1;
    Unit& unable = soldier(0);
    const Unit* ragers[2] = {&able, &unable};
    const std::vector<uint8_t> rage = packUnitGroup(ragers, 2, {});
    ASSERT_EQ(rage.size(), 194u);
    applyCriticalCommand(514, rage.data(), 194);
    EXPECT_TRUE(able.timedStateOn);
    EXPECT_FALSE(unable.timedStateOn);
    EXPECT_TRUE(fx.paid.empty());

    // A count past 32, or below 0, names nobody.
    Unit& late = soldier(0);
    late.timedStateAble = 1;
    const Unit* one[1] = {&late};
    std::vector<uint8_t> tooMany = packUnitGroup(one, 1, {});
    for (int16_t count : {33, -1}) {
        // Writes the count low byte first: 33 becomes 33 and 0, -1 becomes 255 and 255. The unit
        // can rage and the stock still holds 10, so the count alone stops the command.
        tooMany[0] = static_cast<uint8_t>(count);
        tooMany[1] = static_cast<uint8_t>(count >> 8);
        applyCriticalCommand(514, tooMany.data(), 194);
        EXPECT_FALSE(late.timedStateOn) << count;
    }
}

// A killer that regains mana by its kills: at most up to its maximum, and not again within a
// second.
TEST_F(CriticalEffectsTest, ManaOnKillUpToTheMaximumOncePerSecond) {
    Unit& killer = soldier(1, "AHGB");  // regains 5 a kill
    killer.maxMana = 12;
    killer.mana = 4;
    struct Step {
        int32_t after;  // ms since the step before
        int mana;
    } steps[] = {{2000, 9}, {500, 9}, {1001, 12}, {2000, 12}};
    // The first kill gives 4 + 5 = 9. One 500 ms later gives nothing; the next, 1501 ms after the
    // gain, would reach 14 and is cut to 12. The last adds nothing at the maximum but still shows
    // EMLE, hence three in all.
    for (const Step& s : steps) {
        fx.time += s.after;
        Unit& victim = soldier(0);
        victim.stats.hitPoints = 0;
        victim.unitDies(&killer, 1);
        EXPECT_EQ(killer.mana, s.mana) << s.after;
    }
    EXPECT_EQ(std::count(fx.shown.begin(), fx.shown.end(), "EMLE"), 3);
}

// Adds an item table read from a file and heroes who wear two of its items. The item table, the
// side 0 record, the hero pointers and the item option outlive a test, so TearDown resets them
// before the base fixture goes.
class ItemSpellsTest : public CriticalEffectsTest {
protected:
    void SetUp() override {
        CriticalEffectsTest::SetUp();
        // Item 1 casts spell 12 at level 3 with chance 40; item 2 casts 20 at level 1 with 60.
        datakit::ItemSpec staff{"Staff", "", 0, 0, 1, 0, "minor", {{0, "combat", 2, 0, 0, ""}, {1, "cast spell", 12, 3, 40, ""}}};
        datakit::ItemSpec ring{"Ring", "", 0, 1, 1, 0, "minor", {{0, "cast spell", 20, 1, 60, ""}}};
        folder_.write("Items.xml", datakit::itemsXml({staff, ring}, {}));
        rules::itemTable().readItemsFile((folder_ / "Items.xml").c_str());
        savedRecord_ = rules::sideHeroRecord(0);
    }
    void TearDown() override {
        rules::itemTable().clearItemTable();
        rules::sideHeroRecord(0) = savedRecord_;
        registry().sideHero[0] = registry().sideHero[1] = nullptr;
        core::advancedOptions().noItems = 0;
        CriticalEffectsTest::TearDown();
    }
    Unit& hero(int16_t side) {
        Unit& h = soldier(side, "AHER", true);
        registry().sideHero[side] = &h;
        // Slots 0 and 6 count as worn; the second ring in slot 7 would add another cast of spell
        // 20 if the pack were searched too.
        rules::sideHeroRecord(side).equipment[0].setItemIndex(1);
        rules::sideHeroRecord(side).equipment[6].setItemIndex(2);
        rules::sideHeroRecord(side).equipment[7].setItemIndex(2);  // in the pack: not worn
        return h;
    }

    testsupport::TempFolder folder_;
    rules::SideHeroRecord savedRecord_;
};

TEST_F(ItemSpellsTest, WornItemsCastTheirSpellsByChance) {
    Unit& h = hero(0);
    struct Case {
        const char* what;
        // An item casts when the roll is below its chance: 30 is below both 40 and 60, 50 only
        // below 60, and 60 below neither.
        int dice;
        int32_t cooldown;
        bool powersOff;
        std::vector<std::pair<int, int>> spells;
    } cases[] = {
        {"below both chances", 30, 0, false, {{12, 3}, {20, 1}}},
        {"below the ring's only", 50, 0, false, {{20, 1}}},
        {"equal to the chance is not below", 60, 0, false, {}},
        {"casting rests", 1, 70000, false, {}},
        {"item powers off", 1, 0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fx.spells.clear();
        fx.dice = c.dice;
        h.castCooldownEnd = c.cooldown;
        core::advancedOptions().noItems = c.powersOff ? 1 : 0;
        EXPECT_EQ(castItemSpells(h), !c.spells.empty());
        EXPECT_EQ(fx.spells, c.spells);
    }
    // The strike of the hero casts them; another player's hero and an ordinary unit cast nothing.
    h.castCooldownEnd = 0;
    core::advancedOptions().noItems = 0;
    fx.dice = 1;
    fx.spells.clear();
    Unit& target = soldier(1);
    h.engage(&target);
    EXPECT_EQ(fx.spells.size(), 2u);
    fx.spells.clear();
    // This hero wears the same items, so it is the side that stops the cast; the soldier fails for
    // not being a hero.
    EXPECT_FALSE(castItemSpells(hero(1)));
    EXPECT_FALSE(castItemSpells(soldier(0)));
    EXPECT_TRUE(fx.spells.empty());
}

}  // namespace
