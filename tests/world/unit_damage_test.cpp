// Damage, healing and death of units: what the host sends, what every machine does with it.
#include <string>

#include "campaign/trigger_statistics.h"
#include "game/game_setup.h"
#include "platform/clock.h"
#include "rules/combat_rule.h"
#include "rules/quests.h"
#include "rules/side_hero_record.h"
#include "unit_test_support.h"
#include "world/game_services.h"
#include "world/object_registry.h"

namespace {

using namespace world;

// Stands in for the game's services during a test. Questions such as tileInView or controlsUnit
// are answered from plain fields a test can set beforehand, and actions are appended to vectors or
// counted, so a test reads back what the unit code asked for and in which order. Records pile up
// until a test clears them.
class DamageServices : public testsupport::FakeUnitServices {
public:
    uint32_t stampClock() override { return stamp; }
    bool bloodOn() override { return blood; }
    void particleBurst(const Unit&, int particles, int colour) override { bursts.push_back({particles, colour}); }
    bool tileInView(int, int, bool) override { return inView; }
    void announce(int event, int, int) override { announced.push_back(event); }
    // A side counts as allied with itself alone, so in these tests different side numbers mean
    // enemies.
    bool allied(int a, int b) override { return a == b; }
    void countUnitLost(int side, int) override { lost.push_back(side); }
    void sendIdSlotState(int32_t id, int32_t killer) override { slots.push_back({id, killer}); }
    void sendTimerState() override { ++timerStates; }
    void markHeroDied(int side) override { heroDied.push_back(side); }
    bool controlsUnit(const Unit&) override { return controls; }
    void spawnUnitsAt(rules::TypeCode code, int count, int side, int, int, rules::TypeCode, int32_t) override {
        spawned.push_back({static_cast<int>(code), count, side});
    }
    void playSoundAt(const char* name, int, int) override { sounds.push_back(name); }
    void requestTileEffect(rules::TypeCode effect, int action, rules::TypeCode code, int x, int y) override {
        tileEffects.push_back({static_cast<int>(effect), action, static_cast<int>(code), x, y});
    }
    void sendCriticalEffect(uint16_t code, Unit&, int value, Unit&) override { criticals.push_back({code, value}); }
    // Shares the list with sendCriticalEffect, so one comparison covers both routes. The pair {10,
    // 0} marks this one, which carries no value of its own.
    void showPiercingCritical(Unit&) override { criticals.push_back({10, 0}); }
    void noteDamageFromSide(int attackerSide, int victimSide, int amount) override {
        grudges.push_back({attackerSide, victimSide, amount});
    }

    // The payloads sent with a code, in order.
    std::vector<std::vector<uint8_t>> payloads(uint16_t code) const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& c : sent)
            if (c.first == code) out.push_back(c.second);
        return out;
    }

    // Four different bytes, so a stamp written in the wrong byte order or at the wrong offset does
    // not compare equal by chance.
    uint32_t stamp = 0x12345678;
    bool blood = true;
    bool inView = true;
    int timerStates = 0;
    std::vector<std::pair<int, int>> bursts;
    std::vector<int> announced, lost, heroDied;
    std::vector<std::pair<int32_t, int32_t>> slots;  // id, killer
    std::vector<std::pair<int, int>> criticals;
    bool controls = true;
    std::vector<std::array<int, 3>> spawned;
    std::vector<std::string> sounds;
    std::vector<std::array<int, 5>> tileEffects;
    std::vector<std::array<int, 3>> grudges;  // attacker side, victim side, damage
};

// Reads two bytes, low byte first. The cast restores the sign, so FF FF gives -1. Nothing checks
// the length: p must hold at least at + 2 bytes, which is why tests check the number or size of
// payloads first.
int16_t s16At(const std::vector<uint8_t>& p, size_t at) { return static_cast<int16_t>(p[at] | p[at + 1] << 8); }
// Low byte first as well. Each byte is widened to unsigned before the shift, since a top byte of
// 0x80 or more shifted as an int would run into the sign bit.
uint32_t u32At(const std::vector<uint8_t>& p, size_t at) {
    return static_cast<uint32_t>(p[at]) | static_cast<uint32_t>(p[at + 1]) << 8 | static_cast<uint32_t>(p[at + 2]) << 16 |
           static_cast<uint32_t>(p[at + 3]) << 24;
}

// Fixture for the tests below. It installs the recording services over whatever the base set up
// and opens a map for the units.
class UnitDamageTest : public testsupport::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        // Comes after the base SetUp so that this object is the one left installed. It is a member
        // of the fixture, so it outlives the test body and TearDown.
        setUnitServices(&damage);
        openMap(12, 12);
    }
    void TearDown() override {
        resetGameServicesForTest();
        UnitTest::TearDown();
    }
    // The hit points given here also serve as the unit's maximum: the healing test passes its
    // maximum through hp and then lowers the current value by hand.
    Unit& at(int x, int y, int16_t side, int hp = 100) { return placeWithHitPoints(x, y, side, hp); }
    DamageServices damage;
};

// Here the striking machine is the host: hit changes the victim's hit points at once and sends one
// 312 with the result, which the test takes apart field by field.
TEST_F(UnitDamageTest, BlowSendsItsResultAndBloodOnlyForRealDamage) {
    struct Case {
        int damage;
        int16_t hitPoints, reported;
        size_t bursts;
    } cases[] = {
        {0, 100, 0, 0},      // a blow for nothing still reports, without blood
        {16, 84, 16, 1},     // 16 / 8 + 8 particles
        {150, 0, 150, 1},    // the value stops at 0; the damage is the whole blow
        {32768, 0, 32767, 1},  // an overkill stays positive on the wire
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        Unit& attacker = at(2, 2, 1);
        Unit& victim = at(3, 2, 0);
        victim.figure->hotSpotThird = 1;
        // The row before left its own 312 in the list, and the check below wants exactly one.
        damage.sent.clear();
        damage.bursts.clear();
        // The last two arguments are the kind of critical and its value. Zero as the kind means a
        // plain blow.
        attacker.hit(&victim, c.damage, 0, 0);
        EXPECT_EQ(victim.hitPoints(), c.hitPoints);
        const auto sent = damage.payloads(312);
        ASSERT_EQ(sent.size(), 1u);
        const std::vector<uint8_t>& p = sent[0];
        // Two ids, two single bytes, hit points, damage, stamp and a last byte: 2 + 1 + 1 + 2 + 2
        // + 2 + 4 + 1 = 15.
        ASSERT_EQ(p.size(), 15u);
        EXPECT_EQ(s16At(p, 0), victim.id);
        EXPECT_EQ(p[2], 0);
        EXPECT_EQ(p[3], 1);
        EXPECT_EQ(s16At(p, 4), attacker.id);
        EXPECT_EQ(s16At(p, 6), c.hitPoints);
        // The field is a signed 16-bit number. 32768 cut down to it would read as -32768, so the
        // sender limits it to 32767.
        EXPECT_EQ(s16At(p, 8), c.reported);
        EXPECT_EQ(u32At(p, 10), damage.stamp);
        EXPECT_EQ(p[14], 0);
        ASSERT_EQ(damage.bursts.size(), c.bursts);
        if (c.bursts) {
            // The burst is sized from the whole blow, before the limit of the wire field: 16 gives
            // 10 particles, 150 gives 26 and 32768 gives 4104, where 32767 would give 4103.
            EXPECT_EQ(damage.bursts[0], std::make_pair(c.damage / 8 + 8, 64));
        }
    }
}

// Every blow is told to the computer players, whoever strikes it: a human side's attacks build a
// computer side's grudge as much as another computer's do.
TEST_F(UnitDamageTest, EveryAttackersDamageIsNotedForTheGrudges) {
    damage.computer[2] = true;
    Unit& human = at(2, 2, 1);
    Unit& computer = at(2, 4, 2);
    Unit& victim = at(3, 3, 2);
    human.hit(&victim, 10, 0, 0);
    computer.hit(&victim, 7, 0, 0);
    // The second entry has side 2 striking side 2: the note is passed on even for a blow within
    // one side, and whoever receives it must sort that out.
    EXPECT_EQ(damage.grudges, (std::vector<std::array<int, 3>>{{1, 2, 10}, {2, 2, 7}}));
}

// Each row pairs a kind of critical with the effect code it sends. Kinds 3 and 5 also depend on
// whether the blow was lethal: against 100 hit points, 150 is and 10 is not. Kind 3 then picks
// between two codes, while kind 5 sends nothing for a blow survived.
TEST_F(UnitDamageTest, CriticalsOfABlowFollowItsResult) {
    using Sent = std::vector<std::pair<int, int>>;
    struct Case {
        int crit, damage;
        bool savedLife;
        Sent sent;
    } cases[] = {
        {1, 10, false, {{516, 7}}},
        {3, 150, false, {{526, 7}}},
        {3, 10, false, {{542, 7}}},
        {3, 150, true, {{526, 7}}},   // the life saved, yet the blow was lethal
        {5, 150, false, {{532, 7}}},
        {5, 10, false, {}},
        {4, 10, false, {{527, 7}}},
        {9, 10, false, {{543, 7}}},
        {10, 10, false, {{10, 0}}},
        {2, 10, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.crit);
        Unit& attacker = at(2, 2, 1);
        Unit& victim = at(3, 2, 0);
        // Effects are looked up by unit and number. A value other than zero under 62 gives the
        // victim the effect that saves its life.
        if (c.savedLife) damage.effects[{&victim, 62}] = 1;
        damage.criticals.clear();
        attacker.hit(&victim, c.damage, c.crit, 7);
        EXPECT_EQ(damage.criticals, c.sent);
    }
}

TEST_F(UnitDamageTest, SavedLifeReturnsToTheMaximumAndSurvives) {
    Unit& attacker = at(2, 2, 1);
    Unit& victim = at(3, 2, 0);
    damage.effects[{&victim, 62}] = 1;
    attacker.hit(&victim, 500, 0, 0);
    // Order matters: the 504 about the saved life goes out before the 312, and that 312 already
    // carries the restored 100 instead of 0.
    ASSERT_EQ(damage.sent.size(), 2u);
    EXPECT_EQ(damage.sent[0].first, 504);
    EXPECT_EQ(damage.sent[0].second, (std::vector<uint8_t>{static_cast<uint8_t>(victim.id), static_cast<uint8_t>(victim.id >> 8), 0}));
    EXPECT_EQ(damage.sent[1].first, 312);
    EXPECT_EQ(s16At(damage.sent[1].second, 6), 100);
    // Plays the receiving side of the same blow. takeDamage does not subtract the 500 again; it
    // judges death by the hit points already stored, which are back at 100, so the unit lives and
    // is merely marked as hit.
    victim.takeDamage(&attacker, 500);
    EXPECT_FALSE(victim.isDead());
    EXPECT_EQ(victim.recentlyHit, 1);
}

// The host works out the new total, capped at the maximum, and sends that total rather than the
// amount: 90 + 50 becomes 100 and 40 + 7 becomes 47. A unit at or above its maximum sends nothing,
// so 120 of 100 is not pulled down either.
TEST_F(UnitDamageTest, HealingSendsTheCappedValueWithTheSide) {
    struct Case {
        int hp, max, amount;
        int sentValue;  // -1: nothing sent
    } cases[] = {
        {100, 100, 5, -1},
        {120, 100, 5, -1},
        {90, 100, 50, 100},
        {40, 100, 7, 47},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        Unit& u = at(4, 4, 3, c.max);
        // Set after placing, because the unit was created with its maximum as the current value.
        u.stats.hitPoints = static_cast<int16_t>(c.hp);
        damage.sent.clear();
        u.healUnit(c.amount);
        const auto sent = damage.payloads(506);
        if (c.sentValue < 0) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        // Side and value share 16 bits: the low four hold the side, the upper twelve the hit
        // points. 100 for side 3 travels as 100 * 16 + 3 = 1603. Going back to unsigned keeps the
        // shift below from dragging a sign bit along for values of 2048 and up.
        const uint16_t packed = static_cast<uint16_t>(s16At(sent[0], 2));
        EXPECT_EQ(packed & 0xF, 3);
        EXPECT_EQ(packed >> 4, c.sentValue);
        EXPECT_EQ(u32At(sent[0], 4), damage.stamp);
        EXPECT_EQ(u.hitPoints(), c.hp);  // the value changes only when the command arrives
    }
}

// Stamps are compared by their distance around the 32-bit circle, not by size: 0x10 lies 272 steps
// after 0xFFFFFF00 and so is newer. An equal stamp is not newer, except that a last stamp of 0
// lets even 0 through.
TEST_F(UnitDamageTest, StampsCompareAcrossTheClockWrap) {
    struct Case {
        uint32_t stamp, last;
        bool newer;
    } cases[] = {
        {5, 0, true},  {0, 0, true},  {5, 5, false}, {4, 5, false},
        {0x10, 0xFFFFFF00u, true},  // the sender's clock wrapped
        {0xFFFFFF00u, 0x10, false},
    };
    for (const Case& c : cases) EXPECT_EQ(stampIsNewer(c.stamp, c.last), c.newer) << c.stamp << " " << c.last;
}

// Two causes of death can reach the same unit. The first one settles the loss, the experience and
// the message; the second must change none of them.
TEST_F(UnitDamageTest, UnitDiesOnceAndLeavesTheRegistry) {
    Unit& attacker = at(2, 2, 1);
    Unit& victim = at(3, 2, 0);
    // Copied beforehand, as the id is needed to search the registry after the unit has left it.
    const int32_t id = victim.id;
    // Stands for the state after the host's result was stored. takeDamage relies on it, since it
    // finds the death by looking at the hit points.
    victim.stats.hitPoints = 0;
    victim.takeDamage(&attacker, 30);  // the 312 that reached 0
    victim.unitDies(nullptr, -1);      // a petrification arriving afterwards
    EXPECT_TRUE(victim.isDead());
    EXPECT_EQ(damage.lost, std::vector<int>{0});
    EXPECT_EQ(attacker.stats.experience, 1);  // the kill is credited once, to the striker
    // The death is told once, with the striker as the killer.
    EXPECT_EQ(damage.slots, (std::vector<std::pair<int32_t, int32_t>>{{id, attacker.id}}));
    EXPECT_EQ(registry().findObject(id), nullptr);
    EXPECT_EQ(grid().cellAt(3, 2, 0)->object, nullptr);
}

// A unit's memory can be handed to a new unit, so a pointer kept by an attacker would silently
// point at a stranger. Removal therefore has to clear the three target pointers and the blow still
// waiting to land.
TEST_F(UnitDamageTest, RemovedUnitIsForgottenBeforeItsSlotIsReused) {
    Unit& attacker = at(2, 2, 1);
    Unit& victim = at(3, 2, 0);
    attacker.attackTarget = attacker.engageTarget = attacker.current.target = &victim;
    attacker.setPendingBlow(&victim);
    // A value the new unit does not have: if the waiting blow survived, next could drop from 100
    // to 5, which the check further down would show.
    attacker.setPendingHitPoints(5);
    victim.stats.hitPoints = 0;
    victim.unitDies(&attacker, 1);
    // Death takes the unit out of the registry's lookup and off its tile; this separate step
    // releases the object itself. victim must not be touched after it.
    registry().deleteObjectByLogic(victim);
    Unit& next = at(5, 5, 0);  // may take the freed slot
    EXPECT_EQ(attacker.attackTarget, nullptr);
    EXPECT_EQ(attacker.engageTarget, nullptr);
    EXPECT_EQ(attacker.current.target, nullptr);
    damage.sent.clear();
    // With its target forgotten, the waiting blow has to do nothing at all: no change to any hit
    // points and no message.
    attacker.applyPendingBlow();
    EXPECT_EQ(next.hitPoints(), 100);
    EXPECT_TRUE(damage.sent.empty());
}

// The order of the strikes is read from the order of the 312 messages. The first ring is finished
// before the second, and within each ring the struck unit with the smaller y comes first here.
TEST_F(UnitDamageTest, ExplosionStrikesTheRingsInOrderTheSecondAtHalf) {
    damage.blood = false;
    Unit& bomb = at(5, 5, 0);
    // One unit on some first-ring tiles, one on some second-ring tiles, listed out of order.
    Unit& east = at(6, 5, 1);
    Unit& north = at(5, 4, 1);
    Unit& far = at(3, 5, 1);        // (-2, 0)
    Unit& farNorth = at(4, 3, 1);   // (-1, -2)
    Unit& own = at(4, 6, 0);        // (-1, 1): spared
    Unit& outside = at(8, 5, 1);    // beyond the rings
    damage.sent.clear();
    bomb.deathExplosion(40, true, false);
    std::vector<int32_t> order;
    for (const auto& p : damage.payloads(312)) order.push_back(s16At(p, 0));
    EXPECT_EQ(order, (std::vector<int32_t>{north.id, east.id, farNorth.id, far.id}));
    // The expected losses come from the same armour rule the game uses, so the test does not
    // depend on armour numbers. The second ring's damage is halved before armour, 40 to 20, and
    // not after.
    rules::DefenceTable table{};
    east.defenceTable(table, 1);
    const int near = rules::damageAfterArmor(40, 2, rules::kFire, table);
    const int half = rules::damageAfterArmor(20, 2, rules::kFire, table);
    // Guards the test itself: if armour made both results equal, the checks below could not tell
    // the rings apart.
    EXPECT_NE(near, half);
    EXPECT_EQ(east.hitPoints(), 100 - near);
    EXPECT_EQ(far.hitPoints(), 100 - half);
    EXPECT_EQ(own.hitPoints(), 100);
    EXPECT_EQ(outside.hitPoints(), 100);
    EXPECT_TRUE(damage.bursts.empty());
    EXPECT_EQ(damage.timerStates, 0);

    // Placed only now so that the first explosion leaves it alone. With 1 hit point it shows that
    // the value stops at 0.
    Unit& weak = at(6, 6, 1, 1);
    // Both flags are turned round. The own unit at (4, 6) loses a first-ring strike, the timer
    // state goes out once, and two bursts appear although blood is still switched off.
    bomb.deathExplosion(40, false, true);
    EXPECT_EQ(own.hitPoints(), 100 - near);  // own side struck too now
    EXPECT_EQ(weak.hitPoints(), 0);
    EXPECT_EQ(damage.bursts.size(), 2u);
    EXPECT_EQ(damage.timerStates, 1);
}

// Rows differ in one thing at a time. Two points of damage are announced where one is not, unless
// a hero is low: at 40 of 100 even one point raises event 5, while at 60 it stays silent.
TEST_F(UnitDamageTest, AttackOutsideTheViewIsAnnounced) {
    struct Case {
        bool hero;
        int hpAfter, damage;
        int16_t attackerSide;
        int event;  // 0: none
    } cases[] = {
        {true, 40, 1, 1, 5},
        {true, 60, 2, 1, 3},
        {true, 60, 1, 1, 0},
        {false, 60, 2, 1, 1},
        {false, 60, 1, 1, 0},
        {false, 60, 2, 0, 0},  // struck by its own side
    };
    // The fixture's default is a visible tile, so it has to be switched off for these warnings.
    damage.inView = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        Unit& attacker = at(2, 2, c.attackerSide);
        Unit& victim = at(3, 2, 0);
        victim.stats.hero = c.hero ? 1 : 0;
        // The value after the blow, as takeDamage expects it; the damage passed below only tells
        // how hard the blow was.
        victim.stats.hitPoints = static_cast<int16_t>(c.hpAfter);
        damage.announced.clear();
        victim.takeDamage(&attacker, c.damage);
        EXPECT_EQ(damage.announced, c.event ? std::vector<int>{c.event} : std::vector<int>{});
    }
}

// The view setting stays at its default of true, so event 4 is announced for a fallen hero even
// when the tile can be seen.
TEST_F(UnitDamageTest, FallenHeroIsToldToEveryMachine) {
    Unit& killer = at(2, 2, 1);
    Unit& hero = at(6, 7, 0);
    hero.stats.hero = 1;
    hero.stats.hitPoints = 0;
    hero.unitDies(&killer, 1);
    EXPECT_EQ(damage.heroDied, std::vector<int>{0});
    const auto sent = damage.payloads(408);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(s16At(sent[0], 0), 0);
    // The tile where the hero fell, (6, 7), follows the first 16-bit field as two 32-bit numbers.
    EXPECT_EQ(u32At(sent[0], 2), 6u);
    EXPECT_EQ(u32At(sent[0], 6), 7u);
    EXPECT_EQ(damage.announced, std::vector<int>{4});
}

// What is left depends on both types, the sides, the roll and the machine. With an AVIX killer,
// AFOO leaves a unit even at a roll of 90, but ACCA needs one below 20. AWKX leaves two units of
// its own side although its killer is an AFOX, while the other kind goes to side 6.
TEST_F(UnitDamageTest, DeathsThatLeaveSomethingBehind) {
    const int keeper = static_cast<int>(rules::makeTypeCode("ACSO"));
    struct Case {
        const char *victim, *killer;
        int16_t killerSide;
        int roll;
        bool controls;
        std::vector<std::array<int, 3>> spawned;
    } cases[] = {
        {"AFOO", "AVIX", 1, 90, true, {{keeper, 1, 6}}},
        {"ACCA", "AVIX", 1, 19, true, {{keeper, 1, 6}}},
        {"ACCA", "AVIX", 1, 20, true, {}},   // a creature victim mostly leaves nothing
        {"AFOO", "AVIX", 0, 1, true, {}},    // killed by its own side
        {"AFOO", "AVIX", 1, 1, false, {}},   // another machine decides
        {"AFOO", "AFOX", 1, 1, true, {}},
        {"AWKX", "AFOX", 1, 1, true, {{static_cast<int>(rules::makeTypeCode("AWJX")), 2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.victim) + " " + std::to_string(c.roll));
        Unit& killer = placeUnit(striker(c.killer), 2, 2, c.killerSide);
        Unit& victim = placeUnit(striker(c.victim), 3, 2, 0);
        damage.dice = c.roll;
        // Every machine plays the death, but just the one controlling the unit may spawn,
        // otherwise each would add its own copy.
        damage.controls = c.controls;
        damage.spawned.clear();
        victim.stats.hitPoints = 0;
        victim.unitDies(&killer, killer.side);
        EXPECT_EQ(damage.spawned, c.spawned);
    }
}

// The request names the victim's tile, (3, 2), not the killer's. A killer of the victim's own side
// asks for nothing.
TEST_F(UnitDamageTest, PetrifyingKillerAsksTheHostForAStatue) {
    const std::array<int, 5> statue = {static_cast<int>(rules::makeTypeCode("ECHE")), 26,
                                       static_cast<int>(rules::makeTypeCode("BMEG")), 3, 2};
    for (int16_t killerSide : {1, 0}) {
        Unit& killer = placeUnit(striker("AKLX"), 2, 2, killerSide);
        Unit& victim = placeUnit(striker("AFOO"), 3, 2, 0);
        damage.tileEffects.clear();
        victim.stats.hitPoints = 0;
        victim.unitDies(&killer, killerSide);
        const std::vector<std::array<int, 5>> expected = killerSide == 1 ? std::vector{statue} : std::vector<std::array<int, 5>>{};
        EXPECT_EQ(damage.tileEffects, expected);
    }
}

// Two sounds follow each other: the first is chosen by the unit's type, the second is the same for
// all three rows. The hit points are left alone, since unitDies ends the unit whatever their
// value.
TEST_F(UnitDamageTest, SummonedDeathSounds) {
    struct Case {
        const char* code;
        const char* first;
    } cases[] = {{"AFAX", "STEZ23.wav"}, {"AAVX", "STEZ23.wav"}, {"AFOO", "STEZ47.wav"}};
    for (const Case& c : cases) {
        Unit& u = placeUnit(striker(c.code), 3, 3, 0);
        u.summoned = 1;
        damage.sounds.clear();
        u.unitDies(nullptr, -1);
        EXPECT_EQ(damage.sounds, (std::vector<std::string>{c.first, "STEZ27.wav"})) << c.code;
    }
}

TEST_F(UnitDamageTest, KillersThatFeedOnTheirVictims) {
    Unit& eater = placeUnit(striker("AWOX"), 2, 2, 1);
    eater.kindFlags = 1u << 7;
    // Ten below the maximum, less than the meal restores, so that the cap comes into play.
    eater.stats.hitPoints = 90;
    Unit& sheep = placeUnit(striker("ACCA"), 3, 2, 6);
    sheep.stats.hitPoints = 0;
    sheep.unitDies(&eater, 1);
    EXPECT_EQ(damage.sounds, std::vector<std::string>{"Eating.wav"});
    const auto restore = damage.payloads(508);
    ASSERT_EQ(restore.size(), 1u);
    // Id, a 32-bit 1, the new hit points and the stamp: 2 + 4 + 2 + 4 = 12.
    ASSERT_EQ(restore[0].size(), 12u);
    EXPECT_EQ(s16At(restore[0], 0), eater.id);
    EXPECT_EQ(u32At(restore[0], 2), 1u);
    EXPECT_EQ(s16At(restore[0], 6), 100);  // 90 + 20, capped
    EXPECT_EQ(u32At(restore[0], 8), damage.stamp);

    // Keepers of the "ACSO" gain mana from it; one kind gains experience instead.
    struct Keeper {
        const char* code;
        // Expected totals after the kill. Both start with 3 mana: the first gains 25 and reaches
        // 28, the second keeps its 3 and takes 20 experience.
        int mana, experience;
    } keepers[] = {{"AADE", 28, 0}, {"AVJX", 3, 20}};
    int y = 4;
    for (const Keeper& k : keepers) {
        Unit& keeper = placeUnit(striker(k.code), 4, y, 1);
        keeper.mana = 3;
        // y moves on only after both units are placed, so each pair stands side by side on a row
        // of its own.
        Unit& kept = placeUnit(striker("ACSO"), 5, y++, 6);
        kept.stats.hitPoints = 0;
        kept.unitDies(&keeper, 1);
        EXPECT_EQ(keeper.mana, k.mana) << k.code;
        EXPECT_EQ(keeper.stats.experience, k.experience) << k.code;
    }
}

// A guest draws blood from the damage waiting on the attacker. It takes a waiting amount above
// zero, blood switched on and a victim that is not a creature such as ACCA; each later row removes
// one of the three.
TEST_F(UnitDamageTest, GuestShowsTheBloodOfABlowItPlays) {
    setHostForTest(false);
    struct Case {
        const char* victim;
        int pending;
        bool blood;
        size_t bursts;
    } cases[] = {{"AFOO", 16, true, 1}, {"AFOO", 0, true, 0}, {"ACCA", 16, true, 0}, {"AFOO", 16, false, 0}};
    for (const Case& c : cases) {
        Unit& attacker = placeUnit(striker("AFOX"), 2, 2, 1);
        Unit& victim = placeUnit(striker(c.victim), 3, 2, 0);
        attacker.damagePending = static_cast<int16_t>(c.pending);
        damage.blood = c.blood;
        damage.bursts.clear();
        attacker.engage(&victim);
        EXPECT_EQ(damage.bursts.size(), c.bursts) << c.victim << " " << c.pending;
        // A guest only shows the blow. The hit points stay as they were until the host's result
        // arrives.
        EXPECT_EQ(victim.hitPoints(), 100);
    }
}

// A kill counts for the killer's quest unless the victim is a creature; a kill without a killer
// object counts for the killing side's record.
TEST_F(UnitDamageTest, KillsCountForQuestsAndTheKillingSide) {
    rules::clearQuestRecords();
    rules::QuestRecord& quest = rules::questRecord(1);
    quest.active = 1;
    quest.offer.kind = rules::kQuestKillUnits;
    Unit& attacker = at(2, 2, 1);
    struct Case {
        const char* victim;
        bool byAttacker;
        // A running total, because the quest is not reset between rows: the first kill brings it
        // to 1 and the other two must leave it there.
        int progress;
    } cases[] = {{"AFOO", true, 1}, {"ACCA", true, 1}, {"AFOO", false, 1}};
    int x = 4;
    for (const Case& c : cases) {
        Unit& victim = placeUnit(striker(c.victim), x++, 5, 0);
        victim.stats.hitPoints = 0;
        victim.unitDies(c.byAttacker ? &attacker : nullptr, 1);
        EXPECT_EQ(quest.progress, c.progress) << c.victim << " " << c.byAttacker;
    }
    UnitStats heroStats;
    heroStats.hero = 1;
    heroStats.hitPoints = heroStats.maxHitPoints = 100;
    game::playerHeader(1).active = 1;  // the side's hero kills count while it takes part
    // A copy of the count. The function hands back a reference, which is what lets the old value
    // be written back at the end.
    const int16_t before = campaign::sideEventCount(1, 7);
    Unit& hero = placeUnit(striker("AHER"), 9, 9, 0, heroStats);
    hero.stats.hitPoints = 0;
    hero.unitDies(nullptr, 1);
    EXPECT_EQ(campaign::sideEventCount(1, 7), before + 1);
    // The counts, player headers and quest records are shared by the whole program, so they are
    // put back for the tests that follow. The checks above are EXPECTs, which carry on after a
    // failure and still reach this.
    campaign::sideEventCount(1, 7) = before;
    game::playerHeader(1).active = 0;
    rules::clearQuestRecords();
}

// Herders collect what they kill: each collection plays its sound and raises the carried count;
// a cow near its herder counts twice.
TEST_F(UnitDamageTest, HerdersCollectTheirCreatures) {
    platform::ManualClock clock(1000);
    platform::setClock(&clock);
    struct Case {
        const char* killer;
        const char* victim;
        int killerX;
        std::vector<std::string> sounds;
        int carried;
    } cases[] = {
        {"ASGC", "AOSX", 2, {"GettingGoblin.wav"}, 1},
        {"AOMX", "ACSH", 2, {"GettingSheep.wav"}, 1},
        {"ASCA", "ACCO", 2, {"GettingSheep.wav", "GettingCow.wav"}, 2},
        {"ASCA", "ACCO", 24, {"GettingSheep.wav"}, 1},  // 21 tiles away
        {"ASCA", "ACSH", 2, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.killer) + " " + c.victim + " " + std::to_string(c.killerX));
        // Moves past the one-second gap between sheep sounds, so a row is not silenced by the one
        // before it.
        clock.advance(2000);
        damage.sounds.clear();
        Unit& herder = placeUnit(striker(c.killer), 2, 2, 1);
        // Only the figure's tile is changed, which is enough to set the distance: 24 - 3 = 21
        // tiles from the victim, too far for the second count.
        herder.figure->tileX = static_cast<int16_t>(c.killerX);
        Unit& victim = placeUnit(striker(c.victim), 3, 2, 0);
        victim.stats.hitPoints = 0;
        victim.unitDies(&herder, 1);
        EXPECT_EQ(damage.sounds, c.sounds);
        EXPECT_EQ(herder.carriedCount, c.carried);
    }
    // Within a second the sheep sound plays once, but each creature counts.
    Unit& herder = placeUnit(striker("AOMX"), 2, 2, 1);
    damage.sounds.clear();
    for (int i = 0; i < 2; ++i) {
        Unit& sheep = placeUnit(striker("ACSH"), 3 + i, 3, 0);
        sheep.stats.hitPoints = 0;
        sheep.unitDies(&herder, 1);
    }
    EXPECT_EQ(damage.sounds, std::vector<std::string>{"GettingSheep.wav"});
    EXPECT_EQ(herder.carriedCount, 2);
    // The clock is a local object, so the global pointer to it has to be dropped before the test
    // returns.
    platform::setClock(nullptr);
}

}  // namespace
