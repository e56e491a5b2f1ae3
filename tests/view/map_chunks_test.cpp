// The scenario chunk reader and the map block chunk: the framing every loader relies on, the map
// blocks, the type overrides, the sides, and the creation requests and item commands it sends.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "datakit/building_record_writer.h"
#include "datakit/emitter_record_writer.h"
#include "datakit/feature_record_writer.h"
#include "datakit/scenario_chunk_writer.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "game/game_setup.h"
#include "net/control_authority.h"
#include "net/creation_records.h"
#include "net/item_records.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "rules/type_code.h"
#include "rules/type_records.h"
#include "support/temp_folder.h"
#include "view/game_view.h"
#include "view/map_chunks.h"
#include "game/scenario_side_settings.h"
#include "view/terrain_types.h"
#include "world/ascii_map.h"
#include "world/feature.h"
#include "world/figures/figure_base.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_services.h"
#include "world/movement_grid.h"
#include "world/object_pool.h"
#include "world/save_chunk.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace {

using rules::makeTypeCode;

// The commands the reader sent, as the unit services saw them.
class RecordingServices : public world::UnitServices {
public:
    // The payload is copied at once, because the pointer belongs to the caller and the tests look
    // at the bytes only after the load has returned. The last argument is ignored.
    void sendCommand(uint16_t code, const uint8_t* payload, uint32_t length, bool) override {
        sent.push_back({code, std::vector<uint8_t>(payload, payload + length)});
    }
    // Commands addressed to the host go to their own list, so a test that counts or indexes `sent`
    // does not see them.
    void sendCommandToHost(uint16_t code, const uint8_t* payload, uint32_t length) override {
        toHost.push_back({code, std::vector<uint8_t>(payload, payload + length)});
    }
    struct Sent {
        uint16_t code;
        std::vector<uint8_t> payload;
    };
    std::vector<Sent> sent, toHost;
};

// Low byte first, and the cast brings the sign back: FF FF reads as -1. There is no bounds check,
// so `at + 1` must lie inside the vector.
int16_t s16At(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8);
}
// The top byte is widened to unsigned before the shift, since a byte of 0x80 or more shifted by 24
// would not fit a signed int.
int32_t s32At(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24);
}

// The reader works through globals: the type tables, the game set-up, the current view, the
// current world and the unit services. The fixture points them at its own members for each test
// and feeds the reader through real files, so a test sees the reader's result, the changed globals
// and the recorded commands.
class MapChunks : public ::testing::Test {
protected:
    void SetUp() override {
        // The type tables are global and several tests overwrite them, so a full copy is kept here
        // for TearDown to put back.
        savedTypes_ = std::make_unique<rules::TypeTables>(rules::typeTables());
        rules::TypeTables& tables = rules::typeTables();
        tables = *std::make_unique<rules::TypeTables>();
        // The order sets the table rows: BHK0 is row 0, BRG1 row 1, up to BQST in row 5. The
        // building tests pass these rows as numbers, so a new code belongs at the end.
        const char* buildings[] = {"BHK0", "BRG1", "BRM0", "BRS2", "BRC1", "BQST"};
        for (const char* code : buildings) {
            std::strcpy(tables.buildings[tables.buildingCount].name, "Original");
            tables.buildings[tables.buildingCount++].code = makeTypeCode(code);
        }
        // Only the code is filled in. The name stays empty, and the override test relies on that
        // to show that an army of an unknown code changed nothing.
        tables.armies[0].code = makeTypeCode("AHFM");
        tables.armyCount = 1;
        game::resetGameSetup();
        game::gameMode() = game::kSinglePlayer;
        game::setPlayMode(1);
        // Sides 0 and 1 are the only players switched on here. The tests of inactive sides use 2
        // and 3 for that reason.
        for (int side : {0, 1}) game::playerHeader(side).active = 1;
        // Item piles are sent only by the host, so without this the pile tests would record no
        // commands.
        game::ownControlState().host = true;
        // A map of 64 by 64 tiles has 7 by 7 map blocks, which is why many tests below build 49 of
        // them, and 64 is the first tile number off the map.
        view_.setMapSize(64, 64);
        view::gameView() = &view_;
        world::setCurrentWorld(&world_);
        world::setUnitServices(&services_);
    }
    // The globals point at members of this fixture, which are destroyed after TearDown, so they
    // are cleared here before they can dangle.
    void TearDown() override {
        world::setUnitServices(nullptr);
        world::setCurrentWorld(nullptr);
        view::gameView() = nullptr;
        game::resetGameSetup();
        game::gameMode() = -1;
        game::setPlayMode(1);
        game::resetScenarioSideSettings();
        rules::typeTables() = *savedTypes_;
    }

    // Reads a stream of chunks as a loader does: each head, then the reader. Answers the
    // reader's result of each chunk; `positions` gets the file position after each.
    std::vector<int> load(const std::vector<uint8_t>& stream, std::vector<int64_t>* positions = nullptr) {
        // The reader takes an open file and not a buffer, so the stream goes through a temporary
        // file.
        const std::string path = folder_.write("chunks.bin", std::string(stream.begin(), stream.end()));
        platform::File file;
        EXPECT_TRUE(file.open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting));
        std::vector<int> results;
        for (;;) {
            uint8_t head[8];
            // A short read ends the loop without an error. One to seven stray bytes after the last
            // chunk therefore add no result, and a test sees them only through the number of
            // results or the positions.
            if (file.read(head, 8) != 8) break;
            platform::ByteReader in(head, 8);
            const uint32_t tag = in.u32();
            const uint32_t size = in.u32();
            // The file stands just behind the head here, while `size` still counts the head's 8
            // bytes: a chunk with a body of 13 bytes has size 21.
            results.push_back(view::readScenarioChunks(tag, size, file));
            // Seeking by 0 from the current place moves nothing and answers the position.
            if (positions) positions->push_back(file.seek(0, platform::SeekCurrent));
            // The failing result is stored before the loop stops, so a failed load ends in a
            // negative number and says nothing about the chunks after it.
            if (results.back() < 0) break;
        }
        return results;
    }
    // Keeps the order of sending. The copies stay valid when a test clears the recorded list.
    std::vector<RecordingServices::Sent> sentWith(uint16_t code) const {
        std::vector<RecordingServices::Sent> out;
        for (const auto& s : services_.sent)
            if (s.code == code) out.push_back(s);
        return out;
    }

    testsupport::TempFolder folder_;
    view::GameView view_;
    world::WorldState world_;
    RecordingServices services_;
    std::unique_ptr<rules::TypeTables> savedTypes_;
};

std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// ---- the map block chunk

TEST_F(MapChunks, MapBlocksOfEachMapSizeRoundTripByteForByte) {
    // The expected block counts are the map size divided by ten and rounded up: 64 tiles give 7
    // blocks, 65 also 7, 128 give 13, 30 give exactly 3 and 10 a single one.
    struct Case {
        int width, height, columns, rows;
    };
    for (const Case c : {Case{64, 64, 7, 7}, Case{10, 10, 1, 1}, Case{65, 30, 7, 3}, Case{128, 64, 13, 7}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        ASSERT_TRUE(view_.setMapSize(c.width, c.height));
        view::TerrainSystem& terrain = view_.terrain();
        for (int column = 0; column < c.columns; ++column)
            for (int row = 0; row < c.rows; ++row) {
                view::MapBlock* block = terrain.block(column, row);
                ASSERT_NE(block, nullptr);
                *block = view::MapBlock{};
                // Every block gets a code of its own, with the column added in the top byte and
                // the row in the one below. Exchanged columns and rows would therefore show up in
                // the bytes.
                block->code = makeTypeCode("TGX0") + static_cast<uint32_t>(column << 24) + static_cast<uint32_t>(row << 16);
                block->quadrant = static_cast<uint8_t>((column + row) & 3);
                // An animation under way: its frame and next time are not the map's.
                block->frame = 2;
                // Both animation values are set to something other than 0, as otherwise the check
                // for zeros in the file would prove nothing.
                block->nextFrameTime = 777;
            }
        const std::string path = folder_ / "maph.bin";
        platform::File out;
        ASSERT_TRUE(out.open(path, platform::Access::Write, platform::Share::None, platform::Disposition::CreateAlways));
        ASSERT_EQ(view::writeMapChunk(out), 0);
        // The file was opened without sharing and may hold unwritten data, so it is closed before
        // its content is read back.
        out.close();
        const std::string first = folder_.read("maph.bin");
        // Each block takes 16 bytes and the head 8: 7 by 7 blocks make 16 * 49 + 8 = 792 bytes.
        // The size field in the head holds this whole number, head included.
        const uint32_t expectedSize = static_cast<uint32_t>(16 * c.columns * c.rows + 8);
        ASSERT_EQ(first.size(), expectedSize);
        const std::vector<uint8_t> bytes(first.begin(), first.end());
        EXPECT_EQ(s32At(bytes, 0), static_cast<int32_t>(makeTypeCode("MAPH")));
        EXPECT_EQ(s32At(bytes, 4), static_cast<int32_t>(expectedSize));
        // Every block's frame (byte 8) and next frame time (bytes 12-15) are written as 0.
        for (size_t at = 8; at < bytes.size(); at += 16) {
            EXPECT_EQ(bytes[at + 8], 0) << at;
            EXPECT_EQ(s32At(bytes, at + 12), 0) << at;
        }
        // Block (1, 0) is the second record: row 0 is written first.
        if (c.columns > 1) {
            // The second record starts at byte 8 + 16 = 24. A code with 1 in the column byte there
            // shows that the column runs fastest. A map one block wide has no such record.
            EXPECT_EQ(s32At(bytes, 8 + 16), static_cast<int32_t>(makeTypeCode("TGX0") + (1u << 24)));
        }

        // Read into cleared blocks and written again: the same bytes.
        for (int column = 0; column < c.columns; ++column)
            for (int row = 0; row < c.rows; ++row) *terrain.block(column, row) = view::MapBlock{};
        // One chunk, one result: the load stops at the end of the file behind it.
        EXPECT_EQ(load(bytes), std::vector<int>{0});
        platform::File again;
        ASSERT_TRUE(again.open(path, platform::Access::Write, platform::Share::None, platform::Disposition::CreateAlways));
        ASSERT_EQ(view::writeMapChunk(again), 0);
        again.close();
        EXPECT_EQ(folder_.read("maph.bin"), first);
    }
}

// The index is worked out from the code while reading and not taken over from the record: the
// block is given index 17 and arrives with 0, while its code and quadrant are kept.
TEST_F(MapChunks, ABlockOfAnUnknownCodeGetsIndexZero) {
    view::MapBlock block = datakit::mapBlockOf("QQQQ", 2);
    block.index = 17;
    // One record for each of the 7 by 7 blocks of the fixture's 64 by 64 map.
    std::vector<view::MapBlock> blocks(49, block);
    EXPECT_EQ(load(datakit::mapBlocksChunk(blocks, 7, 7)), std::vector<int>{0});
    EXPECT_EQ(view_.terrain().block(3, 4)->index, 0);
    EXPECT_EQ(view_.terrain().block(3, 4)->code, makeTypeCode("QQQQ"));
    EXPECT_EQ(view_.terrain().block(3, 4)->quadrant, 2);
}

// Three ways to fail, all answered with -1: a file opened only for reading, a file that was never
// opened, and no game view to take the blocks from.
TEST_F(MapChunks, AFailedWriteAnswersMinusOne) {
    const std::string path = folder_.write("read_only.bin", "x");
    platform::File readOnly;
    ASSERT_TRUE(readOnly.open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting));
    platform::File closed;
    EXPECT_EQ(view::writeMapChunk(readOnly), -1);
    EXPECT_EQ(view::writeMapChunk(closed), -1);
    // The view is taken away last, and the file is writable this time, so the missing view is the
    // only reason left for the failure.
    view::gameView() = nullptr;
    platform::File fine;
    ASSERT_TRUE(fine.open(folder_ / "none.bin", platform::Access::Write, platform::Share::None, platform::Disposition::CreateAlways));
    EXPECT_EQ(view::writeMapChunk(fine), -1);
}

// ---- framing

TEST_F(MapChunks, EveryChunkLeavesTheNextHeadInPlace) {
    // The body is 49 * 16 = 784 bytes, the number the surplus and short cases below are measured
    // against.
    const std::vector<uint8_t> blocks = datakit::mapBlocksChunk(std::vector<view::MapBlock>(49), 7, 7);
    // Cuts or zero-fills the body and writes the new size into the head at byte 4. Head and body
    // then agree, so a failure comes from the chunk being too short for its kind and not from a
    // file that ends early.
    auto resized = [](std::vector<uint8_t> chunk, int bodyBytes) {
        chunk.resize(static_cast<size_t>(8 + bodyBytes), 0);
        const uint32_t size = static_cast<uint32_t>(8 + bodyBytes);
        std::memcpy(chunk.data() + 4, &size, 4);
        return chunk;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> chunk;
        int result;
    };
    // Unknown tags and older forms are skipped with 0, surplus bytes are passed over, and a body
    // too short for its kind gives -1. The seven side records take 7 * 44 = 308 bytes, so 300 is
    // too short and 320 leaves 12 over.
    const std::vector<Case> cases = {
        {"unknown tag", datakit::chunkBytes("ZZZZ", std::vector<uint8_t>(13, 7)), 0},
        {"empty unknown tag", datakit::chunkBytes("ZZZZ", {}), 0},
        {"item chunk of the older form", datakit::chunkBytes("ITMU", std::vector<uint8_t>(104, 1)), 0},
        {"feature chunk of the older form", datakit::chunkBytes("FTRU", std::vector<uint8_t>(24, 1)), 0},
        {"map blocks", blocks, 0},
        {"map blocks with surplus", resized(blocks, 784 + 40), 0},
        {"map blocks too short", resized(blocks, 700), -1},
        {"sides too short", resized(datakit::sideRecordsChunk({}), 300), -1},
        {"sides with surplus", resized(datakit::sideRecordsChunk({}), 320), 0},
        {"end mark with a body", datakit::chunkBytes("ENDX", {1, 2, 3, 4}), 0},
        {"feature too short", resized(datakit::scenarioFeatureBytes("FTR1", 3, 3), 20), -1},
        {"emitter with surplus", resized(datakit::scenarioEmitterBytes("Smoke01", 40, 40), 40), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int64_t> positions;
        // The end mark behind each chunk is found only if the reader left the file exactly at the
        // next head.
        const std::vector<uint8_t> stream = join({c.chunk, datakit::endChunk()});
        const std::vector<int> results = load(stream, &positions);
        ASSERT_FALSE(results.empty());
        EXPECT_EQ(results[0], c.result);
        // Checked for failing chunks too: even then the reader leaves the file at the end of the
        // chunk, as its size gives it.
        EXPECT_EQ(positions[0], static_cast<int64_t>(c.chunk.size()));
        // After a failure the load has stopped and there is only one result. Otherwise the second
        // 0 comes from the end mark.
        if (c.result == 0) {
            EXPECT_EQ(results, (std::vector<int>{0, 0}));
        }
    }
}

// The size counts the 8 bytes of the head, so anything smaller cannot be right, and taking the
// head off it would wrap round to a huge unsigned length. The reader answers -1 before it moves
// the file.
TEST_F(MapChunks, ASizeBelowTheHeadFailsTheLoad) {
    for (uint32_t size : {0u, 7u}) {
        platform::File file;
        const std::string path = folder_.write("tiny.bin", "abcd");
        ASSERT_TRUE(file.open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting));
        EXPECT_EQ(view::readScenarioChunks(makeTypeCode("SIDH"), size, file), -1);
        EXPECT_EQ(file.seek(0, platform::SeekCurrent), 0);
    }
}

TEST_F(MapChunks, TheEndMarkFinishesTheMap) {
    // Cleared first, so that the 1 found below can only come from the end mark.
    view_.redrawList().fullRedraw = 0;
    ASSERT_FALSE(view_.isWorldLoaded());
    EXPECT_EQ(load(datakit::endChunk()), std::vector<int>{0});
    EXPECT_TRUE(view_.isWorldLoaded());
    EXPECT_EQ(view_.redrawList().fullRedraw, 1);
}

// ---- type overrides

TEST_F(MapChunks, ATypeOverrideReplacesTheLoadedTypeOfItsCodeAndOtherwiseIsDropped) {
    // A snapshot taken before any chunk is read, to compare the rows with after the unknown codes
    // have been dropped.
    const auto saved = std::make_unique<rules::TypeTables>(rules::typeTables());
    const rules::TypeTables& before = *saved;
    rules::BuildingType building;
    building.code = makeTypeCode("BQST");
    std::strcpy(building.name, "Shrine");
    building.buildTime = 77;
    // The same changed values under a code the tables do not hold: if the reader put it in some
    // other row, that row's code or name would differ from the snapshot.
    rules::BuildingType stranger = building;
    stranger.code = makeTypeCode("BXXX");
    rules::ArmyType army;
    army.code = makeTypeCode("AHFM");
    std::strcpy(army.name, "Pikeman");
    rules::ArmyType unknownArmy = army;
    unknownArmy.code = makeTypeCode("AXXX");
    // A dropped type still answers 0, so the load goes on with the next chunk.
    EXPECT_EQ(load(join({datakit::buildingTypeChunk(stranger), datakit::armyTypeChunk(unknownArmy)})), (std::vector<int>{0, 0}));
    for (int row = 0; row < before.buildingCount; ++row) {
        EXPECT_EQ(rules::typeTables().buildings[row].code, before.buildings[row].code);
        EXPECT_STREQ(rules::typeTables().buildings[row].name, before.buildings[row].name);
    }
    EXPECT_STREQ(rules::typeTables().armies[0].name, "");

    EXPECT_EQ(load(join({datakit::buildingTypeChunk(building), datakit::armyTypeChunk(army)})), (std::vector<int>{0, 0}));
    EXPECT_STREQ(rules::findBuildingType(makeTypeCode("BQST"))->name, "Shrine");
    EXPECT_EQ(rules::findBuildingType(makeTypeCode("BQST"))->buildTime, 77);
    // The override reached only the row of its own code: row 0 still has the name from SetUp.
    EXPECT_STREQ(rules::findBuildingType(makeTypeCode("BHK0"))->name, "Original");
    EXPECT_STREQ(rules::typeTables().armies[0].name, "Pikeman");
}

// ---- sides

TEST_F(MapChunks, SideRecordsInPlayTakeOnlyTheStartAndInTheEditorAreMadeSafe) {
    std::vector<game::PlayerHeader> file(7);
    for (int side = 0; side < 7; ++side) {
        game::PlayerHeader& h = file[static_cast<size_t>(side)];
        h.active = 1;
        h.race = 4;
        h.colour = 3;
        h.team = 2;
        h.handicap = 1;
        h.aiLevel = 5;
        h.startX = 10 + side;
        h.startY = 20;
        h.randomStart = 1;
        h.resources[2] = 300;
    }
    // Side 1: every field out of range; side 2: a negative player type; side 3: off the map.
    file[1].race = 20;
    file[1].colour = 9;
    file[1].team = 5;
    file[1].handicap = -1;
    file[1].aiLevel = 8;
    file[2].aiLevel = -3;
    // Valid columns on this map are 0 to 63, so 64 is the first one outside.
    file[3].startX = 64;

    struct Case {
        bool editor;
        int side;
        int16_t race, colour, team, handicap, aiLevel;
        int32_t startX;
    };
    // In the editor a bad value falls back to a default: for side 1 race 20 becomes 0, colour 9
    // becomes the side's own number 1, team 5 and handicap -1 become 0, and player type 8 becomes
    // 2, as does -3 for side 2. Side 6 ends with colour 6 although the file says 3.
    const Case cases[] = {
        // In play the set-up's values stay (race 0, colour 0...), start positions come in.
        {false, 0, 0, 0, 0, 0, 0, 10},
        {false, 1, 0, 0, 0, 0, 0, 11},
        {false, 3, 0, 0, 0, 0, 0, -1},
        {false, 6, 0, 6, 0, 0, 0, 16},
        {true, 0, 4, 3, 2, 1, 5, 10},
        {true, 1, 0, 1, 0, 0, 2, 11},
        {true, 2, 4, 3, 2, 1, 2, 12},
        {true, 3, 4, 3, 2, 1, 5, -1},
        {true, 6, 4, 6, 2, 1, 5, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.editor ? "editor" : "play") + " side " + std::to_string(c.side));
        // Each case starts from a fresh set-up, since an editor case leaves file values in the
        // headers that a later play case would take for its own.
        game::resetGameSetup();
        game::playerHeader(1).aiLevel = 8;  // the starter's level at build level 0 stays in play
        game::gameMode() = c.editor ? game::kEditor : game::kSinglePlayer;
        game::setPlayMode(c.editor ? 0 : 1);
        EXPECT_EQ(load(datakit::sideRecordsChunk(file)), std::vector<int>{0});
        const game::PlayerHeader& h = game::playerHeader(c.side);
        EXPECT_EQ(h.race, c.race);
        EXPECT_EQ(h.colour, c.colour);
        EXPECT_EQ(h.team, c.team);
        EXPECT_EQ(h.handicap, c.handicap);
        // For side 1 in play the table's 0 does not count: the level 8 set above is expected
        // instead.
        EXPECT_EQ(h.aiLevel, c.side == 1 && !c.editor ? 8 : c.aiLevel);
        EXPECT_EQ(h.startX, c.startX);
        // A start position is dropped as a whole: with column 64 off the map, the row becomes -1
        // as well, although 20 is a valid row.
        EXPECT_EQ(h.startY, c.startX < 0 ? -1 : 20);
        EXPECT_EQ(h.randomStart, 1);
        // Resources come from the file only in the editor. In play they stay at 0, while the
        // random start mark is taken in both modes.
        EXPECT_EQ(h.resources[2], c.editor ? 300 : 0);
    }
}

// Almost every byte has a value of its own, so a field that is moved, swapped or written high byte
// first changes the result. The record is 44 bytes: the one-byte lock marks are each followed by a
// zero byte, startX sits at 20, startY at 24, randomStart at 28 and the resources from 32 on.
TEST_F(MapChunks, PlayerHeaderFieldsSitAtTheirOffsets) {
    game::PlayerHeader h;
    h.active = 1;
    h.race = 0x0102;
    h.raceLocked = 3;
    h.colour = 0x0405;
    h.team = 0x0607;
    h.teamLocked = 8;
    h.handicap = 0x090A;
    h.handicapLocked = 11;
    h.aiLevel = 0x0C0D;
    h.aiLevelLocked = 14;
    h.startX = 0x11121314;
    h.startY = 0x15161718;
    h.randomStart = 19;
    h.resources[0] = 0x1A1B;
    h.resources[3] = 0x1C1D;
    h.editorSetting1 = 30;
    h.editorSetting2 = 31;
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    game::writePlayerHeader(out, h);
    const std::vector<uint8_t> expected = {1,    0,    2,    1,    3,    0,    5,    4,    7,    6,    8,
                                           0,    0x0A, 0x09, 11,   0,    0x0D, 0x0C, 14,   0,    0x14, 0x13,
                                           0x12, 0x11, 0x18, 0x17, 0x16, 0x15, 19,   0,    0,    0,    0x1B,
                                           0x1A, 0,    0,    0,    0,    0x1D, 0x1C, 30,   31,   0,    0};
    EXPECT_EQ(bytes, expected);
    // Reading the same bytes back must give an equal header, which catches a reader and a writer
    // that disagree about the layout.
    game::PlayerHeader back;
    platform::ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(game::readPlayerHeader(in, back));
    EXPECT_EQ(back, h);
}

TEST_F(MapChunks, SideSettingsReachTheEditorOnly) {
    game::ScenarioSideSettings settings;
    settings.heroRace = 1;
    settings.heroLevel = 12;
    settings.heroClass = 3;
    std::strcpy(settings.aiFile, "Raider.ai");
    const std::vector<uint8_t> chunk = datakit::sideSettingsChunk({settings, settings, settings, settings, settings, settings});
    EXPECT_EQ(load(chunk), std::vector<int>{0});
    // In play the chunk is passed over with result 0 and the settings keep their defaults. Side 5
    // is the last of the six records, so the same chunk read in the editor shows that the whole
    // row was taken.
    EXPECT_EQ(game::getScenarioSideSettings(5), game::ScenarioSideSettings{});
    game::gameMode() = game::kEditor;
    game::setPlayMode(0);
    EXPECT_EQ(load(chunk), std::vector<int>{0});
    EXPECT_EQ(game::getScenarioSideSettings(5), settings);
}

// ---- buildings and units

std::vector<uint8_t> buildingChunk(const char* code, int side, int typeRow, int16_t gold = 5) {
    // `typeRow` must be the row SetUp gave to `code`. The stock of 5 in resource 0 is what an
    // ordinary building brings along from the file.
    world::BuildingStats stats = datakit::demoBuildingStats(typeRow, side, 500);
    stats.resourceLeft[0] = gold;
    return datakit::scenarioBuildingBytes(code, 8, 9, stats);
}

TEST_F(MapChunks, MinesArriveWithTheStockTheirDigitNames) {
    struct Case {
        const char* code;
        int row;
        int resource;
        int16_t stock;
    };
    // The third letter picks the resource (G 0, M 1, S 2, C 3) and the digit the stock: 0 gives
    // 3000, 1 gives 8000, 2 gives 15000. BHK0 is no mine and keeps the 5 from its record.
    const Case cases[] = {{"BRG1", 1, 0, 8000}, {"BRM0", 2, 1, 3000}, {"BRS2", 3, 2, 15000}, {"BRC1", 4, 3, 8000},
                          {"BHK0", 0, 0, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        services_.sent.clear();
        EXPECT_EQ(load(buildingChunk(c.code, 6, c.row)), std::vector<int>{0});
        const auto sent = sentWith(net::kCreateBuildingCode);
        ASSERT_EQ(sent.size(), 1u);
        net::CreateBuildingCommand command;
        ASSERT_TRUE(net::unpackCreateBuilding(sent[0].payload.data(), static_cast<uint32_t>(sent[0].payload.size()), command));
        EXPECT_EQ(command.code, makeTypeCode(c.code));
        EXPECT_EQ(command.side, 6);
        EXPECT_EQ(command.stats.resourceLeft[c.resource], c.stock);
        // The command carries the pixel at the middle of the tile, with tiles of 32 by 24: tile
        // (8, 9) becomes (272, 228).
        EXPECT_EQ(command.x, 8 * 32 + 16);
        EXPECT_EQ(command.y, 9 * 24 + 12);
    }
}

TEST_F(MapChunks, ObjectsOfInactiveOrImpossibleSidesAreNotCreated) {
    // A unit names two sides, the one that controls it and the one it is counted for. Both have to
    // pass, so the cases spoil one at a time.
    const auto unit = [](int controlSide, int countSide, int level = 0) {
        world::UnitStats stats;
        stats.side = static_cast<int16_t>(countSide);
        stats.level = static_cast<int16_t>(level);
        return datakit::scenarioUnitBytes("AHFM", controlSide, 5, 5, stats);
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> chunk;
        size_t sent;
    };
    // Side 1 is active, yet its building is not sent from here: it belongs to another player. Side
    // 6 is never switched on by SetUp and still gets its objects, while 7 and -1 are no sides at
    // all.
    const std::vector<Case> cases = {
        {"building of this machine's side", buildingChunk("BHK0", 0, 0), 1},
        {"building of another player's side", buildingChunk("BHK0", 1, 0), 0},
        {"building of an inactive side", buildingChunk("BHK0", 3, 0), 0},
        {"building of the neutral side", buildingChunk("BHK0", 6, 0), 1},
        {"building of side 7", buildingChunk("BHK0", 7, 0), 0},
        {"unit of an active side", unit(0, 0), 1},
        {"unit counted for an inactive side", unit(0, 2), 0},
        {"unit controlled by side 7", unit(7, 0), 0},
        {"unit counted for side -1", unit(0, -1), 0},
        {"unit of the neutral side", unit(6, 6), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services_.sent.clear();
        // An object that is left out is no error. The load answers 0 and continues.
        EXPECT_EQ(load(c.chunk), std::vector<int>{0});
        EXPECT_EQ(services_.sent.size(), c.sent);
    }
}

// The level is held between 0 and 19 before it is sent: 25 becomes 19 and -4 becomes 0. The levels
// are really gained and not just noted, so the hit points rise above the 100 of the record as soon
// as the level is above 0.
TEST_F(MapChunks, AUnitInPlayGainsItsLevelsUpToNineteen) {
    struct Case {
        int16_t level;
        int16_t sentLevel;
    };
    for (const Case c : {Case{3, 3}, Case{0, 0}, Case{19, 19}, Case{25, 19}, Case{-4, 0}}) {
        SCOPED_TRACE(c.level);
        services_.sent.clear();
        world::UnitStats stats;
        stats.side = 0;
        stats.level = c.level;
        stats.maxHitPoints = stats.hitPoints = 100;
        EXPECT_EQ(load(datakit::scenarioUnitBytes("AHFM", 0, 5, 5, stats)), std::vector<int>{0});
        const auto sent = sentWith(net::kCreateUnitCode);
        ASSERT_EQ(sent.size(), 1u);
        net::CreateUnitCommand command;
        ASSERT_TRUE(net::unpackCreateUnit(sent[0].payload.data(), static_cast<uint32_t>(sent[0].payload.size()), command));
        EXPECT_EQ(command.stats.level, c.sentLevel);
        EXPECT_EQ(command.stats.maxHitPoints > 100, c.sentLevel > 0);
        EXPECT_EQ(command.retinue, 1);
        EXPECT_EQ(command.retinueSlot, -1);
        EXPECT_EQ(command.x, 5 * 32 + 16);
    }
}

// ---- item piles

world::MapItemRecord pileRecord(int tileX, int tileY, std::vector<int16_t> items) {
    return datakit::demoMapItem(tileX, tileY, items);
}

TEST_F(MapChunks, ASinglePileIsOneItemPileCommand) {
    std::vector<uint8_t> chunk = datakit::scenarioItemBytes(pileRecord(6, 7, {3}), 2);
    // The figure values at 4, 8 and 12 (state 0, direction 4, frame 2).
    EXPECT_EQ(load(chunk), std::vector<int>{0});
    // A pile of one item needs no separate commands for filling it, unlike the pile of two in the
    // next test.
    ASSERT_EQ(services_.sent.size(), 1u);
    EXPECT_EQ(services_.sent[0].code, net::kItemPileCode);
    // The pile's id is 12000, or 0x2EE0, and goes out low byte first as E0 2E.
    const int32_t pile = 6 * 2000;
    const std::vector<uint8_t> expected = {6, 0, 0, 0, 7, 0, 0, 0,                                            // tile
                                           static_cast<uint8_t>(pile & 0xFF), static_cast<uint8_t>(pile >> 8), 0, 0,  // id
                                           0, 0, 0, 0, 0, 0, 0, 1,                                            // 12-19
                                           4, 0, 0xF4, 0x01, 0, 0, 0, 0, 4, 0, 2, 0};                         // 20-31
    EXPECT_EQ(services_.sent[0].payload, expected);
}

TEST_F(MapChunks, ASlotPileIsMadeThenFilledSlotBySlot) {
    EXPECT_EQ(load(datakit::scenarioItemBytes(pileRecord(6, 7, {3, 5}), 0)), std::vector<int>{0});
    const int32_t pile = 6 * 2000;
    const uint8_t lo = static_cast<uint8_t>(pile & 0xFF), hi = static_cast<uint8_t>(pile >> 8);
    // One command makes the pile, and each of the two items then takes two more, one to put it and
    // one for the count: 1 + 2 * 2 = 5. The order matters, as the later commands name the pile by
    // the id given in the first.
    ASSERT_EQ(services_.sent.size(), 5u);
    std::vector<uint16_t> codes;
    for (const auto& s : services_.sent) codes.push_back(s.code);
    EXPECT_EQ(codes, (std::vector<uint16_t>{401, 403, 407, 403, 407}));
    const std::vector<uint8_t> made = {6, 0, 0, 0, 7, 0, 0, 0, lo, hi, 0, 0, 0, 0, 0, 0,
                                       0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0, 0, 4, 0, 0, 0};
    EXPECT_EQ(services_.sent[0].payload, made);
    const std::vector<uint8_t> secondSlot = {5,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // the item
                                             0xFF, 0xFF, 1, 0, lo, hi, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(services_.sent[3].payload, secondSlot);
    // Both count commands carry the full 2, even the one sent before the second item has been put.
    const std::vector<uint8_t> counted = {lo, hi, 0, 0, 2, 0};
    EXPECT_EQ(services_.sent[2].payload, counted);
    EXPECT_EQ(services_.sent[4].payload, counted);
}

// An item of -2 asks for a random treasure. It is rolled before the command goes out, so the
// receivers get a finished item.
TEST_F(MapChunks, ARandomTreasureSlotCarriesThePilePosition) {
    EXPECT_EQ(load(datakit::scenarioItemBytes(pileRecord(6, 7, {-2}), 0)), std::vector<int>{0});
    // One item: it is a single map item; as a pile of two the -2 is rolled.
    services_.sent.clear();
    EXPECT_EQ(load(datakit::scenarioItemBytes(pileRecord(6, 7, {-2, 1}), 0)), std::vector<int>{0});
    const auto puts = sentWith(net::kPutItemCode);
    ASSERT_EQ(puts.size(), 2u);
    // The result of the roll is not known beforehand, so the test can only check that the -2
    // itself was not sent.
    EXPECT_NE(s16At(puts[0].payload, 0), -2);
    // Bytes 8 and 12 hold the middle of the pile's tile, (208, 180). In the slot pile test above,
    // the plain item leaves these bytes at 0.
    EXPECT_EQ(s32At(puts[0].payload, 8), 6 * 32 + 16);
    EXPECT_EQ(s32At(puts[0].payload, 12), 7 * 24 + 12);
}

TEST_F(MapChunks, BadPilesAndGuestsSendNothing) {
    world::MapItemRecord tooMany = pileRecord(6, 7, {1, 2, 3, 4});
    // The record is built with four items and only its count is raised afterwards, so the count
    // alone is wrong.
    tooMany.count = 5;
    world::MapItemRecord offMap = pileRecord(64, 7, {1, 2});
    struct Case {
        const char* name;
        std::vector<uint8_t> chunk;
        bool host;
    };
    const std::vector<Case> cases = {
        {"count of five", datakit::scenarioItemBytes(tooMany, 0), true},
        {"tile off the map", datakit::scenarioItemBytes(offMap, 0), true},
        {"a guest", datakit::scenarioItemBytes(pileRecord(6, 7, {1, 2}), 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services_.sent.clear();
        game::ownControlState().host = c.host;
        // A refused pile answers 0 like a good one, so one bad record does not end the loading of
        // the scenario.
        EXPECT_EQ(load(c.chunk), std::vector<int>{0});
        EXPECT_TRUE(services_.sent.empty());
    }
    game::ownControlState().host = true;
}

// ---- the editor's piles

class EditorPlacement : public world::FigureServices {
public:
    // Figures ask these services whether there is a view and how large the map is. The size has to
    // match the 64 by 64 of the view and the grid in the test below.
    bool viewExists() const override { return true; }
    int mapWidth() const override { return 64; }
    int mapHeight() const override { return 64; }
};

TEST_F(MapChunks, TheEditorLaysAPileIntoItsTileAndRefusesOffMapOnes) {
    // In the editor the pile is laid straight into the world instead of being sent, so this test
    // needs a figure map, figure services and a movement grid, all in place before the first load.
    EditorPlacement placement;
    world::FigureMap figures;
    figures.initFigureMap(64);
    world::setFigureServices(&placement);
    world::setFigureMap(&figures);
    const testsupport::AsciiMap ground = testsupport::AsciiMap::filled(64, 64);
    ASSERT_TRUE(world_.grid().createMovementGrid(&ground, 64, 64));
    game::gameMode() = game::kEditor;
    game::setPlayMode(0);

    world::MapItemRecord offTile = pileRecord(6, 64, {1, 2});
    std::vector<uint8_t> offPixel = datakit::scenarioItemBytes(pileRecord(6, 7, {1, 2}), 0);
    // The first pixel column off the map is 64 * 32 = 2048, so 2053 lies just outside, while the
    // tile (6, 7) in the same record stays valid.
    const int32_t farX = 64 * 32 + 5;
    // Byte 16 of the body, behind the 8 bytes of the head. Only the pixel position is spoiled here
    // and only the tile in the other chunk, so each check is tried by itself.
    std::memcpy(offPixel.data() + 8 + 16, &farX, 4);  // the figure's pixel x
    EXPECT_EQ(load(join({datakit::scenarioItemBytes(offTile, 0), offPixel})), (std::vector<int>{0, 0}));
    int piles = 0;
    // Counts the pool slots in use. A refused pile must not leave a half-made item behind in the
    // pool.
    for (int i = 0; i < world_.objectPool()->items.capacity(); ++i) piles += world_.objectPool()->items.slotInUse(i) ? 1 : 0;
    EXPECT_EQ(piles, 0);

    EXPECT_EQ(load(datakit::scenarioItemBytes(pileRecord(6, 7, {1, 2}), 0)), std::vector<int>{0});
    const world::GridCell* cell = world_.grid().cellAt(6, 7, 0);
    ASSERT_NE(cell, nullptr);
    // The cell itself points at the pile, which is how the test finds it: by its tile and not by
    // an id.
    ASSERT_NE(cell->groundItem, nullptr);
    EXPECT_EQ(cell->groundItem->record.count, 2);
    EXPECT_TRUE(services_.sent.empty());  // the editor sends nothing

    // The figures are released while the pool and both globals are still in place. The globals
    // point at locals of this test, so they are cleared before it returns.
    figures.releaseAllFigures();
    world_.destroyObjectPool();
    world::setFigureMap(nullptr);
    world::setFigureServices(nullptr);
}

}  // namespace
