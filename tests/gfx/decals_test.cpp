// Ground decals: priorities on a tile, rows kept in order, expiry, refusals, invalidation of the
// view and drawing of the visible decals of a tile rectangle in both pixel formats.
#include "gfx/decals.h"

#include "core/game_clock.h"
#include "core/revision.h"
#include "core/settings.h"
#include "gfx/sprite_view_services.h"
#include "sprite_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>
#include <vector>

namespace {

// A view of 20 x 15 tiles at tile (10, 10) over a map whose terrain and sight the test sets.
class FakeView : public gfx::SpriteViewServices {
public:
    bool gameViewExists() const override { return true; }
    // Unit 2 answers in pixels and every other unit in tiles, so one pair of methods serves both
    // scales.
    int viewX(int unit) const override { return unit == 2 ? pixelX : tileX; }
    int viewY(int unit) const override { return unit == 2 ? pixelY : tileY; }
    int viewWidthTiles() const override { return 20; }
    int viewHeightTiles() const override { return 15; }
    int viewWidthPixels() const override { return 640; }
    int viewHeightPixels() const override { return 360; }
    // Keeps the requests in call order, so a test can compare the whole list at once. The last
    // argument is ignored.
    void addDirtyRect(int x, int y, int w, int h, int) override { dirty.push_back({x, y, w, h}); }
    bool isCellVisible(int x, int y) const override { return !hidden.count({x, y}); }
    int tileWalkable(int x, int y) const override { return blocked.count({x, y}) ? 0 : 1; }
    // Column 40 and row 40 are the special ground on which the expiry test gets short-lived blood.
    // Column 40 is tested first, so tile (40, 40) gives 5.
    uint8_t tileTerrainKind(int x, int y) const override { return x == 40 ? 5 : y == 40 ? 3 : 1; }
    int renderLoadLevel() const override { return load; }

    // The two origins describe the same corner at 32 x 24 pixels a tile: 10 * 32 = 320 and 10 * 24
    // = 240. A test that needs both scales must move them together.
    int tileX = 10, tileY = 10, pixelX = 320, pixelY = 240;
    int load = 0;
    std::set<std::pair<int, int>> hidden, blocked;
    std::vector<std::array<int, 4>> dirty;
};

// Shared by the plain and the parameterised fixtures, which is why it does not derive from a gtest
// class itself. View services, preferences and clock are global, so the constructor sets them and
// the destructor puts them back for the next test.
class DecalsBase {
protected:
    DecalsBase() {
        gfx::setSpriteViewServices(&view);
        savedPrefs = core::preferences();
        // Both switches are forced on, so that a refusal in a test comes from the condition under
        // test and not from the preferences it started with.
        core::preferences().decals = 1;
        core::preferences().blood = 1;
        // A start other than 0 makes expiry times show that the clock was added, as in 1000 + 800
        // = 1800.
        core::setGameClock(1000);
    }
    ~DecalsBase() {
        // The services point at a member of this object, so the pointer has to go before the view
        // does. The members are destroyed after this body, so decals is destroyed with no view
        // services set.
        gfx::setSpriteViewServices(nullptr);
        core::preferences() = savedPrefs;
        core::setGameClock(0);
    }
    // Registers the kinds against a set and returns the indexes.
    const gfx::DecalKindIndexes& start(const gfx::SpriteSet& set, int decalCapacity = gfx::kDecalCapacity) {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(decals.initDecals(gfx::kDecalKindCapacity, decalCapacity));
        decals.registerDecalKinds(set);
        return decals.kindIndexes();
    }
    // Gives -1 for an empty tile, so a missing mark fails the comparison instead of being
    // dereferenced.
    int kindAt(int x, int y) const {
        const gfx::Decal* d = decals.decalAt(x, y);
        return d ? d->kind : -1;
    }
    std::vector<int> rowColumns(int y) const {
        std::vector<int> xs;
        // Follows the row's own links rather than asking tile by tile, so the result shows the
        // order of the list and not just its contents.
        for (const gfx::Decal* d = decals.firstInRow(y); d; d = d->nextInRow) xs.push_back(d->tileX);
        return xs;
    }

    FakeView view;
    core::Preferences savedPrefs;
    gfx::GroundDecals decals;
};

class Decals : public DecalsBase, public ::testing::Test {
protected:
    Decals() : set(16, 1 << 20) {
        set.addAnimationCount(0, 4);
        const char* codes[4] = {"EDFS", "EDBL", "EDBA", "EDBD"};  // "EDBI" is missing
        // The position in the array becomes the animation index: "EDBL" is 1 and "EDBD" is 3, the
        // numbers the registration test expects.
        for (int i = 0; i < 4; ++i) set.registerAnimation(0, i, gfx::spriteCode(codes[i]), nullptr);
    }
    gfx::SpriteSet set;
};

TEST_F(Decals, KindsAreRegisteredInOrderWithTheirAnimations) {
    const gfx::DecalKindIndexes& k = start(set);
    // Kinds are numbered in order of registration: eight tracks take 0-7, two bloods 8-9, breath
    // 10 and three permanent marks 11-13. That makes 14 the first index without a kind.
    for (int row = 0; row < 8; ++row) EXPECT_EQ(k.tracks[row], row);
    EXPECT_EQ(k.blood[0], 8);
    EXPECT_EQ(k.blood[1], 9);
    EXPECT_EQ(k.breath, 10);
    EXPECT_EQ(k.permanent[0], 11);
    EXPECT_EQ(k.permanent[2], 13);
    EXPECT_EQ(decals.kind(k.tracks[3])->frameRow, 3);
    EXPECT_EQ(decals.kind(k.breath)->frameRow, 8);
    EXPECT_EQ(decals.kind(k.breath)->lifetime, 45000);
    EXPECT_EQ(decals.kind(k.blood[1])->animationIndex, 1);
    EXPECT_EQ(decals.kind(k.permanent[1])->animationIndex, 3);
    // A kind whose animation is not in the set is still registered and keeps its index; only its
    // animation index is -1.
    EXPECT_EQ(decals.kind(k.permanent[2])->animationIndex, -1);
    EXPECT_EQ(decals.kind(14), nullptr);
    // With every kind slot taken, a kind gets -1.
    ASSERT_TRUE(decals.initDecals(12, 10));
    decals.registerDecalKinds(set);
    // Twelve slots hold indexes 0-11, so the first permanent mark takes the last one and the
    // second finds none.
    EXPECT_EQ(decals.kindIndexes().permanent[0], 11);
    EXPECT_EQ(decals.kindIndexes().permanent[1], -1);
}

TEST_F(Decals, PriorityDecidesWhichMarkStaysOnATile) {
    const gfx::DecalKindIndexes& k = start(set);
    ASSERT_TRUE(decals.addDecal(k.tracks[0], 5, 5, nullptr));
    EXPECT_TRUE(decals.addDecal(k.blood[0], 5, 5, nullptr));  // 50 over 20
    EXPECT_EQ(kindAt(5, 5), k.blood[0]);
    EXPECT_FALSE(decals.addDecal(k.tracks[1], 5, 5, nullptr));  // 20 under 50
    EXPECT_EQ(kindAt(5, 5), k.blood[0]);
    ASSERT_TRUE(decals.addDecal(k.tracks[0], 6, 5, nullptr));
    EXPECT_TRUE(decals.addDecal(k.tracks[2], 6, 5, nullptr));  // equal priority replaces
    EXPECT_EQ(kindAt(6, 5), k.tracks[2]);
    EXPECT_EQ(decals.decalCount(), 2);
    // The replaced marks have left the expiry list as well.
    int expiring = 0;
    // Walks the expiry links separately from decalCount, since a replaced mark left in this list
    // would not show in the count.
    for (const gfx::Decal* d = decals.firstExpiring(); d; d = d->nextExpiring) ++expiring;
    EXPECT_EQ(expiring, 2);
    // Rows stay sorted by column whatever the order of adding.
    for (int x : {9, 3, 7, 0}) ASSERT_TRUE(decals.addDecal(k.permanent[0], x, 2, nullptr));
    EXPECT_EQ(rowColumns(2), (std::vector<int>{0, 3, 7, 9}));
}

TEST_F(Decals, ExpiryFollowsTheGameClock) {
    const gfx::DecalKindIndexes& k = start(set);
    ASSERT_TRUE(decals.addDecal(k.blood[0], 40, 1, nullptr));  // terrain kind 5: 800 ms
    ASSERT_TRUE(decals.addDecal(k.blood[1], 2, 40, nullptr));  // terrain kind 3: 800 ms
    ASSERT_TRUE(decals.addDecal(k.blood[0], 2, 3, nullptr));   // 120,000 ms
    ASSERT_TRUE(decals.addDecal(k.permanent[0], 4, 4, nullptr));
    // The clock stands at 1000, so 800 ms gives 1800 and 120,000 ms gives 121000. A permanent mark
    // has 0, which means no expiry and not a time long past.
    EXPECT_EQ(decals.decalAt(40, 1)->expiryTime, 1800);
    EXPECT_EQ(decals.decalAt(2, 3)->expiryTime, 121000);
    EXPECT_EQ(decals.decalAt(4, 4)->expiryTime, 0);
    // Equal expiry times keep the order of adding.
    EXPECT_EQ(decals.firstExpiring(), decals.decalAt(40, 1));
    EXPECT_EQ(decals.firstExpiring()->nextExpiring, decals.decalAt(2, 40));
    // Expiry is inclusive: at 1799 a mark due at 1800 stays, at 1800 it goes.
    decals.expireDecals(1799);
    EXPECT_EQ(decals.decalCount(), 4);
    decals.expireDecals(1800);
    EXPECT_EQ(decals.decalAt(40, 1), nullptr);
    EXPECT_EQ(decals.decalAt(2, 40), nullptr);
    decals.expireDecals(INT_MAX);
    EXPECT_EQ(decals.decalCount(), 1);  // the permanent mark never expires
    EXPECT_EQ(decals.firstExpiring(), nullptr);
}

TEST_F(Decals, RefusalsChangeNothing) {
    const gfx::DecalKindIndexes& k = start(set);
    ASSERT_TRUE(decals.addDecal(k.tracks[0], 1, 1, nullptr));
    view.blocked.insert({3, 3});
    struct Case {
        const char* name;
        int kind, x, y;
        // A plain function pointer is enough because the lambdas capture nothing; they reach the
        // view through the parameter and the preferences through the global.
        void (*before)(FakeView&);
    };
    auto none = [](FakeView&) {};
    const std::vector<Case> cases = {
        {"blood switched off", k.blood[0], 2, 2, [](FakeView&) { core::preferences().blood = 0; }},
        {"decals switched off", k.tracks[0], 2, 2, [](FakeView&) { core::preferences().decals = 0; }},
        {"render load 8", k.tracks[0], 2, 2, [](FakeView& v) { v.load = 8; }},
        {"blood on an unwalkable tile", k.blood[1], 3, 3, none},
        {"negative kind", -1, 2, 2, none},
        {"unregistered kind", 100, 2, 2, none},
        {"kind past the table", 5000, 2, 2, none},
        {"negative tile", k.tracks[0], -1, 2, none},
        {"tile past the last row", k.tracks[0], 2, 641, none},
        {"tile past the last column", k.tracks[0], 641, 2, none},
    };
    for (const Case& c : cases) {
        c.before(view);
        EXPECT_FALSE(decals.addDecal(c.kind, c.x, c.y, nullptr)) << c.name;
        EXPECT_EQ(decals.decalCount(), 1) << c.name;
        // Undoes whatever the case changed, so each refusal has a single cause. The load goes to 7
        // and not 0, the highest value that still lets marks be added.
        core::preferences().blood = core::preferences().decals = 1;
        view.load = 7;
    }
    // With 641 rows and columns, 640 is the last valid index in both directions.
    EXPECT_TRUE(decals.addDecal(k.tracks[0], 640, 640, nullptr));  // load 7 still adds
    // A full table drops new marks and keeps the old ones.
    start(set, 3);
    for (int x = 0; x < 3; ++x) ASSERT_TRUE(decals.addDecal(k.tracks[0], x, 0, nullptr));
    // The tile is free and blood outranks tracks, yet the mark is refused: priority settles a
    // contest for one tile and does not free a slot elsewhere.
    EXPECT_FALSE(decals.addDecal(k.blood[0], 9, 0, nullptr));
    EXPECT_EQ(rowColumns(0), (std::vector<int>{0, 1, 2}));
}

TEST_F(Decals, OwnersTakeTheirMarksAlong) {
    const gfx::DecalKindIndexes& k = start(set);
    // The bytes are never initialised, so the pointers may serve only as two distinct identities
    // and must not be read through.
    alignas(8) char figures[2][8];
    const auto* a = reinterpret_cast<const world::Figure*>(figures[0]);
    const auto* b = reinterpret_cast<const world::Figure*>(figures[1]);
    for (int x = 0; x < 3; ++x) {
        ASSERT_TRUE(decals.addDecal(k.permanent[0], x, 7, a));
        ASSERT_TRUE(decals.addDecal(k.permanent[1], x, 8, b));
    }
    ASSERT_TRUE(decals.addDecal(k.tracks[0], 5, 7, nullptr));
    decals.removeDecalsOfOwner(a);
    EXPECT_EQ(rowColumns(7), (std::vector<int>{5}));
    EXPECT_EQ(rowColumns(8), (std::vector<int>{0, 1, 2}));
    // Null is also the owner of unowned marks, so plain matching would remove the track at (5, 7).
    // That track and the three marks of b make the expected 4.
    decals.removeDecalsOfOwner(nullptr);  // unowned marks stay
    EXPECT_EQ(decals.decalCount(), 4);
}

TEST_F(Decals, AddingAndRemovingInvalidateTilesNearTheView) {
    const gfx::DecalKindIndexes& k = start(set);
    ASSERT_TRUE(decals.addDecal(k.permanent[0], 9, 9, nullptr));    // one tile above and left
    ASSERT_TRUE(decals.addDecal(k.permanent[0], 30, 25, nullptr));  // one tile past the view
    ASSERT_TRUE(decals.addDecal(k.permanent[0], 31, 12, nullptr));  // two tiles past
    ASSERT_TRUE(decals.addDecal(k.permanent[0], 12, 8, nullptr));
    using Rect = std::array<int, 4>;
    // The view covers columns 10-29 and rows 10-24, and a margin of one tile still counts. Tile
    // (9, 9) lies at (-1 * 32, -1 * 24) and tile (30, 25) at (20 * 32, 15 * 24). Column 31 and row
    // 8 are two tiles out and add nothing.
    EXPECT_EQ(view.dirty, (std::vector<Rect>{{-32, -24, 32, 24}, {640, 360, 32, 24}}));
    view.dirty.clear();
    // decalAt hands out a const pointer while removeDecal takes a mutable one; the object itself
    // belongs to decals.
    decals.removeDecal(const_cast<gfx::Decal*>(decals.decalAt(9, 9)));
    EXPECT_EQ(view.dirty, (std::vector<Rect>{{-32, -24, 32, 24}}));
    EXPECT_EQ(decals.decalAt(9, 9), nullptr);
}

TEST_F(Decals, FramesAreChosenAtRandomWithinTheKindsCount) {
    const gfx::DecalKindIndexes& k = start(set);
    std::set<int> columns;
    for (int x = 0; x < 200; ++x) {
        // Each mark gets its own column, so none replaces another and all 200 draws count.
        ASSERT_TRUE(decals.addDecal(k.blood[1], x, 20, nullptr));
        const gfx::Decal* d = decals.decalAt(x, 20);
        EXPECT_EQ(d->frameRow, 1);
        columns.insert(d->frameColumn);
    }
    // Checks that both ends of the range 0-7 turn up. If the eight columns are equally likely, the
    // chance of one being absent from 200 draws is about (7/8)^200, far below one in a billion.
    EXPECT_EQ(*columns.begin(), 0);
    EXPECT_EQ(*columns.rbegin(), 7);
}

TEST_F(Decals, EarlierRevisionHas321Rows) {
    // Set before start, so that initDecals already runs under this revision.
    core::setRevision(core::RevisionId::Earlier);
    const gfx::DecalKindIndexes& k = start(set);
    EXPECT_EQ(decals.rowCount(), 321);
    EXPECT_FALSE(decals.addDecal(k.tracks[0], 2, 321, nullptr));
    EXPECT_TRUE(decals.addDecal(k.tracks[0], 2, 320, nullptr));
    // The revision is global and has to be restored for later tests. The checks above are EXPECTs,
    // so a failure there still reaches this line.
    core::setRevision(core::RevisionId::Current);
    start(set);
    EXPECT_EQ(decals.rowCount(), 641);
}

// ------------------------------------------------------------------------------------------------
// Drawing.

class DecalDrawing : public DecalsBase, public ::testing::TestWithParam<gfxtest::DeviceCase> {
protected:
    // "EDFS" frames of 4 x 2 pixels, 4 columns and 9 rows, frame (r, c) all of byte 1 + 4r + c.
    static uint8_t frameByte(int row, int column) { return static_cast<uint8_t>(1 + 4 * row + column); }
    // Paints the sheet so that each frame has its own byte: pixel (9, 5) belongs to row 2, column
    // 2 and gets 1 + 8 + 2 = 11. The bytes run from 1 to 36.
    void SetUp() override {
        gfxtest::Grid grid(18, std::vector<uint8_t>(16));
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 16; ++x) grid[static_cast<size_t>(y)][static_cast<size_t>(x)] = frameByte(y / 2, x / 4);
        gfxtest::TestAction a;
        a.record = gfxtest::actionRecord(4, 2);
        a.grid = grid;
        ASSERT_TRUE(harness.open({{"EDFS", {a}}}, GetParam()));
        harness.fill(0);
        start(*harness.set);
        // Puts the screen's corner at tile (2, 1), since 64 = 2 * 32 and 24 = 1 * 24.
        view.pixelX = 64;
        view.pixelY = 24;
    }
    // The colour a drawn track of the tile shows at the tile's top-left pixel on the screen.
    uint16_t trackColour(int x, int y) const {
        // The frame column is random, so the expected colour is worked out from the stored decal.
        // The tile must hold one.
        const gfx::Decal* d = decals.decalAt(x, y);
        return harness.rleColour(0, frameByte(d->frameRow, d->frameColumn));
    }
    gfxtest::SpriteHarness harness;
};

TEST_P(DecalDrawing, DrawsTheVisibleDecalsOfTheTileRectangle) {
    const gfx::DecalKindIndexes& k = decals.kindIndexes();
    for (int x : {2, 3, 5, 6}) ASSERT_TRUE(decals.addDecal(k.tracks[x % 8], x, 2, nullptr));
    ASSERT_TRUE(decals.addDecal(k.tracks[4], 4, 3, nullptr));
    ASSERT_TRUE(decals.addDecal(k.tracks[4], 4, 5, nullptr));  // row outside the rectangle
    view.hidden.insert({3, 2});
    // The area covers columns 2-8 of rows 1-5; the tile rectangle only columns 3-5 of rows 2-4.
    decals.drawDecals(*harness.set, {64, 24, 288, 144}, 3, 2, 5, 4);
    // Turns a tile into the screen pixel of its top-left corner: tile (5, 2) is at (96, 24).
    auto at = [&](int x, int y) { return harness.pixel(x * 32 - 64, y * 24 - 24); };
    EXPECT_EQ(at(5, 2), trackColour(5, 2));
    EXPECT_EQ(harness.pixel(5 * 32 - 64 + 3, 24 + 1), trackColour(5, 2));  // the whole 4 x 2 frame
    EXPECT_EQ(at(4, 3), trackColour(4, 3));
    // Columns 6 and 2 lie inside the pixel area, so only the tile rectangle can keep them out.
    EXPECT_EQ(at(6, 2), 0);  // column 6: past the rectangle
    EXPECT_EQ(at(2, 2), 0);  // column 2: before it
    EXPECT_EQ(at(3, 2), 0);  // not visible
    EXPECT_EQ(at(4, 5), 0);
    // The area clips: only its part of a decal is drawn.
    harness.fill(0);
    decals.drawDecals(*harness.set, {5 * 32 + 2, 24, 288, 144}, 3, 2, 5, 4);  // two pixels into tile 5
    // The area starts at map pixel 162, which is screen pixel 98: 97 stays empty and 98 is the
    // first one drawn.
    EXPECT_EQ(harness.pixel(5 * 32 - 64 + 1, 24), 0);
    EXPECT_EQ(harness.pixel(5 * 32 - 64 + 2, 24), trackColour(5, 2));
}

TEST_P(DecalDrawing, NothingIsDrawnWhenSwitchedOffOrUnderLoad) {
    ASSERT_TRUE(decals.addDecal(decals.kindIndexes().tracks[0], 5, 2, nullptr));
    // Clears the target before each draw, so a pixel left from the previous call cannot count as
    // drawn.
    auto drawn = [&] {
        harness.fill(0);
        decals.drawDecals(*harness.set, {64, 24, 704, 384}, 0, 0, 19, 14);
        return harness.pixel(5 * 32 - 64, 24) != 0;
    };
    EXPECT_TRUE(drawn());
    // Drawing stops at load 12, whereas adding already stops at 8, so existing marks remain on
    // screen for a while after new ones are refused.
    view.load = 12;
    EXPECT_FALSE(drawn());
    view.load = 11;
    EXPECT_TRUE(drawn());
    core::preferences().decals = 0;
    EXPECT_FALSE(drawn());
    core::preferences().decals = 1;
    // Drawing after the table has been freed must be harmless and leave the target empty.
    decals.freeDecals();
    EXPECT_FALSE(drawn());
}

INSTANTIATE_TEST_SUITE_P(Formats, DecalDrawing, ::testing::ValuesIn(gfxtest::kDeviceCases), gfxtest::deviceCaseName);

}  // namespace
