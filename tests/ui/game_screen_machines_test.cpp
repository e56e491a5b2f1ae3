// The game screen of one machine driving a game of two: a box drawn and a tile right-clicked on
// the host's screen move its units on both machines; a dismissed unit goes on both; a
// multiplayer start's countdown waits for both ready commands; and the start equipment of the
// guest's hero reaches the host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/settings.h"
#include "frontend/front_end.h"
#include "net/item_machines.h"
#include "net/play_services.h"
#include "net/player_commands.h"
#include "rules/hero_record.h"
#include "rules/side_hero_record.h"
#include "support/world_machines.h"
#include "ui/game_screen.h"
#include "ui/game_screen_services.h"
#include "ui/interface_event.h"
#include "ui/interface_manager.h"
#include "ui/map_action.h"
#include "ui/screen_state.h"
#include "view/game_view.h"
#include "view/view_overlays.h"
#include "world/battle_scripts.h"
#include "world/figures/figure.h"
#include "world/object_registry.h"
#include "world/unit.h"

namespace {

using testsupport::BattleScript;
using testsupport::InProcessBattle;
using testsupport::WorldMachine;
using testsupport::WorldMachines;

constexpr int32_t kFirstFootman = 10;
constexpr int kFootmen = 3;
constexpr int kTargetX = 14, kTargetY = 6;

// The host's three footmen stand in a row on every machine.
BattleScript footmenScript() {
    BattleScript script;
    script.push_back({0, testsupport::kEveryMachine, "three footmen take the field", [](testsupport::BattleWorld& field) {
                          for (int i = 0; i < kFootmen; ++i) field.placeUnit(kFirstFootman + i, 0, "AHFM", 4 + i, 6);
                      }});
    return script;
}

ui::InterfaceEvent mouseEvent(int kind, int x, int y, int32_t flags) {
    ui::InterfaceEvent e;
    e.kind = kind;
    e.x = e.relativeX = x;
    e.y = e.relativeY = y;
    e.flags = flags;
    return e;
}

// The centre of a tile on the screen of a view at the map's corner.
int screenX(int tileX) { return tileX * world::kTileWidth + world::kTileWidth / 2; }
int screenY(int tileY) { return tileY * world::kTileHeight + world::kTileHeight / 2; }

class GameScreenMachines : public testsupport::DemoBattleTest {
protected:
    void SetUp() override {
        DemoBattleTest::SetUp();
        if (IsSkipped()) return;
        ui::resetGameScreen();
        ui::screenState().clearScreenState();
        core::preferences().rightClickInterface = 1;
        core::preferences().defaultGroupMovement = 1;
        for (int m = 0; m < machines.size(); ++m) machines[m].session.markGameLaunched();
        battle = std::make_unique<InProcessBattle>(machines);
        battle->run(footmenScript(), testsupport::kBattleFrameMs);
        view_.constructGameView(0, 0, 800, 600, 0, 0, 800, 450, testsupport::kBattleWidth, testsupport::kBattleHeight);
        savedView_ = view::gameView();
    }
    void TearDown() override {
        if (!IsSkipped()) {
            view::gameView() = savedView_;
            ui::resetGameScreen();
            ui::screenState().clearScreenState();
            battle.reset();
        }
        DemoBattleTest::TearDown();
    }

    // Runs f on the host with its game screen open over the view.
    void onHostScreen(const std::function<void()>& f) {
        machines.asMachine(host, [&] {
            view::gameView() = &view_;
            if (!ui::gameScreenOpen()) {
                ui::openGameScreen();
                ui::setGameInputEnabled(true);
                ui::setGameScreenState(2);
            }
            f();
            view::gameView() = savedView_;
        });
    }
    // The host's footmen get their screen boxes where the view shows them.
    void placeBoxes() {
        machines.asMachine(host, [&] {
            for (int i = 0; i < kFootmen; ++i) {
                world::Unit* u = host.findUnit(kFirstFootman + i);
                ASSERT_NE(u, nullptr);
                u->figure->screenRect = u->figure->hitRect = {screenX(4 + i) - 10, screenY(6) - 10, 20, 20};
                u->figure->everSeen = 1;
            }
        });
    }
    void send(int kind, int x, int y, int32_t flags = 0) {
        ui::InterfaceEvent e = mouseEvent(kind, x, y, flags);
        ui::gameScreenCallback(e);
    }
    // The footmen's tiles on a machine.
    std::vector<std::pair<int, int>> tiles(WorldMachine& machine) {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < kFootmen; ++i) {
            const world::Unit* u = machine.findUnit(kFirstFootman + i);
            out.push_back(u ? std::make_pair(int{u->figure->tileX}, int{u->figure->tileY}) : std::make_pair(-1, -1));
        }
        return out;
    }

    WorldMachines machines{2};
    WorldMachine& host = machines.host();
    WorldMachine& guest = machines.guest();
    std::unique_ptr<InProcessBattle> battle;
    view::GameView view_;
    view::GameView* savedView_ = nullptr;
};

TEST_F(GameScreenMachines, ABoxAndARightClickMoveTheUnitsOnBothMachines) {
    placeBoxes();
    onHostScreen([&] {
        // A left drag over the row, then a right press on open ground to the east.
        send(ui::kEventPress, screenX(3) - 12, screenY(5) - 12, ui::kFlagLeft);
        send(ui::kEventDragMove, screenX(7) + 12, screenY(7) + 12, ui::kFlagLeft);
        send(ui::kEventClick, screenX(7) + 12, screenY(7) + 12, 0);
        EXPECT_EQ(host.registry().selectionSize(), kFootmen);
        send(ui::kEventPress, screenX(kTargetX), screenY(kTargetY), ui::kFlagRight);
    });
    battle->run(footmenScript(), 20000);
    machines.pumpAll();
    for (WorldMachine* m : {&host, &guest}) {
        SCOPED_TRACE(m->name);
        for (const auto& [x, y] : tiles(*m)) {
            EXPECT_LE(std::abs(x - kTargetX), 2) << x << "," << y;
            EXPECT_LE(std::abs(y - kTargetY), 2) << x << "," << y;
        }
    }
    EXPECT_EQ(tiles(host), tiles(guest));
    EXPECT_TRUE(machines.digestsAgree());
}

TEST_F(GameScreenMachines, ADismissedUnitGoesOnBothMachines) {
    onHostScreen([&] {
        world::Unit* u = host.findUnit(kFirstFootman + 1);
        ASSERT_NE(u, nullptr);
        host.registry().deselectAll();
        host.registry().addToSelection(*u);
        ui::dismissSelection();
    });
    battle->run(footmenScript(), 2000);
    machines.pumpAll();
    for (WorldMachine* m : {&host, &guest}) {
        EXPECT_EQ(m->findUnit(kFirstFootman + 1), nullptr) << m->name;
        EXPECT_NE(m->findUnit(kFirstFootman), nullptr) << m->name;
    }
    EXPECT_TRUE(machines.digestsAgree());
}

// The countdown of a multiplayer game starts on the host only once both players said they are in.
TEST_F(GameScreenMachines, TheCountdownWaitsForBothReadyCommands) {
    const int16_t savedMode = game::gameMode();
    game::gameMode() = game::kMultiplayer;
    machines.asMachine(host, [] { net::resetReadyState(); });
    machines.asMachine(guest, [] { net::resetReadyState(); });
    ui::setGameTimer(true, 300);
    // The countdown shows on the host's view (the machines of this process share the one view).
    view::gameView() = &view_;
    onHostScreen([&] {
        view_.setWorldLoaded();
        ui::InterfaceEvent tick = mouseEvent(ui::kEventTick, 0, 0, 0);
        ui::gameScreenCallback(tick);  // the first display: 512 goes out
    });
    view::gameView() = &view_;
    machines.pumpAll();
    EXPECT_FALSE(view_.overlays().countdown().isCountdownShown());
    machines.asMachine(guest, [&] {
        const uint8_t slot[2] = {1, 0};
        machines.services(guest).sendCommand(net::kPlayerInGameCode, slot, 2, true);
    });
    machines.pumpAll();
    EXPECT_TRUE(view_.overlays().countdown().isCountdownShown());
    EXPECT_EQ(ui::gameScreen().allPlayersReady, 1);
    game::gameMode() = savedMode;
}

// The guest's start equipment, sent by its first display, fills the same places of its hero's
// record on the host.
class StartEquipmentMachines : public testsupport::ItemMachines {};

TEST_F(StartEquipmentMachines, TheGuestsStartEquipmentReachesTheHost) {
    machines.asMachine(guest, [&] {
        rules::HeroRecord& hero = rules::currentHero();
        for (int slot = 0; slot < rules::kEquipmentSlots; ++slot) hero.setEquipment(slot, rules::ItemSlot{});
        for (int slot : {0, 5, 10}) hero.setEquipment(slot, datakit::itemSlotOf(1 + slot % 3, -1));
        ui::postStartEquipment();
    });
    machines.pumpAll();
    for (WorldMachine* m : {&host, &guest}) {
        SCOPED_TRACE(m->name);
        machines.asMachine(*m, [&] {
            for (int slot : {0, 5, 10}) EXPECT_EQ(rules::sideHeroRecord(1).equipment[slot].itemIndex(), 1 + slot % 3);
            EXPECT_EQ(rules::sideHeroRecord(1).equipment[1].itemIndex(), 0);
        });
    }
    EXPECT_TRUE(statesAgree());
}

}  // namespace
