// The game menu: which items can be chosen by game mode, save lock, saved game and game end; the
// hit area's edges; the pause label; the save queued for the main loop, the map drawn without the
// menu before it, and its message; leaving through the confirmation. The network status window's
// size by the session's players. With the demo set's fonts and texts on a headless display: the
// menu's labels stay inside their bars in all three looks, and the leave confirmation's button
// labels inside their buttons.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "core/game_clock.h"
#include "core/game_text.h"
#include "core/revision.h"
#include "core/user_folders.h"
#include "datakit/catalogue_writer.h"
#include "datakit/demo_set.h"
#include "frontend/front_end.h"
#include "game/game_setup.h"
#include "gfx/display_fixture.h"
#include "gfx/font_system.h"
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
#include "ui/options_window.h"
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
        // The saved game's picture is taken from the back buffer as the view left it.
        const view::GameView* v = view::gameView();
        viewDrawnBeforeSave = v && !v->redrawList().fullRedraw && !v->redrawList().dirty;
        return works;
    }
    bool locked = false;
    bool works = true;
    int saves = 0;
    bool viewDrawnBeforeSave = false;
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
        game::gameMode() = game::kSinglePlayer;
        game::gameOverFlag() = 0;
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
        game::gameMode() = game::kSinglePlayer;
        game::gameOverFlag() = 0;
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
        {game::kSinglePlayer, false, true, "1111111"},  {game::kSinglePlayer, false, false, "0111111"},
        {game::kSinglePlayer, true, true, "0011111"},   {game::kMultiplayer, false, true, "0001111"},
        {game::kCampaign, false, true, "1111111"},      {game::kTutorial, false, true, "0011011"},
    };
    for (const Case& c : cases) {
        game::gameMode() = c.mode;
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
    game::gameMode() = game::kMultiplayer;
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
        EXPECT_TRUE(card.viewDrawnBeforeSave) << "the map is drawn again without the menu before the save";
        EXPECT_STREQ(effects_.messageLines().globalLine().text, c.line);
    }
}

TEST_F(GameMenuTest, AfterTheGameEndedOnlyOptionsAndObjectivesAct) {
    setSaveExists(true);
    ui::GameMenuWindow* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    game::gameOverFlag() = 1;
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

// ---- the demo set's fonts and texts on a headless display -------------------------------------------

struct Box {
    int left, top, right, bottom;  // right and bottom excluded
    bool holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

class GameMenuDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        datakit::CatalogueSource catalogue;
        catalogue.graphics = {gfxtest::picture("", 32, 32)};
        catalogue.fonts.resize(8);
        ASSERT_TRUE(harness_.open(catalogue, {}, platform::PixelFormat::Rgb565, 0, 1));
        working_ = std::make_unique<testsupport::ScopedWorkingFolder>(harness_.folder.path());
        if (!platform::fileExists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") ||
            !datakit::writeDemoFonts(harness_.folder.path()) || !fonts_.loadFonts("English\\Font.ini"))
            GTEST_SKIP() << "no DejaVu fonts";
        harness_.display->setFontSystem(&fonts_);
        core::appGlobals().display = harness_.display.get();
        std::string texts = "1300\r\n";
        for (const auto& [number, text] : datakit::demoGameTexts(false)) {
            char head[16];
            std::snprintf(head, sizeof head, "[%04d] ", number);
            texts += head + text + "\r\n";
        }
        ASSERT_TRUE(core::parseGameText(texts.data(), texts.size()));
        view_.constructGameView(0, 0, 800, 600, 0, 0, 800, 456, 64, 64);
        before_ = view::gameView();
        view::gameView() = &view_;
        game::gameMode() = game::kSinglePlayer;
        core::gameClock().speed = 3;
    }
    void TearDown() override {
        if (harness_.display) harness_.display->setFontSystem(nullptr);
        core::appGlobals().display = nullptr;
        core::gameTextTable().clear();
        game::gameMode() = game::kSinglePlayer;
        working_.reset();
        if (before_ || view::gameView() == &view_) view::gameView() = before_;
    }
    // The drawn pixels, relative to the window, that lie in none of the boxes (at most a few
    // named), and how many pixels were drawn inside them.
    template <class Window>
    std::string strays(Window& window, const std::vector<Box>& boxes, int fromY, int& inside) {
        harness_.fillGraphic(0, 0);
        window.draw(-1, -1, -1, -1);
        std::string out;
        int count = 0;
        inside = 0;
        for (int y = fromY; y < window.height; ++y)
            for (int x = 0; x < window.width; ++x) {
                if (harness_.backPixel(window.x + x, window.y + y) == 0) continue;
                bool held = false;
                for (const Box& box : boxes) held = held || box.holds(x, y);
                if (held) {
                    ++inside;
                } else if (++count <= 5) {
                    out += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
                }
            }
        return count ? std::to_string(count) + " pixels outside, as" + out : std::string();
    }

    gfxtest::DisplayHarness harness_;
    std::unique_ptr<testsupport::ScopedWorkingFolder> working_;
    gfx::FontSystem fonts_;
    view::GameView view_;
    view::GameView* before_ = nullptr;
};

// Every label stands inside its bar (62-325 wide, the row's bounds), whether it can be chosen
// (font 5), cannot (font 7) or is hovered (font 6 over font 5); the three fonts are one face and
// size, so the hovered label covers the plain one exactly.
TEST_F(GameMenuDrawTest, LabelsStayInsideTheirBarsInAllThreeLooks) {
    std::vector<Box> bars = {{100, 20, 290, 50}};  // the title
    const int rows[ui::kGameMenuItems][2] = {{84, 115}, {121, 152}, {158, 189}, {195, 226}, {232, 263}, {269, 300}, {306, 337}};
    for (const auto& row : rows) bars.push_back({ui::kGameMenuHitLeft + 1, row[0] + 1, ui::kGameMenuHitRight, row[1]});
    ui::GameMenuWindow menu;
    for (int item = 0; item < ui::kGameMenuItems; ++item) {
        const char* label = core::gameText(menu.itemText(item));
        for (int font : {6, 7}) {
            EXPECT_EQ(harness_.display->textWidth(font, label), harness_.display->textWidth(5, label)) << label << " in font " << font;
            EXPECT_EQ(harness_.display->textLineHeight(font, label), harness_.display->textLineHeight(5, label)) << label;
        }
    }
    struct Case {
        int16_t mode;  // multiplayer: Load, Save and Pause in font 7
        int hovered;
    };
    for (const Case& c : {Case{game::kSinglePlayer, -1}, Case{game::kSinglePlayer, ui::kMenuQuitProgram},
                          Case{game::kSinglePlayer, ui::kMenuLoadGame}, Case{game::kMultiplayer, -1}}) {
        game::gameMode() = c.mode;
        menu.hoveredItem = static_cast<int16_t>(c.hovered);
        int inside = 0;
        EXPECT_EQ(strays(menu, bars, 0, inside), "") << "mode " << c.mode << ", hovered " << c.hovered;
        EXPECT_GT(inside, 7 * 100) << "every label draws";
    }
}

// The leave confirmation's Cancel and OK stand whole inside their buttons (103-283 and 310-490
// wide, rows 222-257).
TEST_F(GameMenuDrawTest, TheLeaveConfirmationsButtonLabelsFitTheirButtons) {
    ui::MessageWindow confirm(ui::kMessageLeaveGame, core::gameText(308), core::gameText(313), core::gameText(314), "",
                              core::gameText(382), core::gameText(381));
    const std::vector<Box> buttons = {{103, 222, 283, 257}, {310, 222, 490, 257}};
    int inside = 0;
    EXPECT_EQ(strays(confirm, buttons, 200, inside), "");
    EXPECT_GT(inside, 50) << "both labels draw";
}

// The options window the menu opens: each of its 23 labels, centred 29 pixels into its 60-pixel
// place, stays inside the place in the plain and the hovered font.
TEST_F(GameMenuDrawTest, TheOptionsWindowsLabelsFitTheirPlaces) {
    ui::buildOptionTexts();
    for (int option = 0; option < 23; ++option) {
        const char* label = ui::optionLabel(option);
        for (int font : {5, 6}) EXPECT_LE(harness_.display->textWidth(font, label), 58) << label << " in font " << font;
    }
}

// The panel's menu button says what it opens; the pause and speed steps have their messages.
TEST(GameMenuDemoTexts, TheMenuButtonsTooltipAndThePauseMessagesHaveTexts) {
    for (bool earlier : {false, true}) {
        std::map<int, std::string> texts = datakit::demoGameTexts(earlier);
        EXPECT_EQ(texts[212], texts[316]) << "the menu button's tooltip names the game menu";
        EXPECT_EQ(texts[211], "Tribute");
        for (int speed = 0; speed <= 5; ++speed) EXPECT_FALSE(texts[88 + speed].empty()) << "speed " << speed;
    }
}

}  // namespace
