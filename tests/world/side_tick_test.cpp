/*
 * Checks the once-a-second work of a side and the sums that go with it: ticking its objects, army
 * size and limit, income, giving up a side, computer behaviours, wandering neutral creatures and
 * the steps after loading. The world code asks its questions of FakeSideServices, which answers
 * from fields a test sets and records what is sent, so a test fills the side lists, sets the
 * fields, calls one function and reads the results. Probe and CountingHero replace real ticks with
 * counters. Objects count for a side once they are in its list, and the fake keeps its values from
 * one case to the next, so loops over cases set them anew.
 */
#include "world/side_tick.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/revision.h"
#include "rules/rule_services.h"
#include "rules/type_code.h"
#include "unit_test_support.h"
#include "world/building.h"
#include "world/object_registry.h"

namespace {

using rules::makeTypeCode;
using world::GameObject;
using world::Unit;

// Stands in for the game around the sides. Side 0 is the local side; questions are answered from
// the public fields, and calls that would change something are written down in order.
class FakeSideServices : public world::SideServices {
public:
    int localSide() override { return 0; }
    // The presence of the key decides, not its value: computer[1] = false would still make side 1
    // a computer side. To take it back the map is cleared. outOfGame works the same way.
    bool isComputerSide(int side) override { return computer.count(side) > 0; }
    bool sideInGame(int s) override { return !outOfGame.count(s); }
    void redrawArmyCounters() override { ++redraws; }
    bool hasProfileSet() override { return profiles; }
    void applyUnitProfile(int32_t id) override { behaved.push_back(id); }
    void pickBuildingTarget(world::Building& b) override { behaved.push_back(b.id); }
    int buildingArmyPlaces(const GameObject&) override { return placesPerBuilding; }
    int computerArmyValue(int) override { return computerValue; }
    int currentHeroRace() override { return race; }
    int upgradeLevel(int, rules::TypeCode code) override { return upgrades.count(code) ? upgrades[code] : 0; }
    int heroSkillTotal(int, int code) override { return skillTotals.count(code) ? skillTotals[code] : 0; }
    int heroSkillValue(int, int code) override { return skillValues.count(code) ? skillValues[code] : 0; }
    bool resourceFull(int, int r) override { return full[r]; }
    bool isHost() override { return host; }
    int gameMode() override { return mode; }
    // Ignores the range asked for and hands out the scripted rolls from the front, or 1 once they
    // are used up. What is left in rolls tells how many were taken.
    int localRoll(int, int) override {
        if (rolls.empty()) return 1;
        const int r = rolls.front();
        rolls.erase(rolls.begin());
        return r;
    }
    void sendCommand(uint16_t code, const uint8_t* payload, uint32_t length, bool toHost) override {
        sent.push_back({code, std::vector<uint8_t>(payload, payload + length), toHost});
        // The command is recorded before it runs, and execute reads the recorded payload by
        // reference. It must be done with the payload before it causes another command, as a
        // growing list moves its entries.
        if (execute) execute(code, sent.back().payload, toHost);
    }
    void markSideLeft(int side) override { left.push_back(side); }

    struct Sent {
        uint16_t code;
        std::vector<uint8_t> payload;
        bool toHost;
    };
    std::map<int, bool> computer, outOfGame;
    int redraws = 0;
    bool profiles = true;
    std::vector<int32_t> behaved;
    int placesPerBuilding = 0, computerValue = 0, race = 0, mode = 0;
    std::map<rules::TypeCode, int> upgrades;
    std::map<int, int> skillTotals, skillValues;
    bool full[4] = {};
    bool host = true;
    std::vector<int> rolls;
    std::vector<Sent> sent;
    std::function<void(uint16_t, const std::vector<uint8_t>&, bool)> execute;
    std::vector<int> left;
};

// A building stand-in that counts its ticks, can act on another object when it ticks, yields
// income and may attack.
class Probe : public world::Building {
public:
    explicit Probe(world::WorldState& state) : Building(state) {}
    // Counts first, then runs onTick, so the count holds even when the callback changes the side
    // lists.
    bool tick(int32_t) override {
        ++ticks;
        if (onTick) onTick();
        return true;
    }
    // Assigns the four values instead of adding to them: summing over the objects is the caller's
    // work. The flags and the multiplier are kept so that a test can see what the caller passed.
    void income(int32_t* yield, int32_t* limits, bool, int multiplier, const uint8_t* fullFlags) override {
        for (int r = 0; r < 4; ++r) {
            yield[r] = yields[r];
            limits[r] = storage[r];
            seenFull[r] = fullFlags[r];
        }
        seenMultiplier = multiplier;
    }
    // With the default damage of 0 the building has no attack; abandonSide treats it differently
    // from one with damage.
    void attackRecord(int16_t* out, int) const override {
        out[0] = damage;
        out[1] = out[2] = 0;
    }

    int ticks = 0;
    std::function<void()> onTick;
    int32_t yields[4] = {};
    int32_t storage[4] = {};
    uint8_t seenFull[4] = {};
    int seenMultiplier = 0;
    int16_t damage = 0;
};

// Replaces the unit's own tick, so nothing but the number of calls is left to observe.
class CountingHero : public Unit {
public:
    explicit CountingHero(world::WorldState& state) : Unit(state) {}
    bool tick(int32_t) override {
        ++ticks;
        return true;
    }
    int ticks = 0;
};

// Sets the fake services into the world code for the length of a test, on an open map of 20 by 20
// tiles. Its helpers put objects straight into the side lists.
class SideTickTest : public testsupport::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        world::setSideServices(&side);
        openMap(20, 20);
    }
    void TearDown() override {
        // The probes and heroes belong to the fixture, not to the registry. They leave the lists
        // first, so that no list still points at them when the deques are destroyed.
        for (Probe& p : probes_) p.leaveSideList();
        for (CountingHero& h : heroes_) h.leaveSideList();
        // The fake is a member of the fixture; the world code must not keep a pointer to it past
        // the test.
        world::setSideServices(nullptr);
        // The army limit test ends on the Earlier revision, which would otherwise carry over into
        // the next test.
        core::setRevision(core::RevisionId::Current);
        UnitTest::TearDown();
    }

    // A registered building stand-in in its side's list.
    Probe& probe(int16_t s) {
        Probe& p = probes_.emplace_back(*world_);
        EXPECT_TRUE(p.init(s, nullptr, -1));
        p.joinSideList();
        return p;
    }
    // The hero stands in two places, the side's list and sideHero. With 0 hit points it counts as
    // dead, though it remains in both.
    CountingHero& hero(int16_t s, int hitPoints) {
        CountingHero& h = heroes_.emplace_back(*world_);
        h.reset(s, nullptr, -1);
        h.stats.hero = 1;
        h.stats.hitPoints = static_cast<int16_t>(hitPoints);
        h.joinSideList();
        registry().sideHero[s] = &h;
        return h;
    }
    // n units of a code whose type row has the given size value.
    void units(const char* code, int n, int16_t s, int size = 1) {
        const rules::ArmyType* row = nullptr;
        const rules::TypeTables& t = rules::typeTables();
        // There is no early exit, so the last row with the code wins. A row that is found keeps
        // its own size: the size argument matters just when the row is made here.
        for (int i = 0; i < t.armyCount; ++i)
            if (t.armies[i].code == makeTypeCode(code)) row = &t.armies[i];
        if (!row) {
            rules::ArmyType& made = const_cast<rules::ArmyType&>(armyType(code, 1, 0));
            made.size = static_cast<int16_t>(size);
            row = &made;
        }
        // Fifteen units to a row from tile 1,1; the sixteenth stands on 1,2. A further call begins
        // at 1,1 again.
        for (int i = 0; i < n; ++i) placeUnit(*row, 1 + i % 15, 1 + i / 15, s);
    }
    // Takes any building code, a keep's or another's, and sets it on the building's figure before
    // the building joins the list.
    world::Building& keep(const char* code, int16_t s) {
        world::Building* b = building(s);
        b->figure->code = makeTypeCode(code);
        b->joinSideList();
        return *b;
    }

    FakeSideServices side;
    // A deque, because the helpers hand out references that have to stay valid while more objects
    // are added at the end.
    std::deque<Probe> probes_;
    std::deque<CountingHero> heroes_;
};

TEST_F(SideTickTest, SidesAreStaggeredAcrossTheSecond) {
    world::startSideTicks(registry(), 10000);
    // Side s is due at start + 1000 * (s + 1) / 7, rounded down: for side 0 that is 10000 + 142,
    // for side 6 10000 + 1000.
    const int32_t expected[7] = {10142, 10285, 10428, 10571, 10714, 10857, 11000};
    for (int s = 0; s < 7; ++s) EXPECT_EQ(registry().nextTick[s], expected[s]) << s;
    world::startSideTicks(registry(), 0);
    for (int s = 0; s < 7; ++s) EXPECT_EQ(registry().nextTick[s], 0) << "all due at once";
}

TEST_F(SideTickTest, EachSideTicksOnceASecondAndALivingHeroOnEveryCall) {
    Probe& first = probe(0);
    Probe& last = probe(6);
    CountingHero& living = hero(3, 50);
    CountingHero& dead = hero(4, 0);
    world::startSideTicks(registry(), 10000);
    // A side is due from its exact time on: side 0 not at 10141, but at 10142. The living hero
    // gains one tick per call, also at 11000 and 12000 when its own side is due, so being in the
    // list and in sideHero does not tick it twice.
    const struct {
        int32_t now;
        int first, last, living;
    } steps[] = {
        {10141, 0, 0, 1}, {10142, 1, 0, 2}, {11000, 1, 1, 3}, {11141, 1, 1, 4},
        {11142, 2, 1, 5}, {12000, 2, 2, 6},
        // The game clock stopped: no side is due again, the living hero still ticks.
        {12000, 2, 2, 7}, {12000, 2, 2, 8},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.now);
        world::tickSides(registry(), step.now);
        EXPECT_EQ(first.ticks, step.first);
        EXPECT_EQ(last.ticks, step.last);
        EXPECT_EQ(living.ticks, step.living);
    }
    // Side 0 ticked at 10142 and 11142, and each time its next tick moved on by 1000.
    EXPECT_EQ(registry().nextTick[0], 12142);
    // The dead hero ticks only with its side's list.
    EXPECT_EQ(dead.ticks, 2);
}

TEST_F(SideTickTest, ATickThatTakesALaterObjectAwayDoesNotEndTheWalk) {
    // The victim b comes right after a in the list. A walk that had noted b as its next stop would
    // end there or run on into the neutral side's list, and c would go without its tick.
    const std::function<void(Probe&)> cases[] = {
        [](Probe& victim) { victim.leaveSideList(); },  // removed from play
        [](Probe& victim) { victim.leaveSide(); },      // out of the list, given to the neutral side
        [](Probe& victim) {                             // moved to the neutral side's list
            victim.leaveSide();
            victim.joinSideList();
        },
    };
    for (const auto& takeAway : cases) {
        registry().initObjectRegistry();
        probes_.clear();
        Probe& a = probe(2);
        Probe& b = probe(2);
        Probe& c = probe(2);
        a.onTick = [&] { takeAway(b); };
        world::startSideTicks(registry(), 10000);
        world::tickSides(registry(), 10500);  // side 2 due, the neutral side not yet
        EXPECT_EQ(a.ticks, 1);
        EXPECT_EQ(b.ticks, 0);
        EXPECT_EQ(c.ticks, 1) << "the walk goes on past the object that left";
        // Takes the probes out of the lists before the next round destroys them with
        // probes_.clear().
        for (Probe& p : probes_) p.leaveSideList();
    }
}

TEST_F(SideTickTest, ArmySizeCountsSharedPlacesPerGroup) {
    const struct {
        // Units of a group share places and the group's sum is rounded up: 8 + 4 quarters make 3,
        // 3 halves make 2. Two quarter groups round apart, so 5 and 1 give 2 + 1 = 3, where one
        // shared group would give 2.
        std::vector<std::pair<const char*, int>> units;
        int expected;
    } cases[] = {
        {{{"ACCA", 8}, {"ASCC", 4}}, 3},           // creatures and catapults a quarter each
        {{{"AABA", 3}}, 2},                        // halves rounded up
        {{{"AABA", 1}, {"AKKX", 1}}, 1},           // one group of halves
        {{{"AHBX", 5}, {"ACSO", 1}}, 3},           // separate quarter groups, each rounded up
        {{{"ASFC", 1}, {"ASWP", 1}, {"ACTU", 4}}, 2},
        {{{"AFOO", 3}}, 6},                        // type size 2 each
    };
    for (const auto& c : cases) {
        registry().initObjectRegistry();
        // A row made here has size 2, so a grouped code counted by its size would stand out: three
        // AABA would give 6 instead of 2.
        for (const auto& [code, n] : c.units) units(code, n, 1, 2);
        EXPECT_EQ(world::computeArmyLimit(registry(), 1).size, c.expected) << c.units.front().first;
    }
}

TEST_F(SideTickTest, ArmySizeLeavesOutHeroesTheDeadAndTheCostless) {
    units("AFOO", 1, 1, 1);
    units("AZER", 1, 1, 0);  // army value 0
    Unit& dying = placeUnit(rules::typeTables().armies[0], 5, 5, 1);
    dying.stats.hitPoints = 0;
    Unit& heroUnit = placeUnit(rules::typeTables().armies[0], 6, 5, 1);
    heroUnit.stats.hero = 1;
    Unit& inside = placeUnit(rules::typeTables().armies[0], 7, 5, 1);
    inside.inside = 1;
    EXPECT_EQ(world::unitArmyCost(dying), 0);
    EXPECT_EQ(world::unitArmyCost(heroUnit), 0);
    // AFOO and the unit inside count 1 each; the costless, the dying and the hero unit add
    // nothing.
    EXPECT_EQ(world::computeArmyLimit(registry(), 1).size, 2);
    side.computer[1] = true;
    EXPECT_EQ(world::computeArmyLimit(registry(), 1).size, 1) << "a computer side's units inside do not count";
}

TEST_F(SideTickTest, KeepLevelIsTheHighestDigitPlusOneClamped) {
    // The level is the highest digit after BKE plus one, 0 without a keep and at most 5: BKE1 and
    // BKE3 give 3 + 1 = 4, while BKE9 would give 10 and is held at 5.
    const struct {
        std::vector<const char*> buildings;
        int level;
    } cases[] = {
        {{}, 0},
        {{"BKE1", "BKE3"}, 4},
        {{"BKE0", "BFOO"}, 1},   // only keeps count
        {{"BKE9"}, 5},           // a digit past the table
        {{"BKEX", "BAK2"}, 0},   // no digit; 'K' not second
    };
    for (const auto& c : cases) {
        registry().initObjectRegistry();
        for (const char* code : c.buildings) keep(code, 2);
        EXPECT_EQ(world::highestKeepLevel(registry(), 2), c.level) << c.buildings.size();
    }
}

TEST_F(SideTickTest, ArmyLimitTermsAndCaps) {
    const rules::TypeCode phdx = makeTypeCode("PHDX"), psyx = makeTypeCode("PSYX");
    // Each expected value is the keep value 20 plus the terms of its row. Under Current the skill
    // term is skill + 1 - 2, so skill 0 costs 1 and skill 6 adds 5, giving 25; under Earlier it is
    // absent and the keeps alone give 20.
    const struct {
        const char* what;
        core::RevisionId revision;
        int phdx, psyx, skill111, race;
        std::vector<const char*> extra;
        bool computer;
        int mode, places;
        int expected;
    } cases[] = {
        // Keeps of digits 1 and 3: level 4, keep value 20; (skill 0 + 1) - 2.
        {"keeps", core::RevisionId::Current, 0, 0, 0, 0, {}, false, 0, 0, 19},
        {"keeps earlier", core::RevisionId::Earlier, 0, 0, 0, 0, {}, false, 0, 0, 20},
        {"upgrades clamped", core::RevisionId::Current, 3, 12, 0, 0, {}, false, 0, 0, 20 + 15 + 50 - 1},
        {"skill 111", core::RevisionId::Current, 0, 0, 6, 0, {}, false, 0, 0, 25},
        {"light race", core::RevisionId::Current, 0, 0, 0, 7, {"BDLH", "BDNH", "BDDH"}, false, 0, 0, 19 + 36},
        {"dark race", core::RevisionId::Current, 0, 0, 0, 5, {"BDLH", "BDNH", "BDDH"}, false, 0, 0, 19 + 18},
        {"neutral race", core::RevisionId::Current, 0, 0, 0, 12, {"BDLH", "BDNH"}, false, 0, 0, 19 + 18},
        {"alignment earlier", core::RevisionId::Earlier, 0, 0, 0, 7, {"BDLH", "BDNH"}, false, 0, 0, 20},
        {"computer, mode 3", core::RevisionId::Current, 0, 0, 0, 0, {}, true, 3, 0, 19 + 8 + 10},
        {"cap", core::RevisionId::Current, 0, 0, 0, 0, {"BFOO"}, false, 0, 600, 400},
        {"cap earlier", core::RevisionId::Earlier, 0, 0, 0, 0, {"BFOO"}, false, 0, 600, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        registry().initObjectRegistry();
        core::setRevision(c.revision);
        keep("BKE1", 1);
        keep("BKE3", 1);
        for (const char* code : c.extra) keep(code, 1);
        side.upgrades = {{phdx, c.phdx}, {psyx, c.psyx}};
        side.skillTotals = {{111, c.skill111}};
        side.race = c.race;
        // An entry left from an earlier case would keep side 1 a computer side whatever its value,
        // so the map is emptied.
        side.computer.clear();
        if (c.computer) side.computer[1] = true;
        // Set in every case, yet it adds to the limit just when side 1 is a computer side.
        side.computerValue = 4;
        side.mode = c.mode;
        // The fake gives the same number for any building, so the wanted total is divided by the
        // two keeps and the extras: 600 / (1 + 2) = 200 each. Their sum of 600 then runs into the
        // cap.
        side.placesPerBuilding = c.places / static_cast<int>(c.extra.size() + 2);
        EXPECT_EQ(world::computeArmyLimit(registry(), 1).limit, c.expected);
    }
}

TEST_F(SideTickTest, ALivingHeroAddsHalfItsHaste) {
    keep("BKE0", 1);  // limit 5 - 1 without a hero
    CountingHero& h = hero(1, 40);
    // Half of 9 is rounded down, so the living hero adds 4.
    services.attribute[12] = 9;  // the hero's haste
    EXPECT_EQ(world::computeArmyLimit(registry(), 1).limit, 4 + 4);
    h.stats.hitPoints = 0;
    EXPECT_EQ(world::computeArmyLimit(registry(), 1).limit, 4);
}

TEST_F(SideTickTest, ArmyRoomCountsReservedPlacesUntilTheNextSideTick) {
    keep("BKE0", 0);  // limit 5 - 1
    units("AFOO", 3, 0, 1);
    // The result tells whether size or limit changed. The second call finds the same numbers,
    // returns false and asks for no redraw.
    EXPECT_TRUE(world::refreshArmyLimit(registry(), 0));
    EXPECT_EQ(side.redraws, 1) << "the local side's counters";
    EXPECT_FALSE(world::refreshArmyLimit(registry(), 0));
    EXPECT_EQ(registry().armySize[0], 3);
    EXPECT_EQ(registry().armyLimit[0], 4);
    // Size 3 plus 1 asked for just fills the limit of 4. With one place reserved it would be 5,
    // and there is no room.
    EXPECT_TRUE(world::hasArmyRoom(registry(), 0, 1));
    world::reserveArmy(registry(), 1);
    EXPECT_FALSE(world::hasArmyRoom(registry(), 0, 1));
    // Side 0 is due at time 0 without startSideTicks, and its tick drops the reserved place.
    world::tickSides(registry(), 0);
    EXPECT_TRUE(world::hasArmyRoom(registry(), 0, 1));
}

TEST_F(SideTickTest, IncomeSumsObjectsRaceUpgradesAndHeroSkills) {
    const rules::TypeCode pibx = makeTypeCode("PIBX"), phlx = makeTypeCode("PHLX");
    // Without upgrades the first resource gets 5 + 5 from two buildings, the third 3 from a
    // building and 4 from the unit. The upgrade bonus goes to buildings that yield, not to the
    // unit: at level 3 it is 4, so the third gets 7 + 4 and the first 10 + 2 * 4.
    const struct {
        int pibx, phlx;
        std::map<int, int> skills;
        std::array<int32_t, 4> expected;
    } cases[] = {
        {0, 0, {}, {10, 0, 7, 0}},
        {3, 0, {}, {10 + 4 * 2, 0, 7 + 4, 0}},   // a bonus per contributing building
        {1, 2, {}, {10 + 3 * 2, 0, 7 + 3, 0}},
        {99, 0, {}, {10 + 12 * 2, 0, 7 + 12, 0}},  // a level past the table
        {0, 0, {{59, 1}, {61, 2}, {62, 3}, {60, 4}}, {11, 2, 10, 4}},
        {3, 0, {{61, 2}}, {18, 2, 11, 0}},        // the bonus only on non-zero totals
    };
    Probe& mine = probe(1);
    Probe& farm = probe(1);
    Probe& store = probe(1);
    mine.yields[0] = 5;
    mine.yields[2] = 3;
    farm.yields[0] = 5;
    store.storage[0] = 1500;
    units("AEAX", 1, 1);  // a unit that yields 4 of the third resource
    for (const auto& c : cases) {
        side.upgrades = {{pibx, c.pibx}, {phlx, c.phlx}};
        side.skillValues = c.skills;
        int32_t totals[4], limits[4];
        world::sideIncome(registry(), 1, totals, limits, true, 2);
        for (int r = 0; r < 4; ++r) EXPECT_EQ(totals[r], c.expected[r]) << c.pibx << " " << c.phlx << " r" << r;
        // Storage of 1500 gives a limit of 1500, not 1000 more; a resource without storage has
        // 1000.
        EXPECT_EQ(limits[0], 1500);
        EXPECT_EQ(limits[1], 1000);
    }
    // The full flags go to every object only when the period is applied.
    side.full[3] = true;
    int32_t totals[4], limits[4];
    world::sideIncome(registry(), 1, totals, limits, true, 2);
    EXPECT_EQ(mine.seenFull[3], 1);
    EXPECT_EQ(mine.seenMultiplier, 2);
    world::sideIncome(registry(), 1, totals, limits, false, 1);
    EXPECT_EQ(mine.seenFull[3], 0);
    // The resources' income period takes this with the limits applied and multiplier 2.
    side.upgrades.clear();
    side.skillValues.clear();
    int32_t income[4], storage[4];
    rules::RuleServices rulesDefault;
    rulesDefault.sideIncome(1, income, storage);
    // The call before left 1 and 0 in these fields, so 2 and 1 can only come from this one.
    EXPECT_EQ(mine.seenMultiplier, 2);
    EXPECT_EQ(mine.seenFull[3], 1);
    EXPECT_EQ(income[0], 10);
    EXPECT_EQ(storage[0], 1500);
}

TEST_F(SideTickTest, AbandonSideActsOnlyOnObjectsStillOnTheSide) {
    // Commands run at once here: 507 takes the unit out of play (the carrier's passenger with
    // it); on the host 260 moves the building to the neutral side's list.
    Unit& carrier = placeUnit(armyType("AFOO", 1, 0), 1, 1, 2);
    Unit& passenger = placeUnit(rules::typeTables().armies[0], 2, 1, 2);
    Probe& plain = probe(2);
    Probe& tower = probe(2);
    tower.damage = 8;
    Unit& neutral = placeUnit(rules::typeTables().armies[0], 3, 1, 6);
    // Noted before the commands run, as both units are deleted during the call and can no longer
    // be asked for their ids.
    const int32_t carrierId = carrier.id, passengerId = passenger.id;
    // Command 260 carries the id in bytes 3 and 4, command 507 in bytes 0 and 1, low byte first.
    // Commands meant for the host are recorded but change nothing here, so the tower stays where
    // it is.
    side.execute = [&](uint16_t code, const std::vector<uint8_t>& p, bool toHost) {
        const int32_t id = static_cast<int16_t>(p[code == 260 ? 3 : 0] | p[code == 260 ? 4 : 1] << 8);
        GameObject* o = registry().findObject(id);
        if (!o || toHost) return;
        if (code == 507) {
            if (id == carrierId) registry().deleteObjectByLogic(*registry().findObject(passengerId));
            registry().deleteObjectByLogic(*o);
        } else if (code == 260) {
            o->leaveSide();
            o->joinSideList();
        }
    };
    world::abandonSide(registry(), 2);

    const auto lo = [](int32_t id) { return static_cast<uint8_t>(id); };
    const auto hi = [](int32_t id) { return static_cast<uint8_t>(id >> 8); };
    // Three commands for four objects: the passenger left with its carrier before its turn came.
    // The walk must not go on from the moved building into the neutral side's list either, where
    // the neutral unit stands.
    ASSERT_EQ(side.sent.size(), 3u);
    EXPECT_EQ(side.sent[0].code, 507);
    EXPECT_EQ(side.sent[0].payload, (std::vector<uint8_t>{lo(carrierId), hi(carrierId), 2}));
    EXPECT_FALSE(side.sent[0].toHost);
    // Nineteen bytes: byte 0 holds 6, the neutral side's number, bytes 3 and 4 the building's id,
    // and the bytes not set here stay 0.
    std::vector<uint8_t> hand(19, 0);
    hand[0] = 6;
    hand[1] = hand[2] = 1;
    hand[3] = lo(plain.id);
    hand[4] = hi(plain.id);
    EXPECT_EQ(side.sent[1].code, 260);
    EXPECT_EQ(side.sent[1].payload, hand);
    EXPECT_FALSE(side.sent[1].toHost);
    EXPECT_EQ(side.sent[2].code, 507);
    // The tower has an attack, so it is not handed to the neutral side: it gets a 507 sent to the
    // host, with 0xE2 as its third byte where the carrier's has 2.
    EXPECT_EQ(side.sent[2].payload, (std::vector<uint8_t>{lo(tower.id), hi(tower.id), 0xE2}));
    EXPECT_TRUE(side.sent[2].toHost);
    EXPECT_EQ(side.left, std::vector<int>{2});
    EXPECT_EQ(plain.side, 6);
    EXPECT_EQ(neutral.side, 6);
    EXPECT_EQ(registry().findObject(neutral.id), &neutral) << "nothing of the neutral side was touched";

    // A side without objects is only marked.
    side.sent.clear();
    world::abandonSide(registry(), 4);
    EXPECT_TRUE(side.sent.empty());
    EXPECT_EQ(side.left, (std::vector<int>{2, 4}));
}

TEST_F(SideTickTest, BehavioursSkipObjectsInsideAndNeedAProfileSet) {
    Unit& out = placeUnit(armyType("AFOO", 1, 0), 1, 1, 0);
    Unit& in = placeUnit(rules::typeTables().armies[0], 2, 1, 0);
    in.inside = 1;
    world::Building& tower = keep("BTOW", 0);
    world::runSideBehaviours(registry(), 0);
    // Units go through applyUnitProfile and buildings through pickBuildingTarget; the fake writes
    // both into one list, which also shows their order.
    EXPECT_EQ(side.behaved, (std::vector<int32_t>{out.id, tower.id}));
    side.behaved.clear();
    side.profiles = false;
    world::runSideBehaviours(registry(), 0);
    EXPECT_TRUE(side.behaved.empty());
}

TEST_F(SideTickTest, AfterLoadingOrderTargetsAreBoundOnSidesStillInTheGame) {
    const rules::ArmyType& type = striker("AFOO");
    Unit& target = placeUnit(type, 10, 10, 3);
    // The order names its target by id and side and has no pointer to it yet, as after loading;
    // stepAllAfterLoad has to find the object.
    world::Order strike;
    strike.type = world::kOrderStrike;
    strike.targetId = target.id;
    strike.targetSide = 3;
    // Both strikers stand next to the target with the same order. Their sides alone differ, so the
    // side out of the game explains why one order stays unbound.
    Unit& playing = placeUnit(type, 9, 10, 1);
    Unit& gone = placeUnit(type, 11, 10, 2);
    playing.orders.appendRecord(strike);
    gone.orders.appendRecord(strike);
    side.outOfGame[2] = true;
    world::stepAllAfterLoad(registry());
    EXPECT_EQ(gone.orders.head()->order.target, nullptr);
    EXPECT_EQ(gone.attackTarget, nullptr);
    ASSERT_FALSE(playing.orders.empty());
    EXPECT_EQ(playing.orders.head()->order.target, &target);
    EXPECT_EQ(playing.attackTarget, &target) << "the bound order was stepped";
}

TEST_F(SideTickTest, NeutralCreaturesWanderByTheirRolls) {
    // The first roll must reach the creature's own threshold: ACSH acts at 80 but not at 79, ACCA
    // at 87 but not at 86. An idle creature then moves on a chance of up to 75, to the x and y
    // rolled last. A busy one drops its orders at a chance of 1, one holding a spell drops it at
    // up to 2.
    const struct {
        const char* code;
        bool busy, held;
        std::vector<int> rolls;  // act, then chance, x and y when it acts
        bool moves, dropped;
    } cases[] = {
        {"ACSH", false, false, {79}, false, false},
        {"ACSH", false, false, {80, 75, 4, 6}, true, false},
        {"ACCA", false, false, {86}, false, false},
        {"ACCA", false, false, {87, 10, 3, 3}, true, false},
        {"ACCO", false, false, {99}, false, false},
        {"ACGO", false, false, {10, 76}, false, false},
        {"ACPE", false, false, {10, 75, 2, 2}, true, false},
        {"ACCH", true, false, {100, 1}, false, true},
        {"ACCH", true, false, {100, 2}, false, false},
        {"ACCH", false, true, {100, 2}, false, true},
        {"ACCH", false, true, {100, 3}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.rolls[0]) + " " + std::to_string(c.rolls.back()));
        registry().initObjectRegistry();
        units(c.code, 1, 6);
        Unit& u = static_cast<Unit&>(*registry().sideList(6));
        // Gives the busy creature a real order, so that dropping it can be seen in the empty list.
        if (c.busy) u.orderMoveTo(9, 9, 0, 0, false, world::kPlaceReplace);
        u.lifeState = c.busy ? world::kLifeBusy : world::kLifeIdle;
        u.spellHeld = c.held ? 1 : 0;
        side.rolls = c.rolls;
        world::wanderCreatures(registry());
        EXPECT_TRUE(side.rolls.empty()) << "every roll taken";
        if (c.moves) {
            ASSERT_FALSE(u.orders.empty());
            EXPECT_EQ(u.orders.head()->order.x, c.rolls[2]);
            EXPECT_EQ(u.orders.head()->order.y, c.rolls[3]);
        }
        if (c.dropped) {
            EXPECT_TRUE(u.orders.empty());
            EXPECT_EQ(u.spellHeld, 0);
        }
        if (!c.moves && !c.dropped) {
            EXPECT_EQ(u.spellHeld, c.held ? 1 : 0);
        }
    }
    // Only the host rolls; the other creatures and the neutral side's other units never act.
    registry().initObjectRegistry();
    units("ACSO", 1, 6);
    units("AFOO", 1, 6);
    side.rolls = {100, 1};
    world::wanderCreatures(registry());
    EXPECT_EQ(side.rolls.size(), 2u);
    // ACSH would act on the waiting roll of 100, so the rolls stay untouched just because this
    // machine is not the host.
    units("ACSH", 1, 6);
    side.host = false;
    world::wanderCreatures(registry());
    EXPECT_EQ(side.rolls.size(), 2u);
}

}  // namespace

// A change of host: the stamps of the old host's clock are forgotten by the units of the sides
// in the game; a side out of the game is left alone.
TEST_F(SideTickTest, ClearNetStampsForgetsTheUnitsStampsOfSidesInTheGame) {
    const rules::ArmyType& type = striker("AFOO");
    Unit& playing = placeUnit(type, 2, 2, 1);
    Unit& gone = placeUnit(type, 4, 4, 2);
    for (Unit* u : {&playing, &gone}) u->hpStamp = u->stepStamp = u->conditionStamp = 77;
    side.outOfGame[2] = true;
    world::clearNetStamps(registry());
    // The stamps were 77 before, so a sum of 0 means that all three were cleared.
    EXPECT_EQ(playing.hpStamp + playing.stepStamp + playing.conditionStamp, 0u);
    EXPECT_EQ(gone.hpStamp, 77u);
    EXPECT_EQ(gone.conditionStamp, 77u);
}
