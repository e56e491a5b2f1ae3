// The command card's building buttons: the spawns (army room, payment, the waits), the waits of
// the rate-limited buttons across the clock's wrap, cancelling work, the daylight spells, the
// building powers, the exchange rate, the production lists and the gatherers, the idle worker and
// the availability tests.
#include "building_card_fixture.h"

#include <functional>
#include <string>

#include "core/revision.h"
#include "datakit/cfg_table_writer.h"
#include "net/creation_commands.h"
#include "platform/files.h"
#include "rules/building_config.h"
#include "rules/hero_skills.h"
#include "rules/side_hero_record.h"
#include "support/temp_folder.h"
#include "world/build_options.h"
#include "world/building_services.h"

namespace testsupport {
namespace {

using rules::makeTypeCode;

constexpr uint16_t kSpawnCode = 250;
constexpr uint16_t kPayCode = 510;

// A payload that does not unpack fails the test and yields the request as far as it was filled.
// The trailing byte is checked by the callers straight from the payload.
world::SpawnUnitRequest spawnOf(const std::vector<uint8_t>& payload) {
    world::SpawnUnitRequest r;
    EXPECT_TRUE(net::unpackSpawnUnit(payload.data(), static_cast<uint32_t>(payload.size()), r));
    return r;
}

// ---- the spawns

struct GroupSpawnCase {
    const char* name;
    int limit, size;
    int16_t word0;
    // The smaller of limit - size and ten, or 0 when the press is refused or there is no room.
    int units;
    int refusals;
};

TEST_F(BuildingCardTest, ABBXSpawnFollowsTheArmyRoomAndPaysFromResourceWord0) {
    world::Building& post = selectedSite("BATC");
    // The exit tile is asked of the building itself, so the expected position does not depend on
    // its size or place.
    int exitX = 0, exitY = 0;
    post.exitTile(exitX, exitY);
    const GroupSpawnCase cases[] = {
        {"seven below the limit", 20, 13, 1000, 7, 0},
        {"at most ten", 40, 10, 1000, 10, 0},
        {"at the limit", 20, 20, 1000, 0, 0},
        // The room is negative here: nothing is paid (a negative payment would be a gift).
        {"over the limit", 20, 27, 1000, 0, 0},
        {"short of resource word 0", 20, 13, 174, 0, 1},
    };
    for (const GroupSpawnCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock stands still between cases, so without this the wait begun by one case would
        // swallow the press of the next.
        ui::resetBuildingCardTimers();
        clearRecords();
        setRoom(c.limit, c.size);
        // The other three words are well filled, so neither a refusal nor a payment can be put
        // down to them.
        setStock(c.word0, 500, 500, 500);
        ui::spawnABBX(0);
        const auto spawns = sentOf(kSpawnCode);
        // With 20 - 13 = 7 places the price is 7 * 25 = 175. A stock of 174 raises nobody: the
        // group is refused as a whole, not cut down to the six it could pay for.
        ASSERT_EQ(static_cast<int>(spawns.size()), c.units);
        for (const auto& p : spawns) {
            const world::SpawnUnitRequest r = spawnOf(p);
            EXPECT_EQ(r.code, makeTypeCode("ABBX"));
            // The press leaves the id open; the host hands it out.
            EXPECT_EQ(r.id, -1);
            EXPECT_EQ(r.side, 0);
            EXPECT_EQ(std::pair(int{r.x}, int{r.y}), std::pair(exitX, exitY));
            // Group spawns end in 0, the single spawns tested further down end in 1.
            EXPECT_EQ(p.back(), 0);
        }
        // Each spawn went to the host, and nothing else did: the payment is sent to all.
        EXPECT_EQ(host.toHost.size(), spawns.size());
        const auto paid = payments();
        if (c.units > 0) {
            ASSERT_EQ(paid.size(), 1u);
            // One payment covers the whole group: 175 for seven units, 250 for ten.
            EXPECT_EQ(paid[0], (std::array<int, 4>{25 * c.units, 0, 0, 0}));
            // Resource word 0 at payload offset 2.
            const auto raw = sentOf(kPayCode)[0];
            // Reads the bytes directly, low byte first, so the check does not lean on the order
            // that payments assumes. For seven units they are 175 and 0.
            EXPECT_EQ(raw[2] | raw[3] << 8, 25 * c.units);
        } else {
            EXPECT_TRUE(paid.empty());
        }
        // Event 17 is the refusal for resource word 0 and 20 the one for word 2. A full army
        // announces neither.
        EXPECT_EQ(announced(17), c.refusals);
        EXPECT_EQ(announced(20), 0);
    }
}

TEST_F(BuildingCardTest, ASpawnPressWithoutRoomStartsNoWait) {
    selectedSite("BPDU");
    setStock(1000, 0, 0, 0);
    setRoom(20, 20);
    ui::spawnABBX(0);
    EXPECT_TRUE(sentOf(kSpawnCode).empty());
    // The clock has not moved since the press without room, so the seven units below prove that no
    // wait was running.
    setRoom(20, 13);
    ui::spawnABBX(0);
    EXPECT_EQ(sentOf(kSpawnCode).size(), 7u);

    // The same for the single spawns.
    clearRecords();
    game::playerRace(0) = 10;
    // Placed ten columns away from the first building, which still stands.
    selectedSite("BPAH", 30, 20);
    setStock(0, 0, 1000, 0);
    setRoom(20, 20);
    ui::spawnAUKX(0);
    // A single free place is enough, and again no time has passed since the press that found none.
    setRoom(20, 19);
    ui::spawnAUKX(0);
    const auto spawns = sentOf(kSpawnCode);
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawnOf(spawns[0]).code, makeTypeCode("AUKX"));
    EXPECT_EQ(spawns[0].back(), 1);
    EXPECT_EQ(payments(), (std::vector<std::array<int, 4>>{{0, 0, 125, 0}}));
}

TEST_F(BuildingCardTest, SingleSpawnsPayFromResourceWord2AndMarkTheirUnits) {
    struct Case {
        const char* building;
        // The handlers take an integer argument; the tests pass 0 throughout.
        void (*press)(int);
        const char* unit;
        int price;
    };
    const Case cases[] = {{"BPAH", ui::spawnAUKX, "AUKX", 125}, {"BPAH", ui::spawnAUXX, "AUXX", 250},
                          {"BPDC", ui::spawnAADU, "AADU", 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        ui::resetBuildingCardTimers();
        clearRecords();
        selectedSite(c.building);
        // One short in word 2 while the others hold 5000: a price of 125 is refused at 124, and
        // the other words cannot make up the difference.
        setStock(5000, 5000, static_cast<int16_t>(c.price - 1), 5000);
        c.press(0);
        EXPECT_TRUE(sentOf(kSpawnCode).empty());
        EXPECT_EQ(announced(20), 1);
        // The refused press has started a wait too, and the clock does not move, so the timers
        // must be cleared before the second press.
        ui::resetBuildingCardTimers();
        // Exactly the price and nothing else, so a stock equal to the price must be accepted.
        setStock(0, 0, static_cast<int16_t>(c.price), 0);
        c.press(0);
        const auto spawns = sentOf(kSpawnCode);
        ASSERT_EQ(spawns.size(), 1u);
        EXPECT_EQ(spawnOf(spawns[0]).code, makeTypeCode(c.unit));
        EXPECT_EQ(spawns[0].back(), 1);
        EXPECT_EQ(payments(), (std::vector<std::array<int, 4>>{{0, 0, c.price, 0}}));
    }
}

// ---- the waits

struct WaitCase {
    const char* name;
    const char* building;
    int race;
    void (*press)(int);
    // Milliseconds after a counted press during which further presses are ignored; a press exactly
    // this much later counts again.
    uint32_t gap;
    // The event announced when the stock is short: 17 where the price is in resource word 0, 20
    // where it is in word 2.
    int refusal;
};

// One press is one payment; a press inside the wait is ignored without the refusal, also when
// the press that started the wait was refused; the wait is measured across the clock's wrap.
TEST_F(BuildingCardTest, APressInsideTheWaitIsIgnoredWithoutRefusal) {
    const WaitCase cases[] = {
        {"ABBX spawn", "BATC", 0, ui::spawnABBX, 3000, 17},
        {"AVBX spawn", "BAS1", 0, ui::spawnAVBX, 3000, 17},
        {"AUXX spawn", "BPAH", 10, ui::spawnAUXX, 1000, 20},
        {"stock depletion", "BKR2", 14, ui::buttonBKRAbility, 1000, 20},
        {"scattered missiles", "BKL1", 13, ui::buttonBKLAbility, 1000, 17},
        {"raised corpses", "BPSS", 0, ui::buttonBPSSAbility, 1000, 20},
        {"lightning power", "BPCA", 0, ui::buttonBPCAAbility, 1000, 20},
        {"the cheap power", "BPHE", 6, ui::buttonBPHAbility, 1000, 20},
    };
    // The second start lies 401 ms before the 32-bit counter returns to 0. With a gap of 1000, the
    // press after 999 ms happens at 598, a smaller number than the start, yet it must still count
    // as inside the wait.
    const uint32_t starts[] = {100000, 0xFFFFFFFFu - 400};
    for (const WaitCase& c : cases) {
        for (const uint32_t start : starts) {
            SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(start));
            ui::resetBuildingCardTimers();
            clearRecords();
            // Moves the clock forward to the start. A run across the wrap ends at a small value,
            // 8599 for a gap of 3000, so the next case again has only to go forward to 100000.
            clock.advance(start - clock.milliseconds());
            game::playerRace(0) = static_cast<int16_t>(c.race);
            selectedSite(c.building);
            // Twenty free places mean ten units per ABBX press, still a single payment, so the
            // counts below hold for spawns and powers alike.
            setRoom(20, 0);
            setStock(3000, 3000, 3000, 3000);
            c.press(0);
            EXPECT_EQ(payments().size(), 1u);
            // The last millisecond inside the wait.
            clock.advance(c.gap - 1);
            c.press(0);
            EXPECT_EQ(payments().size(), 1u);
            // Now exactly the gap has passed since the first press, which is enough.
            clock.advance(1);
            c.press(0);
            EXPECT_EQ(payments().size(), 2u);

            // A refused press starts the wait too.
            clock.advance(c.gap);
            setStock(0, 0, 0, 0);
            c.press(0);
            EXPECT_EQ(announced(c.refusal), 1);
            // The stock is full again, so only the wait can hold back the next press.
            setStock(3000, 3000, 3000, 3000);
            clock.advance(c.gap - 1);
            c.press(0);
            EXPECT_EQ(payments().size(), 2u);
            // Counts all events, not just the refusal: neither the presses inside a wait nor the
            // paid ones announced anything.
            EXPECT_EQ(audio::announcementsMade().size(), 1u);
            clock.advance(1);
            c.press(0);
            EXPECT_EQ(payments().size(), 3u);
        }
    }
}

// ---- cancelling work

TEST_F(BuildingCardTest, CancelReleasesTheBuilderOfASiteAndStopsTheProductionOfAFinishedBuilding) {
    world::Building& b = selectedSite("BHBA");
    world::Unit& worker = soldier(22, 22, 0, 10, "AABX");
    b.underConstruction = 1;
    b.builder = &worker;
    // Production is set beside the builder to show that cancelling a site leaves it alone.
    b.stats.production = makeTypeCode("AKNX");
    ui::cancelBuildingWork(0);
    const auto left = sentOf(world::kCmdConstructionLeave);
    ASSERT_EQ(left.size(), 1u);
    // The command begins with the site's id as a 32-bit integer.
    platform::ByteReader in(left[0].data(), left[0].size());
    EXPECT_EQ(in.i32(), b.id);
    EXPECT_EQ(b.stats.production, makeTypeCode("AKNX"));
    // Checked once, before the second part, because clearRecords does not reset the click count.
    EXPECT_EQ(play.clicks, 1);
    EXPECT_EQ(play.panelModeFromSelection, 1);
    EXPECT_TRUE(cardRebuilt());

    clearRecords();
    b.underConstruction = 0;
    // A conversion and a production are both pending on the finished building, and one press has
    // to end both.
    b.converting = 1;
    ui::cancelBuildingWork(0);
    EXPECT_TRUE(sentOf(world::kCmdConstructionLeave).empty());
    // Code 0 stands for nothing in production.
    EXPECT_EQ(b.stats.production, 0u);
    EXPECT_EQ(b.converting, 0);
}

TEST_F(BuildingCardTest, TheBuilderButtonSelectsTheBuilderOnlyWhileTheSiteStands) {
    world::Building& b = selectedSite("BHBA");
    world::Unit& worker = soldier(22, 22, 0, 10, "AABX");
    // The pointer to the builder is set while the building is finished, so the first press shows
    // that the pointer alone does not move the selection.
    b.builder = &worker;
    ui::selectBuilder(0);
    EXPECT_EQ(registry().firstObject(), &b);
    b.underConstruction = 1;
    ui::selectBuilder(0);
    EXPECT_EQ(registry().firstObject(), &worker);
    // The worker replaces the building in the selection instead of joining it.
    EXPECT_EQ(registry().countObjects(), 1);
}

// ---- the daylight spells

TEST_F(BuildingCardTest, DaylightSpellsPayAndSendTheirWeatherMode) {
    struct Case {
        const char* name;
        void (*press)(int);
        int price;
        bool raining;
        bool day;
        // Expected in values[0]. The first spell sends 0; the second looks at the rain, 2 when dry
        // and 3 when raining; the third looks at the daylight, 4 by night and 5 by day.
        int mode;
    };
    // The rain, once started, keeps falling: the raining case comes last.
    const Case cases[] = {
        {"nightfall", ui::castDaylightChangeA, 40, false, true, 0},
        {"storm by night", ui::castDaylightChangeC, 80, false, false, 4},
        {"storm by day", ui::castDaylightChangeC, 80, false, true, 5},
        {"daybreak, dry", ui::castDaylightChangeB, 100, false, true, 2},
        {"daybreak in the rain", ui::castDaylightChangeB, 100, true, true, 3},
    };
    world::Building& b = selectedSite("BKU2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearRecords();
        // clearRecords leaves the play records alone, so the clicks and panel modes of the
        // previous case are dropped here.
        play.clicks = 0;
        play.panelModes.clear();
        play.day = c.day;
        if (c.raining) effects_.weather().startLightRain();
        ASSERT_EQ(effects_.weather().isPrecipitating(), c.raining);
        // One short in word 2, with the other words full. The refused press must send neither an
        // effect nor a payment.
        setStock(1000, 1000, static_cast<int16_t>(c.price - 1), 1000);
        c.press(0);
        EXPECT_TRUE(effects().empty());
        EXPECT_TRUE(payments().empty());
        EXPECT_EQ(announced(20), 1);

        setStock(0, 0, static_cast<int16_t>(c.price), 0);
        // Pressed at the same clock time as the refused press, with no timer cleared: these spells
        // keep no wait.
        c.press(0);
        EXPECT_EQ(payments(), (std::vector<std::array<int, 4>>{{0, 0, c.price, 0}}));
        const auto sent = effects();
        ASSERT_EQ(sent.size(), 1u);
        const spells::EffectCommand& e = sent[0];
        EXPECT_EQ(e.casterId, b.id);
        EXPECT_EQ(e.casterSide, 0);
        EXPECT_TRUE(e.isRequest());
        EXPECT_EQ(e.radius, 0);
        EXPECT_EQ(e.action, 4);
        EXPECT_EQ(e.values[0], c.mode);
        EXPECT_EQ(e.casterVisual, makeTypeCode("EZ19"));
        // The effect goes to the host; the payment is sent to all and does not show up here.
        EXPECT_EQ(host.toHost.back(), spells::kEffectCommandCode);
        // One click for the two presses, so the refused one made none.
        EXPECT_EQ(play.clicks, 1);
        EXPECT_EQ(play.panelModes, std::vector<int>{5});
    }
}

// ---- the building powers

TEST_F(BuildingCardTest, BuildingPowersPayAndRunTheirRoutine) {
    struct Case {
        const char* name;
        const char* building;
        int race;
        // Empty where the power needs no upgrade.
        const char* upgrade;
        void (*press)(int);
        std::array<int, 4> paid;
        ui::AbilityRoutine routine;
        // Follows the upgrade's level where it has one: PFA2 is level 3 and gives 3, PCN1 is level
        // 2 and gives 2. The other cases run at 1.
        int power;
    };
    const Case cases[] = {
        {"stock depletion", "BKR0", 14, "PFA2", ui::buttonBKRAbility, {0, 0, 500, 0}, ui::AbilityRoutine::depleteTargetStock, 3},
        {"scattered missiles", "BKL3", 13, "PCWR", ui::buttonBKLAbility, {750, 0, 0, 0}, ui::AbilityRoutine::scatterEffectMissiles, 1},
        {"raised corpses", "BPSS", 0, "", ui::buttonBPSSAbility, {0, 0, 200, 0}, ui::AbilityRoutine::raiseUnitsFromCorpses, 1},
        {"spell 99", "BKG4", 15, "PCN1", ui::buttonBKGAbility, {0, 0, 1000, 0}, ui::AbilityRoutine::castSpell99, 2},
        {"the EZ11 effect", "BPHO", 7, "", ui::buttonBPHAbility, {0, 0, 400, 0}, ui::AbilityRoutine::abilityEffectEZ11, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::resetBuildingCardTimers();
        clearRecords();
        // The ability list belongs to the card recorder, which clearRecords does not empty.
        card.abilities.clear();
        // Forgets the upgrade of the previous case, which could otherwise raise the power or open
        // a button.
        rules::researchState().counts[0] = 0;
        if (*c.upgrade) grant(c.upgrade);
        game::playerRace(0) = static_cast<int16_t>(c.race);
        world::Building& b = selectedSite(c.building);
        setStock(2000, 2000, 2000, 2000);
        c.press(0);
        EXPECT_EQ(payments(), (std::vector<std::array<int, 4>>{c.paid}));
        ASSERT_EQ(card.abilities.size(), 1u);
        EXPECT_EQ(card.abilities[0].routine, c.routine);
        // The power runs on the selected building itself; those of earlier cases still stand but
        // take no part.
        EXPECT_EQ(card.abilities[0].user, &b);
        EXPECT_EQ(card.abilities[0].power, c.power);
        // The panel modes of earlier cases are still in the list, so only the last one is looked
        // at.
        EXPECT_EQ(play.panelModes.back(), 5);
    }
}

TEST_F(BuildingCardTest, TheMissilePowerNeedsTargetsAndSendsItsEffect) {
    world::Building& b = selectedSite("BPMT");
    setStock(0, 0, 500, 0);
    // Without targets the press costs nothing although the stock would cover it, and plays the
    // error sound instead of making an announcement.
    card.targetsNear = false;
    ui::buttonBPCAAbility(0);
    EXPECT_TRUE(payments().empty());
    EXPECT_EQ(play.sounds, std::vector<std::string>{"Error.wav"});

    // Cleared so that the second press, at the same clock time, does not depend on whether the
    // first one started a wait.
    ui::resetBuildingCardTimers();
    card.targetsNear = true;
    ui::buttonBPCAAbility(0);
    EXPECT_EQ(payments(), (std::vector<std::array<int, 4>>{{0, 0, 200, 0}}));
    // effects unpacks the command that was sent, so the fields below have been through the wire
    // format and back.
    const auto sent = effects();
    ASSERT_EQ(sent.size(), 1u);
    const spells::EffectCommand& e = sent[0];
    EXPECT_EQ(e.casterId, b.id);
    EXPECT_TRUE(e.isRequest());
    EXPECT_EQ(e.action, 16);
    EXPECT_EQ(e.values[0], 50);
    EXPECT_EQ(e.values[1], 4);
    EXPECT_EQ(e.typeCode, makeTypeCode("EMM2"));
    EXPECT_EQ(e.radius, 15);
    EXPECT_EQ(e.sideFilter, 2);
    EXPECT_EQ(e.kindFilter, 1);
    EXPECT_EQ(e.hpFilter, 4);
    EXPECT_EQ(e.includeCaster, 0);
    EXPECT_EQ(e.requireFlags, 0x8000000u);
    EXPECT_TRUE(cardRebuilt());
}

TEST_F(BuildingCardTest, ComputerSidesPayLessForThePowerOfTheirShrine) {
    // Belongs to side 2 and is not selected: the function gets its building directly and charges
    // the owner, not the local side.
    world::Building& b = site("BPHE", 20, 20, 2);
    ui::useBPHAbility(b);
    game::setComputerSlot(2, true);
    // Runs at the same clock time as the first call and still pays, so the wait belongs to the
    // button and not to this function.
    ui::useBPHAbility(b);
    const auto sent = sentOf(kPayCode);
    ASSERT_EQ(sent.size(), 2u);
    // Bytes 0 and 1 hold the paying side, low byte first.
    EXPECT_EQ(sent[0][0] | sent[0][1] << 8, 2);
    // Resource word 2 travels last, in bytes 8 and 9: 400 arrives as 144 and 1, and the computer's
    // 300 as 44 and 1.
    EXPECT_EQ(sent[0][8] | sent[0][9] << 8, 400);
    EXPECT_EQ(sent[1][8] | sent[1][9] << 8, 300);
    game::setComputerSlot(2, false);
}

// ---- the exchange

TEST_F(BuildingCardTest, ExchangeRateRisesWithTheHerosSkillUpToNinety) {
    // The fixture does not save the hero records, so the test copies this one and puts it back at
    // the end.
    const rules::SideHeroRecord saved = rules::sideHeroRecord(0);
    world::Unit& h = hero(30, 30);
    struct Case {
        bool living;
        int level;
        int rate;
    };
    // The rate is 50 plus 2 for each level, held at 90: level 5 gives 60, 19 gives 88, 20 gives
    // 90, and 60 would give 170 but stays at 90. Without a living hero the level does not count,
    // so level 10 still gives 50.
    const Case cases[] = {{false, 10, 50}, {true, 0, 50}, {true, 5, 60}, {true, 19, 88}, {true, 20, 90}, {true, 60, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // The hero object exists in each case; the pointer in the registry decides whether the
        // side has a living one.
        registry().sideHero[0] = c.living ? &h : nullptr;
        rules::sideHeroRecord(0).skills[0] = rules::SkillSlot{63, 0, static_cast<int16_t>(c.level)};
        card.exchanges.clear();
        ui::openExchange(0);
        EXPECT_EQ(card.exchanges, (std::vector<std::array<int, 2>>{{116, c.rate}}));
    }
    // Cleared so that the registry does not keep pointing to the hero after the test.
    registry().sideHero[0] = nullptr;
    rules::sideHeroRecord(0) = saved;
}

TEST_F(BuildingCardTest, WindowsCloseTheTutorialPopupFirst) {
    world::Building& b = selectedSite("BPMA");
    play.popupKind = 13;
    ui::openExchange(0);
    EXPECT_EQ(play.popupsClosed, 1);
    // A popup of another kind is left open: the count stays at one, and the building window opens
    // all the same.
    play.popupKind = 4;
    ui::openBuildingWindow(0);
    EXPECT_EQ(play.popupsClosed, 1);
    ASSERT_EQ(card.windowLists.size(), 1u);
    EXPECT_EQ(card.windowLists[0].objectId, b.id);
    EXPECT_EQ(card.windowModes, std::vector<int>{0});
    ui::openObjectInfo(0);
    EXPECT_EQ(card.infoWindows, std::vector<world::GameObject*>{&b});

    // No window while a conversion runs.
    b.converting = 1;
    ui::openBuildingWindow(0);
    EXPECT_EQ(card.windowLists.size(), 1u);
}

// ---- production lists

TEST_F(BuildingCardTest, ProductionSlotsTakeTheirKindFromTheLetter) {
    // striker returns a const type; the cast lets the test set costs on the very entry that
    // setProductionSlot looks up by code.
    rules::ArmyType& knight = const_cast<rules::ArmyType&>(striker("AKNX"));
    knight.cost[0] = 45;
    knight.cost[2] = 7;
    knight.buildTime = 12;
    // The tower has a price in another word than the knight, so a cost copied to the wrong place
    // would show.
    rules::BuildingType& tower = buildingType("BTOW", 2, 2);
    tower.cost[1] = 80;
    tower.buildTime = 30;
    struct Case {
        char letter;
        const char* code;
        int kind;
        std::array<int16_t, 4> cost;
        int time;
    };
    // The letter picks both the table the code is looked up in and the kind: 'A' reads the army
    // types and gives 0, 'B' reads the building types and gives 3.
    const Case cases[] = {{'A', "AKNX", 0, {45, 0, 7, 0}, 12}, {'B', "BTOW", 3, {0, 80, 0, 0}, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        ui::ProductionList list;
        ui::setProductionSlot(4, c.letter, 0, makeTypeCode(c.code), list);
        const ui::ProductionSlot& slot = list.slots[4];
        EXPECT_EQ(slot.inUse, 1);
        EXPECT_EQ(slot.kind, c.kind);
        EXPECT_EQ(static_cast<uint32_t>(slot.code), makeTypeCode(c.code));
        EXPECT_EQ(slot.cost, c.cost);
        EXPECT_EQ(slot.time, c.time);
        EXPECT_EQ(slot.marked, 0);
    }
    // For these two letters only the use and the kind of the slot are checked, not its cost or
    // time.
    const std::pair<char, int> research[] = {{'P', 1}, {'R', 2}};
    for (const auto& [letter, kind] : research) {
        ui::ProductionList list;
        ui::setProductionSlot(0, letter, 0, makeTypeCode(letter == 'P' ? "PARM" : "RMAN"), list);
        EXPECT_EQ(list.slots[0].inUse, 1);
        EXPECT_EQ(list.slots[0].kind, kind);
    }
    // Another letter clears the slot; a slot outside the nine is ignored.
    ui::ProductionList list;
    ui::setProductionSlot(2, 'A', 0, makeTypeCode("AKNX"), list);
    // Overwrites the slot filled just before with a letter that has no kind, which must leave it
    // unused.
    ui::setProductionSlot(2, 'X', 0, makeTypeCode("AKNX"), list);
    // Slots run from 0 to 8, so 9 and -1 are the nearest values outside on either side. The loop
    // below then finds nothing in use.
    ui::setProductionSlot(9, 'A', 0, makeTypeCode("AKNX"), list);
    ui::setProductionSlot(-1, 'A', 0, makeTypeCode("AKNX"), list);
    for (const ui::ProductionSlot& slot : list.slots) EXPECT_EQ(slot.inUse, 0);
}

TEST_F(BuildingCardTest, TheBuildingsListHoldsTheEntriesItsLevelCapAllows) {
    TempFolder folder;
    const std::string cfg = datakit::cfgFileContent(
        {{"[BUILDINGS]", {}},
         {"[HEADINGS]", {"    Main"}},
         {"[LIST]", {}},
         {"[RULES]", {}},
         {"[PRODUCTION]", {datakit::productionCfgRow("BHBA", 'H', {"0-AKNX", "------", "3-AKMX", "1-PARM"}, {}, 0)}},
         {"[CONSTRUCTION]", {}},
         {"[DEPENDENCIES]", {}}});
    // The table is read through a real stream, so the text is first written to a file in the
    // temporary folder.
    auto file = platform::Stream::open(folder.write("Building.cfg", cfg), "r");
    ASSERT_TRUE(rules::readBuildingTable(file.get()));
    // Both types exist, so AKMX can be missing from the list only because of the cap.
    striker("AKNX");
    striker("AKMX");
    // Lets the entries of level 0 and 1 through and holds back the one of level 3.
    game::setBuildLevelCapOption(2);
    world::Building& b = selectedSite("BHBA");
    ui::ProductionList list;
    // Marked as used beforehand, to show that an empty entry clears what the slot held.
    list.slots[1].inUse = 1;
    ui::buildProductionList(b, list);
    EXPECT_EQ(list.objectId, b.id);
    EXPECT_EQ(list.object, &b);
    EXPECT_EQ(list.reserved, (std::array<int32_t, 3>{}));
    EXPECT_EQ(static_cast<uint32_t>(list.slots[0].code), makeTypeCode("AKNX"));
    EXPECT_EQ(list.slots[0].kind, 0);
    EXPECT_EQ(list.slots[1].inUse, 0);
    EXPECT_EQ(list.slots[2].inUse, 0);  // level 3 is over the cap
    // Entries keep their positions: PARM stays in slot 3 although slots 1 and 2 are empty.
    EXPECT_EQ(static_cast<uint32_t>(list.slots[3].code), makeTypeCode("PARM"));
    EXPECT_EQ(list.slots[3].kind, 1);
    // The table was read into global storage, so it is released here for the tests that follow.
    rules::freeBuildingTables();
}

// A unit that reports more options than the list has slots.
class GenerousBuilder : public world::Unit {
public:
    using world::Unit::Unit;
    // Fills the list only when send is true, and then writes kBuildOptionSlots entries whatever
    // count it reports; the caller's list must hold that many.
    int16_t buildOptions(int flags, world::BuildOption* list, bool send) override {
        asked.push_back(flags);
        if (send)
            for (int i = 0; i < world::kBuildOptionSlots; ++i) {
                // Adds the index in the top byte of the code, which gives the entries different
                // codes.
                list[i].code = makeTypeCode("BAA0") + static_cast<uint32_t>(i << 24);
                // Cost and time carry the index too: entry 0 has 1 and 100, entry 8 has 9 and 108,
                // so an entry in the wrong slot is noticed.
                list[i].cost[0] = static_cast<int16_t>(i + 1);
                list[i].time = 100 + i;
            }
        return reported;
    }
    // Three more than the nine slots of a production list.
    int16_t reported = 12;
    std::vector<int> asked;
};

TEST_F(BuildingCardTest, GatherersFillAtMostNineSlotsWithTheUnitsOptions) {
    GenerousBuilder builder(*world_);
    // The builder is made directly and not placed through the fixture, so it gets its id by hand.
    builder.id = 77;
    // The gatherers differ in the flag they pass to buildOptions, one bit each.
    const std::pair<void (*)(world::Unit&, ui::ProductionList&), int> gatherers[] = {
        {ui::gatherUnitProductionA, 2}, {ui::gatherUnitProductionB, 4}, {ui::gatherUnitProductionC, 8}};
    for (const auto& [gather, kind] : gatherers) {
        SCOPED_TRACE(kind);
        builder.asked.clear();
        ui::ProductionList list;
        gather(builder, list);
        // Also shows that each gatherer asks the unit just once.
        EXPECT_EQ(builder.asked, std::vector<int>{kind});
        EXPECT_EQ(list.objectId, 77);
        // Twelve options were reported; the first nine fill the list and the other three are
        // dropped.
        for (int i = 0; i < ui::kProductionSlots; ++i) {
            EXPECT_EQ(list.slots[i].inUse, 1);
            EXPECT_EQ(list.slots[i].kind, 4);
            EXPECT_EQ(list.slots[i].cost[0], i + 1);
            EXPECT_EQ(list.slots[i].time, 100 + i);
        }
    }
    // The unit still writes all its entries, so the count it reports is what ends the list after
    // slot 2.
    builder.reported = 3;
    ui::ProductionList list;
    ui::gatherUnitProductionA(builder, list);
    EXPECT_EQ(list.slots[2].inUse, 1);
    EXPECT_EQ(list.slots[3].inUse, 0);
}

// ---- the idle worker

TEST_F(BuildingCardTest, IdleWorkerButtonStepsThroughIdleCarriersAndWraps) {
    world::Unit& first = soldier(5, 5, 0, 10, "AABX");
    // Stands between the two carriers but is of another type, so the button must step over it.
    soldier(6, 5, 0, 10, "AFOO");
    world::Unit& second = soldier(7, 5, 0, 10, "ADBX");
    world::Unit& inside = soldier(8, 5, 0, 10, "AABX");
    // Of the right type and side, but being inside something keeps it out of the round.
    inside.inside = 1;
    soldier(9, 5, 1, 10, "AABX");  // another side's
    select({&first});
    ui::selectNextIdleWorker(0);
    EXPECT_EQ(registry().firstObject(), &second);
    // The view follows the selection to tile 7, 5, where the second carrier stands.
    EXPECT_EQ(play.centred, (std::vector<std::array<int, 2>>{{7, 5}}));
    // After the second carrier comes only the one that is inside, so the search goes round to the
    // first.
    ui::selectNextIdleWorker(0);
    EXPECT_EQ(registry().firstObject(), &first);

    // None idle: "Error.wav" at most once a second.
    first.lifeState = second.lifeState = world::kLifeBusy;
    ui::selectNextIdleWorker(0);
    // The press 999 ms after the sound stays silent; the one at 1000 ms sounds again.
    clock.advance(999);
    ui::selectNextIdleWorker(0);
    EXPECT_EQ(play.sounds, std::vector<std::string>{"Error.wav"});
    clock.advance(1);
    ui::selectNextIdleWorker(0);
    EXPECT_EQ(play.sounds.size(), 2u);
    // A press that finds nobody leaves the selection as it was.
    EXPECT_EQ(registry().firstObject(), &first);
}

// ---- availability

TEST_F(BuildingCardTest, AvailabilityFollowsCodeRaceUpgradeAndConstruction) {
    struct Case {
        const char* name;
        // Takes no argument: the answer comes from the selection and the state of side 0, both set
        // up before the call.
        bool (*test)();
        const char* building;
        int race;
        const char* upgrade;
        bool underConstruction;
        bool expected;
    };
    // Construction counts differently from button to button: ABBX is refused on a site, while
    // BPCA, BKG and BPSS are offered there. An upgrade can stand in for the race, as PELC does for
    // BPH at race 1, or be needed beside it, as PFAX is for BKR at race 14.
    const Case cases[] = {
        {"ABBX at BAPR", ui::canSpawnABBX, "BAPR", 0, "", false, true},
        {"ABBX at a site", ui::canSpawnABBX, "BAPR", 0, "", true, false},
        {"ABBX elsewhere", ui::canSpawnABBX, "BAS0", 0, "", false, false},
        {"AVBX at BAS2", ui::canSpawnAVBX, "BAS2", 0, "", false, true},
        {"BPH by race", ui::canUseBPHAbility, "BPHO", 7, "", false, true},
        {"BPH by upgrade", ui::canUseBPHAbility, "BPHE", 1, "PELC", false, true},
        {"BPH without", ui::canUseBPHAbility, "BPHE", 1, "", false, false},
        {"BPCA on a site", ui::canUseBPCAAbility, "BPCA", 6, "", true, true},
        {"BPCA other race", ui::canUseBPCAAbility, "BPMT", 2, "", false, false},
        {"BKG by upgrade", ui::canUseBKGAbility, "BKG3", 1, "PCN0", true, true},
        {"BKG without", ui::canUseBKGAbility, "BKG3", 1, "", false, false},
        {"BPSS by race", ui::canUseBPSSAbility, "BPSS", 0, "", true, true},
        {"power building, race 13", ui::powerBuildingOfRace, "BKL2", 13, "", false, true},
        {"power building missing", ui::powerBuildingOfRace, "BATC", 6, "", false, false},
        {"power building, other race", ui::powerBuildingOfRace, "BATC", 5, "", false, true},
        {"BKL", ui::canUseBKLAbility, "BKL4", 13, "", false, true},
        {"BKL other race", ui::canUseBKLAbility, "BKL4", 2, "", false, false},
        {"BKU", ui::raceBKUBuilding, "BKU0", 2, "", false, true},
        {"BWL", ui::raceBWLBuilding, "BWL1", 11, "", false, true},
        {"BKR needs PFAX", ui::canUseBKRAbility, "BKR1", 14, "", false, false},
        {"BKR", ui::canUseBKRAbility, "BKR1", 14, "PFA0", false, true},
        {"BPAH", ui::canSpawnAtBPAH, "BPAH", 10, "", false, true},
        {"BPDC", ui::canSpawnAADU, "BPDC", 18, "", false, true},
        {"own trading post", ui::tradingPostAvailable, "BPQM", 12, "", false, true},
        {"another race's post", ui::tradingPostAvailable, "BPQM", 0, "", false, false},
        {"any post with PTRA", ui::tradingPostAvailable, "BPQM", 0, "PTRA", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the grants of earlier cases would pile up and open buttons in the cases
        // that expect none.
        rules::researchState().counts[0] = 0;
        if (*c.upgrade) grant(c.upgrade);
        game::playerRace(0) = static_cast<int16_t>(c.race);
        world::Building& b = selectedSite(c.building);
        b.underConstruction = c.underConstruction ? 1 : 0;
        EXPECT_EQ(c.test(), c.expected);
    }
    // Another side's building offers nothing.
    game::playerRace(0) = 0;
    // Side 1 owns this one. ABBX can be raised at a BATC of side 0, so the owner is what makes the
    // difference.
    select({&site("BATC", 40, 30, 1)});
    EXPECT_FALSE(ui::canSpawnABBX());
    // The earlier revision has no AADU.
    game::playerRace(0) = 18;
    selectedSite("BPDC");
    core::setRevision(core::RevisionId::Earlier);
    EXPECT_FALSE(ui::canSpawnAADU());
    // The revision is global and the fixture does not restore it, so the test sets it back itself.
    core::setRevision(core::RevisionId::Current);
}

TEST_F(BuildingCardTest, FarmMorphNeedsAFinishedOwnFarmOfTheRightRace) {
    world::Building& farm = site("BAGR", 10, 10);
    world::Building& foreign = site("BAGR", 14, 10, 3);
    // Two races that may morph the farm and two that may not, all tried on the same finished farm.
    const std::pair<int, bool> races[] = {{2, true}, {8, true}, {0, false}, {13, false}};
    for (const auto& [race, expected] : races) {
        game::playerRace(0) = static_cast<int16_t>(race);
        EXPECT_EQ(ui::isOwnFinishedBAGR(&farm), expected) << race;
    }
    // The loop ended on race 13, which is refused anyway. With race 2 back, the refusals below
    // come from the owner, the null pointer and the construction in turn.
    game::playerRace(0) = 2;
    EXPECT_FALSE(ui::isOwnFinishedBAGR(&foreign));
    EXPECT_FALSE(ui::isOwnFinishedBAGR(nullptr));
    farm.underConstruction = 1;
    EXPECT_FALSE(ui::isOwnFinishedBAGR(&farm));
}

TEST_F(BuildingCardTest, MergeNeedsFourCloseAEBX) {
    std::vector<world::GameObject*> four;
    // Columns 10 to 13 of one row, so the distance between them cannot be what refuses a merge.
    for (int i = 0; i < 4; ++i) four.push_back(&soldier(10 + i, 10, 0, 10, "AEBX"));
    // Three of the right type are too few, however close they stand.
    select({four[0], four[1], four[2]});
    EXPECT_FALSE(ui::canMergeAEBX());
    select(four);
    EXPECT_TRUE(ui::canMergeAEBX());
    world::Unit& far = soldier(41, 10, 0, 10, "AEBX");
    four.push_back(&far);
    select(four);
    EXPECT_FALSE(ui::canMergeAEBX());  // 31 tiles apart
    // Column 40 is 30 tiles from the one at column 10 and is allowed, so the limit includes 30.
    // The selection is not made anew: the test reads the positions at each call.
    far.figure->tileX = 40;
    EXPECT_TRUE(ui::canMergeAEBX());
    // The five others could merge as they stand, so the single unit of another type is what
    // refuses the whole selection.
    four.push_back(&soldier(12, 12, 0, 10, "AFOO"));
    select(four);
    EXPECT_FALSE(ui::canMergeAEBX());
}

TEST_F(BuildingCardTest, ConversionTestsReadTheUnitFlags) {
    world::Unit& u = soldier(10, 10);
    struct Case {
        uint32_t flags;
        bool hero;
        bool named;
        bool a, b;
    };
    // Bit 0x10000 is needed for both conversions. Bit 0x800 rules out only the second, while 0x4
    // and 0x2000 rule out both, and so does being a hero or having a name.
    const Case cases[] = {
        {0x10000, false, false, true, true},  {0x10800, false, false, true, false}, {0x10004, false, false, false, false},
        {0x12000, false, false, false, false}, {0x0, false, false, false, false},   {0x10000, true, false, false, false},
        {0x10000, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // One unit serves all cases, so flags, hero mark and name are each written anew every
        // time.
        u.armyFlags = c.flags;
        u.stats.hero = c.hero ? 1 : 0;
        // A name counts as soon as its first character is not 0.
        u.stats.name[0] = c.named ? 'N' : 0;
        EXPECT_EQ(ui::canConvertA(u), c.a);
        EXPECT_EQ(ui::canConvertB(u), c.b);
    }
}

}  // namespace
}  // namespace testsupport
