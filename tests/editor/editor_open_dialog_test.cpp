// The editor's open dialog: the list of scenarios and templates, the picked line's preview, the
// delete question, and opening the picked line's file (a refused file leaves the editor's map
// alone; a file that breaks while loading leaves the editor at its start).
#include <cstdio>
#include <cstring>
#include <string>

#include "campaign/trigger_table.h"
#include "core/revision.h"
#include "core/user_folders.h"
#include "datakit/editor_open_writer.h"
#include "editor/editor_open_fixture.h"
#include "frontend/scenario_file.h"
#include "game/scenario_header.h"
#include "gfx/display.h"
#include "platform/byte_io.h"
#include "support/revision_scope.h"
#include "view/game_view.h"
#include "world/save_chunk.h"

namespace {

using editortest::Bytes;
using editortest::EditorOpenFixture;

void putU32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A scenario file with a 24-bit preview of one colour (blue, green, red) after its side settings.
Bytes withPreview(Bytes file, uint8_t blue, uint8_t green, uint8_t red) {
    Bytes chunk;
    platform::ByteWriter out(chunk);
    world::writeChunkHead(out, world::chunkTag("SM24"), 8 + 49152);
    for (int i = 0; i < 128 * 128; ++i) {
        out.u8(blue);
        out.u8(green);
        out.u8(red);
    }
    file.insert(file.begin() + frontend::kScenarioPreviewHeadOffset, chunk.begin(), chunk.end());
    return file;
}

class OpenDialog : public EditorOpenFixture {
protected:
    // The preview slot's pixel at (x, y), read through its pitch.
    uint16_t previewPixel(int x, int y) {
        gfx::Display& d = harness.display();
        int pitch = 0;
        const uint16_t* base = d.lockGraphic(editor::kPreviewGraphicSlot, nullptr, &pitch);
        if (!base) return 0xDEAD;
        const auto* row = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(base) + y * pitch);
        const uint16_t pixel = row[x];
        d.unlockGraphic(editor::kPreviewGraphicSlot);
        return pixel;
    }
    // A new empty map of a size, saved under a title into the user's scenario folder.
    std::string saveEmptyMap(const char* title, int size) {
        EXPECT_TRUE(frontend::createWorld(size, size, 0));
        view::gameView()->terrain().resetMapTerrain();
        game::ScenarioHeader header;
        std::snprintf(header.title, sizeof header.title, "%s", title);
        header.playerCount = 2;
        EXPECT_EQ(frontend::writeScenario(header, false), 1);
        frontend::freeWorld();
        made.push_back(userScenario(title));
        return userScenario(title);
    }
};

TEST_F(OpenDialog, ListsEveryScenarioWithOpenDisabledAndCancelShown) {
    openDialog();
    const frontend::ScenarioList& list = frontend::scenarioList();
    ASSERT_GT(frontend::scenarioListCount(list), 2);
    ASSERT_NE(listControl(), nullptr);
    EXPECT_EQ(listControl()->lineCount, frontend::scenarioListCount(list));
    EXPECT_EQ(lineOf("Two Rivers"), frontend::findScenarioByTitle(list, "Two Rivers"));
    EXPECT_EQ(buttonState(editor::kOpenScenarioButton), 3);
    EXPECT_EQ(buttonState(editor::kCancelButton), 0);
    EXPECT_EQ(editor::editorState().openDialogUp, 1);
    EXPECT_TRUE(harness.interface().isScreenOpen(editor::kPreviewScreen));

    // A pick enables open; cancel closes the dialog's screens.
    pick(lineOf("Two Rivers"));
    EXPECT_EQ(buttonState(editor::kOpenScenarioButton), 0);
    send(ui::kEventClick, editor::kCancelButton);
    EXPECT_EQ(editor::editorState().openDialogUp, 0);
    EXPECT_FALSE(harness.interface().isScreenOpen(editor::kPreviewScreen));
}

TEST_F(OpenDialog, OpenedMapWidthSetsTheSizeIndexInEitherRevision) {
    const std::string wide320 = saveEmptyMap("Wide Three Twenty", 320);
    const std::string wide384 = saveEmptyMap("Wide Three Eighty", 384);
    struct Case {
        core::RevisionId revision;
        const std::string& path;
        int index;  // -1: refused (the earlier revision's view holds at most 320 tiles)
        int width;
    } cases[] = {
        {core::RevisionId::Current, wide320, 5, 320},
        {core::RevisionId::Current, wide384, 4, 384},
        {core::RevisionId::Earlier, wide320, 4, 320},
        {core::RevisionId::Earlier, wide384, -1, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.revision == core::RevisionId::Earlier ? " earlier" : " current"));
        testsupport::RevisionScope revision(c.revision);
        editor::editorState().dialogOpen = 0;
        EXPECT_EQ(editor::openScenarioInEditor(c.path, false), c.index >= 0);
        EXPECT_EQ(editor::editorState().mapSizeIndex, c.index >= 0 ? c.index : 4);
        EXPECT_EQ(editor::editorState().scenarioLoaded, 1);
        ASSERT_NE(view::gameView(), nullptr);
        EXPECT_EQ(view::gameView()->mapWidth(), c.width);
    }
}

TEST_F(OpenDialog, RefusedHeaderKeepsTheMapAndDamagedChunksReturnToTheStart) {
    ASSERT_TRUE(editor::openScenarioInEditor(installed("Two Rivers"), false));
    const view::GameView* view = view::gameView();
    ASSERT_NE(view, nullptr);
    const game::ScenarioHeader opened = editor::editorState().header;
    const int16_t index = editor::editorState().mapSizeIndex;

    const Bytes good = bytesOf(installed("Six Crowns"));
    struct Refused {
        const char* name;
        size_t at;
        uint32_t value;
    } refused[] = {
        {"width 100, not in the size table", 76, 100},
        {"width 600, beyond a scenario's limits", 76, 600},
        {"another header tag", 0, world::chunkTag("SCNX")},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.name);
        Bytes bytes = good;
        putU32(bytes, c.at, c.value);
        editor::editorState().dialogOpen = 0;
        EXPECT_FALSE(editor::openScenarioInEditor(put(userScenario("Refused"), bytes), false));
        // The OK box says so; the map and everything the editor held stay.
        EXPECT_EQ(editor::editorState().dialogOpen, 1);
        EXPECT_EQ(view::gameView(), view);
        EXPECT_EQ(editor::editorState().scenarioLoaded, 1);
        EXPECT_EQ(editor::editorState().mapSizeIndex, index);
        EXPECT_EQ(editor::editorState().header, opened);
    }
    editor::editorState().dialogOpen = 0;
    EXPECT_FALSE(editor::openScenarioInEditor(userScenario("Missing"), false));
    EXPECT_EQ(view::gameView(), view);

    // A header the editor opens over chunks that break: the old map is gone, so the editor is at
    // its start with no scenario.
    Bytes broken = good;
    putU32(broken, 352 + 4, 7);  // the side records' size
    editor::editorState().dialogOpen = 0;
    EXPECT_FALSE(editor::openScenarioInEditor(put(userScenario("Broken"), broken), false));
    EXPECT_EQ(editor::editorState().dialogOpen, 1);
    EXPECT_EQ(editor::editorState().scenarioLoaded, 0);
    EXPECT_EQ(view::gameView(), nullptr);
    EXPECT_FALSE(frontend::worldRecordsExist());
    EXPECT_EQ(editor::editorState().header, game::ScenarioHeader{});
}

TEST_F(OpenDialog, RepeatedTitlesOpenThePickedLinesFile) {
    // Two scenarios under one title, and a template that shares a scenario's name.
    const std::string cfg = testsupport::GameStartHarness::installFolder() + "/English/Scenario.cfg";
    const Bytes titles = bytesOf(cfg);
    Bytes twins = titles;
    const std::string extra = "[SCEN_Twin North] Twin Maps\r\n[SCEN_Twin South] Twin Maps\r\n";
    twins.insert(twins.end(), extra.begin(), extra.end());
    ASSERT_TRUE(platform::writeFileAtomically(cfg, twins.data(), twins.size()));
    put(userScenario("Twin North"), bytesOf(installed("Two Rivers")));
    put(userScenario("Twin South"), bytesOf(installed("Six Crowns")));
    put(userScenario(datakit::kGrassFordTemplate), bytesOf(installed("Six Crowns")));
    rebuildList();
    ASSERT_TRUE(platform::writeFileAtomically(cfg, titles.data(), titles.size()));

    const frontend::ScenarioList& list = frontend::scenarioList();
    for (const char* name : {"Twin North", "Twin South"}) {
        SCOPED_TRACE(name);
        openDialog();
        int line = -1;
        for (int i = 0; i < frontend::scenarioListCount(list); ++i)
            if (std::string(list.fileName(i)) == std::string(name) + ".SCN") line = i;
        ASSERT_GE(line, 0);
        EXPECT_STREQ(listControl()->line(line), "Twin Maps");
        pick(line);
        send(ui::kEventClick, editor::kOpenScenarioButton);
        ASSERT_EQ(editor::editorState().scenarioLoaded, 1);
        // The Two Rivers copy has two sides, the Six Crowns copy six.
        EXPECT_EQ(editor::editorState().header.playerCount, std::string(name) == "Twin North" ? 2 : 6);
        EXPECT_EQ(editor::editorState().openDialogUp, 0);
    }

    // The grass templates: the template's own file opens (not the scenario of its name), under its
    // base name; a double click with flag bit 2 opens nothing.
    openDialog();
    send(ui::kEventKey, 'g');
    EXPECT_EQ(editor::editorState().templateList, 1);
    ASSERT_EQ(editor::editorState().templatePaths.size(), 2u);
    const int line = lineOf(datakit::kGrassFordTemplate);
    ASSERT_GE(line, 0);
    harness.interface().selectListLine(editor::kOpenScenarioScreen, editor::kScenarioListControl, 0, line);
    editor::editorState().scenarioLoaded = 0;
    send(ui::kEventListDoublePick, editor::kScenarioListControl, editor::kDoubleClickIgnoredFlag);
    EXPECT_EQ(editor::editorState().scenarioLoaded, 0);
    send(ui::kEventListDoublePick, editor::kScenarioListControl);
    ASSERT_EQ(editor::editorState().scenarioLoaded, 1);
    EXPECT_EQ(editor::editorState().header.playerCount, 2);
    EXPECT_STREQ(editor::editorState().header.title, datakit::kGrassFordTemplate);
    EXPECT_EQ(editor::editorState().templateList, 0);
}

TEST_F(OpenDialog, DeleteAsksThenRemovesThePickedScenarioAndRefills) {
    const std::string doomed = put(userScenario("Doomed Ford"), bytesOf(installed("Two Rivers")));
    rebuildList();
    const int before = frontend::scenarioListCount(frontend::scenarioList());
    openDialog();
    for (const int key : {263, 8}) {
        SCOPED_TRACE(key);
        const int line = lineOf("Doomed Ford");
        ASSERT_GE(line, 0);
        pick(line);
        send(ui::kEventKey, key);
        // The question first; no keeps the file.
        EXPECT_EQ(editor::editorState().dialogOpen, 1);
        EXPECT_EQ(editor::editorState().pendingAction, &editor::deleteScenarioAfterQuestion);
        answer(false);
        EXPECT_TRUE(platform::fileExists(doomed));
    }
    pick(lineOf("Doomed Ford"));
    send(ui::kEventKey, 263);
    answer(true);
    EXPECT_FALSE(platform::fileExists(doomed));
    EXPECT_EQ(lineOf("Doomed Ford"), -1);
    EXPECT_EQ(listControl()->lineCount, before - 1);
    EXPECT_EQ(buttonState(editor::kOpenScenarioButton), 3);
    EXPECT_EQ(buttonState(editor::kCancelButton), 0);

    // A template line is never deleted, nor asked about; nor is anything without a pick.
    send(ui::kEventKey, 'G');
    pick(0);
    editor::editorState().pendingAction = nullptr;
    editor::editorState().dialogOpen = 0;
    send(ui::kEventKey, 263);
    EXPECT_EQ(editor::editorState().dialogOpen, 0);
    EXPECT_EQ(editor::editorState().pendingAction, nullptr);
    for (const std::string& path : editor::editorState().templatePaths) EXPECT_TRUE(platform::fileExists(path)) << path;
}

TEST_F(OpenDialog, PreviewConvertsTheFilesPictureAndShowsBlackForADamagedOne) {
    // (blue, green, red) = (0x18, 0x84, 0xF8): 0xFE03 in 5-5-5, 0xFC23 in 5-6-5.
    const Bytes coloured = withPreview(bytesOf(installed("Two Rivers")), 0x18, 0x84, 0xF8);
    put(userScenario("Painted Ford"), coloured);
    Bytes damaged = coloured;
    putU32(damaged, frontend::kScenarioPreviewHeadOffset + 4, 8 + 49151);
    put(userScenario("Smudged Ford"), damaged);
    rebuildList();
    openDialog();

    pick(lineOf("Painted Ford"));
    const uint16_t expected = harness.display().isRgb555() ? 0xFE03 : 0xFC23;
    EXPECT_EQ(previewPixel(0, 0), expected);
    EXPECT_EQ(previewPixel(127, 127), expected);
    pick(lineOf("Smudged Ford"));
    EXPECT_EQ(previewPixel(0, 0), 0);
    EXPECT_EQ(previewPixel(127, 127), 0);
    pick(lineOf("Painted Ford"));
    EXPECT_EQ(previewPixel(64, 64), expected);
    // No line: black.
    harness.interface().selectListLine(editor::kOpenScenarioScreen, editor::kScenarioListControl, 0, -1);
    send(ui::kEventListPick, editor::kScenarioListControl);
    EXPECT_EQ(previewPixel(64, 64), 0);

    // The other pixel format, through the same reader.
    for (const bool rgb555 : {true, false}) {
        platform::File file;
        ASSERT_TRUE(file.open(userScenario("Painted Ford"), platform::Access::Read, platform::Share::Read,
                              platform::Disposition::OpenExisting));
        std::vector<uint16_t> pixels(frontend::kPreviewPixels);
        frontend::PreviewFormat format;
        format.rgb555 = rgb555;
        ASSERT_TRUE(frontend::readScenarioPreview(file, pixels.data(), format));
        EXPECT_EQ(pixels[5], rgb555 ? 0xFE03 : 0xFC23);
    }
}

}  // namespace
