#pragma once
// A world for the command card's building buttons: the map actions' world with a manual clock,
// commands to all and to the host recorded, the card's and the session's neighbours recording
// what they are asked, and the local side's resources, race, army room and upgrades set by the
// test (all given back when it ends).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "audio/announcer.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "net/play_services.h"
#include "platform/byte_io.h"
#include "platform/clock.h"
#include "rules/research.h"
#include "spells/effect_command.h"
#include "ui/building_card_actions.h"
#include "ui/card_mark.h"
#include "ui/card_services.h"
#include "ui/command_card.h"
#include "ui/map_action_fixture.h"
#include "world/unit_order_helpers.h"

namespace testsupport {

// Commands to the host are kept beside those to all, marked.
class HostRecordingUnitServices : public FakeUnitServices {
public:
    // The command goes into the shared list as well, so payloads finds it in sending order;
    // comparing the size of toHost with a count from payloads shows whether a code went to the
    // host.
    void sendCommandToHost(uint16_t code, const uint8_t* payload, uint32_t length) override {
        sent.push_back({code, std::vector<uint8_t>(payload, payload + length)});
        toHost.push_back(code);
    }
    // Returns copies, which stay valid after clearRecords empties the list.
    std::vector<std::vector<uint8_t>> payloads(uint16_t code) const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& c : sent)
            if (c.first == code) out.push_back(c.second);
        return out;
    }
    std::vector<uint16_t> toHost;
};

struct AbilityRun {
    ui::AbilityRoutine routine;
    // Borrowed pointer, compared by address with the building a test placed.
    world::GameObject* user;
    int power;
};

class RecordingCardServices : public ui::CardServices {
public:
    void runAbility(ui::AbilityRoutine routine, world::GameObject* user, int power) override {
        abilities.push_back({routine, user, power});
    }
    void openBuildingWindowOn(const ui::ProductionList& list, int mode) override {
        // The list is copied here, so later changes to the caller's list do not reach the record.
        windowLists.push_back(list);
        windowModes.push_back(mode);
    }
    void openObjectInfoWindow(world::GameObject* object) override { infoWindows.push_back(object); }
    void openRepairWindow(world::Building& building) override { repairWindows.push_back(&building); }
    void openExchangeWindow(int titleText, int rate) override { exchanges.push_back({titleText, rate}); }
    // Both questions ignore the building and answer with the switches below, so a test needs no
    // real targets on the map.
    bool abilityTargetsNear(const world::Building&) override { return targetsNear; }
    bool abilityTargetsNearAny(const world::Building&) override { return targetsNearAny; }

    std::vector<AbilityRun> abilities;
    std::vector<ui::ProductionList> windowLists;
    std::vector<int> windowModes;
    std::vector<world::GameObject*> infoWindows;
    std::vector<world::Building*> repairWindows;
    std::vector<std::array<int, 2>> exchanges;
    bool targetsNear = true;
    bool targetsNearAny = true;
};

class RecordingCardPlay : public net::PlayServices {
public:
    int openPopupKind() const override { return popupKind; }
    void closePopup() override {
        ++popupsClosed;
        // Back to the starting value, so a handler that asks again after closing sees no popup of
        // the kind it closed.
        popupKind = -1;
    }
    void setPanelMode(int mode) override { panelModes.push_back(mode); }
    void resetPanelModeFromSelection() override { ++panelModeFromSelection; }
    // Keeps the name and drops the integer argument.
    void playSoundFile(const char* name, int) override { sounds.emplace_back(name); }
    void playInterfaceClick() override { ++clicks; }
    void requestFullRedraw() override { ++fullRedraws; }
    bool isDay() const override { return day; }
    void centreViewOn(int x, int y) override { centred.push_back({x, y}); }

    int popupKind = -1;
    int popupsClosed = 0;
    std::vector<int> panelModes;
    int panelModeFromSelection = 0;
    std::vector<std::string> sounds;
    int clicks = 0;
    int fullRedraws = 0;
    bool day = true;
    std::vector<std::array<int, 2>> centred;
};

class BuildingCardTest : public MapActionTest, protected CardMarks {
protected:
    void SetUp() override {
        MapActionTest::SetUp();
        world::setUnitServices(&host);
        platform::setClock(&clock);
        ui::setCardServices(&card);
        net::setPlayServices(&play);
        // Copied before the race is set below, so TearDown gives back the values from before this
        // test.
        savedRules_ = game::gameRulesValues();
        savedSetup_ = game::gameSetupValues();
        savedStart_ = game::gameStartValues();
        savedResearch_ = rules::researchState();
        // The timers live outside the fixture while the clock restarts at 100000 in each test; a
        // wait left by an earlier test could swallow the first press here.
        ui::resetBuildingCardTimers();
        audio::announcementsMade().clear();
        game::playerRace(0) = 0;
        // Twenty free places, so a test that is not about army room need not set it.
        setRoom(20, 0);
        markCard();
    }
    void TearDown() override {
        ui::clearCommandCard();
        ui::resetBuildingCardTimers();
        rules::researchState() = savedResearch_;
        game::gameSetupValues() = savedSetup_;
        game::gameStartValues() = savedStart_;
        game::gameRulesValues() = savedRules_;
        net::setPlayServices(nullptr);
        ui::setCardServices(nullptr);
        platform::setClock(nullptr);
        // Unlike the other services this one goes back to the base fixture's own object, which
        // must be in place before the base tear-down runs.
        world::setUnitServices(&services);
        MapActionTest::TearDown();
    }

    void setRoom(int limit, int size) {
        registry().armyLimit[0] = limit;
        registry().armySize[0] = size;
    }
    // Same word order as the arrays that payments returns.
    void setStock(int16_t w0, int16_t w1, int16_t w2, int16_t w3) {
        int16_t* stock = game::playerResources(0);
        stock[0] = w0;
        stock[1] = w1;
        stock[2] = w2;
        stock[3] = w3;
    }
    // The side's research list holds the code ("PCN0" gives the family "PCNX" level 1).
    void grant(const char* upgrade, int side = 0) {
        rules::ResearchState& state = rules::researchState();
        // Appends and raises the count, so setting the count to 0 forgets all grants. The caller
        // must leave room in the list.
        state.lists[side][state.counts[side]++] = rules::makeTypeCode(upgrade);
    }
    // A finished building of the local side, selected alone.
    world::Building& selectedSite(const char* code, int x = 20, int y = 20) {
        // Earlier buildings are not removed; just the selection moves to the new one.
        world::Building& b = site(code, x, y);
        select({&b});
        return b;
    }
    std::vector<std::vector<uint8_t>> sentOf(uint16_t code) const { return host.payloads(code); }
    int announced(int event) const {
        int n = 0;
        for (int e : audio::announcementsMade()) n += e == event;
        return n;
    }
    // The four amounts of the 510s sent, in resource-word order (0, 1, 3, 2 on the wire).
    std::vector<std::array<int, 4>> payments() const {
        std::vector<std::array<int, 4>> out;
        for (const auto& p : sentOf(510)) {
            platform::ByteReader in(p.data(), p.size());
            // Skips the leading side word. The amounts then start at byte offsets 2, 4, 6 and 8,
            // so resource word 2 is found at offset 8.
            in.i16();
            std::array<int, 4> a{};
            a[0] = in.i16();
            a[1] = in.i16();
            a[3] = in.i16();
            a[2] = in.i16();
            out.push_back(a);
        }
        return out;
    }
    std::vector<spells::EffectCommand> effects() const {
        std::vector<spells::EffectCommand> out;
        for (const auto& p : sentOf(spells::kEffectCommandCode)) {
            spells::EffectCommand c;
            // A payload that does not unpack fails the test but is still added, so the size stays
            // the number of commands sent.
            EXPECT_TRUE(spells::unpackEffectCommand(p.data(), static_cast<uint32_t>(p.size()), c));
            out.push_back(c);
        }
        return out;
    }
    void clearRecords() {
        host.sent.clear();
        host.toHost.clear();
        audio::announcementsMade().clear();
    }

    HostRecordingUnitServices host;
    platform::ManualClock clock{100000};
    RecordingCardServices card;
    RecordingCardPlay play;

private:
    game::GameRulesValues savedRules_;
    game::GameSetupValues savedSetup_;
    game::GameStartValues savedStart_;
    rules::ResearchState savedResearch_;
};

}  // namespace testsupport
