// The editor's file menu on the demo installation: the new-scenario dialog (sizes, the name that
// enables create, the overwrite question by the name the writer stores under, the random map that
// stays), save and save as (refused before a scenario, the missing-start warning, the result
// message), the quit question, a new scenario's defaults, a map that cannot be made, and the demo
// data of the panel and the dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "campaign/trigger_table.h"
#include "core/dice.h"
#include "datakit/editor_file_writer.h"
#include "datakit/interface_source_checks.h"
#include "datakit/interface_writer.h"
#include "editor/editor_file_menu.h"
#include "editor/editor_file_menu_parts.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "frontend/game_lifecycle.h"
#include "frontend/scenario_file.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "game/scenario_header.h"
#include "game/scenario_side_settings.h"
#include "gfx/display.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "support/game_start_harness.h"
#include "view/game_view.h"
#include "view/minimap.h"

namespace {

using namespace editor;

// Drives the editor's file menu and its scenario dialog by handing made-up events straight to
// their callbacks, then reads the outcome from the shared editor state, the last message box, the
// game view and the files on disk. The fixture resets that global state and opens the menu panel
// before each test. A question leaves its continuation in pendingAction, and answer() plays the
// user's reply by running it. Files a test expects to write are noted by name, so that TearDown
// can delete them.
ui::InterfaceEvent click(int control) {
    ui::InterfaceEvent e;
    e.kind = ui::kEventClick;
    e.control = control;
    return e;
}

// The key code travels in the same field as a control id; the event's kind tells the two apart.
ui::InterfaceEvent key(int code) {
    ui::InterfaceEvent e;
    e.kind = ui::kEventKey;
    e.control = code;
    return e;
}

class EditorFileMenu : public ::testing::Test {
protected:
    void SetUp() override {
        // When the harness is not ready, this ends SetUp and GoogleTest does not run the test's
        // body.
        ASSERT_TRUE(harness_.ready()) << harness_.error();
        resetEditorState();
        game::resetGameSetup();
        campaign::clearTriggerTable(campaign::triggerTable());
        game::resetScenarioSideSettings();
        game::gameMode() = game::kEditor;
        // Fixed seeds make whatever is drawn from the dice come out the same in each run.
        core::dice().setDiceState(testsupport::kHarnessSeed0, testsupport::kHarnessSeed1);
        editorState().mode = kModeFileMenu;
        // Forgets the box of an earlier test. The refusal test relies on this: it reads group -1
        // as no box shown.
        lastFileMenuBox() = {};
        m().openScreen(kFileMenuScreen, kPanelX, kPanelY, kPanelDepth, fileMenuCallback);
    }
    void TearDown() override {
        // The dialog goes before the panel it was opened over. A test may end with either of them
        // closed already, so each is asked about first.
        for (int screen : {kNewScenarioScreen, kFileMenuScreen})
            if (m().isScreenOpen(screen)) m().closeScreen(screen);
        // The path comes from the same function the tests use to look for the file, so a title is
        // turned into a file name the same way. A name may be listed although nothing was written.
        for (const std::string& name : written_) platform::deleteFile(frontend::scenarioWritePath(name.c_str(), false));
        frontend::freeWorld();
        resetEditorState();
        game::resetGameSetup();
    }

    ui::InterfaceManager& m() { return harness_.interface(); }

    // The dialog as the file menu's New or Save as opens it (the screen itself stands open).
    void openDialog(bool saveAs, ui::EventCallback callback) {
        // The callback is installed just when the screen is not open yet. Opening alone does not
        // prepare the form; the click on New or Save as sent to the menu's callback does that.
        if (!m().isScreenOpen(kNewScenarioScreen)) m().openScreen(kNewScenarioScreen, kPanelX, kPanelY, kDialogVeilDepth, callback);
        ui::InterfaceEvent e = click(saveAs ? kSaveAsButton : kNewButton);
        fileMenuCallback(e);
    }
    void openNew() { openDialog(false, newScenarioCallback); }

    // The text is put in the field before the event is sent, so the callback finds the new text
    // when it hears of the edit. The event names the field, not a character, and one call replaces
    // the whole text.
    void type(int field, const char* text, ui::EventCallback callback = newScenarioCallback) {
        m().setEditFieldText(kNewScenarioScreen, field, 0, text);
        ui::InterfaceEvent e;
        e.kind = ui::kEventEditKey;
        e.control = field;
        callback(e);
    }
    // The event goes to the callback without passing through the interface manager, so a control's
    // state does not hold the click back here. Save-as tests must name their callback, as the
    // default is the new-scenario one.
    void press(int control, ui::EventCallback callback = newScenarioCallback) {
        ui::InterfaceEvent e = click(control);
        callback(e);
    }
    // -99 stands for a control that was not found and cannot be mistaken for the states the tests
    // expect, which are -1, 0 and 3.
    int state(int screen, int control) {
        const ui::ControlInstance* c = m().findControl(screen, control, 0);
        return c ? c->state : -99;
    }

    // The message box's answer as the box gives it: closed, the answer stored, the continuation run.
    void answer(bool yes) {
        EditorState& s = editorState();
        s.dialogOpen = 0;
        s.lastAnswer = yes ? 1 : 0;
        void (*action)() = s.pendingAction;
        // Cleared before the action runs, because the action may put up a box with a continuation
        // of its own, and clearing afterwards would wipe that one out. dialogOpen is lowered first
        // for a like reason: callbacks ignore clicks while it is set.
        s.pendingAction = nullptr;
        if (action) action();
    }

    // A scenario file of this name on disk (removed at the end).
    void writeExisting(const char* title) {
        game::ScenarioHeader h;
        std::strcpy(h.title, title);
        h.width = h.height = 64;
        // The file is written from a world in memory, so a small one is made for the purpose and
        // freed again. The test then starts without a game view, which the overwrite test checks
        // for after a no.
        frontend::createWorld(64, 64, 0);
        ASSERT_EQ(frontend::writeScenario(h, false), 1);
        frontend::freeWorld();
        remember(title);
    }
    void remember(const std::string& name) { written_.push_back(name); }

    // A tile painted with another type than the map's, to recognise this map later.
    int paintMark() {
        view::TerrainSystem& t = view::gameView()->terrain();
        // Picks type 1 on a map whose corner is type 0, and type 0 on any other, so the mark
        // differs from what was there. Needs a game view, so a map must have been made.
        const int other = t.tileTerrainIndex(0, 0) == 0 ? 1 : 0;
        t.setMapBlock(0, 0, other);
        return other;
    }
    // Without a view the result is -1, which can never equal a mark, since paintMark() returns 0
    // or 1.
    static int tileIndex() { return view::gameView() ? view::gameView()->terrain().tileTerrainIndex(0, 0) : -1; }

    // With a name that is already on disk this stops at the overwrite question and no scenario
    // exists until the caller gives answer(true). With a free name the scenario is loaded on
    // return, but no file has been written.
    void newScenario(const char* name) {
        openNew();
        type(kNameField, name);
        press(kCreateButton);
    }

    testsupport::GameStartHarness harness_;
    std::vector<std::string> written_;
};

TEST_F(EditorFileMenu, SizeButtonCyclesTheFourSmallSizes) {
    openNew();
    EXPECT_EQ(editorState().mapSizeIndex, 0);
    // Index 0 is 64 tiles, so the first press already gives 128. The fourth press wraps from 256
    // to 64 and the fifth shows that the cycle goes on from there.
    const int expected[] = {128, 192, 256, 64, 128};
    for (int tiles : expected) {
        press(kSizeButton);
        settleMapSize(false);
        EXPECT_EQ(editorState().header.width, tiles);
        EXPECT_EQ(editorState().header.height, tiles);
    }
}

// State 3 is create withheld and 0 is create offered. Emptying the field at the end shows that the
// state follows each edit and does not stay open after the first text.
TEST_F(EditorFileMenu, CreateIsOfferedOnlyWhileTheNameHoldsText) {
    openNew();
    EXPECT_EQ(state(kNewScenarioScreen, kCreateButton), 3);
    type(kNameField, "Hills");
    EXPECT_EQ(state(kNewScenarioScreen, kCreateButton), 0);
    type(kNameField, "");
    EXPECT_EQ(state(kNewScenarioScreen, kCreateButton), 3);
}

// The fields' limits are data: an interface file may let longer texts in than the header holds.
TEST_F(EditorFileMenu, NameAndDescriptionAreCutToTheHeadersFields) {
    openNew();
    const struct {
        int field;
        size_t length;
    } texts[] = {{kDescriptionField, 240}, {kNameField, 60}};
    for (const auto& t : texts) {
        ui::ControlInstance* c = m().findControl(kNewScenarioScreen, t.field, 0);
        ASSERT_NE(c, nullptr);
        // The characters go straight into the control's buffer, so no limit on the way in can
        // shorten them. 240 and 60 are chosen to be longer than the header's fields, and the end
        // mark has to be set by hand because memset writes none.
        std::memset(c->text, 'x', t.length);
        c->text[t.length] = '\0';
    }
    settleMapSize(true);
    // The exact length shows two things: the text was cut at the limit, and the header's copy
    // still ends in a zero there.
    EXPECT_EQ(std::strlen(editorState().header.title), static_cast<size_t>(kTitleCharacters));
    EXPECT_EQ(std::strlen(editorState().header.description), static_cast<size_t>(kDescriptionCharacters));
}

// The writer stores "a/b" as "a_b": that file, in any case, is the one the question is about.
TEST_F(EditorFileMenu, OverwriteQuestionGoesByTheNameTheWriterStoresUnder) {
    writeExisting("A_b");
    newScenario("a/b");
    EXPECT_EQ(lastFileMenuBox().group, kOverwriteGroup);
    EXPECT_TRUE(lastFileMenuBox().yesNo);
    // This flag tells the yes apart: 1 means make a new map under the name, 0 means save the map
    // in the editor. The save-as test below depends on it being put back.
    EXPECT_EQ(editorState().overwriteFromNew, 1);
    EXPECT_EQ(editorState().scenarioLoaded, 0);

    answer(false);
    EXPECT_EQ(editorState().scenarioLoaded, 0);
    EXPECT_EQ(view::gameView(), nullptr);

    // A yes replaces it.
    press(kCreateButton);
    answer(true);
    EXPECT_EQ(editorState().scenarioLoaded, 1);
    ASSERT_NE(view::gameView(), nullptr);
    // The dialog was left at its first size, index 0, which is 64 tiles.
    EXPECT_EQ(view::gameView()->mapWidth(), 64);
}

// Ctrl+R makes the map at once; create keeps it, with a new name or after a yes over an existing
// one, at the size it was made even when the size was changed afterwards.
TEST_F(EditorFileMenu, RandomMapStaysThroughCreate) {
    writeExisting("Taken");
    // The first name is free and goes through without a question; the second one has a file and
    // needs the yes. Both must end with the same map.
    for (const char* name : {"Fresh", "Taken"}) {
        SCOPED_TRACE(name);
        openNew();
        press(kSizeButton);  // 128 tiles
        ui::InterfaceEvent ctrlR = key(kCtrlRKey);
        newScenarioCallback(ctrlR);
        ASSERT_EQ(editorState().randomMapMade, 1);
        ASSERT_NE(view::gameView(), nullptr);
        // The scenario counts as loaded from the moment the random map exists, before create is
        // pressed, and bears a provisional title until then.
        EXPECT_EQ(editorState().scenarioLoaded, 1);
        EXPECT_STREQ(editorState().header.title, "Random");
        // The painted tile is how the map is recognised: a map built afresh by create would not
        // carry the paint.
        const int mark = paintMark();

        // The size index goes from 1 to 2, so the dialog now asks for 192. The checks below still
        // want 128 in both the map and the header, since a header of 192 would no longer describe
        // the map.
        press(kSizeButton);  // 192 tiles asked after the map was made
        type(kNameField, name);
        press(kCreateButton);
        if (std::string(name) == "Taken") {
            EXPECT_EQ(lastFileMenuBox().group, kOverwriteGroup);
            answer(true);
        }
        EXPECT_EQ(tileIndex(), mark);
        EXPECT_EQ(view::gameView()->mapWidth(), 128);
        EXPECT_EQ(editorState().header.width, 128);
        EXPECT_STREQ(editorState().header.title, name);
        // Create has taken the random map over, so the flag must be down again before the dialog
        // is next used.
        EXPECT_EQ(editorState().randomMapMade, 0);
    }
}

// After a new scenario over an existing name, save as over an existing name writes the map in the
// editor; it does not make a new empty one.
TEST_F(EditorFileMenu, SaveAsAfterNewOverAnExistingNameSavesThisMap) {
    writeExisting("Older");
    writeExisting("Target");
    newScenario("Older");
    answer(true);
    // The flag is still 1 after the new scenario was made. That is the point of this setup: if
    // save as did not clear it, the yes further down would replace the map by an empty one.
    ASSERT_EQ(editorState().overwriteFromNew, 1);
    const int mark = paintMark();
    // Each player side gets a start position, otherwise the missing-start warning would come up in
    // place of the result message.
    for (int side = 0; side < game::kPlayerSideCount; ++side) game::playerHeader(side).startX = game::playerHeader(side).startY = 5;

    openDialog(true, saveAsCallback);
    // Save as works on a map that already has its size, so the size button is put in state -1,
    // while create is on offer before anything is typed.
    EXPECT_EQ(state(kNewScenarioScreen, kSizeButton), -1);
    EXPECT_EQ(state(kNewScenarioScreen, kCreateButton), 0);
    type(kNameField, "Target", saveAsCallback);
    press(kCreateButton, saveAsCallback);
    ASSERT_EQ(lastFileMenuBox().group, kOverwriteGroup);
    EXPECT_EQ(editorState().overwriteFromNew, 0);
    answer(true);
    EXPECT_EQ(tileIndex(), mark);
    EXPECT_EQ(lastFileMenuBox().group, kMessageGroup);
    // The third entry of the box is the line that tells the result.
    EXPECT_EQ(lastFileMenuBox().entries[2], kSavedEntry);

    // The world is dropped and read back, so the mark found now comes from the file and not from
    // memory. loadScenario reports success with 0, while writeScenario reports it with 1.
    frontend::freeWorld();
    ASSERT_EQ(frontend::loadScenario("Target", true, false), 0);
    EXPECT_EQ(tileIndex(), mark);
}

TEST_F(EditorFileMenu, MissingStartWarnsThenSaves) {
    newScenario("Warned");
    remember("Warned");
    ASSERT_EQ(editorState().scenarioLoaded, 1);
    // A new scenario has its start positions at -1, and none is set here, so saving has to warn
    // first. The file must not exist until the box is answered.
    press(kSaveButton, fileMenuCallback);
    EXPECT_EQ(lastFileMenuBox().group, kMissingStartGroup);
    EXPECT_FALSE(lastFileMenuBox().yesNo);
    const std::string path = frontend::scenarioWritePath("Warned", false);
    EXPECT_FALSE(platform::fileExists(path));

    // The box has a single button, so the stored answer means nothing: the save goes ahead even
    // with lastAnswer at 0.
    answer(false);  // the OK box
    EXPECT_TRUE(platform::fileExists(path));
    EXPECT_EQ(lastFileMenuBox().group, kMessageGroup);
    EXPECT_EQ(lastFileMenuBox().entries[2], kSavedEntry);
    EXPECT_EQ(editorState().pendingAction, nullptr);

    // The file's preview is the new map's minimap terrain (a feature layer never drawn would
    // have covered it).
    platform::File file;
    ASSERT_TRUE(file.open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting));
    std::vector<uint16_t> preview(frontend::kPreviewPixels);
    ASSERT_TRUE(frontend::readScenarioPreview(file, preview.data()));
    gfx::Display& d = harness_.display();
    int pitch = 0;
    const uint16_t* terrain = d.lockGraphic(view::kMinimapTerrainSlot, nullptr, &pitch);
    ASSERT_NE(terrain, nullptr);
    int differing = 0;
    // The pitch is in bytes and a pixel takes two, so a row of the locked graphic is pitch / 2
    // pixels long, which may be more than the preview's width. Differences are summed to give one
    // result for the whole picture.
    for (int y = 0; y < frontend::kPreviewSize; ++y)
        for (int x = 0; x < frontend::kPreviewSize; ++x)
            differing += preview[static_cast<size_t>(y * frontend::kPreviewSize + x)] != terrain[y * (pitch / 2) + x];
    d.unlockGraphic(view::kMinimapTerrainSlot);
    EXPECT_EQ(differing, 0);
    // Two blank pictures would also agree, so the first pixel must hold a colour.
    EXPECT_NE(preview[0], 0);
}

TEST_F(EditorFileMenu, SaveAndSaveAsAreRefusedBeforeAnyScenario) {
    m().openScreen(kNewScenarioScreen, kPanelX, kPanelY, kDialogVeilDepth, saveAsCallback);
    // State 0 is set by hand as a tell-tale: preparing the save-as form would turn it to -1.
    // Opening the screen directly, without the menu's click, leaves the form unprepared.
    m().setControlState(kNewScenarioScreen, kSizeButton, 0, 0);
    for (int button : {kSaveButton, kSaveAsButton}) {
        press(button, fileMenuCallback);
        EXPECT_EQ(lastFileMenuBox().group, -1) << button;
        EXPECT_EQ(editorState().dialogOpen, 0) << button;
    }
    EXPECT_EQ(state(kNewScenarioScreen, kSizeButton), 0);  // the save-as form was not set up
    // Called without the menu, the save has to refuse by itself when no scenario is loaded.
    saveCurrentScenario();
    EXPECT_EQ(lastFileMenuBox().group, -1);
}

// Only a whole file with its checksum counts as saved.
TEST_F(EditorFileMenu, OnlyAWholeWriteShowsSaved) {
    const struct {
        int8_t result;
        int entry;
    } cases[] = {{1, kSavedEntry}, {0, kNotSavedEntry}, {-1, kNotSavedEntry}};
    // Both 0 and -1 from the writer lead to the not-saved line. The result is cast for the failure
    // message because an int8_t would be printed as a character.
    for (const auto& c : cases) EXPECT_EQ(savedMessageEntry(c.result), c.entry) << int(c.result);

    newScenario("Kept");
    remember("Kept");
    // With the start positions set, the save runs straight through and the box seen afterwards is
    // its result, not the warning.
    for (int side = 0; side < game::kPlayerSideCount; ++side) game::playerHeader(side).startX = game::playerHeader(side).startY = 5;
    editorState().header.title[0] = '\0';  // no file name: the writer makes nothing
    saveCurrentScenario();
    EXPECT_EQ(lastFileMenuBox().group, kMessageGroup);
    EXPECT_EQ(lastFileMenuBox().entries[2], kNotSavedEntry);
}

TEST_F(EditorFileMenu, QuitAsksFirstAndBoxesSwallowClicks) {
    press(kQuitButton, fileMenuCallback);
    // The click stores leaveEditor without running it; leaving waits for the answer.
    EXPECT_EQ(editorState().pendingAction, &leaveEditor);
    EXPECT_TRUE(lastFileMenuBox().yesNo);
    EXPECT_EQ(lastFileMenuBox().group, kMessageGroup);
    const int quitLines[] = {kQuitHeadingEntry, kQuitFirstEntry, kQuitSecondEntry};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lastFileMenuBox().entries[i], quitLines[i]);

    editorState().dialogOpen = 1;
    // Emptied so that the second click can be judged: had it got past the open box, leaveEditor
    // would be stored here again.
    editorState().pendingAction = nullptr;
    press(kQuitButton, fileMenuCallback);
    EXPECT_EQ(editorState().pendingAction, nullptr);
}

TEST_F(EditorFileMenu, NewScenarioStartsFromTheDefaults) {
    // The state is filled with values unlike the defaults first, so that a reset shows. The
    // victory condition is the exception: 7 is kept by a new scenario, while the army points go
    // from 300 back to 0.
    editorState().gameOptions.victoryCondition = 7;
    editorState().gameOptions.armyPoints = 300;
    editorState().startMarkers.fill(9);
    campaign::triggerTable().triggers[5].inUse = 1;
    campaign::triggerTable().triggers[5].firedCount = 4;
    game::ScenarioSideSettings busy = game::newScenarioSideSettings();
    std::strcpy(busy.aiFile, "Hard.ai");
    busy.heroLevel = 9;
    game::setScenarioSideSettings(2, busy);
    newScenario("Defaults");

    const game::GameOptions& o = editorState().gameOptions;
    EXPECT_EQ(o.fogOfWar, 1);
    EXPECT_EQ(o.hiddenMap, 1);
    EXPECT_EQ(o.quests, 1);
    EXPECT_EQ(o.buildLevel, 5);
    EXPECT_EQ(o.reserved24, 1);
    EXPECT_EQ(o.armyPoints, 0);
    EXPECT_EQ(o.victoryCondition, 7);
    // Race and colour follow the side's index, so side 2 gets race 2 and colour 2. A start of -1
    // means none has been placed.
    for (int side = 0; side < game::kSideCount; ++side) {
        SCOPED_TRACE(side);
        const game::PlayerHeader& p = game::playerHeader(side);
        EXPECT_EQ(p.active, 1);
        EXPECT_EQ(p.race, side);
        EXPECT_EQ(p.colour, side);
        EXPECT_EQ(p.team, 0);
        EXPECT_EQ(p.handicap, 2);
        EXPECT_EQ(p.aiLevel, 2);
        EXPECT_EQ(p.startX, -1);
        EXPECT_EQ(p.startY, -1);
    }
    for (int side = 0; side < game::kScenarioSideSettingsCount; ++side)
        EXPECT_EQ(game::getScenarioSideSettings(side), game::newScenarioSideSettings()) << side;
    for (int32_t marker : editorState().startMarkers) EXPECT_EQ(marker, 0);

    const campaign::TriggerTable& table = campaign::triggerTable();
    // The table is not left empty: one trigger stands ready at index 0. Trigger 5, made busy
    // above, must be cleared as well, although the count no longer reaches it.
    EXPECT_EQ(table.count, 1);
    const campaign::Trigger& first = table.triggers[0];
    EXPECT_EQ(first.player, 6);
    EXPECT_EQ(first.condition, 10);
    EXPECT_EQ(first.areaSize, 1);
    EXPECT_EQ(first.inUse, 1);
    EXPECT_EQ(first.firedCount, 1);
    EXPECT_EQ(first.maximum, 1);
    EXPECT_EQ(first.areaX, -1);
    EXPECT_EQ(first.areaY, -1);
    EXPECT_EQ(table.triggers[5].inUse, 0);
    EXPECT_EQ(table.triggers[5].firedCount, 0);

    // The header bytes at 331-333 are 1 and the word at 336 is -1.
    std::vector<uint8_t> bytes;
    // The header is written out to check its place in the file, which the struct's fields alone
    // would not show. The length is settled before single offsets are read. A 32-bit -1 is four
    // bytes of 0xFF, hence the loop from 336 to 339.
    platform::ByteWriter out(bytes);
    game::writeScenarioHeader(out, editorState().header);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(game::kScenarioHeaderBytes));
    for (int at : {331, 332, 333}) EXPECT_EQ(bytes[static_cast<size_t>(at)], 1) << at;
    for (int at = 336; at < 340; ++at) EXPECT_EQ(bytes[static_cast<size_t>(at)], 0xFF) << at;
    EXPECT_EQ(editorState().header.playerCount, 6);
}

// Without terrain packs no world can be made: no scenario, the file menu and a message.
TEST_F(EditorFileMenu, MapThatCannotBeMadeLeavesNoScenario) {
    harness_.closeTerrainPacks();
    // Both ways to a map are tried, create and Ctrl+R, and each must fall back to the file menu
    // with the same message.
    for (bool random : {false, true}) {
        SCOPED_TRACE(random);
        openNew();
        type(kNameField, "Nowhere");
        if (random) {
            ui::InterfaceEvent ctrlR = key(kCtrlRKey);
            newScenarioCallback(ctrlR);
        } else {
            press(kCreateButton);
        }
        EXPECT_EQ(editorState().scenarioLoaded, 0);
        EXPECT_EQ(editorState().randomMapMade, 0);
        EXPECT_EQ(editorState().mode, kModeFileMenu);
        EXPECT_EQ(lastFileMenuBox().group, kMessageGroup);
        EXPECT_EQ(lastFileMenuBox().entries[1], kMapFailedEntry);
        // The message box left the editor waiting for an answer. Lowering the flag by hand lets
        // the second round's clicks through.
        editorState().dialogOpen = 0;
    }
}

TEST(EditorFileData, PanelAndDialogHoldTheirControlsOnTheScreen) {
    const datakit::InterfaceSource s = datakit::demoInterface(true);
    const struct {
        int screen;
        std::vector<int> controls;
    } windows[] = {{kFileMenuScreen, {kNewButton, kOpenButton, kSaveButton, kSaveAsButton, kQuitButton}},
                   {kNewScenarioScreen, {kCancelButton, kCreateButton, kSizeButton, kDescriptionField, kNameField}}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.screen);
        const datakit::XciScreen* screen = datakittest::screenOf(s, w.screen);
        ASSERT_NE(screen, nullptr);
        datakittest::expectWindowHoldsControls(s, *screen, kPanelX, kPanelY, w.controls);
        for (int id : w.controls) {
            // The spots are screen coordinates, as the panel's position is added to each placement
            // before comparing.
            const datakit::ScreenPoint spot =
                w.screen == kFileMenuScreen ? datakit::fileMenuButtonSpot(id) : datakit::newScenarioDialogSpot(id);
            bool under = false;
            for (const datakit::XciPlacement& p : screen->placements) {
                const datakit::XciControl* c = datakittest::controlOf(s, p.control);
                if (p.control != id || !c) continue;
                // The left and top edges belong to the control, the right and bottom ones do not:
                // a control starting at x 100 with width 20 covers 100 to 119.
                under = spot.x >= kPanelX + p.x && spot.x < kPanelX + p.x + c->width && spot.y >= kPanelY + p.y &&
                        spot.y < kPanelY + p.y + c->height;
            }
            EXPECT_TRUE(under) << id;
        }
    }
    // The controls are the file menu's own, not another window's of the same number.
    const struct {
        int id;
        const char* name;
    } own[] = {{kNewButton, "File new"}, {kQuitButton, "File quit"}, {kCancelButton, "Dialog cancel"},
               {kCreateButton, "Dialog create"}, {kSizeButton, "Dialog map size"}, {kNameField, "Scenario name"},
               {kDescriptionField, "Scenario description"}};
    for (const auto& c : own) {
        const datakit::XciControl* control = datakittest::controlOf(s, c.id);
        ASSERT_NE(control, nullptr) << c.id;
        // The id alone would also match a control of another window that uses the same number, so
        // the name settles whose it is.
        EXPECT_EQ(control->name, c.name);
    }
    // The size texts and the save caption the dialog shows.
    ASSERT_GT(s.groups.size(), static_cast<size_t>(kOverwriteGroup));
    // The size texts follow the order of the size button: 64, 128, 192, 256, so index 3 is the
    // largest of the four.
    EXPECT_EQ(s.groups[kSizeTextGroup][3], "256 x 256");
    EXPECT_EQ(s.groups[kFileTextGroup][kSaveTextEntry], "Save");
    EXPECT_EQ(s.groups[kMessageGroup][kSavedEntry], "The scenario was saved.");
    EXPECT_EQ(s.groups[kMessageGroup].size(), 8u);
}

}  // namespace
