// The records of features and map items: a feature and an item read from their scenario and
// saved-game records and written back give the same bytes; bad records are refused and make
// nothing.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "datakit/feature_record_writer.h"
#include "feature_fixture.h"
#include "platform/byte_io.h"
#include "world/feature_records.h"
#include "world/figures/figure_map.h"

namespace {

using namespace world;
using testsupport::FeatureFixture;

// Gives the loaders the type row and animations that the records refer to, and turns chunks made
// by the datakit writers into what a loader reads. The bytes thus come from a writer separate from
// the one under test.
class FeatureRecordTest : public FeatureFixture {
protected:
    void SetUp() override {
        FeatureFixture::SetUp();
        featureRow("FTR1", 1, 1, 4);
        // Items get two actions, 0 with four frames and 1 with a single one. The animation number
        // 60 stays clear of those that featureRow hands out from 100 upwards.
        services.addAnimation("IMAP", 60, {{0, {4, {-12, -16, 24, 24}, 0, 0, 0, 0}}, {1, {1, {-12, -16, 24, 24}, 0, 0, 0, 0}}});
    }

    // The body of a whole chunk (its head left out), as the loaders get it.
    static std::vector<uint8_t> body(const std::vector<uint8_t>& chunk) {
        return std::vector<uint8_t>(chunk.begin() + static_cast<long>(kChunkHeadSize), chunk.end());
    }
    using Load = std::function<Figure*(platform::ByteReader&)>;
    using Write = std::function<void(const Figure&, platform::ByteWriter&)>;
    // Loads the chunk's body and writes the made figure back.
    static std::vector<uint8_t> roundTrip(const std::vector<uint8_t>& chunk, const Load& load, const Write& write) {
        // The reader is built on a pointer into this vector, so the vector has to live until the
        // load is done.
        const std::vector<uint8_t> payload = body(chunk);
        platform::ByteReader in(payload.data(), payload.size());
        Figure* figure = load(in);
        // A fatal assertion cannot be used in a function that returns a value. After a failed load
        // the result stays empty, and the caller's comparison then fails too.
        EXPECT_NE(figure, nullptr);
        std::vector<uint8_t> out;
        platform::ByteWriter writer(out);
        // The load starts behind the chunk head, but the write puts out the head as well, so the
        // result can be compared with the whole chunk.
        if (figure) write(*figure, writer);
        return out;
    }
};

// The later tests patch fields at fixed offsets and tell chunk kinds apart by size, so writer and
// loader have to agree on the sizes first.
TEST_F(FeatureRecordTest, RecordsHaveTheirSizes) {
    EXPECT_EQ(datakit::scenarioFeatureBytes("FTR1", 1, 1).size(), kScenarioFeatureSize);
    EXPECT_EQ(datakit::scenarioItemBytes(datakit::demoMapItem(1, 1, {3}), 0).size(), kScenarioItemSize);
    EXPECT_EQ(datakit::savedFeatureBytes("FTR1", 1, 1, 2).size(), kFeatureFigureSize);
    EXPECT_EQ(datakit::savedItemBytes(datakit::demoMapItem(1, 1, {3}), 0).size(), kItemFigureSize);
    std::vector<uint8_t> item;
    platform::ByteWriter out(item);
    writeMapItemRecord(out, MapItemRecord{});
    EXPECT_EQ(item.size(), static_cast<size_t>(MapItemRecord::kSize));
}

TEST_F(FeatureRecordTest, LoadedAndWrittenBackTheRecordsAreUnchanged) {
    MapItemRecord pile = datakit::demoMapItem(7, 9, {11, 12, 13});
    // A value with its top bit set, in the last used slot, would come back changed if the field
    // were cut short or the slots were mixed up.
    pile.slots[2].values[3] = 0xDEADBEEFu;
    pile.value = 1;
    // An emptied pile has no items but is still a record of its own, and its count of 0 and its
    // mark must both survive the trip.
    MapItemRecord emptied = datakit::demoMapItem(2, 15, {});
    emptied.count = 0;
    emptied.emptied = 1;
    // Scenario and saved-game records leave a figure by different methods, and just the saving one
    // reports success, so it is checked here.
    const auto scenario = [](const Figure& f, platform::ByteWriter& out) { f.writeScenarioRecord(out); };
    const auto saved = [](const Figure& f, platform::ByteWriter& out) { EXPECT_TRUE(f.save(out)); };
    const struct {
        const char* name;
        std::vector<uint8_t> chunk;
        Load load;
        Write write;
    } cases[] = {
        {"FTRH", datakit::scenarioFeatureBytes("FTR1", 6, 3),
         [this](platform::ByteReader& in) { return loadScenarioFeature(in, pool(), kNeutralSide); }, scenario},
        {"ITMH", datakit::scenarioItemBytes(pile, 1),
         [this](platform::ByteReader& in) { return loadScenarioItem(in, pool(), -1); }, scenario},
        {"SDSF", datakit::savedFeatureBytes("FTR1", 15, 0, 3),
         [this](platform::ByteReader& in) { return loadSavedFeature(in, pool(), kNeutralSide); }, saved},
        {"SDSI", datakit::savedItemBytes(emptied, 2),
         [this](platform::ByteReader& in) { return loadSavedItem(in, pool(), -1); }, saved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing whole chunks also covers the tag, the size word and fields that no test reads
        // by name.
        EXPECT_EQ(roundTrip(c.chunk, c.load, c.write), c.chunk);
    }
}

TEST_F(FeatureRecordTest, ALoadedItemLiesOnItsTileWithItsRecord) {
    const MapItemRecord pile = datakit::demoMapItem(7, 9, {11, 12});
    const std::vector<uint8_t> payload = body(datakit::scenarioItemBytes(pile, 1));
    platform::ByteReader in(payload.data(), payload.size());
    ItemFigure* figure = loadScenarioItem(in, pool(), 42);
    // Fatal checks, since the lines below follow both pointers.
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(figure->item(), nullptr);
    EXPECT_EQ(figure->item()->record, pile);
    EXPECT_EQ(figure->item()->id, 42);
    EXPECT_EQ(figure->item()->side, kNeutralSide);
    // The item is found in two ways, through the ground cell of the movement grid and through the
    // figure map. Loading has to fill both.
    EXPECT_EQ(grid().cellAt(7, 9, 0)->groundItem, figure->item());
    EXPECT_EQ(map.figureAtTile(7, 9), figure);
    // Taken away, it no longer lies there.
    map.deleteFigure(figure);
    // Deleting the figure must clear the cell as well, or the grid would keep a pointer to an item
    // that is gone.
    EXPECT_EQ(grid().cellAt(7, 9, 0)->groundItem, nullptr);
}

// Records a loader refuses: nothing is made from them, nothing is marked.
TEST_F(FeatureRecordTest, BadRecordsAreRefused) {
    // Writes the value as four bytes, lowest first, so -1 becomes four bytes of 0xFF. The chunk is
    // taken by value, which leaves the good record intact for the next case.
    const auto patch = [](std::vector<uint8_t> chunk, size_t at, int32_t value) {
        for (int i = 0; i < 4; ++i) chunk[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
        return chunk;
    };
    // Offsets count from the start of the chunk, head included. The item record begins at byte 32,
    // which puts its count at 96 and its tile at 100 and 104, in scenario and saved items alike.
    constexpr size_t kState = 12, kDirection = 16, kFrame = 20, kPixelX = 24, kPixelY = 28;
    constexpr size_t kItemTileX = 32 + 68, kItemTileY = 32 + 72, kItemCount = 32 + 64;
    const std::vector<uint8_t> feature = datakit::scenarioFeatureBytes("FTR1", 4, 4);
    const std::vector<uint8_t> item = datakit::scenarioItemBytes(datakit::demoMapItem(4, 4, {9}), 0);
    const std::vector<uint8_t> savedItem = datakit::savedItemBytes(datakit::demoMapItem(4, 4, {9}), 0);
    std::vector<uint8_t> manyItems = item;
    // Just the count is raised, while the chunk keeps its length, so the refusal must come from
    // the count and not from missing bytes.
    manyItems[kItemCount] = 5;
    // Each case spoils one thing in a record that otherwise loads. The limits are met at their
    // first bad value: tile 16 on a map 16 wide, and the pixel row kMap * kTileHeight just below
    // the last tile.
    const struct {
        const char* name;
        std::vector<uint8_t> chunk;
        bool isItem;
    } cases[] = {
        {"a short feature", std::vector<uint8_t>(feature.begin(), feature.end() - 1), false},
        {"a state past the actions", patch(feature, kState, 9), false},
        {"a direction of 8", patch(feature, kDirection, 8), false},
        {"a negative frame", patch(feature, kFrame, -1), false},
        {"a feature left of the map", patch(feature, kPixelX, -1), false},
        {"a feature below the map", patch(feature, kPixelY, kMap * kTileHeight), false},
        {"an item tile right of the map", patch(item, kItemTileX, kMap), true},
        {"an item tile above the map", patch(item, kItemTileY, -1), true},
        {"a saved item tile outside the map", patch(savedItem, kItemTileX, 100000), true},
        {"five items in a pile", manyItems, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> payload = body(c.chunk);
        platform::ByteReader in(payload.data(), payload.size());
        Figure* made = nullptr;
        // A saved item is told from a scenario item by its chunk size, so this choice works as
        // long as the two sizes differ.
        if (!c.isItem) made = loadScenarioFeature(in, pool(), kNeutralSide);
        else if (c.chunk.size() == kItemFigureSize) made = loadSavedItem(in, pool(), -1);
        else made = loadScenarioItem(in, pool(), -1);
        EXPECT_EQ(made, nullptr);
    }
    // Counted once after the whole run: a loader that took a figure or an object from a pool
    // before it refused the record would leave it in use here.
    EXPECT_EQ(pool().featureFigures.used(), 0);
    EXPECT_EQ(pool().features.used(), 0);
    EXPECT_EQ(pool().itemFigures.used(), 0);
    EXPECT_EQ(pool().items.used(), 0);
    for (int y = 0; y < kMap; ++y)
        for (int x = 0; x < kMap; ++x) EXPECT_EQ(grid().cellAt(x, y, 0)->groundItem, nullptr);

    // A whole chunk under another tag or size word.
    FigurePlacement placement;
    // This reader takes the head too, so the chunk is passed whole. The tag is its first four
    // bytes, and one changed letter is enough for a refusal.
    std::vector<uint8_t> wrongTag = feature;
    wrongTag[3] = 'X';
    platform::ByteReader tagged(wrongTag.data(), wrongTag.size());
    EXPECT_FALSE(readScenarioFeatureRecord(tagged, placement));
    // The size word follows the tag at byte 4. The chunk itself keeps its true length, so the
    // refusal rests on the stated 33 alone.
    std::vector<uint8_t> wrongSize = patch(feature, 4, 33);
    platform::ByteReader sized(wrongSize.data(), wrongSize.size());
    EXPECT_FALSE(readScenarioFeatureRecord(sized, placement));
}

}  // namespace
