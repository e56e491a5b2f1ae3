// The bytes of a scenario the editor saves: a new painted map's header, side settings and
// checksum; reopening it through the editor's open gives the same header, and saving again the
// same bytes; the demo scenarios reopen and save identically with every unit on its own side; a
// failed save keeps the old file.
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "campaign/trigger_table.h"
#include "datakit/demo_scenarios.h"
#include "editor/editor_open_fixture.h"
#include "editor/editor_session.h"
#include "frontend/scenario_file.h"
#include "game/scenario_header.h"
#include "platform/byte_io.h"
#include "view/game_view.h"
#include "world/game_object.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace {

using editortest::Bytes;
using editortest::EditorOpenFixture;

uint32_t u32At(const Bytes& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// The XOR of the file's words (the checksum's known answers are the frontend's tests).
uint32_t xorOfWords(const Bytes& file) { return frontend::scenarioChecksum(file.data(), file.size()); }

Bytes headerBytes(const game::ScenarioHeader& header) {
    Bytes bytes;
    platform::ByteWriter out(bytes);
    game::writeScenarioHeader(out, header);
    return bytes;
}

// The units of the world by side.
std::map<int, int> unitsBySide() {
    std::map<int, int> sides;
    const world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry) return sides;
    for (int side = 0; side < world::kSideCount; ++side)
        for (world::GameObject* object = registry->sideList(side); object; object = object->sideNext)
            if (object->kind == world::kUnit) ++sides[static_cast<const world::Unit*>(object)->side];
    return sides;
}

class ScenarioBytes : public EditorOpenFixture {
protected:
    // Saves the editor's header under its title into the user's scenario folder: the file's bytes.
    Bytes save() {
        EXPECT_EQ(frontend::writeScenario(editor::editorState().header, false), 1);
        const std::string path = userScenario(editor::editorState().header.title);
        made.push_back(path);
        return bytesOf(path);
    }
};

TEST_F(ScenarioBytes, NewPaintedMapSavesReopensAndSavesTheSameBytes) {
    // A new 64-tile scenario as the file menu makes it, painted in three places.
    ASSERT_TRUE(frontend::createWorld(64, 64, 0));
    view::TerrainSystem& terrain = view::gameView()->terrain();
    terrain.resetMapTerrain();
    ASSERT_GT(terrain.terrainTypeCount(), 2);
    terrain.setMapBlock(0, 0, 1);
    terrain.setMapBlock(30, 20, 2);
    terrain.setMapBlock(63, 63, 1);
    // The minimap as the editor shows the painted map: the saved preview is made from it.
    editor::reopenEditorMinimap();
    for (int side = 0; side < game::kPlayerHeaderCount; ++side) {
        game::PlayerHeader& h = game::playerHeader(side);
        h = game::PlayerHeader{};
        h.active = 1;
        h.race = h.colour = static_cast<uint8_t>(side);
        h.handicap = h.aiLevel = 2;
        h.startX = h.startY = -1;
    }
    for (int side = 0; side < game::kScenarioSideSettingsCount; ++side)
        game::setScenarioSideSettings(side, game::newScenarioSideSettings());
    campaign::clearTriggerTable(campaign::triggerTable());
    editor::EditorState& state = editor::editorState();
    state.scenarioLoaded = 1;
    std::strcpy(state.header.title, "T1");
    state.header.width = state.header.height = 64;
    state.header.playerCount = 6;
    state.header.flag331 = state.header.flag332 = state.header.hasPreview = 1;
    state.header.checksum = 0xFFFFFFFF;
    const Bytes first = save();

    ASSERT_GT(first.size(), 928u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&first[40]), "T1");
    EXPECT_EQ(u32At(first, 72), 6u);
    EXPECT_EQ(u32At(first, 76), 64u);
    EXPECT_EQ(u32At(first, 80), 64u);
    EXPECT_EQ(first[333], 1);
    EXPECT_EQ(xorOfWords(first), 0u);
    // "SAIH", 260 bytes: six new-scenario records.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&first[668]), 4), "SAIH");
    EXPECT_EQ(u32At(first, 672), 260u);
    const uint8_t record[10] = {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (int side = 0; side < 6; ++side) {
        const size_t at = 676 + static_cast<size_t>(side) * 42;
        EXPECT_EQ(std::memcmp(&first[at], record, sizeof record), 0) << side;
        EXPECT_EQ(Bytes(first.begin() + static_cast<long>(at + 10), first.begin() + static_cast<long>(at + 42)), Bytes(32, 0))
            << side;
    }

    // Reopened through the editor's open: the same header; saved again: the same bytes.
    editor::resetEditorState();
    const std::string path = userScenario("T1");
    ASSERT_TRUE(editor::openScenarioInEditor(path, false));
    EXPECT_EQ(headerBytes(editor::editorState().header), Bytes(first.begin(), first.begin() + 352));
    EXPECT_EQ(editor::editorState().mapSizeIndex, 0);
    EXPECT_EQ(view::gameView()->terrain().block(3, 2)->index, 2);
    EXPECT_EQ(save(), first);

    // A save that fails (the temporary file cannot be made) keeps the old file.
    std::filesystem::create_directory(path + ".tmp");
    std::strcpy(editor::editorState().header.description, "Changed");
    EXPECT_EQ(frontend::writeScenario(editor::editorState().header, false), frontend::kScenarioNotOpened);
    std::filesystem::remove(path + ".tmp");
    EXPECT_EQ(bytesOf(path), first);
}

TEST_F(ScenarioBytes, DemoScenariosReopenAndSaveTheSameBytesWithUnitsOnTheirSides) {
    for (const char* title : {datakit::kTwoRiversTitle, datakit::kSixCrownsTitle, datakit::kTwinMarchesTitle}) {
        SCOPED_TRACE(title);
        ASSERT_TRUE(editor::openScenarioInEditor(installed(title), false));
        const std::map<int, int> sides = unitsBySide();
        // Units stand on their own sides, not all on the neutral side the unit chunks carry.
        int ownSides = 0;
        for (const auto& [side, count] : sides) ownSides += side != 6 && count > 0;
        EXPECT_GE(ownSides, 2);
        const Bytes first = save();
        EXPECT_EQ(xorOfWords(first), 0u);

        editor::resetEditorState();
        ASSERT_TRUE(editor::openScenarioInEditor(userScenario(title), false));
        EXPECT_EQ(unitsBySide(), sides);
        EXPECT_EQ(headerBytes(editor::editorState().header), Bytes(first.begin(), first.begin() + 352));
        EXPECT_EQ(save(), first);
    }
}

}  // namespace
