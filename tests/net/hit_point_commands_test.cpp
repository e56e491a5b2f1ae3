// The hit-point commands of units on the host and on a guest.
#include "net/hit_point_commands.h"

#include "../world/unit_test_support.h"
#include "net/command_executor.h"
#include "net_test_support.h"
#include "world/game_services.h"

namespace {

using namespace world;
using nettest::Bytes;
using nettest::put16;
using nettest::put32;

// Builds a 15-byte payload: target id at 0, the two sides in bytes 2 and 3, attacker id at 4, hit
// points at 6, damage at 8, stamp from 10; the last byte stays zero. Without an attacker the
// target's own id and side fill the attacker's fields.
Bytes hitPoints(const Unit& target, const Unit* attacker, int hp, int damage, uint32_t stamp) {
    const Unit& from = attacker ? *attacker : target;
    Bytes p = nettest::zeros(15);
    put16(p, 0, target.id);
    p[2] = static_cast<uint8_t>(target.side);
    p[3] = static_cast<uint8_t>(from.side);
    put16(p, 4, from.id);
    put16(p, 6, hp);
    put16(p, 8, damage);
    put32(p, 10, static_cast<int32_t>(stamp));
    return p;
}

class HitPointCommandTest : public testsupport::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        openMap(8, 8);
    }
    void TearDown() override {
        resetGameServicesForTest();
        UnitTest::TearDown();
    }
    Unit& at(int x, int y, int16_t side, int hp = 100) { return placeWithHitPoints(x, y, side, hp); }
    // Calls the handler directly with the host as sender, so the sender check of net::checkCommand
    // plays no part here; HitPointSenderTest covers it.
    static void run(void (*handler)(const uint8_t*, uint32_t, int32_t), const Bytes& p) {
        handler(p.data(), static_cast<uint32_t>(p.size()), nettest::kHostId);
    }
};

TEST_F(HitPointCommandTest, GuestTakesOnlyNewerStampedValues) {
    setHostForTest(false);
    Unit& attacker = at(2, 2, 1);
    Unit& victim = at(3, 2, 0);
    struct Step {
        int hp;
        uint32_t stamp;
        int expectHp;
    } steps[] = {
        {70, 500, 70},
        {90, 400, 70},  // an older blow arriving late
        {60, 500, 70},  // the same stamp again
        {50, 501, 50},
    };
    // The steps share one victim, so their order matters: each is judged against the stamp the
    // last accepted one left. After 500, both 400 and a second 500 leave 70 standing; 501 brings
    // 50.
    for (const Step& s : steps) {
        run(net::applyHitPoints, hitPoints(victim, &attacker, s.hp, 10, s.stamp));
        EXPECT_EQ(victim.hitPoints(), s.expectHp) << s.stamp;
    }
    EXPECT_EQ(victim.hpStamp, 501u);
    // From 0xFFFFFFF0 to 0x20 is 48 steps forward modulo 2^32, so the value counts as newer
    // although 0x20 is the smaller number.
    victim.hpStamp = 0xFFFFFFF0u;
    run(net::applyHitPoints, hitPoints(victim, &attacker, 40, 10, 0x20));  // the host's clock wrapped
    EXPECT_EQ(victim.hitPoints(), 40);

    run(net::applyHitPoints, hitPoints(victim, &attacker, 0, 40, 0x21));
    EXPECT_TRUE(victim.isDead());
    // The stamp 0x22 is newer than 0x21, so it is the unit's death that keeps the 30 out, not its
    // age.
    run(net::applyHitPoints, hitPoints(victim, &attacker, 30, 0, 0x22));  // nothing revives it
    EXPECT_EQ(victim.hitPoints(), 0);
}

TEST_F(HitPointCommandTest, HostKeepsItsOwnValueAndIgnoresUnknownAttackers) {
    Unit& attacker = at(2, 2, 1);
    Unit& victim = at(3, 2, 0);
    victim.stats.hitPoints = 80;
    // Still running as the host: the value 10 and the stamp 7 are not taken over, yet the blow is
    // marked in recentlyHit.
    run(net::applyHitPoints, hitPoints(victim, &attacker, 10, 20, 7));
    EXPECT_EQ(victim.hitPoints(), 80);
    EXPECT_EQ(victim.hpStamp, 0u);
    EXPECT_EQ(victim.recentlyHit, 1);

    // On a guest stamp 9 would be newer than the victim's 0, which leaves the unknown attacker id
    // as the reason the 10 is dropped.
    setHostForTest(false);
    Bytes ghost = hitPoints(victim, &attacker, 10, 20, 9);
    put16(ghost, 4, 1999);  // an attacker this machine does not know
    run(net::applyHitPoints, ghost);
    EXPECT_EQ(victim.hitPoints(), 80);
}

TEST_F(HitPointCommandTest, LargeHealArrivesWhole) {
    Unit& u = at(4, 4, 2, 2500);
    u.stats.hitPoints = 1000;
    u.healUnit(1100);
    ASSERT_EQ(services.sent.size(), 1u);
    EXPECT_EQ(services.sent[0].first, 506);
    const Bytes p = services.sent[0].second;
    run(net::applyUnitHitPointsStamped, p);
    EXPECT_EQ(u.hitPoints(), 2100);
    run(net::applyUnitHitPointsStamped, p);  // the same stamp once more changes nothing
    EXPECT_EQ(u.hitPoints(), 2100);

    // The value travels as its low twelve bits, and the receiver picks the smallest match from the
    // current value up to the maximum. 5000 arrives as 904; adding 4096 gives 5000, which fits
    // between 4500 and 6000. With 900 current, 904 itself fits.
    struct Case {
        int value, current, maximum, expect;
    } cases[] = {
        {2100, 1000, 2500, 2100},
        {5000, 4500, 6000, 5000},  // above 4095: the low twelve bits and the current value decide
        {4095, 4000, 4095, 4095},
        {904, 900, 6000, 904},
        {300, 100, 200, 200},       // nothing in range: the maximum
    };
    for (const Case& c : cases) {
        EXPECT_EQ(net::unpackHealedHitPoints(static_cast<uint16_t>(c.value & 0xFFF), c.current, c.maximum), c.expect)
            << c.value;
    }
}

TEST_F(HitPointCommandTest, RestoreCuresEvenWhenItsValueIsStale) {
    Unit& u = at(4, 4, 1);
    u.stats.hitPoints = 50;
    u.setPoisoned(true);
    u.setDiseased(true);
    u.hpStamp = 100;
    Bytes p = nettest::zeros(12);
    put16(p, 0, u.id);
    put32(p, 2, 1);
    put16(p, 6, 70);
    put32(p, 8, 90);
    // Stamp 90 is older than the unit's 100, so the 70 is refused while both cures still happen.
    run(net::applyUnitRestore, p);
    EXPECT_EQ(u.hitPoints(), 50);
    EXPECT_FALSE(u.poisoned);
    EXPECT_FALSE(u.diseased);
    // Only the stamp changes; 120 is newer than 100, so the same 70 is now taken.
    put32(p, 8, 120);
    run(net::applyUnitRestore, p);
    EXPECT_EQ(u.hitPoints(), 70);
}

class HitPointSenderTest : public nettest::CommandStateTest {
protected:
    net::NetSession session;
    nettest::FakePeerLink link;
};

TEST_F(HitPointSenderTest, OnlyTheHostSetsHitPoints) {
    nettest::joinThreePlayerSession(session, link, nettest::kGuestId);
    // Also the commands that take a building from its side or an object out of play.
    for (auto [code, length] : {std::pair{312, 15}, {504, 3}, {506, 8}, {508, 12}, {323, 10}, {600, 8}}) {
        const Bytes message = nettest::command(static_cast<uint16_t>(code), nettest::zeros(static_cast<size_t>(length)));
        // The same bytes are accepted from the host below, so the refusal comes from the sender
        // and not from the code or length.
        EXPECT_EQ(net::checkCommand(message.data(), static_cast<uint32_t>(message.size()), nettest::kOtherGuestId),
                  net::CommandVerdict::SenderRefused)
            << code;
        EXPECT_EQ(net::checkCommand(message.data(), static_cast<uint32_t>(message.size()), nettest::kHostId),
                  net::CommandVerdict::Accepted)
            << code;
    }
}

}  // namespace
