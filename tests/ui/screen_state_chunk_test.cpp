// The chunk "SDIG": its exact bytes against the datakit writer, a round trip, the chunks that are
// refused with the state unchanged, and the damaged values a read makes harmless.
#include "datakit/screen_state_chunk_writer.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "support/temp_folder.h"
#include "ui/screen_state.h"
#include "ui/screen_state_chunk.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Twenty spells and a map of 64 x 48 cells, so the highest values a read keeps are spell 19, x 63
// and y 47.
const ui::ScreenStateLimits kLimits{20, 64, 48};

// Also serves to compare two states: equal bytes mean that all the fields the chunk stores are
// equal.
std::vector<uint8_t> bytesOf(const ui::ScreenState& state) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    ui::writeScreenStateChunk(state, out);
    return bytes;
}

// The reader is given just the vector's length, so a shortened vector acts as a cut-off chunk.
bool readInto(ui::ScreenState& state, const std::vector<uint8_t>& bytes) {
    platform::ByteReader in(bytes.data(), bytes.size());
    return ui::readScreenStateChunk(state, in, kLimits);
}

// A state with something in every field, and the same fields for the datakit writer.
void fill(ui::ScreenState& state, datakit::ScreenStateFields& fields) {
    state.heroSightRings = fields.heroSightRings = 1;
    // The first, a middle and the last group, so a wrong group stride shows up.
    for (int n : {0, 4, 9}) {
        ui::SelectionGroup& g = state.groups.groups[n];
        datakit::ScreenStateGroupFields& f = fields.groups[static_cast<size_t>(n)];
        g.used = f.used = 1;
        for (int slot = 0; slot < 32; slot += 3) {
            // Integer division, from left to right: group 4 starts at 8000 / 3 = 2666. All the ids
            // and sides stay in range, so the round trip keeps them.
            g.ids[slot] = f.ids[static_cast<size_t>(slot)] = 2000 * n / 3 + slot;
            g.sides[slot] = f.sides[static_cast<size_t>(slot)] = static_cast<int16_t>(n % 7);
        }
    }
    // The last slot of the last group, with the highest id and side that a read accepts.
    state.groups.groups[9].ids[31] = fields.groups[9].ids[31] = 13999;
    state.groups.groups[9].sides[31] = fields.groups[9].sides[31] = 6;
    const int16_t hotkeys[8] = {3, -1, 19, 0, -1, 7, -1, 12};
    for (int i = 0; i < 8; ++i) state.groups.hotkeys[i] = fields.hotkeys[static_cast<size_t>(i)] = hotkeys[i];
    // Places 5 to 7 stay unused, so both kinds go through the round trip.
    for (int p = 0; p < 5; ++p) {
        state.groups.places[p] = {1, 10 + p, 47 - p};
        fields.placeUsed[static_cast<size_t>(p)] = 1;
        fields.placeX[static_cast<size_t>(p)] = 10 + p;
        fields.placeY[static_cast<size_t>(p)] = 47 - p;
    }
    state.groups.lastJumpTime = fields.lastJumpTime = 123456;
    state.groups.lastJumpIndex = fields.lastJumpIndex = 7;
}

// The bytes are compared with a second writer's, because a round trip alone would miss a mistake
// that the read and the write share.
TEST(ScreenStateChunkTest, ExactBytesAndRoundTrip) {
    ui::ScreenState state;
    datakit::ScreenStateFields fields;
    fill(state, fields);
    const std::vector<uint8_t> written = bytesOf(state);
    ASSERT_EQ(written.size(), ui::kScreenStateChunkSize);
    EXPECT_EQ(written, datakit::screenStateChunkBytes(fields));
    // Spot checks of the layout: the size word, the ring switch, group 4's first id and side,
    // hotkey 2, place 0's x and the last index.
    auto at32 = [&](size_t offset) { return static_cast<uint32_t>(written[offset] | written[offset + 1] << 8 | written[offset + 2] << 16 | written[offset + 3] << 24); };
    // The size word counts the 8 bytes of the head as well as the 2060 of the body.
    EXPECT_EQ(at32(4), 2068u);
    EXPECT_EQ(written[8 + 1], 1);
    // A group takes 196 bytes: 4 with the used flag, 32 ids of 4 bytes, then 32 sides of 2 bytes,
    // which start at 4 + 128 = 132. The groups begin 4 bytes into the body.
    EXPECT_EQ(at32(8 + 4 + 4 * 196 + 4), 2000u * 4 / 3);
    EXPECT_EQ(written[8 + 4 + 4 * 196 + 132], 4);
    // Ten groups end at 4 + 1960 = 1964, where the hotkeys start. Hotkey 2 is 4 bytes further on,
    // and its value 19 fits in the low byte.
    EXPECT_EQ(written[8 + 1964 + 4], 19);
    EXPECT_EQ(at32(8 + 1988), 10u);
    EXPECT_EQ(at32(8 + 2056), 7u);

    ui::ScreenState loaded;
    loaded.clearScreenState();
    ASSERT_TRUE(readInto(loaded, written));
    EXPECT_EQ(bytesOf(loaded), written);
}

// Covers a wrong size word, a wrong tag and missing bytes. Each case damages a fresh copy of a
// good chunk, so it has only the one fault.
TEST(ScreenStateChunkTest, DamagedChunksAreRefusedWithTheStateUnchanged) {
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // The right size is 2068, or 0x0814. The bytes 0x0C and 0x08 make 2060, the body without its
    // head, and 0x15 makes 2069.
    const Case cases[] = {
        {"size word of the body alone", [](std::vector<uint8_t>& b) { b[4] = 0x0C; b[5] = 0x08; }},
        {"size word one larger", [](std::vector<uint8_t>& b) { b[4] = 0x15; }},
        {"size word zero", [](std::vector<uint8_t>& b) { b[4] = b[5] = 0; }},
        {"another tag", [](std::vector<uint8_t>& b) { b[3] = 'S'; }},
        {"body a byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"head only", [](std::vector<uint8_t>& b) { b.resize(8); }},
        {"head cut", [](std::vector<uint8_t>& b) { b.resize(6); }},
    };
    ui::ScreenState source;
    datakit::ScreenStateFields fields;
    fill(source, fields);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::ScreenState state;
        // The state gets contents of its own that differ from the chunk's, so a read that fails
        // halfway or clears first would be noticed.
        state.groups.recordEventPlace(5, 6);
        state.groups.groups[1].used = 1;
        const std::vector<uint8_t> before = bytesOf(state);
        std::vector<uint8_t> bytes = datakit::screenStateChunkBytes(fields);
        c.damage(bytes);
        EXPECT_FALSE(readInto(state, bytes));
        EXPECT_EQ(bytesOf(state), before);
    }
}

// Unlike a damaged head, a bad value doesn't refuse the chunk: the read succeeds and only that
// value is emptied. A bad id or side empties the whole slot, to id -1 and side 0, and a bad last
// index also resets the time.
TEST(ScreenStateChunkTest, OutOfRangeValuesAreEmptied) {
    struct Case {
        const char* name;
        std::function<void(datakit::ScreenStateFields&)> damage;
        std::function<void(const ui::ScreenState&)> check;
    };
    const Case cases[] = {
        {"id past the table",
         [](auto& f) { f.groups[2].ids[5] = 14000; f.groups[2].sides[5] = 3; },
         [](const ui::ScreenState& s) { EXPECT_EQ(s.groups.groups[2].ids[5], -1); EXPECT_EQ(s.groups.groups[2].sides[5], 0); }},
        {"negative id",
         [](auto& f) { f.groups[2].ids[0] = -2; },
         [](const ui::ScreenState& s) { EXPECT_EQ(s.groups.groups[2].ids[0], -1); }},
        {"side 7",
         [](auto& f) { f.groups[3].ids[1] = 40; f.groups[3].sides[1] = 7; },
         [](const ui::ScreenState& s) { EXPECT_EQ(s.groups.groups[3].ids[1], -1); EXPECT_EQ(s.groups.groups[3].sides[1], 0); }},
        {"negative side",
         [](auto& f) { f.groups[3].ids[1] = 40; f.groups[3].sides[1] = -1; },
         [](const ui::ScreenState& s) { EXPECT_EQ(s.groups.groups[3].ids[1], -1); }},
        {"edge ids and sides kept",
         [](auto& f) { f.groups[3].ids[0] = 0; f.groups[3].ids[1] = 13999; f.groups[3].sides[1] = 6; },
         [](const ui::ScreenState& s) { EXPECT_EQ(s.groups.groups[3].ids[0], 0); EXPECT_EQ(s.groups.groups[3].ids[1], 13999); }},
        {"spells past the table or below -1",
         [](auto& f) { f.hotkeys = {20, -2, 19, -1, 32767, -32768, 0, 5}; },
         [](const ui::ScreenState& s) {
             // 20 is one past the last spell and -2 one below the empty value -1; 19 and 0 are the
             // edges that stay.
             const int16_t expected[8] = {-1, -1, 19, -1, -1, -1, 0, 5};
             for (int i = 0; i < 8; ++i) EXPECT_EQ(s.groups.hotkeys[i], expected[i]) << i;
         }},
        {"places off the map",
         [](auto& f) {
             f.placeUsed = {1, 1, 1, 1, 1, 0, 0, 0};
             // Paired with the y values below: place 2 at (63, 47) is the map's last cell and is
             // kept. Places 0, 1 and 4 fail on x, place 3 on y = 48.
             f.placeX = {64, -1, 63, 0, 2147483647, 0, 0, 0};
             f.placeY = {0, 0, 47, 48, 1, 0, 0, 0};
         },
         [](const ui::ScreenState& s) {
             const int used[8] = {0, 0, 1, 0, 0, 0, 0, 0};
             for (int p = 0; p < 8; ++p) EXPECT_EQ(s.groups.places[p].used, used[p]) << p;
         }},
        {"last index 8",
         [](auto& f) { f.lastJumpIndex = 8; f.lastJumpTime = 900; },
         [](const ui::ScreenState& s) { EXPECT_EQ(s.groups.lastJumpIndex, 0); EXPECT_EQ(s.groups.lastJumpTime, 0); }},
        {"last index negative",
         [](auto& f) { f.lastJumpIndex = -5; },
         [](const ui::ScreenState& s) { EXPECT_EQ(s.groups.lastJumpIndex, 0); }},
        {"flags other than 0 and 1",
         [](auto& f) { f.heroSightRings = 0xFF; f.groups[0].used = 9; },
         [](const ui::ScreenState& s) { EXPECT_EQ(s.heroSightRings, 1); EXPECT_EQ(s.groups.groups[0].used, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        datakit::ScreenStateFields fields;
        c.damage(fields);
        ui::ScreenState state;
        ASSERT_TRUE(readInto(state, datakit::screenStateChunkBytes(fields)));
        c.check(state);
    }
}

// The stream versions of read and write take no state; they work on the shared one that
// ui::screenState() returns, so this test fills and clears that one.
TEST(ScreenStateChunkTest, SavedGameFileRoundTripLeavesOtherChunksInPlace) {
    testsupport::TempFolder folder;
    const std::string path = folder / "game.sav";
    datakit::ScreenStateFields fields;
    fields.groups[5].used = 1;
    fields.groups[5].ids[0] = 77;
    ui::ScreenState& state = ui::screenState();
    state.clearScreenState();
    ASSERT_TRUE(readInto(state, datakit::screenStateChunkBytes(fields)));
    {
        // The inner block closes the file before it is opened for reading.
        auto file = platform::Stream::open(path, "wb");
        ASSERT_TRUE(file);
        const uint8_t other[12] = {'S', 'O', 'L', 'C', 12, 0, 0, 0, 1, 2, 3, 4};
        ASSERT_EQ(file->write(other, 1, sizeof other), sizeof other);
        ASSERT_TRUE(ui::writeScreenStateChunk(*file));
    }
    // Cleared so that the values checked at the end can only come from the file.
    state.clearScreenState();
    auto file = platform::Stream::open(path, "rb");
    ASSERT_TRUE(file);
    EXPECT_FALSE(ui::readScreenStateChunk(*file));  // another chunk comes first: left in place
    uint8_t other[12];
    // Reads past the whole first chunk, 8 bytes of head and 4 of data, which puts the stream at
    // the screen state's chunk.
    ASSERT_EQ(file->read(other, 1, sizeof other), sizeof other);
    EXPECT_EQ(other[0], 'S');
    ASSERT_TRUE(ui::readScreenStateChunk(*file));
    EXPECT_EQ(state.groups.groups[5].used, 1);
    EXPECT_EQ(state.groups.groups[5].ids[0], 77);
    // The state is shared by the whole program, so it is left empty for other tests.
    state.clearScreenState();
}

}  // namespace
