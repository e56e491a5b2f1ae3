// The effect command on two machines: heals, the host's per-target results, the senders it
// takes, the faults it refuses, and what the apply step shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "effect_fixture.h"
#include "game/game_rules_state.h"
#include "net/command_executor.h"
#include "net/play_services.h"
#include "rules/type_records.h"
#include "world/experience.h"
#include "world/timed_effects.h"
#include "world/world_state.h"

namespace {

using spells::EffectCommand;
using testsupport::addTarget;
using testsupport::EffectMachinesTest;
using testsupport::effectRequest;
using testsupport::WorldMachine;

constexpr int32_t kCaster = 10;
constexpr int32_t kAlly = 11;
constexpr int32_t kGuestUnit = 2010;

class CastCounting : public world::ExperienceServices {
public:
    void countSideRecordEvent(int side, int event) override { events.push_back({side, event}); }
    std::vector<std::pair<int, int>> events;
};

class EffectActions : public EffectMachinesTest {
protected:
    EffectActions() { world::setExperienceServices(&casts); }
    ~EffectActions() override { world::setExperienceServices(nullptr); }

    EffectCommand heal(int amount) {
        EffectCommand c = effectRequest(kCaster, 0, spells::kEffectHeal);
        c.radius = 1;
        c.sideFilter = 1;
        c.includeCaster = 1;
        c.values[0] = static_cast<int16_t>(amount);
        return c;
    }

    CastCounting casts;
};

TEST_F(EffectActions, AHealOfTwoTargetsHealsEachByTheAmount) {
    unit(kCaster, 0, 20, 30, 60);
    unit(kAlly, 0, 21, 30, 5);
    send(host, heal(40));
    for (WorldMachine* m : {&host, &guest}) {
        SCOPED_TRACE(m->name);
        EXPECT_EQ(hp(*m, kCaster), 100);
        EXPECT_EQ(hp(*m, kAlly), 45);
    }
    EXPECT_TRUE(machines.digestsAgree());
}

// Only a heal of one target with value1 1 (a potion) is not a hero cast: with two targets value1
// holds the second target's new hit points once resolved.
TEST_F(EffectActions, TheHeroCastExemptionHoldsForOneTargetOnly) {
    unit(kCaster, 0, 20, 30, 60);
    unit(kAlly, 0, 21, 30, 1);
    for (int m = 0; m < machines.size(); ++m) machines[m].findUnit(kCaster)->stats.hero = 1;
    struct Case {
        const char* what;
        int radius;
        int value1;
        size_t counted;
    } cases[] = {{"potion on the hero alone", 0, 1, 0}, {"heal of two, the second at 1", 1, 1, 2}, {"heal of one", 0, 0, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        casts.events.clear();
        EffectCommand c = heal(0);
        c.radius = static_cast<uint8_t>(k.radius);
        if (k.radius == 0) addTarget(c, kCaster, 0, 20, 30);
        c.values[1] = static_cast<int16_t>(k.value1);
        send(host, c);
        EXPECT_EQ(casts.events.size(), k.counted);  // once on each machine
    }
}

// A guest's request does nothing on the guest; the host's resolved form, applied on both, has the
// same bytes everywhere, and applying it draws no dice.
TEST_F(EffectActions, AGuestsRequestActsWhenTheHostsFormArrives) {
    unit(kGuestUnit, 1, 10, 10, 20);
    EffectCommand c = effectRequest(kGuestUnit, 1, spells::kEffectHeal);
    addTarget(c, kGuestUnit, 1, 10, 10);
    c.values[0] = 30;
    const auto payload = spells::packEffectCommand(c);
    machines.asMachine(guest, [&] {
        world::unitServices().sendCommandToHost(spells::kEffectCommandCode, payload.data(), spells::kEffectCommandBytes);
    });
    EXPECT_EQ(hp(guest, kGuestUnit), 20);
    const uint32_t guestWords[2] = {guest.sharedDice.getDiceWord0(), guest.machineDice.getDiceWord0()};
    const uint32_t hostShared = host.sharedDice.getDiceWord0();

    struct Seen : net::CommandWatcher {
        void commandExecuted(const uint8_t* message, uint32_t length, int32_t) override {
            if (length == spells::kEffectCommandBytes + 2 && message[5] == 0)
                forms.emplace_back(message + 2, message + length);
        }
        std::vector<std::vector<uint8_t>> forms;
    } seen;
    net::setCommandWatcher(&seen);
    machines.pumpAll();
    net::setCommandWatcher(nullptr);

    EXPECT_EQ(hp(guest, kGuestUnit), 50);
    EXPECT_EQ(hp(host, kGuestUnit), 50);
    ASSERT_EQ(seen.forms.size(), 2u);  // the host's own and the guest's
    EXPECT_EQ(seen.forms[0], seen.forms[1]);
    EXPECT_EQ(guest.sharedDice.getDiceWord0(), guestWords[0]);
    EXPECT_EQ(guest.machineDice.getDiceWord0(), guestWords[1]);
    EXPECT_EQ(host.sharedDice.getDiceWord0(), hostShared);
}

// What a receiver refuses: nothing changes on any machine and the host sends nothing.
TEST_F(EffectActions, RefusedCommandsChangeNothing) {
    unit(kCaster, 0, 20, 30, 50);
    unit(kGuestUnit, 1, 22, 30, 50);
    struct Case {
        const char* what;
        bool fromGuest;
        void (*set)(EffectCommand&);
    } cases[] = {
        {"a guest's resolved form", true, [](EffectCommand& c) { c.resolveOnHost = 0; }},
        {"a guest's request for another side", true, [](EffectCommand&) {}},
        {"a tint outside the palettes", false, [](EffectCommand& c) { c.tint = 8; }},
        {"a tint below none", false, [](EffectCommand& c) { c.tint = -2; }},
        {"25 targets", false, [](EffectCommand& c) { c.targetCount = 25; }},
        {"3 records", false, [](EffectCommand& c) { c.recordCount = 3; }},
        {"action 48", false, [](EffectCommand& c) { c.action = 48; }},
        {"caster side 7", false, [](EffectCommand& c) { c.casterSide = 7; }},
        {"target side 7", false, [](EffectCommand& c) { c.targetSides[1] = 7; }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EffectCommand c = effectRequest(kCaster, 0, spells::kEffectHeal);
        addTarget(c, kCaster, 0, 20, 30);
        addTarget(c, kGuestUnit, 1, 22, 30);
        c.values = {40, 40};
        c.hpStamp = 0xFFFFFF;
        k.set(c);
        machines.services<testsupport::MachineServices>(host).sent.clear();
        const auto payload = spells::packEffectCommand(c);
        machines.asMachine(k.fromGuest ? guest : host, [&] {
            world::unitServices().sendCommand(spells::kEffectCommandCode, payload.data(), spells::kEffectCommandBytes, true);
        });
        machines.pumpAll();
        EXPECT_EQ(machines.services<testsupport::MachineServices>(host).sentCount(spells::kEffectCommandCode),
                  k.fromGuest ? 0 : 1);  // the host's own send of the refused bytes
        EXPECT_TRUE(resolved().empty());
        for (WorldMachine* m : {&host, &guest}) {
            EXPECT_EQ(hp(*m, kCaster), 50);
            EXPECT_EQ(hp(*m, kGuestUnit), 50);
        }
    }
    // A payload a byte short is not read at all.
    EffectCommand c = effectRequest(kCaster, 0, spells::kEffectHeal);
    addTarget(c, kCaster, 0, 20, 30);
    c.values[0] = 40;
    const auto payload = spells::packEffectCommand(c);
    machines.asMachine(host, [&] { spells::applyEffectCommand(payload.data(), spells::kEffectCommandBytes - 1, host.playerId); });
    EXPECT_TRUE(resolved().empty());
    EXPECT_EQ(hp(host, kCaster), 50);
}

// Sacrifices take only the caster's side's own objects.
TEST_F(EffectActions, ASacrificeTakesOnlyTheCastersOwnObjects) {
    unit(kCaster, 0, 20, 30);
    unit(kGuestUnit, 1, 22, 30);
    unit(2011, 1, 23, 30);
    for (int16_t action : {spells::kEffectSacrifice, spells::kEffectSacrificeOwn}) {
        SCOPED_TRACE(action);
        EffectCommand c = effectRequest(kGuestUnit, 1, action);
        addTarget(c, kCaster, 0, 20, 30);
        addTarget(c, 2011, 1, 23, 30);
        send(guest, c);
        for (WorldMachine* m : {&host, &guest}) {
            EXPECT_EQ(hp(*m, kCaster), 100);
            EXPECT_LE(hp(*m, 2011), 0);
        }
    }
}

// The host's results for the level tests (transforms) are 1 for a changed target and 0 for the
// others, whatever the first result was; the last death flag lies in targetX[0], which is never
// taken as a tile.
TEST_F(EffectActions, HostResultsReadTheParametersFirst) {
    unit(kCaster, 0, 20, 30);
    unit(kGuestUnit, 1, 22, 30);
    unit(2011, 1, 23, 30);
    for (int m = 0; m < machines.size(); ++m) machines[m].findUnit(2011)->stats.level = 5;
    EffectCommand c = effectRequest(kCaster, 0, spells::kEffectTransform);
    addTarget(c, kGuestUnit, 1, 22, 30);
    addTarget(c, 2011, 1, 23, 30);
    c.values[0] = 2;
    send(host, c);
    ASSERT_EQ(resolved().size(), 1u);
    EXPECT_EQ(resolved()[0].values[0], 1);
    EXPECT_EQ(resolved()[0].values[1], 0);
    EXPECT_EQ(machines.services<testsupport::MachineServices>(host).sentCount(546), 1);  // 2011 resisted
}

TEST_F(EffectActions, DeathFlagsOf24Targets) {
    unit(kCaster, 0, 20, 30);
    EffectCommand c = effectRequest(kCaster, 0, spells::kEffectDeath);
    for (int i = 0; i < 24; ++i) {
        unit(2020 + i, 1, 30 + i % 12, 30 + i / 12);
        addTarget(c, 2020 + i, 1, 30 + i % 12, 30 + i / 12);
    }
    c.values[0] = 3;
    c.targetVisual = rules::makeTypeCode("EZ99");
    rolls(host).script.assign(24, 1);
    send(host, c);
    ASSERT_EQ(resolved().size(), 1u);
    EXPECT_EQ(resolved()[0].targetX[0], 1);
    EXPECT_EQ(spells::deathFlag(resolved()[0], 23), 1);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(host.findUnit(2020 + i), nullptr) << i;
    const auto atTile = std::count_if(effects.visuals.begin(), effects.visuals.end(),
                                      [](const testsupport::VisualCall& v) { return v.objectId == -1; });
    EXPECT_EQ(atTile, 0);
    EXPECT_TRUE(machines.digestsAgree());
}

TEST_F(EffectActions, MorphNeedsATypeOfTheTable) {
    unit(kCaster, 0, 20, 30);
    unit(kGuestUnit, 1, 22, 30);
    for (int16_t kind : {-1, 21, 3}) {
        SCOPED_TRACE(kind);
        machines.services<testsupport::MachineServices>(host).sent.clear();
        EffectCommand c = effectRequest(kCaster, 0, spells::kEffectMorph);
        addTarget(c, kGuestUnit, 1, 22, 30);
        c.values[0] = kind;
        c.values[1] = 30;
        send(host, c);
        EXPECT_EQ(machines.services<testsupport::MachineServices>(host).sentCount(500), kind == 3 ? 1 : 0);
    }
}

// Fortifying a building sets its hit points from its maximum and the change, at least 1 and at
// most the cap.
TEST_F(EffectActions, FortifySettlesBetweenOneAndTheCap) {
    unit(kCaster, 0, 20, 30);
    struct Case {
        int16_t action;
        int change;
        int expected;
    } cases[] = {{45, 50, 350}, {45, 400, 500}, {46, 400, 700}, {46, 900, 900}, {45, -400, 1}};
    int32_t id = 20;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.change);
        building(++id, 0, 22, 30, 300, 300, 5);
        EffectCommand c = effectRequest(kCaster, 0, k.action);
        addTarget(c, id, 0, 22, 30);
        c.values[1] = static_cast<int16_t>(k.change);
        send(host, c);
        EXPECT_EQ(hp(host, id), k.expected);
        EXPECT_EQ(hp(guest, id), k.expected);
    }
}

// The drained building is entry roll - 1 of the list of hostile resource buildings, never one past
// it; it loses value0 from its third stock.
TEST_F(EffectActions, DrainStockPicksTheRolledEntry) {
    unit(kCaster, 0, 20, 30);
    const uint8_t active = game::playerActive(1);
    game::playerActive(1) = 1;
    building(2030, 1, 40, 40, 300, 300, 0, "BRGM");
    building(2031, 1, 44, 40, 300, 300, 0, "BRGM");
    for (int m = 0; m < machines.size(); ++m)
        for (int32_t id : {2030, 2031}) std::fill(std::begin(machines[m].findBuilding(id)->stats.resourceLeft), std::end(machines[m].findBuilding(id)->stats.resourceLeft), int16_t{10});
    for (int roll : {2, 1}) {
        SCOPED_TRACE(roll);
        rolls(host).script = {roll};
        EffectCommand c = effectRequest(kCaster, 0, spells::kEffectDrainStock);
        c.values[0] = 4;
        send(host, c);
        const int32_t picked = roll == 2 ? 2031 : 2030;
        ASSERT_EQ(resolved().back().targetCount, 1);
        EXPECT_EQ(resolved().back().targetIds[0], picked);
        for (WorldMachine* m : {&host, &guest}) EXPECT_EQ(m->findBuilding(picked)->stats.resourceLeft[2], 6) << m->name;
    }
    game::playerActive(1) = active;
}

// The host rolls the hit of the caster's missiles once; every machine's caster keeps that roll for
// the impacts of the missiles it shoots.
TEST_F(EffectActions, MissilesCarryTheHostsHitRoll) {
    unit(kCaster, 0, 20, 30);
    unit(kGuestUnit, 1, 22, 30);
    rolls(host).script = {73};
    EffectCommand c = effectRequest(kCaster, 0, spells::kEffectMissiles);
    c.radius = 4;
    c.sideFilter = 2;
    c.values[0] = 10;
    c.values[1] = 1;
    send(host, c);
    ASSERT_FALSE(resolved().empty());
    EXPECT_EQ(resolved().back().values[3], 73);
    for (WorldMachine* m : {&host, &guest}) EXPECT_EQ(m->findUnit(kCaster)->pendingStep.roll, 73) << m->name;
}

// A visual attached to a target that no timed effect keeps (a building) plays once.
TEST_F(EffectActions, AnAttachedVisualWithoutATimedEffectPlaysOnce) {
    unit(kCaster, 0, 20, 30);
    building(20, 1, 22, 30, 300, 300, 0);
    EffectCommand c = effectRequest(kCaster, 0, spells::kEffectAreaDamage);
    addTarget(c, 20, 1, 22, 30);
    c.values = {10, 2, 0};
    c.attachedVisual = rules::makeTypeCode("EZ44");
    send(host, c);
    ASSERT_FALSE(effects.visuals.empty());
    for (const auto& v : effects.visuals) {
        EXPECT_EQ(v.objectId, 20);
        EXPECT_FALSE(v.looping);
    }
    EXPECT_LT(hp(host, 20), 300);
    EXPECT_EQ(hp(host, 20), hp(guest, 20));
}

// A unit target takes the records as timed effects under the command's key, and its attached
// visual loops with them; clearing the effects (action 29) empties the list on every machine.
TEST_F(EffectActions, RecordsBecomeTimedEffectsThatActionTwentyNineClears) {
    unit(kCaster, 0, 20, 30);
    unit(kAlly, 0, 21, 30);
    EffectCommand c = effectRequest(kCaster, 0, spells::kEffectPlain);
    addTarget(c, kAlly, 0, 21, 30);
    c.spellKey = 42;
    c.recordCount = 2;
    c.records[0] = {3, 4, 0, 0, 0, 0};
    c.records[1] = {6, -2, 0, 0, 0, 0};
    c.duration = 9000;
    c.attachedVisual = rules::makeTypeCode("EZ44");
    send(host, c);
    for (WorldMachine* m : {&host, &guest}) {
        const world::TimedEffectList& list = m->findUnit(kAlly)->timedEffects;
        ASSERT_NE(world::findTimedEffectByKey(list, 42), nullptr) << m->name;
        EXPECT_EQ(world::strongestEffect(list, 3)->value(), 4);
        EXPECT_EQ(world::strongestEffect(list, 6)->value(), -2);
        EXPECT_EQ(list.head->expiry, static_cast<uint32_t>(machines.gameTime()) + 9000);
    }
    ASSERT_FALSE(effects.visuals.empty());
    EXPECT_TRUE(effects.visuals[0].looping);

    EffectCommand clear = effectRequest(kCaster, 0, spells::kEffectClearEffects);
    clear.radius = 2;
    clear.sideFilter = 1;
    send(host, clear);
    ASSERT_EQ(resolved().back().targetCount, 1);  // the caster has no effects: not a target
    for (WorldMachine* m : {&host, &guest}) EXPECT_TRUE(m->findUnit(kAlly)->timedEffects.empty()) << m->name;
    EXPECT_TRUE(machines.digestsAgree());
}

// The caster-less form shows its visual and sound at the point and nothing else; without a
// visual it does nothing, even with a sound.
TEST_F(EffectActions, TheCasterlessForm) {
    for (uint32_t visual : {rules::makeTypeCode("EZ19"), 0u}) {
        effects.visuals.clear();
        effects.sounds.clear();
        EffectCommand c = effectRequest(-1, 0, 0);
        c.casterVisual = visual;
        c.soundNumber = 7;
        c.pointX = 12;
        c.pointY = 13;
        send(host, c);
        EXPECT_EQ(effects.visuals.size(), visual ? 2u : 0u);  // on each machine
        const std::vector<std::string> sounds(visual ? 2 : 0, "STEZ07.wav");
        EXPECT_EQ(effects.sounds, sounds);
    }
}

// Illusions do not morph.
TEST_F(EffectActions, IllusionsDoNotMorph) {
    unit(kCaster, 0, 20, 30);
    unit(kGuestUnit, 1, 23, 30);
    for (const bool illusion : {false, true}) {
        SCOPED_TRACE(illusion);
        for (int m = 0; m < machines.size(); ++m) machines[m].findUnit(kGuestUnit)->illusion = illusion ? 1 : 0;
        machines.services<testsupport::MachineServices>(host).sent.clear();
        EffectCommand morph = effectRequest(kCaster, 0, spells::kEffectMorph);
        addTarget(morph, kGuestUnit, 1, 23, 30);
        morph.values[0] = 3;
        morph.values[1] = 30;
        send(host, morph);
        EXPECT_EQ(machines.services<testsupport::MachineServices>(host).sentCount(500), illusion ? 0 : 1);
    }
}

// The mana flow sets the world-wide regeneration percent on every machine until its time.
TEST_F(EffectActions, TheManaFlowHoldsTheRegenerationUntilItsTime) {
    unit(kCaster, 0, 20, 30);
    EffectCommand c = effectRequest(kCaster, 0, spells::kEffectManaFlow);
    c.values[0] = 0;
    c.duration = 5000;
    send(host, c);
    for (int m = 0; m < machines.size(); ++m) {
        machines.asMachine(machines[m], [&] {
            world::WorldState& w = *world::currentWorld();
            EXPECT_EQ(w.manaRegenPercent, 0);
            ASSERT_NE(w.manaRegenEnd, 0);
            w.expireManaRegen(w.manaRegenEnd - 1);
            EXPECT_EQ(w.manaRegenPercent, 0);
            w.expireManaRegen(w.manaRegenEnd);
            EXPECT_EQ(w.manaRegenPercent, 100);
            EXPECT_EQ(w.manaRegenEnd, 0);
        });
    }
}

// Day, night and rain: a fade under way drops the command on the host; rain that falls already
// is left as it is.
TEST_F(EffectActions, DaylightAndWeatherWaitForAFadeAndKeepFallingRain) {
    class WeatherPlay : public net::PlayServices {
    public:
        bool isDay() const override { return day; }
        bool dayNightFading() const override { return fading; }
        bool isPrecipitating() const override { return raining; }
        void beginNightfall(int) override { calls.push_back("nightfall"); }
        void beginDaybreak(int) override { calls.push_back("daybreak"); }
        void startLightRain() override { calls.push_back("light rain"); }
        void startMediumRain() override { calls.push_back("medium rain"); }
        void startLightStorm() override { calls.push_back("light storm"); }
        void stopPrecipitation() override { calls.push_back("stop"); }
        bool day = true, fading = false, raining = false;
        std::vector<std::string> calls;
    };
    struct Case {
        int16_t mode;
        bool day, fading, raining;
        std::vector<std::string> calls;  // on one machine
    };
    const Case cases[] = {
        {1, true, false, false, {"nightfall", "light rain"}},
        {1, true, false, true, {"nightfall"}},
        {4, false, false, false, {"medium rain", "light storm"}},
        {5, false, false, true, {"daybreak"}},
        {2, false, false, true, {"daybreak", "stop"}},
        {0, true, true, false, {}},
        {6, true, false, false, {}},
    };
    unit(kCaster, 0, 20, 30);
    WeatherPlay play;
    net::setPlayServices(&play);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        play.day = k.day;
        play.fading = k.fading;
        play.raining = k.raining;
        play.calls.clear();
        EffectCommand c = effectRequest(kCaster, 0, spells::kEffectDaylight);
        c.values[0] = k.mode;
        send(host, c);
        std::vector<std::string> both = k.calls;
        both.insert(both.end(), k.calls.begin(), k.calls.end());
        EXPECT_EQ(play.calls, both);
    }
    net::setPlayServices(nullptr);
}

}  // namespace
