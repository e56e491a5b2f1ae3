// The game menu: which items can be chosen by game mode, save lock, saved game and game end; the
// hit area's edges; the pause label; the save queued for the main loop and its message; leaving
// through the confirmation. The network status window's size by the session's players.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "core/game_clock.h"
#include "core/game_text.h"
#include "core/revision.h"
#include "core/user_folders.h"
#include "frontend/front_end.h"
#include "frontend/game_setup.h"
#include "net/net_session.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"
#include "rules/hero_record.h"
#include "support/temp_folder.h"
#include "ui/card_services.h"
#include "ui/game_menu_window.h"
#include "ui/game_screen.h"
#include "ui/message_window.h"
#include "view/game_view.h"
#include "view/popup_slot.h"
#include "view/view_overlays.h"
#include "view/world_effects.h"

namespace {

constexpr int kPress = 11, kRelease = 12;

struct RecordingCard : ui::CardServices {
    bool savingForbidden() const override { return locked; }
    bool saveGame() override {
        ++saves;
        return works;
    }
    bool locked = false;
    bool works = true;
    int saves = 0;
};

ui::InterfaceEvent event(int kind, int x, int y) {
    ui::InterfaceEvent e;
    e.kind = kind;
    e.x = e.relativeX = x;
    e.y = e.relativeY = y;
    e.flags = 1;
    return e;
}

class GameMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setDocumentsFolderOverride(documents.path());
        core::setupUserFolders(true);
        before_ = view::gameView();
        view_.constructGameView(0, 0, 800, 600, 0, 0, 800, 456, 64, 64);
        view::gameView() = &view_;
        view::worldEffects() = &effects_;
        ui::setCardServices(&card);
        frontend::gameMode() = frontend::kSinglePlayer;
        frontend::gameOverFlag() = 0;
        core::gameClock().speed = 3;
        rules::HeroRecord hero;
        hero.setName("Brand");
        rules::currentHero() = hero;
        const std::string texts =
            "1000\r\n[0304] Saved\r\n[0305] Failed\r\n[0308] Leave\r\n[0313] Sure?\r\n[0314] Really?\r\n"
            "[0753] Replaced before\r\n[0765] Replaced\r\n[0381] OK\r\n[0382] Cancel\r\n";
        ASSERT_TRUE(core::parseGameText(texts.data(), texts.size()));
    }
    void TearDown() override {
        slot().closePopup();
        ui::runDeferredScreenActions();
        ui::setCardServices(nullptr);
        view::worldEffects() = nullptr;
        view::gameView() = before_;
        frontend::gameMode() = frontend::kSinglePlayer;
        frontend::gameOverFlag() = 0;
        core::gameClock().speed = 3;
        core::setRevision(core::RevisionId::Current);
        core::gameTextTable().clear();
        rules::currentHero() = rules::HeroRecord{};
        platform::setDocumentsFolderOverride("");
    }
    view::PopupSlot& slot() { return view_.overlays().popup(); }
    void setSaveExists(bool exists) {
        const std::string path = platform::resolvePath(std::string(core::savedGamesFolder()) + "\\Brand.ZQ3");
        platform::createFolder(platform::resolvePath(core::savedGamesFolder()));
        if (exists) {
            ASSERT_TRUE(platform::writeFileAtomically(path, "save", 4));
        } else {
            platform::deleteFile(path);
        }
    }
    ui::GameMenuWindow* openMenu() {
        ui::PopupWindow* opened = ui::constructGameMenuWindow();
        return dynamic_cast<ui::GameMenuWindow*>(opened);
    }
    // A press and release on an item, relative to the window.
    void choose(const ui::GameMenuWindow& menu, int item) {
        const int rowY[] = {100, 137, 174, 211, 248, 285, 322};
        slot().buttonDown(event(kPress, menu.x + 193, menu.y + rowY[item]));
        slot().buttonUp(event(kRelease, menu.x + 193, menu.y + rowY[item]));
    }

    testsupport::TempFolder documents;
    RecordingCard card;
    view::GameView view_;
    view::WorldEffects effects_{view_};
    view::GameView* before_ = nullptr;
};

TEST_F(GameMenuTest, ItemsFollowTheGameModeTheSaveLockAndTheSavedGame) {
    struct Case {
        int16_t mode;
        bool locked, saveExists;
        const char* enabled;  // items 0-6
    };
    const Case cases[] = {
        {frontend::kSinglePlayer, false, true, "1111111"},  {frontend::kSinglePlayer, false, false, "0111111"},
        {frontend::kSinglePlayer, true, true, "0011111"},   {frontend::kMultiplayer, false, true, "0001111"},
        {frontend::kCampaign, false, true, "1111111"},      {frontend::kTutorial, false, true, "0011011"},
    };
    for (const Case& c : cases) {
        frontend::gameMode() = c.mode;
        card.locked = c.locked;
        setSaveExists(c.saveExists);
        ui::GameMenuWindow* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->saveExists, c.saveExists ? 1 : 0);
        std::string enabled;
        for (int item = 0; item < ui::kGameMenuItems; ++item) enabled += menu->itemEnabled(item) ? '1' : '0';
        EXPECT_EQ(enabled, c.enabled) << "mode " << c.mode << " locked " << c.locked << " save " << c.saveExists;
        slot().closePopup();
    }
}

TEST_F(GameMenuTest, HitAreaExcludesBothEdgesAndDisabledRows) {
    setSaveExists(true);
    ui::GameMenuWindow* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->x, 380);
    EXPECT_EQ(menu->y, 12);
    const int cases[][3] = {{62, 100, -1}, {63, 100, 0}, {324, 100, 0}, {325, 100, -1},
                            {200, 84, -1}, {200, 85, 0}, {200, 114, 0}, {200, 115, -1}, {200, 322, 6}};
    for (const auto& c : cases) EXPECT_EQ(menu->gameMenuItemAt(c[0], c[1]), c[2]) << c[0] << "," << c[1];
    frontend::gameMode() = frontend::kMultiplayer;
    EXPECT_EQ(menu->gameMenuItemAt(200, 100), -1);
    // The pause item reads Pause while the game runs, Resume while paused.
    EXPECT_EQ(menu->itemText(ui::kMenuPause), 317);
    core::gameClock().speed = 0;
    EXPECT_EQ(menu->itemText(ui::kMenuPause), 318);
}

TEST_F(GameMenuTest, SaveRunsFromTheMainLoopOnceAndReportsItsResult) {
    struct Case {
        bool earlier, works, existed;
        const char* line;
    };
    const Case cases[] = {{false, true, true, "Replaced"}, {false, true, false, "Saved"}, {false, false, false, "Failed"},
                          {true, true, true, "Replaced before"}};
    for (const Case& c : cases) {
        core::setRevision(c.earlier ? core::RevisionId::Earlier : core::RevisionId::Current);
        card.works = c.works;
        card.saves = 0;
        setSaveExists(c.existed);
        effects_.messageLines().setMessageLineText("", -1);
        ui::GameMenuWindow* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        choose(*menu, ui::kMenuSaveGame);
        EXPECT_EQ(slot().openPopupWindow(), nullptr) << "the menu closes first";
        EXPECT_EQ(card.saves, 0) << "nothing is saved inside the event";
        ui::runDeferredScreenActions();
        ui::runDeferredScreenActions();
        EXPECT_EQ(card.saves, 1) << c.line;
        EXPECT_STREQ(effects_.messageLines().globalLine().text, c.line);
    }
}

TEST_F(GameMenuTest, AfterTheGameEndedOnlyOptionsAndObjectivesAct) {
    setSaveExists(true);
    ui::GameMenuWindow* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    frontend::gameOverFlag() = 1;
    for (int item : {ui::kMenuLoadGame, ui::kMenuSaveGame, ui::kMenuPause, ui::kMenuLeaveBattle, ui::kMenuQuitProgram}) {
        choose(*menu, item);
        EXPECT_EQ(slot().openPopupWindow(), menu) << item;
    }
    ui::runDeferredScreenActions();
    EXPECT_EQ(card.saves, 0);
    EXPECT_EQ(core::gameClock().speed, 3);
    // A new menu does not open once the game has ended.
    slot().closePopup();
    EXPECT_EQ(openMenu(), nullptr);
}

TEST_F(GameMenuTest, LeaveBattleAsksFirst) {
    ui::GameMenuWindow* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    choose(*menu, ui::kMenuLeaveBattle);
    auto* confirm = dynamic_cast<ui::MessageWindow*>(slot().openPopupWindow());
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->messageAction, ui::kMessageLeaveGame);
    EXPECT_STREQ(confirm->title, "Leave");
}

TEST_F(GameMenuTest, NetworkStatusGrowsWithThePlayersAndStaysInPlace) {
    EXPECT_EQ(ui::networkStatusHeight(3), 120);
    EXPECT_EQ(ui::networkStatusHeight(4), 145);
    ui::NetworkStatusWindow status;
    EXPECT_EQ(status.x, 200);
    EXPECT_EQ(status.y, (456 - 170) / 2);
    status.playerCount = 3;
    status.height = ui::networkStatusHeight(3);
    const int x = status.x, y = status.y;
    status.followPlayerCount();  // no session: no players
    EXPECT_EQ(status.height, ui::networkStatusHeight(0));
    EXPECT_EQ(status.x, x);
    EXPECT_EQ(status.y, y);
}

}  // namespace
