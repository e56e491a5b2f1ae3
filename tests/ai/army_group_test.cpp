// The computer player's army groups on the demo data: group sizes by difficulty and role, the
// mission states by distance and spread, the threat scan, members leaving, the list's slots,
// garrison quota, group choice, roles and cursor, and the target tables and their scores.
#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <memory>
#include <vector>

#include "ai/ai_settings.h"
#include "ai/army_group.h"
#include "ai/army_group_list.h"
#include "ai/computer_player.h"
#include "ai/computer_player_set.h"
#include "ai/computer_side_fixture.h"
#include "ai/group_targets.h"
#include "core/revision.h"
#include "game/game_setup.h"
#include "platform/clock.h"
#include "rules/army_config.h"
#include "rules/type_records.h"
#include "support/battle_driver.h"
#include "support/world_machines.h"
#include "world/building.h"
#include "world/path_finder.h"
#include "world/figures/figure_base.h"
#include "world/object_registry.h"
#include "world/unit.h"

namespace {

using testsupport::AsciiMap;
using testsupport::BattleWorld;

constexpr int kOwn = 2;  // the computer player's side

// ---- sizes

void setGroupSize(ai::AiSettings& s, size_t table, int type, int32_t value) {
    // The sizes are 4-byte values, one per type, low byte first, counted from the start of the
    // scalars. The value goes through uint32_t so that a negative one is shifted as plain bits: -7
    // is written as F9 FF FF FF.
    const size_t at = s.layout().scalarsAt + table + 4 * static_cast<size_t>(type);
    for (int i = 0; i < 4; ++i) s.body()[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

TEST(GroupSizes, ByDifficultyAndRoleWithTheirLimits) {
    ai::AiSettings defaults;
    ai::setAiDefaults(defaults);
    struct Case {
        const char* name;
        int type, difficulty, full, ready;
    };
    // A size is the settings' number times the difficulty's percentage, rounded down. At 80
    // percent, 12 gives 9.6, so 9, and 10 gives 8. At 190 percent Large's 7 and 15 give 13 and 28,
    // so such a group is full long before its size alone makes it ready.
    const Case cases[] = {
        {"difficulty 3 Normal: 80 percent of 12 and 10", ai::kGroupNormal, 3, 9, 8},
        {"difficulty 7 Large: full at 13, ready only at 28", ai::kGroupLarge, 7, 13, 28},
        {"Weak takes Normal's sizes", ai::kGroupWeak, 4, 12, 10},
        {"Special takes Normal's sizes", ai::kGroupSpecial, 4, 12, 10},
        {"None: full at 10, Normal's ready size", ai::kGroupNone, 4, 10, 10},
        {"Conversion: full at 3, ready with one member", ai::kGroupConversion, 4, 3, 1},
        {"a difficulty outside the table counts 50 percent", ai::kGroupNormal, 9, 6, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ai::groupFullSize(c.type, defaults, c.difficulty), c.full);
        EXPECT_EQ(ai::groupReadySize(c.type, defaults, c.difficulty), c.ready);
    }

    // Sizes from a file are 32-bit: whatever they hold counts as 0-32 before the percentage.
    ai::AiSettings file;
    ai::setAiDefaults(file);
    setGroupSize(file, ai::ai_scalar::kGroupMaxSize, ai::kGroupNormal, INT32_MAX);
    setGroupSize(file, ai::ai_scalar::kGroupMinSize, ai::kGroupNormal, INT32_MAX);
    setGroupSize(file, ai::ai_scalar::kGroupMaxSize, ai::kGroupLongRange, -7);
    setGroupSize(file, ai::ai_scalar::kGroupMinSize, ai::kGroupLongRange, INT32_MIN);
    EXPECT_EQ(ai::groupFullSize(ai::kGroupNormal, file, 7), 30);  // 32 * 190 percent, cut to 30
    // The ready size has no cut at 30: 32 * 190 / 100 is 60.8, kept as 60.
    EXPECT_EQ(ai::groupReadySize(ai::kGroupNormal, file, 7), 60);
    EXPECT_EQ(ai::groupFullSize(ai::kGroupLongRange, file, 7), 0);
    EXPECT_EQ(ai::groupReadySize(ai::kGroupLongRange, file, 7), 0);
    // The limit of 32 has to come before the multiplication, since (1 << 30) * 190 would not fit
    // 32 bits.
    EXPECT_EQ(ai::scaledGroupSize(1 << 30, 7), 60);

    // The earlier revision has no difficulty 7.
    core::setRevision(core::RevisionId::Earlier);
    EXPECT_EQ(ai::difficultyPercent(7), 50);
    // The revision is process-wide and this test has no fixture to restore it, so it is set back
    // by hand.
    core::setRevision(core::RevisionId::Current);
    EXPECT_EQ(ai::difficultyPercent(7), 190);
}

TEST(GroupTargets, KeepingThePresentTargetByItsReachCost) {
    struct Case {
        bool hero, building;
        int cost;
        bool kept;
    };
    // Strength 100 and the default hero percentage 50: a hero group keeps a building below 37.
    const Case cases[] = {{true, true, 30, true},   {true, true, 36, true},   {true, true, 37, false},
                          {true, true, 40, false},  {true, true, -1, false},  {true, false, 0, false},
                          {false, false, 49, true}, {false, true, 50, false}, {false, false, -1, false}};
    // The limits are exclusive: a hero group keeps a building at 36 and drops it at 37, a plain
    // group keeps its target at 49 and drops it at 50. A hero group drops a unit even at cost 0,
    // and a cost of -1 loses the target for both kinds of group.
    for (const Case& c : cases)
        EXPECT_EQ(ai::keepsPresentTarget(c.hero, c.building, c.cost, 100, 50), c.kept)
            << "hero " << c.hero << " building " << c.building << " cost " << c.cost;
}

TEST(GroupList, GarrisonQuota) {
    struct Case {
        int percent, eligible, insideOrEntering, freePlaces, quota;
    };
    // The quota is the percentage of the eligible units, rounded down, less those inside or
    // entering, and at most the free places. 20 percent of 50 is 10: with 5 in, 5 more go, or 3 if
    // only 3 places are free. With 12 in the result is 0, not -2, and 20 percent of 4 rounds down
    // to 0.
    const Case cases[] = {{20, 50, 5, 40, 5}, {20, 50, 5, 3, 3}, {20, 50, 12, 40, 0}, {20, 4, 0, 40, 0}, {100, 10, 0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ai::ArmyGroupList::garrisonQuota(c.percent, c.eligible, c.insideOrEntering, c.freePlaces), c.quota)
            << c.eligible << " eligible, " << c.insideOrEntering << " in, " << c.freePlaces << " free";
}

// ---- on a battlefield

// The host's services with rolls of this machine's generator a test may script.
class ScriptedRolls : public testsupport::MachineServices {
public:
    // Scripted values come first, one per call, whatever count and sides are asked for; once the
    // script is empty the machine's generator goes on. A test must therefore know how many rolls a
    // call makes, or a left-over value reaches a later roll.
    int localRoll(int count, int sides) override {
        if (script.empty()) return MachineServices::localRoll(count, sides);
        const int v = script.front();
        script.pop_front();
        return v;
    }
    std::deque<int> script;
};

// Fixture for one computer player on side 2 against human sides 0 and 1. A test first lays out the
// map with battlefield(), then works inside host(), where player() makes the computer player and
// unit() and building() put objects on the map. Groups are filled by hand or by the list's own
// passes, and the checks read groups, roster and orders directly.
class ArmyGroupTest : public testsupport::ComputerSideWorld {
protected:
    ArmyGroupTest() : ComputerSideWorld([] { return std::make_unique<ScriptedRolls>(); }) {}
    ScriptedRolls& rolls() { return machines_->services<ScriptedRolls>((*machines_)[0]); }
    // A battlefield whose figure map has a row for every tile row.
    void battlefield(AsciiMap map) {
        // Read before the map is moved into field(). The figure rows must exist for the full
        // height before unit() enters a figure in the row it stands on.
        const int height = map.mapHeight();
        host([&] { (*machines_)[0].figures.initFigureMap(height); });
        field(std::move(map));
    }
    // The computer player of side 2 at a difficulty, with the default settings; sides 0 and 1
    // are human enemies starting far away.
    ai::ComputerPlayer& player(int difficulty = 4) {
        side(0, 0, 500, 500, false);
        side(1, 0, 500, 500, false);
        side(kOwn, difficulty, 0, 0, true);
        // Replaces the set of an earlier call, so a player reference from before must not be used
        // again.
        set_ = std::make_unique<ai::ComputerPlayerSet>();
        set_->createComputerPlayers();
        // Makes the settings record for the side's slot; without a path it holds the defaults, on
        // which the expected numbers rest.
        set_->settingsStore().getAiSettings(kOwn, nullptr);
        ai::ComputerPlayer* p = set_->player(kOwn);
        EXPECT_NE(p, nullptr);
        p->mainEnemy = 0;
        return *p;
    }
    world::Unit* unit(int16_t s, const char* code, int x, int y) {
        world::Unit* u = field_->placeUnit(nextId_[s]++, s, code, x, y);
        EXPECT_NE(u, nullptr) << code;
        if (u) (*machines_)[0].figures.insertFigureInRow(u->figure);
        return u;
    }
    // Places the building as placedAs and then, if a code is given, overwrites the code in its
    // figure. A test can so turn a plain building into a mine or another site for the code that
    // looks at the figure's code.
    world::Building* building(int16_t s, const char* placedAs, const char* code, int x, int y) {
        world::Building* b = field_->placeBuilding(nextId_[s]++, s, placedAs, x, y);
        EXPECT_NE(b, nullptr) << placedAs;
        if (b && code) b->figure->code = rules::makeTypeCode(code);
        return b;
    }
    static void setTypeFootprint(world::Unit& u, int width) {
        // The footprint belongs to the type record and not to the unit, so this changes all units
        // of the type. A test has to set it back before it goes on.
        const_cast<rules::ArmyType*>(u.armyType())->footprint.width = static_cast<uint8_t>(width);
    }
    // The list holds its groups by pointer, so the reference stays good while more groups are
    // added, until the group itself is deleted.
    static ai::ArmyGroup& newGroup(ai::ArmyGroupList& list) {
        const int slot = list.newArmyGroup();
        EXPECT_GE(slot, 0);
        return *list.group(slot);
    }
    // A category as a rebuild just left it: the buildings as producers worth 100, without defence.
    static void producerTable(ai::ArmyGroupList& list, int category, std::initializer_list<world::Building*> sites) {
        const auto c = static_cast<size_t>(category);
        list.candidateCount[c] = 0;
        // Stamped with the present time so that the table counts as fresh and chooseGroupTarget
        // uses these entries as they are; an old stamp would bring a rebuild from the map.
        list.refreshTime[c] = platform::timeGetTime();
        for (world::Building* site : sites) {
            ai::TargetCandidate& entry = list.candidates[c][static_cast<size_t>(list.candidateCount[c]++)];
            entry = ai::TargetCandidate{};
            entry.objectId = static_cast<int16_t>(site->id);
            entry.score = 100;
            entry.economyFlag = 1;
        }
    }
    static const world::Order* head(const world::Unit& u) {
        return u.orders.head() ? &u.orders.head()->order : nullptr;
    }

    // Units and buildings of a side share one counter. The sides start 2000 apart, far more than a
    // test here places, and the ids still fit the 16 bits of a candidate's objectId.
    int32_t nextId_[7] = {100, 2100, 4100, 6100, 8100, 10100, 12100};
};

TEST_F(ArmyGroupTest, FullAndReadyByDifficultyRoleAndHero) {
    battlefield(AsciiMap::filled(64, 48));
    host([&] {
        ai::ComputerPlayer& p = player(7);
        ai::ArmyGroupList& list = *p.armyGroups;
        ai::ArmyGroup& large = newGroup(list);
        large.type = ai::kGroupLarge;
        for (int i = 0; i < 12; ++i) large.addGroupMember(unit(kOwn, "AHFM", 2 + i, 2)->id);
        EXPECT_FALSE(large.isGroupFull());
        large.addGroupMember(unit(kOwn, "AHFM", 2, 3)->id);
        EXPECT_TRUE(large.isGroupFull());
        large.updateGroupReadiness();  // 28 would be needed by size
        EXPECT_FALSE(large.ready);
        EXPECT_EQ(large.mode, ai::kGroupModeRecruit);
        // A unit looking for a group makes the full group ready and starts another.
        rolls().script = {1, 90, 10};  // the enemy choice: among the human sides, side 0 rolls highest
        world::Unit* next = unit(kOwn, "AHFM", 3, 3);
        // The full group cannot take the unit, so this call marks it ready, picks its enemy with
        // the scripted rolls and returns another group's slot.
        const int slot = list.chooseGroupForUnit(*next);
        EXPECT_TRUE(large.ready);
        EXPECT_EQ(large.enemySide, 0);
        EXPECT_NE(slot, large.slot);

        // A group with a hero is full at 16 whatever its role, and ready at once.
        ai::ArmyGroup& heroGroup = newGroup(list);
        heroGroup.type = ai::kGroupLarge;
        world::Unit* hero = unit(kOwn, "AHFM", 10, 10);
        hero->stats.hero = 1;
        heroGroup.addGroupMember(hero->id);
        // The hero and these 14 make 15. That is past 13, where the plain Large group above was
        // full, yet this one is still open; the next member makes it 16.
        for (int i = 0; i < 14; ++i) heroGroup.addGroupMember(unit(kOwn, "AHFM", 10 + i, 12)->id);
        EXPECT_FALSE(heroGroup.isGroupFull());
        heroGroup.addGroupMember(unit(kOwn, "AHFM", 10, 13)->id);
        EXPECT_TRUE(heroGroup.isGroupFull());
        rolls().script = {1, 10, 90};
        heroGroup.updateGroupReadiness();
        EXPECT_TRUE(heroGroup.ready);
        EXPECT_EQ(heroGroup.enemySide, 1);
        EXPECT_EQ(heroGroup.leaderId, hero->id);
    });
}

TEST_F(ArmyGroupTest, MissionStateByDistanceAndSpread) {
    battlefield(AsciiMap::filled(120, 120));
    struct Case {
        const char* name;
        int targetDistance;
        std::vector<int> memberOffsets;  // below the leader
        int largeMembers;                // members of a two-tile footprint beside them
        int expectedState;
    };
    // The cases also fix the order of the rules: a spread of 21 to 24 tiles regroups when the
    // target is 10 tiles away, but with the target at 45 tiles a spread of 22 is ignored and the
    // group marches. A member 25 tiles off is given up and does not hold back the rest.
    const Case cases[] = {
        {"a target 20 tiles away is marched on", 20, {}, 0, ai::kGroupMoving},
        {"a target 19 tiles away is acted on", 19, {}, 0, ai::kGroupMainAction},
        {"a member 21 tiles away regroups", 10, {3, 21}, 0, ai::kGroupRegrouping},
        {"a member 24 tiles away regroups", 10, {24}, 0, ai::kGroupRegrouping},
        {"a member 25 tiles away does not count", 10, {25}, 0, ai::kGroupMainAction},
        {"a stretched group far from its target marches", 45, {22}, 0, ai::kGroupMoving},
        {"three large members are measured", 10, {22}, 3, ai::kGroupRegrouping},
        {"four large members: no spread", 10, {22}, 4, ai::kGroupMainAction},
    };
    int column = 0;
    host([&] {
        ai::ComputerPlayer& p = player();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Columns 13 apart give each case fresh tiles, since all the groups stay on one map
            // and in one list. The last starts at 5 + 13 * 7 = 96, within the 120 columns.
            const int x = 5 + 13 * column++, y = 60;
            ai::ArmyGroupList& list = *p.armyGroups;
            ai::ArmyGroup& g = newGroup(list);
            g.addGroupMember(unit(kOwn, "ANBR", x, y)->id);  // the strongest: the leader
            for (int d : c.memberOffsets) g.addGroupMember(unit(kOwn, "ANWF", x, y + d)->id);
            world::Unit* big = nullptr;
            for (int i = 0; i < c.largeMembers; ++i) {
                // These stand 50 rows below the leader, beyond the 24 tiles that count, so only
                // their number can change the result: with three the spread of 22 is still
                // measured, with four it is not.
                big = unit(kOwn, "ANWR", x + 2 + 2 * i, y + 50);
                setTypeFootprint(*big, 2);
                g.addGroupMember(big->id);
            }
            world::Building* target = building(0, "BHBA", nullptr, x, y - c.targetDistance);
            g.setGroupTarget(ai::kGroupModeAttack, target->id);
            g.updateGroupState();
            EXPECT_EQ(g.state, c.expectedState);
            EXPECT_EQ(g.mode, ai::kGroupModeAttack);
            // The width is shared by the whole type, so it goes back to 1 before the next case
            // runs.
            if (big) setTypeFootprint(*big, 1);
        }
    });
}

TEST_F(ArmyGroupTest, ThreatScanLevelThreeTurnsEveryMemberAndHeroGroupsIgnoreIdleUnits) {
    battlefield(AsciiMap::filled(64, 128));
    struct Case {
        const char* name;
        bool attacking, hero;
        int level;
    };
    const Case cases[] = {{"an enemy attacking a member", true, false, 3},
                          {"an idle enemy near a plain group", false, false, 1},
                          {"an idle enemy near a hero group", false, true, 0},
                          {"an enemy attacking a hero group's member", true, true, 3}};
    int row = 0;
    host([&] {
        ai::ComputerPlayer& p = player();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Rows 5, 35, 65 and 95. Units of earlier cases stay on the map, so a smaller step
            // could bring them into a later scan.
            const int y = 5 + 30 * row++;  // out of each other's sight
            ai::ArmyGroup& g = newGroup(*p.armyGroups);
            std::vector<world::Unit*> members = {unit(kOwn, "ANBR", 5, y), unit(kOwn, "ANWF", 9, y), unit(kOwn, "ANWF", 30, y)};
            if (c.hero) members[0]->stats.hero = 1;
            for (world::Unit* m : members) g.addGroupMember(m->id);
            world::Unit* enemy = unit(0, "AHFM", 5, y + 3);
            // Stands one column and two rows from the third member, which is 25 columns from the
            // first. In the level 3 cases that member must pass over this near enemy and turn on
            // the attacker.
            world::Unit* idleNearLast = unit(0, "AHFM", 31, y + 2);
            if (c.attacking) {
                // The attacker goes for the second member, so the first and the third show that an
                // attack on one turns them all.
                ASSERT_TRUE(field_->orderAttack(enemy->id, members[1]->id));
            }
            g.runGroupMembers();
            int highest = 0;
            for (const ai::GroupMember& m : g.members) highest = std::max<int>(highest, m.threatLevel);
            EXPECT_EQ(highest, c.level);
            if (c.level == 3) {
                // Every member turns on the attacker, the far one too, though an idle enemy stands by it.
                for (world::Unit* m : members) {
                    ASSERT_NE(head(*m), nullptr);
                    EXPECT_EQ(head(*m)->type, world::kOrderStrike);
                    EXPECT_EQ(head(*m)->targetId, enemy->id);
                }
            }
            if (c.level == 0) {
                for (world::Unit* m : members) EXPECT_TRUE(!head(*m) || head(*m)->type != world::kOrderStrike);
            }
            (void)idleNearLast;
        }
    });
}

TEST_F(ArmyGroupTest, MembersLeaving) {
    battlefield(AsciiMap::filled(32, 24));
    host([&] {
        ai::ComputerPlayer& p = player();
        p.syncRoster();
        ai::ArmyGroupList& list = *p.armyGroups;
        ai::ArmyGroup& g = newGroup(list);
        world::Unit* a = unit(kOwn, "AHFM", 5, 5);
        world::Unit* b = unit(kOwn, "AHFM", 6, 5);
        world::Unit* stranger = unit(kOwn, "AHFM", 7, 5);
        p.syncRoster();
        // addGroupMember gets only the unit's id; the roster's link to the group is set here by
        // hand, so that the removal below has a link to clear.
        for (world::Unit* u : {a, b}) {
            g.addGroupMember(u->id);
            for (ai::RosterEntry& e : p.roster)
                if (e.id == u->id) e.groupSlot = g.slot;
        }
        g.ready = 1;
        ASSERT_TRUE(field_->orderMove(a->id, 20, 20));

        g.removeGroupMember(stranger->id);  // not a member: the count stays
        g.removeGroupMember(-1);
        EXPECT_EQ(g.memberCount, 2);
        EXPECT_TRUE(g.ready);

        // Removal through the list does three things: the group loses the member, the unit's
        // orders go, and its roster entry is set to -1. The group itself lives on with b as its
        // leader.
        list.removeUnitFromGroup(g.slot, a->id);
        EXPECT_EQ(g.memberCount, 1);
        EXPECT_EQ(head(*a), nullptr) << "the unit stands";
        for (const ai::RosterEntry& e : p.roster) {
            if (e.id == a->id) {
                EXPECT_EQ(e.groupSlot, -1);
            }
        }
        EXPECT_EQ(g.leaderId, b->id);

        // The last member leaves: the group is no longer ready, and updateArmyGroup returns false
        // because it has nothing left to run. The object stays until the next pass over the list.
        ai::removeFromArmyGroup(p, b->id, g.slot);
        EXPECT_EQ(g.memberCount, 0);
        EXPECT_FALSE(g.ready);
        EXPECT_FALSE(g.updateArmyGroup());
        // Copied now because the pass below deletes the group that g refers to.
        const int slot = g.slot;
        p.roster.clear();  // no unit looks for a group in this pass
        ai::updateArmyGroups(p);
        EXPECT_EQ(list.group(slot), nullptr) << "the next pass deletes the empty group";
    });
}

TEST_F(ArmyGroupTest, AHundredGroupsLeaveAUnitWithoutAGroup) {
    battlefield(AsciiMap::filled(32, 24));
    host([&] {
        ai::ComputerPlayer& p = player();
        ai::ArmyGroupList& list = *p.armyGroups;
        for (int i = 0; i < ai::kGroupSlots; ++i) EXPECT_EQ(list.newArmyGroup(), i);
        EXPECT_EQ(list.newArmyGroup(), -1);
        world::Unit* u = unit(kOwn, "AHFM", 5, 5);
        p.syncRoster();
        // The pass has to cope with a full list: the unit stays in the roster with -1 and no
        // existing group is replaced to make room.
        list.distributeUnits();
        ASSERT_EQ(p.roster.size(), 1u);
        EXPECT_EQ(p.roster[0].groupSlot, -1);
        EXPECT_EQ(list.chooseGroupForUnit(*u), -1);
    });
}

TEST_F(ArmyGroupTest, AShareOfTheFreeUnitsGoesIntoGarrisonsAndTheRestIntoGroups) {
    battlefield(AsciiMap::filled(64, 48));
    host([&] {
        ai::ComputerPlayer& p = player();
        p.homeX = 10;
        p.homeY = 10;
        world::Building* guardHouse = building(kOwn, "BHGH", nullptr, 20, 20);
        std::vector<world::Unit*> army;
        for (int i = 0; i < 10; ++i) army.push_back(unit(kOwn, "AHFM", 4 + i, 4));
        p.syncRoster();
        ai::ArmyGroupList& list = *p.armyGroups;
        list.distributeUnits();
        // 20 percent of 10 eligible units, none inside yet: two are sent in.
        ASSERT_EQ(list.garrisons[0].buildingId, guardHouse->id);
        // Four free places are more than the quota of 2, so here the percentage decides and not
        // the room. A freePlaces of -1 marks an entry without a garrison.
        EXPECT_EQ(list.garrisons[0].freePlaces, 4);
        EXPECT_EQ(list.garrisons[1].freePlaces, -1);
        int entering = 0, grouped = 0;
        for (world::Unit* u : army) {
            // A unit on its way in is recognised by a kOrderRepair record that has the building as
            // its target.
            const world::ListRecord* enter = u->orders.findRecordOfType(world::kOrderRepair);
            if (enter) {
                ++entering;
                EXPECT_EQ(enter->order.targetId, guardHouse->id);
            }
            for (const ai::RosterEntry& e : p.roster)
                if (e.id == u->id && e.groupSlot >= 0) ++grouped;
        }
        EXPECT_EQ(entering, 2);
        EXPECT_EQ(grouped, 8);
        // The next pass counts them as entering: the quota is used up.
        list.distributeUnits();
        entering = 0;
        for (world::Unit* u : army) entering += u->orders.findRecordOfType(world::kOrderRepair) ? 1 : 0;
        EXPECT_EQ(entering, 2);
    });
}

TEST_F(ArmyGroupTest, HeroesAndConvertersStartGroupsOfTheirOwn) {
    battlefield(AsciiMap::filled(200, 24));
    host([&] {
        ai::ComputerPlayer& p = player();
        ai::ArmyGroupList& list = *p.armyGroups;
        ai::ArmyGroup& normal = newGroup(list);
        normal.type = ai::kGroupNormal;
        normal.addGroupMember(unit(kOwn, "AHFM", 5, 5)->id);
        EXPECT_EQ(list.chooseGroupForUnit(*unit(kOwn, "AHFM", 6, 6)), normal.slot);
        normal.ready = 1;  // from now on it takes only units within 20 tiles

        // A converter starts a group while fewer than three Conversion groups exist, though one
        // has room.
        ai::ArmyGroup& conversion = newGroup(list);
        conversion.type = ai::kGroupConversion;
        world::Unit* first = unit(kOwn, "AHFM", 60, 9);
        first->converting = 1;
        conversion.addGroupMember(first->id);
        world::Unit* converter = unit(kOwn, "AHFM", 61, 9);
        converter->converting = 1;
        const int own = list.chooseGroupForUnit(*converter);
        EXPECT_NE(own, conversion.slot);
        EXPECT_NE(own, normal.slot);
        // Two more make at least three Conversion groups, so the same converter now gets the first
        // one, which stands next to it, and no new group is started.
        for (int i = 0; i < 2; ++i) newGroup(list).type = ai::kGroupConversion;
        EXPECT_EQ(list.chooseGroupForUnit(*converter), conversion.slot);

        // A hero never joins a group; its own group alone takes a unit from more than 100 tiles
        // away.
        world::Unit* hero = unit(kOwn, "AHFM", 7, 7);
        hero->stats.hero = 1;
        const int heroSlot = list.chooseGroupForUnit(*hero);
        ASSERT_NE(heroSlot, normal.slot);
        ASSERT_NE(heroSlot, conversion.slot);
        // Adding the hero makes this a hero group for the next choice. The unit at column 150 is
        // 143 tiles from it, while the ready Normal group at column 5 takes units only within 20
        // tiles.
        list.group(heroSlot)->addGroupMember(hero->id);
        EXPECT_EQ(list.chooseGroupForUnit(*unit(kOwn, "AHFM", 150, 7)), heroSlot);
    });
}

TEST_F(ArmyGroupTest, GeneralsAndSpecialRolesOnlyBesideANormalGroup) {
    battlefield(AsciiMap::filled(64, 24));
    host([&] {
        // The flags sit in the shared army records, not in the units. unitFlag1 makes ANBR count
        // for the Generals role and unitFlag3 makes ANWR count for the Special one.
        const_cast<rules::ArmyRecord*>(rules::armyRecord(rules::armyRowIndex(rules::makeTypeCode("ANBR"))))->unitFlag1 = 1;
        const_cast<rules::ArmyRecord*>(rules::armyRecord(rules::armyRowIndex(rules::makeTypeCode("ANWR"))))->unitFlag3 = 1;
        ai::ComputerPlayer& p = player(1);  // no Kick-Butt, Large or Mine Killer rolls succeed
        ai::ArmyGroupList& list = *p.armyGroups;
        ai::ArmyGroup& general = newGroup(list);
        general.addGroupMember(unit(kOwn, "ANBR", 5, 5)->id);
        ai::ArmyGroup& second = newGroup(list);
        second.addGroupMember(unit(kOwn, "ANBR", 8, 5)->id);
        ai::ArmyGroup& special = newGroup(list);
        special.addGroupMember(unit(kOwn, "ANWR", 11, 5)->id);
        // With no Normal group in the list both roles are held back; the groups keep kGroupNone,
        // and a later pass can still give them a role.
        list.assignGroupTypes();
        EXPECT_EQ(general.type, ai::kGroupNone);
        EXPECT_EQ(special.type, ai::kGroupNone);

        ai::ArmyGroup& normal = newGroup(list);
        normal.type = ai::kGroupNormal;
        // Now the first group with a general takes the role. The second has the same kind of unit
        // but stays without a role while the first holds it.
        list.assignGroupTypes();
        EXPECT_EQ(general.type, ai::kGroupGenerals);
        EXPECT_EQ(second.type, ai::kGroupNone) << "one Generals group at a time";
        EXPECT_EQ(special.type, ai::kGroupSpecial);

        core::setRevision(core::RevisionId::Earlier);
        // Cleared first, because the group got its role above and the check must show that this
        // pass does not give it again.
        special.type = ai::kGroupNone;
        list.assignGroupTypes();
        EXPECT_EQ(special.type, ai::kGroupNone) << "the earlier revision has no Special role";
        core::setRevision(core::RevisionId::Current);
    });
}

TEST_F(ArmyGroupTest, TheCursorMovesPastADeletedGroup) {
    battlefield(AsciiMap::filled(32, 24));
    host([&] {
        ai::ComputerPlayer& p = player();
        ai::ArmyGroupList& list = *p.armyGroups;
        for (int i = 0; i < 3; ++i) {
            ai::ArmyGroup& g = newGroup(list);
            if (i != 1) g.addGroupMember(unit(kOwn, "AHFM", 5 + 3 * i, 5)->id);
        }
        list.cursor = 1;
        list.updateArmyGroups();
        EXPECT_EQ(list.group(1), nullptr);
        // The pass starts at cursor 1, deletes the empty group there and ends behind slot 2, so
        // the hole it makes does not hold the cursor back.
        EXPECT_EQ(list.cursor, 3);
        EXPECT_EQ(list.groupCount, 2);
    });
}

TEST_F(ArmyGroupTest, UnitsAreCandidatesOnlyOnceTheirSideHasNoBuilding) {
    battlefield(AsciiMap::filled(64, 48));
    host([&] {
        ai::ComputerPlayer& p = player();
        ai::ArmyGroupList& list = *p.armyGroups;
        world::Unit* guard = unit(0, "AHFM", 20, 20);
        world::Building* barracks = building(0, "BHBA", nullptr, 24, 20);
        world::Unit* loner = unit(1, "ADFM", 40, 30);
        // The category is the side's number. Side 0 has a barracks, so its soldier is left out and
        // scores 0; side 1 has only a soldier, which therefore becomes the candidate.
        list.refreshCandidates(0);
        list.refreshCandidates(1);
        ASSERT_EQ(list.candidateCount[0], 1);
        EXPECT_EQ(list.candidates[0][0].objectId, barracks->id);
        EXPECT_EQ(ai::scoreTargetCandidate(p, guard, true), 0);
        ASSERT_EQ(list.candidateCount[1], 1);
        EXPECT_EQ(list.candidates[1][0].objectId, loner->id);
        EXPECT_GT(list.candidates[1][0].score, 0);
        // The own side and its allies give no candidates.
        unit(kOwn, "AHFM", 2, 2);
        list.refreshCandidates(kOwn);
        EXPECT_EQ(list.candidateCount[kOwn], 0);
    });
}

TEST_F(ArmyGroupTest, BuildingScoresByCodeAndHome) {
    battlefield(AsciiMap::filled(64, 48));
    struct Case {
        const char* code;
        int homeDistance;
        int32_t score;
    };
    // Nearness to the computer player's home adds to BTHW's 150: 500 at distance 0, 300 at 100 and
    // nothing at 300. BLXY stays at 1 even at home.
    const Case cases[] = {
        {"BLXY", 0, 1},          {"BLXY", 300, 1},       {"BTHW", 300, 150},     {"BTHW", 0, 650},
        {"BTHW", 100, 450},      {"BDHX", 300, 250},     {"BMFL", 300, 250},     {"BASH", 300, 250},
        {"BMXX", 300, 25},       {"BKH1", 300, 80},      {"BWTC", 300, 40},      {"BWG0", 300, 10},
        {"BHBA", 300, 25},
    };
    host([&] {
        ai::ComputerPlayer& p = player();
        world::Building* b = building(0, "BHBA", nullptr, 30, 30);
        for (const Case& c : cases) {
            b->figure->code = rules::makeTypeCode(c.code);
            // Home is moved instead of the building and stays on its row, so the distance is
            // exactly homeDistance, even where that lies off the map.
            p.homeX = static_cast<int16_t>(30 + c.homeDistance);
            p.homeY = 30;
            EXPECT_EQ(ai::scoreTargetCandidate(p, b, true), c.score) << c.code << " at " << c.homeDistance;
        }
        core::setRevision(core::RevisionId::Earlier);
        // Home is still 300 tiles off from the last case, so these 25 compare with the 250 above.
        // The earlier revision gives the two codes no value of their own, only what BHBA gets.
        for (const char* code : {"BDHX", "BASH"}) {
            b->figure->code = rules::makeTypeCode(code);
            EXPECT_EQ(ai::scoreTargetCandidate(p, b, true), 25) << code;
        }
        core::setRevision(core::RevisionId::Current);
    });
}

TEST_F(ArmyGroupTest, ResourceSitesByEnemyStartsAndNeed) {
    battlefield(AsciiMap::filled(64, 48));
    host([&] {
        ai::ComputerPlayer& p = player();
        // Far from the site, so that nearness to home adds nothing and the score starts from 10 +
        // 8 = 18.
        p.homeX = 900;
        p.homeY = 900;
        p.planner().resourceNeed[0] = 9;  // gold: 9 halved is 4, shifted by the digit 1: 8, plus 10
        world::Building* site = building(6, "BHBA", "BRG1", 30, 30);
        struct Case {
            const char* name;
            int start0x, start1x;
            bool side1Active;
            int32_t score;
        };
        // The starts lie on the site's row, so the distance is the start's column less 30: 44
        // gives 14, 59 gives 29 and 89 gives 59. At 70 tiles nothing changes. In the last case the
        // starts are 81 and 170 tiles away and each adds 40, which makes 98.
        const Case cases[] = {
            {"an enemy start 70 away changes nothing", 100, 0, false, 18},
            {"an enemy start 14 away costs 200", 44, 0, false, 18 - 200},
            {"29 away costs 100", 59, 0, false, 18 - 100},
            {"59 away costs 60", 89, 0, false, 18 - 60},
            {"two enemy starts over 80 away gain 40 each", 111, 200, true, 18 + 80},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            side(0, 0, c.start0x, 30, false);
            side(1, 0, c.start1x, 30, false);
            // Where side 1 is inactive its start at column 0 is only 30 tiles from the site; it
            // has to be ignored, or the score would drop.
            game::playerHeader(1).active = c.side1Active ? 1 : 0;
            EXPECT_EQ(ai::scoreTargetCandidate(p, site, true), c.score);
        }
        // An ally's start does not count.
        game::playerHeader(1).active = 0;
        side(0, 0, 44, 30, false);
        game::setSidesAllied(kOwn, 0, true);
        EXPECT_EQ(ai::scoreTargetCandidate(p, site, true), 18);
        game::setSidesAllied(kOwn, 0, false);

        EXPECT_EQ(ai::resourceSiteValue(p, 0, 33), 18);   // the shift is taken modulo 32
        // The number 7 is used as it is, without halving: 7 << 2 is 28, and 10 more make 38.
        EXPECT_EQ(ai::resourceSiteValue(p, 7, 2), 38);    // another resource number stands for the need
    });
}

TEST_F(ArmyGroupTest, ResourceSitesOfEveryRowOfATallMap) {
    battlefield(AsciiMap::filled(16, 64));
    host([&] {
        ai::ComputerPlayer& p = player();
        world::Building* low = building(6, "BHBA", "BRG0", 8, 50);
        world::Building* high = building(0, "BHBA", "BRS0", 8, 5);
        building(kOwn, "BHBA", "BRG0", 4, 40);  // its own: not a site to convert
        ai::ArmyGroupList& list = *p.armyGroups;
        list.refreshCandidates(ai::kResourceSiteCategory);
        ASSERT_EQ(list.candidateCount[ai::kResourceSiteCategory], 2);
        // Entries come in row order: the building on row 5 is first although it was placed second.
        // The neutral side's site and the enemy's both count.
        EXPECT_EQ(list.candidates[ai::kResourceSiteCategory][0].objectId, high->id);
        EXPECT_EQ(list.candidates[ai::kResourceSiteCategory][1].objectId, low->id);
        EXPECT_EQ(list.candidates[ai::kResourceSiteCategory][1].economyFlag, 1);
    });
}

TEST_F(ArmyGroupTest, CandidatesStandFifteenSecondsAndDefenceIsClamped) {
    battlefield(AsciiMap::filled(64, 48));
    host([&] {
        // Bears worth over 1000 each to the computer players.
        rules::findUnitType(rules::makeTypeCode("ANBR"))->baseStats[rules::kCombatValue] = 1000;
        ai::ComputerPlayer& p = player();
        ai::ArmyGroupList& list = *p.armyGroups;
        world::Building* keep = building(0, "BHBA", nullptr, 30, 24);
        // 150 strong units around it: their values sum past 16 bits.
        for (int i = 0; i < 150; ++i) unit(0, "ANBR", 18 + i % 25, 12 + i / 25);
        // This is the raw sum. Cut to 16 signed bits it could turn negative and make a strongly
        // held building look weak, so the stored defence, like a group's strength, stops at 32767.
        ASSERT_GT(p.defenceAround(*keep, 0), 32767);
        // So is the strength of a group of 32 of them.
        ai::ArmyGroup& bears = newGroup(list);
        for (int i = 0; i < ai::kGroupMemberSlots; ++i) bears.addGroupMember(unit(kOwn, "ANBR", 2 + i, 40)->id);
        EXPECT_EQ(bears.memberCount, ai::kGroupMemberSlots);
        EXPECT_EQ(bears.strength, 32767);
        ai::ArmyGroup& a = newGroup(list);
        ai::ArmyGroup& b = newGroup(list);
        a.ready = b.ready = 1;
        a.enemySide = b.enemySide = 0;
        EXPECT_EQ(a.mode, ai::kGroupModeRecruit);
        // Looks an entry up by id, because a rebuild may change its index. The pointer leads into
        // the table itself, so it is fetched again after each choice.
        auto entryOf = [&](const world::GameObject* o) -> const ai::TargetCandidate* {
            for (int i = 0; i < list.candidateCount[0]; ++i)
                if (list.candidates[0][static_cast<size_t>(i)].objectId == o->id) return &list.candidates[0][static_cast<size_t>(i)];
            return nullptr;
        };
        // The first choice builds the table. Group b's later choices read the same one, since it
        // belongs to the enemy side and not to the group.
        list.chooseGroupTarget(a, 0);
        const int16_t count = list.candidateCount[0];
        ASSERT_EQ(count, 1);
        ASSERT_NE(entryOf(keep), nullptr);
        EXPECT_EQ(entryOf(keep)->defence, 32767);
        EXPECT_GT(entryOf(keep)->score, 0);

        building(0, "BHBA", nullptr, 50, 40);
        // Moves the keep in its figure only, so the x in the table tells an old entry, 30, from a
        // rebuilt one, 31.
        keep->figure->tileX = 31;
        machines_->advance(15000);
        list.chooseGroupTarget(b, 0);
        EXPECT_EQ(list.candidateCount[0], count) << "the same entries within 15 s";
        EXPECT_EQ(entryOf(keep)->x, 30);
        // 15000 ms is still within the time, 15001 is past it. The rebuild then finds the second
        // building and the keep's new column.
        machines_->advance(1);
        list.chooseGroupTarget(b, 0);
        EXPECT_EQ(list.candidateCount[0], count + 1);
        ASSERT_NE(entryOf(keep), nullptr);
        EXPECT_EQ(entryOf(keep)->x, 31);
        keep->figure->tileX = 30;
    });
}

TEST_F(ArmyGroupTest, ProducersAreTargetsOfMineKillersAloneAndNeverNeutralOnes) {
    battlefield(AsciiMap::filled(64, 48));
    host([&] {
        ai::ComputerPlayer& p = player();
        ai::ArmyGroupList& list = *p.armyGroups;
        world::Building* neutralMine = building(6, "BHBA", "BRG0", 10, 10);
        world::Building* enemyMine = building(0, "BHBA", "BRG0", 40, 10);
        // The table as a rebuild left it a moment ago: two producers.
        producerTable(list, 0, {neutralMine, enemyMine});
        ai::ArmyGroup& g = newGroup(list);
        // chooseGroupTarget returns an index into the table, or -1 when nothing fits. These roles
        // get -1 although both entries score 100, because the entries are marked as producers.
        for (int16_t type : {ai::kGroupNormal, ai::kGroupLongRange, ai::kGroupLarge}) {
            g.type = type;
            EXPECT_EQ(list.chooseGroupTarget(g, 0), -1) << type;
        }
        g.type = ai::kGroupMineKiller;
        // Index 1 is the enemy's mine. The neutral one stands first with the same score, so it was
        // passed over for its owner.
        EXPECT_EQ(list.chooseGroupTarget(g, 0), 1);
    });
}

TEST_F(ArmyGroupTest, ConversionGroupsSpreadOverTheSites) {
    battlefield(AsciiMap::filled(64, 48));
    host([&] {
        ai::ComputerPlayer& p = player();
        ai::ArmyGroupList& list = *p.armyGroups;
        world::Building* a = building(6, "BHBA", "BRG0", 10, 20);
        world::Building* b = building(6, "BHBA", "BRG0", 20, 10);
        producerTable(list, ai::kResourceSiteCategory, {a, b});
        std::vector<ai::ArmyGroup*> groups;
        for (int i = 0; i < 3; ++i) {
            groups.push_back(&newGroup(list));
            groups.back()->type = ai::kGroupConversion;
        }
        groups[0]->setGroupTarget(ai::kGroupModeAttack, a->id);
        groups[1]->setGroupTarget(ai::kGroupModeAttack, a->id);
        // A newcomer avoids the site two groups are on; a group on it keeps it, not counting itself.
        EXPECT_EQ(list.chooseGroupTarget(*groups[2], ai::kResourceSiteCategory), 1);
        EXPECT_EQ(list.candidates[ai::kResourceSiteCategory][0].groupsOnIt, 2);
        // Leaving itself out, the group still has one other on its site, yet it stays there rather
        // than change to the second site.
        EXPECT_EQ(list.chooseGroupTarget(*groups[0], ai::kResourceSiteCategory), 0);
    });
}

TEST_F(ArmyGroupTest, AGroupWithoutAnEnemySideGetsNoTarget) {
    battlefield(AsciiMap::filled(32, 24));
    host([&] {
        ai::ComputerPlayer& p = player();
        ai::ArmyGroupList& list = *p.armyGroups;
        building(0, "BHBA", nullptr, 20, 20);
        ai::ArmyGroup& g = newGroup(list);
        g.ready = 1;
        g.enemySide = -1;
        g.mode = ai::kGroupModeNone;
        // Side -1 names no table, so it must be refused before it serves as an index.
        EXPECT_EQ(list.chooseGroupTarget(g, -1), -1);
        list.assignGroupTargets(g.slot);
        EXPECT_EQ(g.mode, ai::kGroupModeNone);
        EXPECT_EQ(g.targetId, -1);
        // With a side to fight it takes the building.
        g.enemySide = 0;
        list.assignGroupTargets(g.slot);
        EXPECT_EQ(g.mode, ai::kGroupModeAttack);
        EXPECT_GE(g.targetId, 0);
    });
}

// Whole turns: free units gather into a group, which becomes ready and
// marches on the enemy's building.
TEST_F(ArmyGroupTest, TurnsGatherUnitsIntoAGroupThatMarchesOnTheEnemy) {
    battlefield(AsciiMap::filled(64, 48));
    host([&] {
        ai::ComputerPlayer& p = player(4);
        game::playerHeader(1).active = 0;  // side 0 is the only enemy
        std::vector<world::Unit*> army;
        // Ten units are just enough: at difficulty 4 the sizes count in full, and a Normal group
        // is ready with 10.
        for (int i = 0; i < 10; ++i) army.push_back(unit(kOwn, "AHFM", 4 + i % 5, 4 + i / 5));
        world::Building* barracks = building(0, "BHBA", nullptr, 50, 36);
        barracks->markFootprintQuiet();  // on the grid and in the sector graph, where reach finds it
        // The rebuilt part starts at column 40, row 28, reaches the map's corner at 64 by 48 and
        // holds the barracks at 50, 36.
        field_->paths()->sectors.rebuildSectors(40, 28, 24, 20);
        // The test does not call the group list itself: the turns have to bring the units into the
        // roster, group them, make the group ready and choose its target, and four must be enough.
        for (int turn = 0; turn < 4; ++turn) p.takeComputerTurn();

        const ai::ArmyGroupList& list = *p.armyGroups;
        ASSERT_EQ(list.groupCount, 1);
        const ai::ArmyGroup* g = nullptr;
        for (const auto& slot : list.groups)
            if (slot) g = slot.get();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->memberCount, 10);
        EXPECT_TRUE(g->ready);
        EXPECT_EQ(g->mode, ai::kGroupModeAttack);
        EXPECT_EQ(g->targetId, barracks->id);
        EXPECT_EQ(g->state, ai::kGroupMoving);
        for (const ai::RosterEntry& e : p.roster) EXPECT_EQ(e.groupSlot, g->slot) << e.id;
        for (world::Unit* u : army) {
            ASSERT_NE(head(*u), nullptr) << u->id;
            // A move and not a strike, because the barracks is far more than 20 tiles away and the
            // group is still marching.
            EXPECT_EQ(head(*u)->type, world::kOrderMove);
        }
    });
}

}  // namespace
