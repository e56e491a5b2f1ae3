// The command card's unit buttons on one machine: the morphs (what they send and when they send
// nothing), the exact bytes of the unit commands, the brew and its refusal, the sacrifices' wait
// across the clock's wrap, the merge, stop, the formations, conversion, the windows, the harvests,
// the spell book and the ability and morph button tables of both revisions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "audio/announcer.h"
#include "audio/world_sounds.h"
#include "core/revision.h"
#include "game/game_rules_state.h"
#include "map_action_fixture.h"
#include "net/ability_commands.h"
#include "net/play_services.h"
#include "net/player_commands.h"
#include "platform/byte_io.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "rules/costs.h"
#include "rules/research.h"
#include "rules/side_hero_record.h"
#include "spells/effect_command.h"
#include "ui/building_card_actions.h"
#include "ui/card_commands.h"
#include "ui/card_mark.h"
#include "ui/card_services.h"
#include "ui/command_card.h"
#include "ui/unit_card_actions.h"
#include "world/building_services.h"
#include "world/unit_order_helpers.h"

namespace {

using rules::makeTypeCode;
using Bytes = std::vector<uint8_t>;

// Commands to all and requests to the host, in sending order.
struct Sent {
    uint16_t code;
    Bytes payload;
    bool toHost;
};

// Keeps both kinds of sending in one list, so a test can check their order across the two as well
// as their bytes.
class CardUnitServices : public testsupport::FakeUnitServices {
public:
    // A payment runs here at once, as a command to all does.
    void sendCommand(uint16_t code, const uint8_t* payload, uint32_t length, bool) override {
        all.push_back({code, Bytes(payload, payload + length), false});
        // With the payment applied during the send, a later step of the same button press already
        // sees the smaller stock. The merge test relies on this: 150 falls to 50 before the second
        // four are priced.
        if (code == net::kSpendResourcesCode) net::applySpendResources(payload, length, 0);
    }
    void sendCommandToHost(uint16_t code, const uint8_t* payload, uint32_t length) override {
        all.push_back({code, Bytes(payload, payload + length), true});
    }
    std::vector<Sent> of(uint16_t code) const {
        std::vector<Sent> out;
        for (const Sent& s : all)
            if (s.code == code) out.push_back(s);
        return out;
    }
    std::vector<Sent> all;
};

// Stands in for the routines and windows behind the card: the calls are noted and nothing is run
// or opened, so a test sees exactly what a button asked for.
class RecordingCard : public ui::CardServices {
public:
    void runAbility(ui::AbilityRoutine routine, world::GameObject* user, int power) override {
        abilities.push_back({routine, user, power});
    }
    void openSpellBookWindow(const ui::SpellBookRecord& record) override { books.push_back(record); }
    void openBuildingWindowOn(const ui::ProductionList& list, int mode) override {
        windows.push_back({list.objectId, mode});
    }
    bool allSpellsOn() override { return allSpells; }

    struct Ability {
        ui::AbilityRoutine routine;
        world::GameObject* user;
        int power;
    };
    std::vector<Ability> abilities;
    std::vector<ui::SpellBookRecord> books;
    std::vector<std::pair<int32_t, int>> windows;
    bool allSpells = false;
};

// Models the popup as one number, with -1 for none open. A test sets it, presses a button and
// reads from it whether the button closed the popup.
class RecordingPanel : public net::PlayServices {
public:
    int openPopupKind() const override { return popup; }
    void closePopup() override { popup = -1; }
    void setPanelMode(int mode) override { modes.push_back(mode); }
    void playInterfaceClick() override { ++clicks; }
    int popup = -1;
    int clicks = 0;
    std::vector<int> modes;
};

// Low byte first; a negative value keeps its two's complement bytes, so -1 gives 255, 255.
Bytes le16(int v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
Bytes le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}
// Takes the first four characters in reading order, without a terminator, so the string must have
// at least four.
Bytes code4(const char* c) {
    return {static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2]),
            static_cast<uint8_t>(c[3])};
}
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Reads a signed word, low byte first, so 255, 255 comes back as -1. The index is not checked: the
// payload must reach at least at + 2 bytes.
int16_t wordAt(const Bytes& b, size_t at) { return static_cast<int16_t>(b[at] | b[at + 1] << 8); }

class UnitCardTest : public testsupport::MapActionTest, protected testsupport::CardMarks {
protected:
    // The base class goes first, so the recording services set here replace the ones it works
    // with. The research, race and stock of side 0 are global and are saved before the test
    // changes them.
    void SetUp() override {
        MapActionTest::SetUp();
        world::setUnitServices(&card);
        ui::setCardServices(&cardHooks);
        net::setPlayServices(&panel);
        platform::setClock(&clock);
        savedResearch_ = rules::researchState();
        savedRace_ = game::playerRace(0);
        game::playerRace(0) = 0;
        for (int w = 0; w < 4; ++w) savedStock_[w] = game::playerResources(0)[w];
        setStock(0, 0, 0, 0);
        // The waits between presses outlive a test while the clock starts at 100000 again, so
        // without this a press in an earlier test could block the first one here.
        ui::resetUnitCardLimits();
        audio::announcementsMade().clear();
        audio::recordSoundRequests(true);
        markCard();
    }
    void TearDown() override {
        ui::clearCommandCard();
        audio::recordSoundRequests(false);
        ui::resetUnitCardLimits();
        // A test may end in the earlier revision, as the one of the second sacrifice does, so the
        // current one is put back here for the tests that follow.
        core::setRevision(core::RevisionId::Current);
        for (int w = 0; w < 4; ++w) game::playerResources(0)[w] = savedStock_[w];
        game::playerRace(0) = savedRace_;
        rules::researchState() = savedResearch_;
        // The clock, the panel and the card hooks are members of this fixture, so the global
        // pointers to them must be dropped before it is destroyed.
        platform::setClock(nullptr);
        net::setPlayServices(nullptr);
        ui::setCardServices(nullptr);
        // The base class's own services go back in before its TearDown runs.
        world::setUnitServices(&services);
        MapActionTest::TearDown();
    }

    void setStock(int w0, int w1, int w2, int w3) {
        const int values[4] = {w0, w1, w2, w3};
        // Stock words are 16 bits wide, so a value above 32767 would not survive the cast.
        for (int w = 0; w < 4; ++w) game::playerResources(0)[w] = static_cast<int16_t>(values[w]);
    }
    int stock(int w) const { return game::playerResources(0)[w]; }
    void grant(const char* upgrade) {
        rules::ResearchState& state = rules::researchState();
        // Appends to side 0's list without looking for room or duplicates. Restoring the saved
        // research state in TearDown takes the upgrade away again.
        state.lists[0][state.counts[0]++] = makeTypeCode(upgrade);
    }
    // n units of a type in a row from a tile, selected in that order.
    std::vector<world::Unit*> units(int n, const char* code, int x = 300, int y = 270) {
        const rules::ArmyType& type = striker(code);
        std::vector<world::Unit*> out;
        // The units take neighbouring tiles, x to x + n - 1, so with the defaults the third one
        // stands on 302, 270.
        for (int i = 0; i < n; ++i) out.push_back(&placeUnit(type, x + i, y));
        return out;
    }
    void selectAll(const std::vector<world::Unit*>& us) {
        select(std::vector<world::GameObject*>(us.begin(), us.end()));
    }
    // The units of each 502 sent.
    std::vector<int> groupSizes() const {
        std::vector<int> out;
        // Byte 64 comes after 16 ids and 16 new ids of two bytes each. Its upper five bits hold
        // the number of units: two units of side 0 give 2 << 3 = 16, and 16 >> 3 is 2 again.
        for (const Sent& s : card.of(net::kMorphGroupCode)) out.push_back(s.payload[64] >> 3);
        return out;
    }

    CardUnitServices card;
    RecordingCard cardHooks;
    RecordingPanel panel;
    platform::ManualClock clock{100000};

private:
    rules::ResearchState savedResearch_;
    int16_t savedRace_ = 0;
    int16_t savedStock_[4] = {};
};

// "AUKX" from "AUIX" costs 60 of resource word 2 at the prices the rules give.
TEST_F(UnitCardTest, TheMorphButtonsPriceTheirTargetsByTheRules) {
    // The stocks in the morph tests below are built from this price, such as 59 for one unit just
    // short, so a change in the rules shows here first.
    rules::CostRecord record;
    ASSERT_TRUE(rules::typeCost({makeTypeCode("AUKX"), makeTypeCode("AUIX"), 0, &record}));
    EXPECT_EQ((std::array<int16_t, 4>{record.costs[0], record.costs[1], record.costs[2], record.costs[3]}),
              (std::array<int16_t, 4>{0, 0, 60, 0}));
}

// The stock sets how many units go: 60 * 10 + 59 = 659 pays for ten at 60 and leaves 59, too
// little for the eleventh. The size of the selection picks the command: one selected unit goes as
// a 500, while several go as 502s even when the last batch holds one, as 17 units make 16 and 1.
TEST_F(UnitCardTest, AMorphSendsOnlyWhatTheSideCanPayInBatchesOfSixteen) {
    struct Case {
        const char* what;
        int units;
        int stock2;
        std::vector<int> groups;  // units per 502
        int singles;              // 500s
        int afterIndex;           // a unit of another type inserted at this place (-1 none)
    } cases[] = {
        {"one unit a little short", 1, 59, {}, 0, -1},
        {"one unit that can pay", 1, 60, {}, 1, -1},
        {"20 units with room for 10", 20, 60 * 10 + 59, {10}, 0, -1},
        {"17 units that can pay", 17, 60 * 17, {16, 1}, 0, -1},
        {"32 units that can pay", 32, 60 * 32, {16, 16}, 0, -1},
        {"a unit of another type is passed over", 4, 60 * 3, {3}, 0, 1},
        {"several units none of which can pay", 3, 59, {}, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        card.all.clear();
        std::vector<world::Unit*> us = units(c.units, "AUIX");
        // The morph goes by the code in the unit's figure, so changing it for the unit at index 1
        // leaves three that match, and 60 * 3 pays for exactly those.
        if (c.afterIndex >= 0) us[static_cast<size_t>(c.afterIndex)]->figure->code = makeTypeCode("AFOO");
        selectAll(us);
        setStock(0, 0, c.stock2, 0);
        ui::morphButtonHandler(1)(0);  // "AUKX" <- "AUIX"
        EXPECT_TRUE(cardRebuilt());
        EXPECT_EQ(groupSizes(), c.groups);
        EXPECT_EQ(static_cast<int>(card.of(net::kMorphUnitCode).size()), c.singles);
        // The morph is a request, so nothing may go straight to all machines.
        for (const Sent& s : card.all) EXPECT_TRUE(s.toHost);
        // Each group carries its own units' costs.
        for (const Sent& s : card.of(net::kMorphGroupCode))
            EXPECT_EQ(wordAt(s.payload, 105), 60 * (s.payload[64] >> 3));
        // Nothing is charged before the host's answer.
        EXPECT_EQ(stock(2), c.stock2);
    }
}

TEST_F(UnitCardTest, AUnitInsideSomethingDoesNotMorph) {
    std::vector<world::Unit*> us = units(3, "AUIX");
    // The stock of 1000 would pay for all three, so being inside is the reason for the refusal.
    // Alone the unit sends nothing; in a group it is left out and the other two go.
    us[0]->inside = 1;
    setStock(0, 0, 1000, 0);
    select({us[0]});
    ui::morphButtonHandler(1)(0);
    EXPECT_TRUE(card.all.empty());
    selectAll(us);
    ui::morphButtonHandler(1)(0);
    EXPECT_EQ(groupSizes(), std::vector<int>{2});
    registry().deselectAll();
    card.all.clear();
    // Called directly rather than through a button, to show that the function itself copes with an
    // empty selection.
    ui::morphSelection(0, makeTypeCode("AUKX"), 0, 0, 0, 0);
    EXPECT_TRUE(card.all.empty());  // nothing without a selection
}

TEST_F(UnitCardTest, TheMorphCommandsCarryTheseBytes) {
    std::vector<world::Unit*> us = units(2, "AUIX");
    const int a = us[0]->id, b = us[1]->id;
    setStock(0, 0, 1000, 0);

    select({us[0]});
    ui::morphButtonHandler(1)(0);
    ASSERT_EQ(card.of(500).size(), 1u);
    // In order: the unit's id, -1 for the new id, a packed byte, the target code, the tile and
    // four cost words. The tile is sent as low bytes: 300 - 256 = 44 and 270 - 256 = 14. The costs
    // begin at byte 11, so word 2 sits at byte 15.
    EXPECT_EQ(card.of(500)[0].payload,
              cat({le16(a), le16(-1), {0x10}, code4("AUKX"), {44, 14}, le16(0), le16(0), le16(60), le16(0)}));

    ui::morphToAUIX(0);
    ASSERT_EQ(card.of(501).size(), 1u);
    EXPECT_TRUE(card.of(501)[0].toHost);
    // The 501 has its single byte before the -1, where the 500 has it after, and its costs are all
    // zero.
    EXPECT_EQ(card.of(501)[0].payload,
              cat({le16(a), {0}, le16(-1), code4("AUIX"), {44, 14}, le16(0), le16(0), le16(0), le16(0)}));
    EXPECT_EQ(panel.clicks, 1);
    // The "BAGR" button changes a building.
    world::Building& bagr = site("BAGR", 301, 271);
    select({&bagr});
    ui::morphToAUIX(0);
    ASSERT_EQ(card.of(501).size(), 2u);
    EXPECT_EQ(card.of(501)[1].payload,
              cat({le16(bagr.id), {0}, le16(-1), code4("AUIX"), {45, 15}, le16(0), le16(0), le16(0), le16(0)}));

    selectAll(us);
    ui::morphButtonHandler(1)(0);
    ASSERT_EQ(card.of(502).size(), 1u);
    // The arrays of a 502 have 16 places whatever the number of units. Unused ids and tiles are
    // zero, but the new ids are -1 in every place, used or not.
    Bytes ids = cat({le16(a), le16(b)});
    ids.resize(32, 0);
    Bytes newIds;
    for (int i = 0; i < 16; ++i) newIds = cat({newIds, le16(-1)});
    Bytes xs = {44, 45}, ys = {14, 14};
    xs.resize(16, 0);
    ys.resize(16, 0);
    // The ids, new ids, packed byte, code and tiles take 32 + 32 + 1 + 4 + 16 + 16 = 101 bytes, so
    // cost word 2 sits at byte 105. It holds the sum for the group, 2 * 60 = 120.
    EXPECT_EQ(card.of(502)[0].payload, cat({ids,
                                            newIds,
                                            {static_cast<uint8_t>(0 | 2 << 3)},
                                            code4("AUKX"),
                                            xs,
                                            ys,
                                            le16(0),
                                            le16(0),
                                            le16(120),
                                            le16(0)}));
}

// The costs passed in do not decide the result. Given zeros with 59 in stock the morph is refused,
// and given 900 with 60 in stock it goes through and carries 60, the price by the rules.
TEST_F(UnitCardTest, TheComputersMorphTestsTheCostsItSends) {
    world::Unit& u = *units(1, "AUIX")[0];
    struct Case {
        const char* what;
        int16_t given[4];
        int stock2;
        bool inside;
        bool sent;
    } cases[] = {
        {"given nothing, short of the price", {0, 0, 0, 0}, 59, false, false},
        {"given more than held, the price held", {0, 0, 900, 0}, 60, false, true},
        {"inside something", {0, 0, 0, 0}, 1000, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        card.all.clear();
        setStock(0, 0, c.stock2, 0);
        u.inside = c.inside ? 1 : 0;
        // The return value must agree with whether a 500 went out, so a caller can rely on it.
        EXPECT_EQ(ui::morphObject(0, u.id, makeTypeCode("AUKX"), c.given), c.sent);
        ASSERT_EQ(card.of(500).size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(wordAt(card.of(500)[0].payload, 15), 60);
        }
    }
    // The stock is still 1000 from the last case, so the price is not what stops this one.
    EXPECT_FALSE(ui::morphObject(0, u.id + 1, makeTypeCode("AUKX"), cases[0].given));
}

TEST_F(UnitCardTest, TheBrewAsksTenOfWordZeroForEachBrewerAndIsHeardOnceASecond) {
    std::vector<world::Unit*> us = units(3, "AFOO");
    // Two of the three units can take the brew, so the price is 2 * 10 = 20: a stock of 19 is
    // refused and 20 passes.
    us[0]->timedStateAble = us[2]->timedStateAble = 1;
    selectAll(us);
    setStock(19, 0, 0, 0);
    ui::orderBrew(0);
    EXPECT_TRUE(card.all.empty());  // no "PDRU" yet
    grant("PDRU");
    ui::orderBrew(0);
    EXPECT_TRUE(card.all.empty());
    // The list holds one announcement after two refused presses, so the press without the upgrade
    // was silent and the one short of stock spoke.
    EXPECT_EQ(audio::announcementsMade(), std::vector<int>{17});

    setStock(20, 0, 0, 0);
    ui::orderBrew(0);
    ASSERT_EQ(card.of(514).size(), 1u);
    // A count, then 32 ids of two bytes, then 32 sides of four bytes. The unit between the two
    // brewers is skipped without leaving a gap, and the sides are zero because both belong to side
    // 0.
    Bytes ids = cat({le16(2), le16(us[0]->id), le16(us[2]->id)});
    ids.resize(2 + 64, 0);
    Bytes sides(128, 0);
    EXPECT_EQ(card.of(514)[0].payload, cat({ids, sides}));
    EXPECT_FALSE(card.of(514)[0].toHost);
    // The wait holds back the sound and not the command: presses at 0, 999 and 1000 ms send three
    // commands and play two sounds, at the first brewer's tile. The stock set above serves all
    // three presses.
    clock.advance(999);
    ui::orderBrew(0);
    clock.advance(1);
    ui::orderBrew(0);
    EXPECT_EQ(card.of(514).size(), 3u);
    int brews = 0;
    for (const audio::SoundRequest& r : audio::soundRequests())
        if (r.fileName == "DwarvenBrew.wav") {
            ++brews;
            EXPECT_EQ(r.x, 300);
            EXPECT_EQ(r.y, 270);
        }
    EXPECT_EQ(brews, 2);

    // Without a unit able to take the brew, nothing at all.
    card.all.clear();
    // The upgrade and the stock are still there, so the unit itself is the reason that nothing is
    // sent.
    select({us[1]});
    ui::orderBrew(0);
    EXPECT_TRUE(card.all.empty());
}

TEST_F(UnitCardTest, TheProfileEffectAndTheManaCarryTheseBytes) {
    std::vector<world::Unit*> us = units(1, "AFOO");
    // A unit of side 2 makes the side list differ from its zero filling, which shows that each
    // side stands in the same place as its unit's id.
    us.push_back(&placeUnit(striker("AFOO"), 301, 270, 2));
    selectAll(us);
    ui::grantProfileEffect(0);
    ASSERT_EQ(card.of(516).size(), 1u);
    Bytes ids = cat({le16(2), le16(us[0]->id), le16(us[1]->id)});
    ids.resize(66, 0);
    Bytes sides = cat({le32(0), le32(2)});
    sides.resize(128, 0);
    EXPECT_EQ(card.of(516)[0].payload, cat({ids, sides, {2}}));

    us[0]->mana = 33;
    ui::sendAbilityCommand(*us[0]);
    ASSERT_EQ(card.of(517).size(), 1u);
    // The id in two bytes, the side in four and the mana in two.
    EXPECT_EQ(card.of(517)[0].payload, cat({le16(us[0]->id), le32(0), le16(33)}));
}

// A press 2999 ms after the last accepted one is refused and one at 3000 passes. The second case
// starts 2048 ms before the 32-bit clock wraps, so the press at 2500 reads 452 on the clock and is
// still refused, which holds when the wait is measured by unsigned difference. The rolls show the
// limit of the chance: 12 gives 1 and 13 gives 0.
TEST_F(UnitCardTest, ASacrificePaysFiveEachAndWaitsThreeSecondsAcrossTheClocksWrap) {
    std::vector<world::Unit*> us = units(3, "AFOO");
    selectAll(us);
    struct Press {
        uint32_t at;
        int roll;
        bool sent;
        int chance;
    };
    struct Case {
        const char* what;
        uint32_t start;
        std::vector<Press> presses;
    } cases[] = {
        {"a second press inside the wait", 100000, {{0, 12, true, 1}, {2999, 1, false, 0}, {3000, 13, true, 0}}},
        {"across the wrap", 0xFFFFF800u, {{0, 12, true, 1}, {2500, 1, false, 0}, {3000, 1, true, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::resetUnitCardLimits();
        platform::ManualClock at{c.start};
        platform::setClock(&at);
        for (const Press& p : c.presses) {
            card.all.clear();
            // Press times count from the start of the case, so the clock moves by what is still
            // missing: from 2999 to 3000 it advances 1. Unsigned arithmetic keeps this right
            // across the wrap.
            at.advance(p.at - (at.milliseconds() - c.start));
            card.dice = p.roll;
            ui::sacrificeForAADE(0);
            ASSERT_EQ(card.of(510).size(), p.sent ? 1u : 0u);
            ASSERT_EQ(card.of(503).size(), p.sent ? 1u : 0u);
            // Accepted and refused presses alternate here, so this also shows that a refused press
            // leaves the card as it was.
            EXPECT_EQ(cardRebuilt(), p.sent);
            if (!p.sent) continue;
            EXPECT_EQ(card.all[0].code, 510);  // paid first
            // The last word is the price, three units at five each.
            EXPECT_EQ(card.of(510)[0].payload, cat({le16(0), le16(0), le16(0), le16(0), le16(15)}));
            spells::EffectCommand e;
            const Bytes b = card.of(503)[0].payload;
            ASSERT_TRUE(spells::unpackEffectCommand(b.data(), static_cast<uint32_t>(b.size()), e));
            EXPECT_TRUE(card.of(503)[0].toHost);
            // The first selected unit is the caster and is also the first of the three targets.
            EXPECT_EQ(e.casterId, us[0]->id);
            EXPECT_EQ(e.casterSide, 0);
            EXPECT_TRUE(e.isRequest());
            EXPECT_EQ(e.targetCount, 3);
            EXPECT_EQ((std::vector<int16_t>(e.targetIds.begin(), e.targetIds.begin() + 3)),
                      (std::vector<int16_t>{static_cast<int16_t>(us[0]->id), static_cast<int16_t>(us[1]->id),
                                            static_cast<int16_t>(us[2]->id)}));
            // Tiles in this command keep their full value, unlike the single bytes of the morph
            // commands.
            EXPECT_EQ(e.targetX[2], 302);
            EXPECT_EQ(e.targetY[2], 270);
            EXPECT_EQ(e.action, 27);
            EXPECT_EQ(e.typeCode, makeTypeCode("AADE"));
            EXPECT_EQ(e.targetVisual, makeTypeCode("EZ08"));
            EXPECT_EQ(e.values[1], p.chance);
        }
    }
    platform::setClock(&clock);
}

TEST_F(UnitCardTest, TheSecondSacrificeWaitsOnItsOwnAndIsMissingInTheEarlierRevision) {
    std::vector<world::Unit*> us = units(1, "AFOO");
    selectAll(us);
    // Both presses come at the same clock time, so the second could not go out if the two shared
    // one wait.
    ui::sacrificeForAADE(0);
    ui::sacrificeForAIWX(0);
    ASSERT_EQ(card.of(503).size(), 2u);
    spells::EffectCommand e;
    const Bytes b = card.of(503)[1].payload;
    ASSERT_TRUE(spells::unpackEffectCommand(b.data(), static_cast<uint32_t>(b.size()), e));
    EXPECT_EQ(e.action, 47);
    EXPECT_EQ(e.typeCode, makeTypeCode("AIWX"));
    core::setRevision(core::RevisionId::Earlier);
    // More than the three seconds of the wait, so the revision alone explains why nothing is sent.
    clock.advance(5000);
    card.all.clear();
    ui::sacrificeForAIWX(0);
    EXPECT_TRUE(card.all.empty());
}

TEST_F(UnitCardTest, TheMergeTakesFourAtATimeWhileWordTwoPays) {
    // A merge costs 100 of word 2. Of nine units the first four take 100 of the 150, the next four
    // find 50 and stay as they are, and the ninth has no group of four.
    std::vector<world::Unit*> us = units(9, "AEBX", 10, 10);
    selectAll(us);
    setStock(0, 0, 150, 0);
    ui::mergeFourAEBX(0);
    EXPECT_TRUE(card.all.empty());  // no "PWSP"
    grant("PWSP");
    ui::mergeFourAEBX(0);
    // The first four merge; the second four find 50 left of word 2 (the 510 ran here too).
    ASSERT_EQ(card.of(510).size(), 1u);
    EXPECT_EQ(wordAt(card.of(510)[0].payload, 8), 100);
    // Places 1 to 3 hold the partners in the order of selection.
    EXPECT_EQ((std::vector<int32_t>(us[0]->partnerIds + 1, us[0]->partnerIds + 4)),
              (std::vector<int32_t>{us[1]->id, us[2]->id, us[3]->id}));
    // Each partner gets a single merge order that names the leader and the leader's tile, and this
    // is what brings it there.
    for (int i = 1; i < 4; ++i) {
        const world::Unit& partner = *us[static_cast<size_t>(i)];
        ASSERT_EQ(testsupport::queueTypes(partner), std::vector<int16_t>{world::kOrderMerge}) << i;
        EXPECT_EQ(partner.orders.head()->order.targetId, us[0]->id);
        EXPECT_EQ(partner.orders.head()->order.x, 10);
    }
    EXPECT_TRUE(us[4]->orders.empty());
    EXPECT_TRUE(cardRebuilt());
}

// The leader waits on its tile for its three partners and then merges the four into one "AEAX".
TEST_F(UnitCardTest, FourMergedUnitsBecomeOne) {
    const rules::ArmyType& type = striker("AEBX");
    std::vector<world::Unit*> us;
    // The fourth unit starts two tiles away, so the leader has someone to wait for; the other
    // three share one tile.
    for (int i = 0; i < 4; ++i) us.push_back(&placeUnit(type, 10 + (i == 3 ? 2 : 0), 10));
    selectAll(us);
    setStock(0, 0, 100, 0);
    grant("PWSP");
    ui::mergeFourAEBX(0);
    ASSERT_EQ(testsupport::queueTypes(*us[0]), std::vector<int16_t>{world::kOrderMerge});
    // Each round finishes one step of every unit that still has orders. The limit of 20 rounds
    // makes a merge that gets stuck fail at the checks below instead of looping for ever.
    for (int step = 0; step < 20 && card.of(world::kSpawnUnitCode).empty(); ++step)
        for (world::Unit* u : us)
            if (!u->orders.empty()) body(*u).finish();
    EXPECT_EQ(us[3]->tileX(), 10);
    // The leader goes too: four are removed and a new unit is spawned in their place.
    EXPECT_EQ(card.of(world::kRemoveObjectCode).size(), 4u);
    ASSERT_EQ(card.of(world::kSpawnUnitCode).size(), 1u);
    // Compares the low 16 bits of the type code, which is all that one word can hold.
    EXPECT_EQ(wordAt(card.of(world::kSpawnUnitCode)[0].payload, 8), static_cast<int16_t>(makeTypeCode("AEAX") & 0xFFFF));
}

TEST_F(UnitCardTest, StopEndsTheOrdersFromTheSpeakerOnAndLetsTheBuilderOut) {
    std::vector<world::Unit*> us = units(2, "AFOO", 10, 10);
    for (world::Unit* u : us) u->orderMoveTo(30, 30, -1, 1, false, world::kPlaceReplace);
    world::Unit& held = *us[1];
    held.spellHeld = 1;
    // A spell hold on the second unit, which the stop must end along with its orders.
    held.spellHolderId = 999;
    selectAll(us);
    world::Building& raised = site("BFOO", 12, 12);
    raised.joinSideList();
    raised.underConstruction = 1;
    // The building names its builder and the unit is marked as inside, so both sides agree before
    // the stop sends the leave command.
    raised.builder = us[0];
    us[0]->inside = 1;
    us[0]->importance = 1000;  // the speaker
    ui::stopSelection(0);
    for (world::Unit* u : us) EXPECT_TRUE(u->orders.empty());
    EXPECT_EQ(held.spellHeld, 0);
    EXPECT_EQ(card.of(world::kCmdConstructionLeave).size(), 1u);
    EXPECT_EQ(panel.clicks, 1);
}

TEST_F(UnitCardTest, TheFormationButtonsSetTheLeadersKindAndFacing) {
    std::vector<world::Unit*> us = units(3, "AFOO", 10, 10);
    // The leader is chosen by strength and not by order of selection, so the formation lands on
    // the second unit.
    us[1]->stats.damage = 50;  // the strongest
    us[1]->facing = 0;
    selectAll(us);
    ui::chooseFormation(3);
    EXPECT_EQ(us[1]->formation, 3);
    EXPECT_TRUE(std::any_of(us.begin(), us.end(), [](const world::Unit* u) {
        return testsupport::queueTypes(*u) == std::vector<int16_t>{world::kOrderMove};
    }));
    // Set again because choosing the formation may have turned the leader. Facings run from 0 to 7
    // and wrap: left from 0 gives 7, then right twice goes through 0 to 1.
    us[1]->facing = 0;
    ui::rotateFormationLeft(0);
    EXPECT_EQ(us[1]->facing, 7);
    ui::rotateFormationRight(0);
    ui::rotateFormationRight(0);
    EXPECT_EQ(us[1]->facing, 1);
    EXPECT_EQ(panel.clicks, 4);

    ui::openFormationMenu(0);
    ui::pickMove(0);
    EXPECT_EQ(ui::gameScreen().pointerMode, ui::kPointerMovePick);
    ui::pickGuard(0);
    EXPECT_EQ(ui::gameScreen().pointerMode, ui::kPointerGuardPick);
    // The menu sets panel mode 7, and the move and guard picks set 6 each.
    EXPECT_EQ(panel.modes, (std::vector<int>{7, 6, 6}));
}

TEST_F(UnitCardTest, AHarvestRunsOnceASecondWithThePowerOfTheLevel) {
    world::UnitStats stats;
    stats.level = 9;
    world::Unit& u = placeUnit(striker("AFOO"), 5, 5, 0, stats);
    select({&u});
    // The corpse harvest runs at 0, is refused at 999 and runs again at 1000. The debris harvest
    // at 999 is accepted in between, so the list reads corpse, debris, corpse.
    ui::buttonCorpseHarvest(0);
    clock.advance(999);
    ui::buttonCorpseHarvest(0);
    ui::buttonDebrisHarvest(0);  // its own wait
    clock.advance(1);
    ui::buttonCorpseHarvest(0);
    ASSERT_EQ(cardHooks.abilities.size(), 3u);
    EXPECT_EQ(cardHooks.abilities[0].routine, ui::AbilityRoutine::harvestCorpseResources);
    EXPECT_EQ(cardHooks.abilities[1].routine, ui::AbilityRoutine::harvestDebrisResources);
    EXPECT_EQ(cardHooks.abilities[0].user, &u);
    EXPECT_EQ(cardHooks.abilities[0].power, 3);  // (9 + 1) / 5 + 1
    // Long past the wait, so it is being inside that blocks the harvest.
    clock.advance(5000);
    u.inside = 1;
    ui::buttonCorpseHarvest(0);
    EXPECT_EQ(cardHooks.abilities.size(), 3u);
}

TEST_F(UnitCardTest, TheSpellBookShowsTheKnownSpellsOfTheRevision) {
    world::Unit& h = hero(5, 5);
    // A reference to the side's real record, so the changes below are global until the saved copy
    // is put back at the end.
    rules::SideHeroRecord& record = rules::sideHeroRecord(0);
    const rules::SideHeroRecord saved = record;
    const int16_t savedLocal = game::rulesLocalPlayer();
    game::rulesLocalPlayer() = 0;
    for (auto& school : record.spellSchools) school = 0;
    ui::SpellBookRecord book;
    EXPECT_FALSE(ui::spellBookContents(&h, &book));
    EXPECT_FALSE(ui::spellBookContents(&h, nullptr));
    // Schools hold ten spells each, so school 13 starts at 130 and two known spells are 130 and
    // 131.
    record.spellSchools[13] = 2;  // spells 130 and 131
    // Without a record to fill, the call just answers whether there is anything to show.
    EXPECT_TRUE(ui::spellBookContents(&h, nullptr));
    ASSERT_TRUE(ui::spellBookContents(&h, &book));
    EXPECT_EQ(book.heroId, h.id);
    EXPECT_EQ(std::count(book.spells.begin(), book.spells.end(), 1), 2);
    EXPECT_EQ(book.spells[131], 1);
    EXPECT_EQ(std::count(book.schools.begin(), book.schools.end(), 1), 1);
    // The earlier revision has schools 0 to 12, so a hero who knows spells of school 13 alone has
    // an empty book there.
    core::setRevision(core::RevisionId::Earlier);
    EXPECT_FALSE(ui::spellBookContents(&h, &book));  // 130 spells in 13 schools
    cardHooks.allSpells = true;
    ASSERT_TRUE(ui::spellBookContents(&h, &book));
    EXPECT_EQ(std::count(book.spells.begin(), book.spells.end(), 1), 130);
    core::setRevision(core::RevisionId::Current);

    select({&h});
    panel.popup = 13;
    ui::openSelectionSpellBook(0);
    EXPECT_EQ(panel.popup, -1);
    ASSERT_EQ(cardHooks.books.size(), 1u);
    // All spells are still switched on and the revision is current again, so the book holds 160
    // rather than 130.
    EXPECT_EQ(std::count(cardHooks.books[0].spells.begin(), cardHooks.books[0].spells.end(), 1), 160);
    EXPECT_TRUE(cardRebuilt());
    record = saved;
    game::rulesLocalPlayer() = savedLocal;
}

TEST_F(UnitCardTest, TheAbilityAndMorphButtonsOfBothRevisions) {
    // The keys in button order. The seven that are 48 or higher belong to buttons the earlier
    // revision lacks, which is why its count is 45 - 7 = 38.
    const std::vector<int> keys = {11, 0,  18, 2,  10, 47, 44, 37, 38, 39, 3,  1,  14, 9,  4,
                                   8,  17, 12, 6,  5,  41, 21, 22, 30, 29, 40, 35, 43, 45, 49,
                                   50, 51, 52, 53, 23, 7,  13, 24, 27, 28, 31, 32, 33, 48, 55};
    struct Case {
        core::RevisionId revision;
        int abilityButtons;
        int morphButtons;
    } cases[] = {{core::RevisionId::Current, 45, 12}, {core::RevisionId::Earlier, 38, 6}};
    for (const Case& c : cases) {
        core::setRevision(c.revision);
        // A set drops duplicates, so the count also shows that no two buttons share a handler.
        std::set<ui::CardHandler> handlers;
        for (int i = 0; i < ui::kAbilityButtonCount; ++i) {
            const int key = ui::abilityButtonKey(i);
            if (!ui::abilityButtonHandler(i)) {
                EXPECT_EQ(key, -1);
                EXPECT_TRUE(keys[static_cast<size_t>(i)] >= 48);
                continue;
            }
            EXPECT_EQ(key, keys[static_cast<size_t>(i)]) << i;
            handlers.insert(ui::abilityButtonHandler(i));
        }
        EXPECT_EQ(static_cast<int>(handlers.size()), c.abilityButtons);
        int morphs = 0;
        for (int i = 0; i < ui::kMorphButtonCount; ++i) morphs += ui::morphButtonHandler(i) != nullptr;
        EXPECT_EQ(morphs, c.morphButtons);
    }
    core::setRevision(core::RevisionId::Current);
    // One place past the end and one before the start must give no handler rather than read
    // outside the table.
    EXPECT_EQ(ui::abilityButtonHandler(45), nullptr);
    EXPECT_EQ(ui::morphButtonHandler(-1), nullptr);
    const std::pair<const char*, const char*> sources[] = {
        {"AUJX", "AUIX"}, {"AUXX", "AUKX"}, {"AADG", "ANGX"}, {"AEAX", "AEBX"}, {"AFOO", "AUIX"}};
    for (const auto& [target, source] : sources)
        EXPECT_EQ(ui::morphSource(makeTypeCode(target)), makeTypeCode(source)) << target;
}

TEST_F(UnitCardTest, ConversionPrefersTheHeroAndTakesItsModeFromTheModifiers) {
    std::vector<world::Unit*> us = units(1, "AFOO", 10, 10);
    world::Unit& h = hero(12, 10);
    for (world::Unit* u : {us[0], &h}) u->orderMoveTo(20, 20, -1, 1, false, world::kPlaceReplace);
    // The hero is selected second and still gets the order, while the unit keeps its move alone.
    select({us[0], &h});
    // Seconds above zero make a unit able to convert; zero, as set further down, makes it unable.
    card.conversionSeconds = 30;
    // With these modifiers the conversion joins the queue behind the move instead of replacing it.
    // They are cleared right after the press because the flags are global.
    platform::setAsyncKeyFlags(platform::MK_SHIFT | platform::MK_ALT);
    ui::startConvertingAround(0);
    platform::setAsyncKeyFlags(0);
    EXPECT_EQ(testsupport::queueTypes(h), (std::vector<int16_t>{world::kOrderMove, world::kOrderConvertAfter}));
    EXPECT_EQ(testsupport::queueTypes(*us[0]), std::vector<int16_t>{world::kOrderMove});

    // Without a hero or a unit able to convert, nothing.
    card.conversionSeconds = 0;
    select({us[0]});
    ui::startConvertingAround(0);
    EXPECT_EQ(testsupport::queueTypes(*us[0]), std::vector<int16_t>{world::kOrderMove});
    // The second press ordered nothing but still clicked.
    EXPECT_EQ(panel.clicks, 2);
}

TEST_F(UnitCardTest, TheWindowButtonsCloseTheCardsPopupFirst) {
    std::vector<world::Unit*> us = units(2, "AFOO", 10, 10);
    selectAll(us);
    panel.popup = 1;
    ui::openUnitProductionA(0);
    EXPECT_EQ(panel.popup, -1);
    ASSERT_EQ(cardHooks.windows.size(), 1u);
    // The window opens for the first selected unit.
    EXPECT_EQ(cardHooks.windows[0], (std::pair<int32_t, int>{us[0]->id, 1}));
    EXPECT_TRUE(cardRebuilt());

    panel.popup = 13;
    ui::openPickList(0);
    EXPECT_EQ(panel.popup, -1);
    EXPECT_EQ(screen.pickLists, 1);
    // Another kind of popup stays open.
    panel.popup = 5;
    // The window opens although popup 5 is left alone, so closing a popup is not a condition for
    // opening it.
    ui::openUnitProductionC(0);
    EXPECT_EQ(panel.popup, 5);
    EXPECT_EQ(cardHooks.windows.size(), 2u);
}

}  // namespace
