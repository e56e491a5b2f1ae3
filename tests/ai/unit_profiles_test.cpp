// Behaviour profiles: the built-in rule sets through the 1204-byte record, and a unit following
// its profile on an open map (conditions, actions, rule choice, picked targets, attack records
// on a clock the test sets, and which machine gives the orders).
#include <gtest/gtest.h>

#include <vector>

#include "ai/unit_profile_set.h"
#include "ai/unit_profiles.h"
#include "core/revision.h"
#include "world/building.h"
#include "world/object_registry.h"
#include "world/unit_test_support.h"

namespace {

using ai::ProfileAction;
using ai::ProfileCondition;
using ai::ProfileRule;
using ai::UnitProfile;
using testsupport::queueTiles;

// ---- the built-in profiles

struct RuleRow {
    int priority;
    // Subject numbers used throughout: 0 is the unit itself, 1 the hero and 2 the picked target.
    int16_t condition, conditionSubject;
    // expect is the answer the condition must give, so a false turns "near" into "not near".
    bool expect, withinLeash;
    int16_t value;
    int16_t action, actionSubject;
    bool override;
};
// One expected profile. Its place in the list is its profile number, which units store, so rows
// may not be reordered.
struct ProfileRow {
    int leash;
    bool waits, abilities;
    int defaultAction;  // -1 disabled
    std::vector<RuleRow> rules;
};

// The picked target is subject 2. Beyond 20 tiles the move to it has priority 100 and may
// override. Closer than that, an enemy in its reach (90) comes before one in the unit's own reach
// (80), and plain following beyond 5 tiles (50) comes last. With the target 12 tiles away and an
// enemy in its reach, the unit therefore attacks instead of closing up.
std::vector<RuleRow> escort() {
    return {{80, ai::kEnemyInReach, 0, true, false, 0, ai::kAttackNearSubject, 0, false},
            {100, ai::kSubjectNear, 2, false, false, 20, ai::kMoveToSubject, 2, true},
            {90, ai::kEnemyInReach, 2, true, false, 0, ai::kAttackNearSubject, 2, false},
            {50, ai::kSubjectNear, 2, false, false, 5, ai::kMoveToSubject, 2, false}};
}

std::vector<ProfileRow> expectedBuiltIns(bool earlier) {
    // Shared by several rows, and also stands in for the fourth profile's rule in the earlier
    // revision, where that profile has no rule of its own kind yet.
    const RuleRow fightInReach{100, ai::kEnemyInReach, 0, true, false, 0, ai::kAttackNearSubject, 0, false};
    std::vector<ProfileRow> rows = {
        {20, false, false, -1,
         {{90, ai::kEnemyInReach, 0, true, false, 0, ai::kFleeNearSubject, 0, false},
          {80, ai::kEnemyNearHome, 0, false, true, 0, ai::kGoHome, 0, false},
          {100, ai::kSubjectAttacked, 0, true, false, 0, ai::kFleeSubjectAttacker, 0, false}}},
        {20, false, false, -1, {{100, ai::kEnemyAdjacent, 0, true, false, 0, ai::kAttackAdjacent, 0, false}}},
        {20, false, false, ai::kGoHome, {{100, ai::kEnemyInReach, 0, true, true, 0, ai::kAttackNearSubject, 0, false}}},
        {20, false, false, -1,
         {earlier ? fightInReach : RuleRow{100, ai::kSubjectNear, 0, true, false, 0, ai::kAttackNearSubject, -1, false}}},
        {20, false, false, ai::kWander, {fightInReach}},
        {20, false, false, ai::kWander, {}},
        {20, false, false, ai::kGoHome, {fightInReach}},
        {20, true, false, -1, escort()},
        {20, true, true, -1, escort()},
    };
    // Added at the end, so profiles 0 to 8 keep their numbers in both revisions.
    if (!earlier)
        rows.push_back({30, false, true, -1, {{100, ai::kSubjectNear, 0, true, true, 0, ai::kAttackWide, 0, false}}});
    return rows;
}

class BuiltInProfileTest : public ::testing::Test {
protected:
    void TearDown() override { core::setRevision(core::RevisionId::Current); }
};

TEST_F(BuiltInProfileTest, TheBuiltInRuleSetsSurviveTheRecordByRevision) {
    for (const core::RevisionId revision : {core::RevisionId::Current, core::RevisionId::Earlier}) {
        core::setRevision(revision);
        const bool earlier = revision == core::RevisionId::Earlier;
        const std::vector<ai::UnitProfileInfo> set = ai::builtInUnitProfiles();
        const std::vector<ProfileRow> rows = expectedBuiltIns(earlier);
        // Must stop here on a mismatch, because rows is indexed with positions from the set.
        ASSERT_EQ(set.size(), rows.size());
        for (size_t i = 0; i < set.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "profile " << i << (earlier ? " (earlier)" : ""));
            // Through the record's bytes and back.
            uint8_t bytes[ai::kProfileRecordSize];
            // Comparing the decoded copy instead of the original means that a field lost by either
            // direction of the conversion shows up as a difference from the table.
            ai::encodeUnitProfile(set[i].profile, bytes);
            UnitProfile p;
            ai::decodeUnitProfile(bytes, p);
            const ProfileRow& row = rows[i];
            EXPECT_EQ(p.leash, row.leash);
            EXPECT_EQ(p.icon, set[i].value);
            EXPECT_EQ(p.waitsForTarget, row.waits);
            EXPECT_EQ(p.usesAbilities, row.abilities);
            EXPECT_EQ(p.defaultAction.enabled, row.defaultAction >= 0);
            if (row.defaultAction >= 0) {
                EXPECT_EQ(p.defaultAction.type, row.defaultAction);
                EXPECT_EQ(p.defaultAction.param, 0);  // wandering over the whole map
            }
            for (int r = 0; r < ai::kProfileRules; ++r) {
                const ProfileRule& rule = p.rules[r];
                // Slots beyond the listed rules have to be disabled, not merely ignored: an
                // enabled leftover would take part in the choice of rule.
                if (r >= static_cast<int>(row.rules.size())) {
                    EXPECT_FALSE(rule.enabled) << r;
                    continue;
                }
                const RuleRow& want = row.rules[static_cast<size_t>(r)];
                EXPECT_TRUE(rule.enabled);
                EXPECT_EQ(rule.priority, want.priority) << r;
                EXPECT_EQ(rule.override, want.override) << r;
                EXPECT_TRUE(rule.label.empty());
                const ProfileCondition& c = rule.conditions[0];
                // The initialiser follows the record's field order: type, subject, within leash,
                // value, enabled, expected answer. The 1 is the enabled flag, which the table
                // leaves out as each listed rule has exactly one enabled condition.
                EXPECT_EQ(c, (ProfileCondition{want.condition, want.conditionSubject, want.withinLeash, want.value, 1,
                                               want.expect}))
                    << r;
                for (int k = 1; k < ai::kRuleConditions; ++k) EXPECT_FALSE(rule.conditions[k].enabled);
                // Here the order is enabled, type, parameter, subject.
                EXPECT_EQ(rule.action, (ProfileAction{1, want.action, 0, want.actionSubject})) << r;
            }
        }
    }
}

TEST_F(BuiltInProfileTest, EveryByteOfARecordSurvivesARoundTrip) {
    // Line-end bytes and stray values in the reserved places, and a label without its NUL.
    uint8_t record[ai::kProfileRecordSize];
    // The pattern also fills the flag bytes with 0x0D or 0x0A, so a decoder that reduced flags to
    // 0 or 1 would fail the comparison. The label fills its 20 bytes without a terminator, so its
    // length has to come from the field size.
    for (size_t i = 0; i < sizeof record; ++i) record[i] = static_cast<uint8_t>(i % 2 ? 0x0A : 0x0D);
    UnitProfile p;
    ai::decodeUnitProfile(record, p);
    EXPECT_EQ(p.rules[0].label.size(), 20u);
    EXPECT_EQ(p.icon, 0x0A0D);
    // Zeroed first, so a byte that the encoder leaves out differs from the pattern, which contains
    // no zeros.
    uint8_t written[ai::kProfileRecordSize] = {};
    ai::encodeUnitProfile(p, written);
    EXPECT_EQ(std::vector<uint8_t>(record, record + sizeof record), std::vector<uint8_t>(written, written + sizeof written));
}

// ---- a unit following its profile

// Services that may hand the unit's control to another machine.
class ProfileServices : public testsupport::FakeUnitServices {
public:
    bool controlsUnit(const world::Unit&) override { return controls; }
    bool controls = true;
};

// Kept at namespace scope because setProfileClock takes a plain function pointer, which can't
// carry a reference to the fixture. The unit is milliseconds, and tests move it forward by hand.
uint32_t testClock = 0;
uint32_t readTestClock() { return testClock; }

// Runs units on an open 60 by 60 map with a clock and services under the test's control. The
// profile set, the clock and the profile game state live outside the fixture, so TearDown has to
// restore all of them.
class UnitProfileTest : public testsupport::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        // Installed after the base SetUp, so that these services are the ones in force during the
        // test.
        world::setUnitServices(&profileServices);
        // Copied before any test adds a profile; TearDown writes the copy back into the same
        // shared set.
        saved_ = *ai::getUnitProfileSet();
        ai::setProfileClock(&readTestClock);
        testClock = 100000;
        openMap(60, 60);
    }
    void TearDown() override {
        ai::resetProfileGameState();
        ai::setProfileClock(nullptr);
        *ai::getUnitProfileSet() = saved_;
        UnitTest::TearDown();
    }
    // A held profile of the test; its index.
    int addProfile(const UnitProfile& profile) {
        // New profiles go to the end, so the built-in numbers 0 to 9 stay valid. Adding one may
        // move the entries in memory, so hold on to the returned index and not to a reference into
        // the set.
        std::vector<ai::UnitProfileInfo>& set = *ai::getUnitProfileSet();
        set.push_back({"Test", "", profile.icon, profile});
        return static_cast<int>(set.size()) - 1;
    }
    // A unit registered under an id, with its footprint in the grid.
    world::Unit& place(int32_t id, int x, int y, int16_t side = 0, int hp = 100) {
        world::Unit& u = placeWithHitPoints(x, y, side, hp);
        // The id has to be set before registerId, which files the unit under it. Orders, picked
        // targets and attack records find units through this id.
        u.id = id;
        registry().registerId(u);
        return u;
    }
    // Fills only the first condition and leaves the others disabled.
    static ProfileRule ruleOf(const ProfileCondition& c, const ProfileAction& a, int priority = 100, bool override = false) {
        ProfileRule r;
        r.conditions[0] = c;
        r.action = a;
        r.priority = static_cast<int16_t>(priority);
        r.enabled = 1;
        r.override = override ? 1 : 0;
        return r;
    }
    static ProfileCondition cond(int16_t type, int16_t subject, bool expect, int16_t value = 0) {
        return {type, subject, 0, value, 1, static_cast<uint8_t>(expect)};
    }
    // Takes the subject before the parameter, the reverse of the order in ProfileAction, so don't
    // swap this call for a plain initialiser without reordering the values.
    static ProfileAction action(int16_t type, int16_t subject = 0, uint8_t param = 0) { return {1, type, param, subject}; }
    // Has no enabled rule, so evaluation always falls through to the default action.
    static UnitProfile withDefault(const ProfileAction& a, int leash = 20) {
        UnitProfile p;
        p.leash = static_cast<int16_t>(leash);
        p.defaultAction = a;
        return p;
    }

    ProfileServices profileServices;
    std::vector<ai::UnitProfileInfo> saved_;
};

TEST_F(UnitProfileTest, ConditionsOnTheUnitItself) {
    world::Unit& u = place(10, 30, 30, 0, 200);
    UnitProfile profile;
    profile.leash = 20;
    const struct {
        const char* what;
        ProfileCondition condition;
        int hp, maxHp;
        // Health is compared in whole percent: 99 of 200 counts as 49 and is below 50, 100 of 200
        // is exactly 50 and is not. A maximum of 0 counts as 100 %, which is not below 100 either.
        // A missing hero or picked target fails the condition even when the expected answer is
        // false, so "not near" does not hold for a subject that does not exist. An unknown type
        // holds whatever is expected.
        bool holds;
    } cases[] = {
        {"near itself, expecting not", cond(ai::kSubjectNear, 0, false, 0), 200, 200, true},
        {"near itself", cond(ai::kSubjectNear, 0, true, 0), 200, 200, true},
        {"49 % below 50", cond(ai::kSubjectHealthBelow, 0, true, 50), 99, 200, true},
        {"50 % not below 50", cond(ai::kSubjectHealthBelow, 0, true, 50), 100, 200, false},
        {"no maximum counts as whole", cond(ai::kSubjectHealthBelow, 0, true, 100), 5, 0, false},
        {"no hero", cond(ai::kSubjectNear, 1, false, 5), 200, 200, false},
        {"no picked target", cond(ai::kSubjectAlive, 2, false), 200, 200, false},
        {"alive", cond(ai::kSubjectAlive, 0, true), 200, 200, true},
        {"an unknown type holds", cond(42, 0, false), 200, 200, true},
        {"not attacked", cond(ai::kSubjectAttacked, 0, false), 200, 200, true},
        {"nothing next to it", cond(ai::kEnemyAdjacent, 0, false), 200, 200, true},
    };
    for (const auto& c : cases) {
        // Both values are set for every case, since the unit is shared and would otherwise keep
        // the health of the case before.
        u.stats.hitPoints = static_cast<int16_t>(c.hp);
        u.stats.maxHitPoints = static_cast<int16_t>(c.maxHp);
        EXPECT_EQ(ai::ruleConditionsHold(u, profile, ruleOf(c.condition, action(ai::kGoHome))), c.holds) << c.what;
    }
    // A rule without an enabled condition never applies.
    ProfileRule empty = ruleOf(cond(ai::kSubjectNear, 0, true), action(ai::kGoHome));
    empty.conditions[0].enabled = 0;
    // Joining zero conditions with "and" would naturally give true and make such a rule apply all
    // the time, so the empty case needs its own answer.
    EXPECT_FALSE(ai::ruleConditionsHold(u, profile, empty));
}

TEST_F(UnitProfileTest, AnEnemyNextToTheUnitIsFoundAndStruck) {
    world::Unit& u = place(10, 30, 30, 0);
    world::Unit& friendUnit = place(11, 31, 30, 0);
    UnitProfile profile;
    const ProfileRule adjacent = ruleOf(cond(ai::kEnemyAdjacent, 0, true), action(ai::kAttackAdjacent));
    // With only a unit of the same side next to it, the condition must be false; this shows that
    // the later success comes from the enemy and not from any neighbour.
    EXPECT_FALSE(ai::ruleConditionsHold(u, profile, adjacent));
    world::Unit& enemy = place(2000, 30, 31, 1);
    EXPECT_TRUE(ai::ruleConditionsHold(u, profile, adjacent));
    profile.rules[0] = adjacent;
    ai::setUnitProfile(u, addProfile(profile), -1);
    ai::applyUnitProfile(u);
    ASSERT_FALSE(u.orders.empty());
    EXPECT_EQ(u.orders.head()->order.type, world::kOrderStrike);
    EXPECT_EQ(u.orders.head()->order.targetId, enemy.id);
    // Evaluation also notes the target and action on the unit itself, besides queueing the strike.
    EXPECT_EQ(u.lastTargetId, enemy.id);
    EXPECT_EQ(u.lastAction, ai::kAttackAdjacent);
    (void)friendUnit;
}

TEST_F(UnitProfileTest, AHitStopsCountingBetweenFourAndFiveSecondsLater) {
    world::Unit& u = place(10, 30, 30, 0);
    world::Unit& striker = place(2000, 40, 40, 1);
    UnitProfile profile;
    const ProfileRule attacked = ruleOf(cond(ai::kSubjectAttacked, 0, true), action(ai::kGoHome));
    ai::addAttackRecord(&striker, u);
    // The steps share one record and must stay in rising order, because a query may drop expired
    // records. The hit still counts at 4500 and is gone at 4900.
    const struct {
        uint32_t after;
        bool holds;
    } steps[] = {{500, true}, {3900, true}, {4500, true}, {4900, false}};
    for (const auto& s : steps) {
        testClock = 100000 + s.after;
        EXPECT_EQ(ai::ruleConditionsHold(u, profile, attacked), s.holds) << s.after;
    }
    // A new hit counts again; the striker's removal ends its record at the next pruning.
    ai::addAttackRecord(&striker, u);
    EXPECT_TRUE(ai::ruleConditionsHold(u, profile, attacked));
    // Only the id entry goes; the striker object stays alive, so the pointer remains usable below.
    // One second later the new hit is still far younger than the 3900 at which a hit counted
    // above, so the false result comes from the missing striker and not from age.
    registry().clearIdObject(striker.id);
    testClock += 1000;
    EXPECT_FALSE(ai::ruleConditionsHold(u, profile, attacked));
    // Records belong to their world.
    ai::addAttackRecord(&striker, u);
    ai::resetProfileGameState(*world_);
    // The list is inspected directly, since a query about this unregistered striker could come out
    // false even without the reset.
    EXPECT_TRUE(ai::profileGameState(*world_).attackRecords.empty());
}

TEST_F(UnitProfileTest, PatrolVisitsTheCornersOfTheLeashSquareInTurn) {
    world::Unit& u = place(10, 30, 30, 0);
    ai::setUnitProfile(u, addProfile(withDefault(action(ai::kPatrol), 10)), -1);
    // Setting a profile takes the unit's current tile as its home, and the leash square is centred
    // on it: 30 - 10 = 20 and 30 + 10 = 40 give the four corners.
    ASSERT_EQ(u.homeX, 30);
    const std::vector<std::pair<int, int>> corners = {{20, 20}, {20, 40}, {40, 40}, {40, 20}, {20, 20}};
    std::vector<std::pair<int, int>> visited;
    // The fifth step has to come back to the first corner. The queue is not emptied in between, so
    // each evaluation must replace the earlier patrol order by itself.
    for (int step = 0; step < 5; ++step) {
        ai::applyUnitProfile(u);
        ASSERT_FALSE(u.orders.empty());
        const world::Order& order = u.orders.head()->order;
        visited.push_back({order.x, order.y});
        EXPECT_EQ(order.interruptMode, 2);
        EXPECT_EQ(order.urgent, 1);
        // Within 5 tiles of the corner: the next evaluation moves on.
        u.figure->tileX = static_cast<int16_t>(order.x + (order.x > 30 ? -5 : 5));
        // Together with the line above this puts the unit exactly 5 tiles beside the corner, for
        // example at 25, 20 for the corner 20, 20, which is the far edge of what counts as
        // arrived.
        u.figure->tileY = static_cast<int16_t>(order.y);
    }
    EXPECT_EQ(visited, corners);
}

TEST_F(UnitProfileTest, TheFirstOfEqualPrioritiesWinsAndADirectOrderIsKept) {
    world::Unit& u = place(10, 30, 30, 0);
    UnitProfile profile = withDefault(action(ai::kWander));
    // The rule of priority 50 comes first in the list and must lose to the two at 70, so list
    // order decides only between equals. The two rivals use different actions, which lets
    // lastAction tell them apart.
    profile.rules[0] = ruleOf(cond(ai::kSubjectNear, 0, true), action(ai::kPatrol), 50);
    profile.rules[1] = ruleOf(cond(ai::kSubjectNear, 0, true), action(ai::kGoHome), 70);
    profile.rules[2] = ruleOf(cond(ai::kSubjectNear, 0, true), action(ai::kPatrol), 70);
    const int index = addProfile(profile);
    ai::setUnitProfile(u, index, -1);
    // Moved after the profile was set, so home stays at 30, 30 and going home needs a real move.
    u.figure->tileX = 33;
    ai::applyUnitProfile(u);
    EXPECT_EQ(u.lastAction, ai::kGoHome);
    EXPECT_EQ(queueTiles(u), (std::vector<std::pair<int, int>>{{30, 30}}));

    // A direct move (whether urgent orders may interrupt it or not): no rule without override
    // applies, and the default action stays away.
    for (const int interruptMode : {0, 1}) {
        u.orders.clearRecordList();
        ASSERT_TRUE(u.orderMoveTo(50, 50, 0, interruptMode, false, world::kPlaceReplace));
        // A marker that no action uses: if it is still -1 afterwards, neither a rule nor the
        // default action ran.
        u.lastAction = -1;
        ai::applyUnitProfile(u);
        EXPECT_EQ(u.lastAction, -1) << interruptMode;
        EXPECT_EQ(queueTiles(u), (std::vector<std::pair<int, int>>{{50, 50}})) << interruptMode;
    }
}

TEST_F(UnitProfileTest, AnEscortWaitsForItsTargetAndFallsBackWhenItDies) {
    world::Unit& u = place(10, 30, 30, 0);
    world::Unit& ward = place(11, 50, 50, 0);
    // Profile 7 is the built-in escort, whose waits flag is set. Giving it to a unit without a
    // target makes the unit wait until resolveProfileWaits supplies one.
    ai::setUnitProfile(u, 7, -1);
    EXPECT_TRUE(u.waitingForTarget);
    EXPECT_TRUE(ai::anyProfileWaiting(registry()));
    ai::resolveProfileWaits(registry(), ward.id);
    EXPECT_FALSE(ai::anyProfileWaiting(registry()));
    EXPECT_EQ(u.pickedTargetId, ward.id);
    // More than 20 tiles away: back to the ward, with an order no other rule replaces.
    ai::applyUnitProfile(u);
    ASSERT_FALSE(u.orders.empty());
    EXPECT_EQ(queueTiles(u), (std::vector<std::pair<int, int>>{{50, 50}}));
    // The overriding rule gives its order as not urgent, unlike the patrol order, which has urgent
    // set to 1.
    EXPECT_EQ(u.orders.head()->order.urgent, 0);
    EXPECT_EQ(u.orders.head()->order.interruptMode, 2);
    ward.lifeState = world::kLifeDead;
    ai::applyUnitProfile(u);
    // Profile 6 has no rule about a picked target: it fights what is in reach and otherwise goes
    // home. The dead ward's id is cleared along with the change, so nothing refers to it any more.
    EXPECT_EQ(u.profile, 6);
    EXPECT_EQ(u.pickedTargetId, -1);
}

TEST_F(UnitProfileTest, AMoveTowardsABuildingIsKeptWithinEightTilesOfIt) {
    world::Unit& u = place(10, 10, 10, 0);
    world::Building* b = building(0, 12);
    ASSERT_NE(b, nullptr);
    // The building is moved by hand to 40, 40, the point from which the distances of the cases
    // below are measured.
    b->figure->tileX = 40;
    b->figure->tileY = 40;
    registry().registerId(*b);
    ai::setUnitProfile(u, addProfile(withDefault(action(ai::kMoveToSubject, 2))), -1);
    // Has to follow setUnitProfile, which is called here without a target; the default action's
    // subject 2 is resolved through this id.
    u.pickedTargetId = b->id;
    // Pins the limit: a move to x = 48 ends 8 tiles from the building and is left alone, one to x
    // = 49 ends 9 tiles away and is replaced by a move to the building's own tile.
    const struct {
        int orderX;
        std::pair<int, int> after;
    } cases[] = {{48, {48, 40}}, {49, {40, 40}}};
    for (const auto& c : cases) {
        // Emptied for each case, so that the order under test is the only one in the queue.
        u.orders.clearRecordList();
        ASSERT_TRUE(u.orderMoveTo(c.orderX, 40, 0, 2, true, world::kPlaceReplace));
        ai::applyUnitProfile(u);
        EXPECT_EQ(queueTiles(u), (std::vector<std::pair<int, int>>{c.after})) << c.orderX;
    }
}

TEST_F(UnitProfileTest, OnlyHeldProfilesAndTheControllingMachineChangeAnything) {
    world::Unit& u = place(10, 30, 30, 0);
    const int count = static_cast<int>(ai::getUnitProfileSet()->size());
    ai::setUnitProfile(u, 2, -1);
    // The size of the set is itself one past the last valid index. A refused index leaves the old
    // profile in place instead of clearing it.
    for (const int index : {count, 127, -2}) {
        ai::setUnitProfile(u, index, -1);
        EXPECT_EQ(u.profile, 2) << index;
    }
    // A saved unit's profile beyond the held ones is not evaluated.
    u.profile = static_cast<int16_t>(count + 5);
    ai::applyUnitProfile(u);
    EXPECT_TRUE(u.orders.empty());
    // A leash below 0 is 0: the unit patrols its home tile alone.
    ai::setUnitProfile(u, addProfile(withDefault(action(ai::kPatrol), -7)), -1);
    // The unit has to stand away from home: with a leash of 0 all four patrol corners fall on 30,
    // 30.
    u.figure->tileX = 33;
    ai::applyUnitProfile(u);
    EXPECT_EQ(queueTiles(u), (std::vector<std::pair<int, int>>{{30, 30}}));
    // Another machine's unit gets no orders here.
    u.orders.clearRecordList();
    // The profile is the one that has just produced an order, so an empty queue now can only come
    // from the control check.
    profileServices.controls = false;
    ai::applyUnitProfile(u);
    EXPECT_TRUE(u.orders.empty());
}

}  // namespace
