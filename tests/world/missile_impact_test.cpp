// Missile strikes on one machine (the host): what a step strikes, the share of a strike that
// arrives through hardening, the splash rings, the breath's list of victims and its sound, the
// landing of the scatter missiles, and the shots and deaths that launch missiles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/revision.h"
#include "core/settings.h"
#include "impact_support.h"
#include "platform/clock.h"
#include "rules/combat_rule.h"
#include "rules/research.h"
#include "unit_test_support.h"
#include "world/building.h"
#include "world/figures/figure_map.h"
#include "world/figures/missile.h"
#include "world/game_services.h"
#include "world/object_pool.h"

namespace {

using namespace world;
using rules::makeTypeCode;

// Unit services that also keep the sounds played at tiles.
class SoundServices : public testsupport::FakeUnitServices {
public:
    void playSoundAt(const char* name, int, int) override { sounds.push_back(name); }
    std::vector<std::string> sounds;
};

// A building whose struck hit points the test reads.
class StruckBuilding : public Building {
public:
    using Building::Building;
    void setHitPoints(int16_t value, GameObject*, int) override { stats.hp = value; }
};

class MissileImpactTest : public testsupport::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        openMap(40, 40);
        setUnitServices(&sounds);
        setFigureServices(&figures);
        setBreathSounds(&breath);
        platform::setClock(&clock);
        savedCombatSounds = core::preferences().combatSounds;
        core::preferences().combatSounds = 1;
    }
    void TearDown() override {
        core::preferences().combatSounds = savedCombatSounds;
        core::setRevision(core::RevisionId::Current);
        rules::researchState().switches[rules::kSwitchPHUN][0] = 0;
        setFigureMap(nullptr);
        platform::setClock(nullptr);
        setBreathSounds(nullptr);
        setFigureServices(nullptr);
        buildings.clear();
        UnitTest::TearDown();
    }

    // A unit of a side standing on a tile, marked on its layer (1 for a flier).
    Unit& standing(int x, int y, int16_t side = 1, const char* code = "AFOO", int layer = 0) {
        UnitStats stats;
        stats.hitPoints = stats.maxHitPoints = 200;
        Unit& u = placeUnit(striker(code), x, y, side, stats);
        grid().markUnitFootprint(u, x, y, 1, 1, layer);
        return u;
    }
    StruckBuilding& buildingOn(int x, int y, int16_t side = 1) {
        buildings.push_back(std::make_unique<StruckBuilding>(*world_));
        StruckBuilding& b = *buildings.back();
        b.kind = kBuilding;
        b.side = side;
        b.stats.hp = 200;
        b.figure = pool().spawnBuildingFigure();
        b.figure->owner = &b;
        b.figure->tileX = static_cast<int16_t>(x);
        b.figure->tileY = static_cast<int16_t>(y);
        grid().markBuildingCell(b, x, y);
        return b;
    }
    // A missile of a code shot by a unit (or by nobody), with its flags and damage.
    Missile& missile(const char* code, Unit* shooter, uint32_t flags, int strength, int kind) {
        missiles.push_back(std::make_unique<Missile>());
        Missile& m = *missiles.back();
        m.code = m.missileCode = makeTypeCode(code);
        m.source = shooter ? shooter->figure : nullptr;
        m.sourceSide = shooter ? shooter->side : -1;
        m.flags = flags;
        m.setMissileStrength(kind, strength);
        return m;
    }
    // One step per tile along row y from x0 to x1 (either way), at an elevation.
    static void pathAlong(Missile& m, int x0, int x1, int y, int elevation = 0) {
        const int dir = x1 >= x0 ? 1 : -1;
        m.stepCount = static_cast<int16_t>((x1 - x0) * dir + 1);
        for (int i = 0; i < m.stepCount; ++i) {
            MissileStep& s = m.path[i];
            s.tileX = static_cast<int16_t>(x0 + i * dir);
            s.tileY = static_cast<int16_t>(y);
            s.pixelX = s.tileX * kTileWidth + 16;
            s.pixelY = s.tileY * kTileHeight + 12;
            s.elevation = static_cast<uint8_t>(elevation);
        }
        m.targetTileX = static_cast<int16_t>(x1);
        m.targetTileY = static_cast<int16_t>(y);
    }
    // Runs the strike test at every step until the flight ends; answers the last step flown.
    static int fly(Missile& m) {
        int step = 0;
        for (m.currentStep = 0; m.currentStep < m.stepCount; ++m.currentStep) {
            step = m.currentStep;
            missileStrikes(m);
        }
        return step;
    }

    SoundServices sounds;
    testsupport::ImpactFigureServices figures;
    BreathSounds breath;
    platform::ManualClock clock{100000};
    uint8_t savedCombatSounds = 0;
    std::vector<std::unique_ptr<Missile>> missiles;
    std::vector<std::unique_ptr<StruckBuilding>> buildings;
};

// The share of a strike that arrives: hardened targets take a sixteenth of a piercing or flaming
// strike, at least 1 (piercing) or 2 (flaming), unless the shooter's side holds "PHUN".
TEST_F(MissileImpactTest, HardenedTargetsTakeASixteenth) {
    struct Case {
        const char* what;
        const char* target;  // a unit code, or "building"
        const char* sprite;
        int kind, strength;
        bool phun;
        int damage;
    } cases[] = {
        {"arrow-proof, piercing 80", "AADU", "EMA0", 0, 80, false, 5},
        {"arrow-proof, flaming 21", "AADU", "EMA2", 11, 14, false, 2},
        {"arrow-proof, piercing 10", "AADU", "EMA0", 0, 10, false, 1},
        {"arrow-proof, shooter holds PHUN", "AADU", "EMA0", 0, 80, true, 80},
        {"arrow-proof, fire is not hardened against", "AADU", "EMF0", 3, 80, false, 80},
        {"plain unit", "AFOO", "EMA0", 0, 80, false, 80},
        {"building, hardened sprite", "building", "EMA0", 0, 80, false, 5},
        {"building, other sprite", "building", "EMC0", 0, 80, false, 80},
    };
    Unit& shooter = standing(5, 20, 0);
    int x = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rules::researchState().switches[rules::kSwitchPHUN][0] = c.phun;
        GameObject& target = std::string(c.target) == "building" ? static_cast<GameObject&>(buildingOn(x, 10))
                                                                 : standing(x, 10, 1, c.target);
        Missile& m = missile(c.sprite, &shooter, 0, c.strength, c.kind);
        missileHit(m, target, true, false, false);
        EXPECT_EQ(target.hitPoints(), 200 - c.damage);
        missileHit(m, target, true, false, false);  // the object struck last is not struck again
        EXPECT_EQ(target.hitPoints(), 200 - c.damage);
        x += 2;
    }
}

// A splash strikes its target with the full strength, the first ring with three quarters and the
// second ring with three quarters of that; the corners and the missile's own side are spared.
TEST_F(MissileImpactTest, SplashRingsTakeThreeQuartersEach) {
    Unit& shooter = standing(30, 10, 0);
    Unit& target = standing(10, 10);
    Unit& first = standing(9, 11);
    Unit& second = standing(8, 9);
    Unit& corner = standing(12, 12);
    Unit& own = standing(9, 10, 0);
    Missile& m = missile("EMC1", &shooter, 0x510, 100, rules::kMagic);
    pathAlong(m, 15, 5, 10);  // from the east: each unit is found on its own tile
    EXPECT_EQ(fly(m), 5);
    EXPECT_EQ(m.stepCount, 5);
    EXPECT_EQ(target.hitPoints(), 100);
    EXPECT_EQ(first.hitPoints(), 125);
    EXPECT_EQ(second.hitPoints(), 144);
    EXPECT_EQ(corner.hitPoints(), 200);
    EXPECT_EQ(own.hitPoints(), 200);
    EXPECT_EQ(m.strength, 56);
    EXPECT_EQ(figures.countPointEffects("EMX1"), 1);
}

// Which units a flight strikes and where it ends.
TEST_F(MissileImpactTest, FlightsStrikeAndEnd) {
    struct Case {
        const char* what;
        uint32_t flags;
        int elevation;
        int endStep;               // the step the flight ends at (the last when it flies on)
        int hit[3];                // the three ground units' hit points afterwards
        int flierHit;              // the flier's
    } cases[] = {
        {"flies on through three", 0x200 | 0x800, 0, 9, {190, 190, 190}, 200},
        {"stops at the first", 0x800, 0, 2, {190, 200, 200}, 200},
        {"high over the ground to the flier", 0x1000, 3, 7, {200, 200, 200}, 190},
    };
    Unit& shooter = standing(30, 10, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Unit* ground[3] = {&standing(12, 10), &standing(10, 10), &standing(8, 10)};
        Unit& flier = standing(7, 10, 1, "AFLY", 1);
        flier.kindFlags = 1u << 21;
        Missile& m = missile("EMA3", &shooter, c.flags, 10, rules::kMagic);
        pathAlong(m, 14, 5, 10, c.elevation);
        EXPECT_EQ(fly(m), c.endStep);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(ground[i]->hitPoints(), c.hit[i]) << i;
        EXPECT_EQ(flier.hitPoints(), c.flierHit);
        grid().clearUnitFootprint(flier, 7, 10, 1, 1, 1);
        for (Unit* u : ground) grid().clearUnitFootprint(*u, u->tileX(), 10, 1, 1, 0);
    }
}

TEST_F(MissileImpactTest, ImpassableTerrainEndsAGroundFlight) {
    grid().cellAt(8, 10, 0)->terrainKind = 9;
    Missile& m = missile("EMA0", nullptr, 0x800, 10, 0);
    pathAlong(m, 12, 4, 10);
    EXPECT_EQ(fly(m), 4);
    EXPECT_EQ(m.stepCount, 4);
    ASSERT_EQ(figures.countPointEffects("EMX0"), 1);
    EXPECT_EQ(figures.pointEffects[0].tileX, 8);
}

// A breath strikes the objects at the target tile and around it, a list of at most eight: allied
// objects take their places without being struck, and a full list ends the breath.
TEST_F(MissileImpactTest, BreathStrikesAtMostEight) {
    struct Case {
        const char* what;
        bool allyInFirstCell;
        int struck;
    } cases[] = {{"eight enemies", false, 8}, {"an ally takes a place", true, 7}};
    Unit& dragon = standing(4, 10, 0, "ADRA");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Unit*> all{&standing(10, 10)};
        for (const auto& o : kDirectionOffsets)
            all.push_back(&standing(10 + o[0], 10 + o[1], all.size() == 1 && c.allyInFirstCell ? 0 : 1));
        all.push_back(&standing(9, 8));  // the second ring
        Missile& m = missile("EMF1", &dragon, 0x21, 100, rules::kMagic);
        m.sourceTileX = 4;
        m.sourceTileY = 10;
        m.targetTileX = m.targetTileY = 10;
        breathImpact(m, 10, 10);
        int struck = 0;
        for (Unit* u : all) struck += u->hitPoints() < 200;
        EXPECT_EQ(struck, c.struck);
        EXPECT_EQ(all[0]->hitPoints(), 100);
        EXPECT_EQ(all[2]->hitPoints(), 125);
        EXPECT_EQ(all[8]->hitPoints(), 200);  // the last cell of the first ring: no place left
        EXPECT_EQ(all[1]->hitPoints(), c.allyInFirstCell ? 200 : 125);
        for (Unit* u : all) grid().clearUnitFootprint(*u, u->tileX(), u->tileY(), 1, 1, 0);
    }
    ASSERT_FALSE(figures.objectEffects.empty());
    EXPECT_EQ(figures.objectEffects[0].second, makeTypeCode("EF01"));
    EXPECT_FALSE(figures.decals.empty());
}

// Breath sounds play at most once in 3000 ms, whoever breathes, and alternate.
TEST_F(MissileImpactTest, TwoBreathsWithinThreeSecondsMakeOneSound) {
    Missile& m = missile("EMF2", nullptr, 0x21, 0, 0);
    for (uint32_t gap : {0u, 2999u, 1u, 1u}) {
        clock.advance(gap);
        breathImpact(m, 10, 10);
    }
    EXPECT_EQ(sounds.sounds, (std::vector<std::string>{"DragonBreath0.wav", "DragonBreath1.wav"}));
}

TEST_F(MissileImpactTest, BreathSetUpFacesItsTarget) {
    Missile& m = missile("EMF2", nullptr, 0x21, 0, 0);
    m.sourceTileX = m.sourceTileY = 10;
    m.targetTileX = 13;
    m.targetTileY = 13;
    breathSetup(m);
    EXPECT_EQ(m.breathDirection, 3);
    EXPECT_EQ(m.breathEffect, makeTypeCode("EIB3"));
    EXPECT_EQ(m.breathMirrored, 0);
    ASSERT_EQ(figures.lights.size(), 1u);
    EXPECT_EQ(figures.lights[0][2], 1);
}

// A scatter missile landing at (x, y) hurts every army or building figure in the columns
// x - 4 to x + 4 and the eight rows from y - 4 (cut to the map), of every side.
TEST_F(MissileImpactTest, ScatterLandingHurtsItsSquare) {
    struct Case {
        const char* what;
        int mapHeight, x, y;
        std::vector<std::pair<int, int>> hurt, spared;
    } cases[] = {
        {"near the left edge", 40, 2, 10, {{0, 6}, {8, 13}, {2, 10}}, {{9, 10}, {2, 14}, {2, 5}}},
        {"at the bottom of the largest map", 256, 5, 254, {{5, 255}, {1, 250}}, {{5, 249}, {10, 252}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openMap(20, c.mapHeight);
        figures.height = c.mapHeight;
        FigureMap map;
        map.initFigureMap(c.mapHeight);
        setFigureMap(&map);
        std::vector<Unit*> hurt, spared;
        for (const auto& [x, y] : c.hurt) hurt.push_back(&standing(x, y, static_cast<int16_t>(hurt.size() % 2)));
        for (const auto& [x, y] : c.spared) spared.push_back(&standing(x, y));
        for (Unit* u : hurt) map.insertFigureInRow(u->figure);
        for (Unit* u : spared) map.insertFigureInRow(u->figure);
        Missile& m = missile("EMTF", nullptr, 0x110, 0, 0);
        m.atTile = 1;
        m.targetTileX = static_cast<int16_t>(c.x);
        m.targetTileY = static_cast<int16_t>(c.y);
        scatterArrival(m);
        for (Unit* u : hurt) EXPECT_EQ(u->hitPoints(), 50) << u->tileX() << "," << u->tileY();
        for (Unit* u : spared) EXPECT_EQ(u->hitPoints(), 200) << u->tileX() << "," << u->tileY();
        for (Unit* u : hurt) map.removeFigureFromRow(u->figure);
        for (Unit* u : spared) map.removeFigureFromRow(u->figure);
        setFigureMap(nullptr);
    }
    EXPECT_EQ(figures.countPointEffects("EZ06"), 2);
    EXPECT_EQ(sounds.sounds.front(), "STEZ47.wav");
}

// A lightning bolt strikes the object at its last step whatever the alliances; a crystallizing
// bolt reports the kill before the hit points, a draining one its drain after them.
TEST_F(MissileImpactTest, LightningStrikesTheEndOfItsBolt) {
    struct Case {
        const char* what;
        uint8_t crit;
        int strength;
        int hitPoints;
        std::vector<uint16_t> sent;
    } cases[] = {
        {"crystallizing, lethal", 5, 300, 0, {532, 312}},
        {"draining", 9, 10, 190, {312, 543}},
        {"crystallizing, not lethal", 5, 10, 190, {312}},
    };
    Unit& mage = standing(5, 10, 0);
    setAllianceForTest(0, 1, true);
    setAllianceForTest(1, 0, true);
    int y = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Unit& target = standing(12, y);
        Missile& m = missile("EMM2", &mage, 0x2021, c.strength, rules::kMagic);
        pathAlong(m, 6, 12, y);
        m.critKind = c.crit;
        m.critValue = 3;
        sounds.sent.clear();
        lightningStrike(m);
        EXPECT_EQ(target.hitPoints(), c.hitPoints);
        std::vector<uint16_t> sent;
        for (const auto& command : sounds.sent)
            if (command.first != 518) sent.push_back(command.first);
        EXPECT_EQ(sent, c.sent);
        y += 2;
    }
    EXPECT_EQ(figures.countPointEffects("EMX0"), 3);
}

// The missile of a shooter that has died strikes nothing, though its impact still sounds; one
// launched at a tile strikes without a shooter.
TEST_F(MissileImpactTest, OnlyMissilesOfTheLivingOrLaunchedAtATileStrike) {
    Unit& archer = standing(5, 10, 0);
    Unit& target = standing(12, 10);
    archer.lifeState = kLifeDead;
    Missile& late = missile("EMA0", &archer, 0, 30, rules::kMagic);
    missileHit(late, target, true, false, false);
    EXPECT_EQ(target.hitPoints(), 200);
    EXPECT_EQ(figures.worldSounds.size(), 1u);
    Missile& atTile = missile("EMA0", nullptr, 0, 30, rules::kMagic);
    atTile.atTile = 1;
    missileHit(atTile, target, false, false, false);
    EXPECT_EQ(target.hitPoints(), 170);
}

// The impact sound by the missile's code and the target's kind; in the earlier revision "EMI0"
// makes none.
TEST_F(MissileImpactTest, ImpactSounds) {
    struct Case {
        const char* code;
        bool earlier;
        int sound;  // -1: none
    } cases[] = {{"EMI0", false, 4}, {"EMI0", true, -1}, {"EMA2", false, 0}, {"AOSX", false, 36}, {"EMAP", false, -1}};
    Unit& shooter = standing(5, 20, 0);
    int x = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        core::setRevision(c.earlier ? core::RevisionId::Earlier : core::RevisionId::Current);
        figures.worldSounds.clear();
        Missile& m = missile(c.code, &shooter, 0, 10, 0);
        missileHit(m, standing(x++, 10), true, false, false);
        if (c.sound < 0) {
            EXPECT_TRUE(figures.worldSounds.empty());
        } else {
            ASSERT_EQ(figures.worldSounds.size(), 1u);
            EXPECT_EQ(figures.worldSounds[0][0], c.sound);
        }
    }
}

// A shot at range launches a missile of the shooter's code; a herder with a carried creature
// throws it instead. A summoned unit's death scatters its effect missiles onto the map.
TEST_F(MissileImpactTest, ShotsAndDeathsLaunchMissiles) {
    Unit& target = standing(20, 10);
    Unit& herder = standing(14, 10, 0, "ASCA");
    herder.carriedCount = 2;
    herder.pendingStep.kind = kStepAct;
    herder.pendingStep.damage = 7;
    herder.pendingStep.damageKind = rules::kCrushing;
    herder.pendingStep.range = 6;
    herder.pendingStep.targetId = static_cast<int16_t>(target.id);
    herder.pendingStep.targetSide = target.side;
    herder.shoot(kFigureAttack);
    ASSERT_EQ(pool().missiles.used(), 1);
    const Missile& thrown = *pool().missiles.slot(0);
    EXPECT_EQ(thrown.missileCode, makeTypeCode("ACCO"));
    EXPECT_EQ(thrown.strength, 21);
    EXPECT_EQ(thrown.damageKind, rules::kCrushing);
    EXPECT_EQ(herder.carriedCount, 1);
    EXPECT_EQ(target.hitPoints(), 200);  // nothing is struck before the missile lands
    pool().releaseByType(pool().missiles.slot(0));

    Unit& summoned = standing(3, 3, 1, "AFOO");
    summoned.summoned = 1;
    summoned.unitDies(nullptr, -1);
    // Of the ten points around (3, 3) three lie on the map: (10, 7), (5, 11) and (7, 0).
    std::vector<std::array<int, 3>> landings;
    for (int i = 0; i < pool().missiles.capacity(); ++i) {
        if (!pool().missiles.slotInUse(i)) continue;
        const Missile& m = *pool().missiles.slot(i);
        EXPECT_EQ(m.missileCode, makeTypeCode("EMTF"));
        EXPECT_EQ(m.atTile, 1);
        landings.push_back({m.maxRange, m.sourceTileX, m.sourceTileY});
    }
    EXPECT_EQ(landings, (std::vector<std::array<int, 3>>{{0, 3, 3}, {1, 3, 3}, {2, 3, 3}}));
}

}  // namespace
