// Sprite sets: categories and lookups, ".ANI" headers, the frame cache (loading, eviction order,
// ageing, preloading), hit tests, and the demo units' sprites.
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/system_info.h"
#include "datakit/archive_writer.h"
#include "datakit/demo_game_data.h"
#include "datakit/image_writers.h"
#include "datakit/sprite_writer.h"
#include "gfx/sprite_set.h"
#include "platform/clock.h"
#include "platform/shell_folders.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using datakit::ArchiveEntrySource;
using gfx::SpriteSet;
using gfx::spriteCode;

ArchiveEntrySource entry(const std::string& name, std::vector<uint8_t> data) {
    ArchiveEntrySource e;
    e.name = name;
    e.data = std::move(data);
    return e;
}

// The values are narrowed to the header's field sizes, so the frame count has to stay within 0-255
// and the rest within 16 signed bits.
gfx::AniActionRecord record(int frames, int width, int height, int hotX = 0, int hotY = 0) {
    gfx::AniActionRecord r;
    r.present = 1;
    r.frameCount = static_cast<uint8_t>(frames);
    r.frameWidth = static_cast<int16_t>(width);
    r.frameHeight = static_cast<int16_t>(height);
    r.hotSpotX = static_cast<int16_t>(hotX);
    r.hotSpotY = static_cast<int16_t>(hotY);
    return r;
}

// An ".ANI" entry whose listed actions are present with the given frame size.
ArchiveEntrySource aniEntry(const std::string& code, std::initializer_list<int> actions, int width, int height) {
    gfx::AniHeader header;
    // Actions not listed keep the header's default and count as absent, whether or not the archive
    // holds a picture for them.
    for (int a : actions) header.actions[a] = record(1, width, height);
    return entry(code + ".ANI", datakit::aniHeaderBytes(header));
}

// A bitmap of width x 1 pixels: an action that counts exactly `width` bytes.
ArchiveEntrySource bitmapOfBytes(const std::string& name, int width) {
    // The size counted is the pixels alone, without headers or row padding, which lets the cache
    // tests state exact memory sums.
    return entry(name, datakit::bitmap8Bytes(width, 1, {}, std::vector<uint8_t>(static_cast<size_t>(width), 1)));
}

// Gives each test its own temporary folder, a hand-driven clock and an archive manager reached
// through the application globals. Sprite sets are locals of the tests, so they are gone before
// the fixture takes these away.
class SpriteSetFixture : public ::testing::Test {
protected:
    SpriteSetFixture() : working_(folder_.path()) {
        platform::setTempFolderOverride(folder_ / "");
        platform::setClock(&clock_);
        // The manager is initialised before the globals point to it, so code that goes through the
        // globals finds it ready.
        archives_.initArchiveManager();
        core::appGlobals().archives = &archives_;
    }
    ~SpriteSetFixture() override {
        // The globals and the clock hook hold pointers to members of this fixture, so they are
        // cleared here, before those members are destroyed.
        core::appGlobals().archives = nullptr;
        platform::setClock(nullptr);
        platform::setTempFolderOverride("");
    }

    void writeArchive(const std::vector<ArchiveEntrySource>& entries) {
        ASSERT_TRUE(datakit::writeArchive(folder_ / "Spr.xcr", entries));
        // The archive is opened by its bare name, which works because the working folder is the
        // temporary folder it was just written to.
        ASSERT_GE(archives_.openArchive("Spr.xcr", false, true), 0);
    }
    // Reserves and registers the codes in category 0 of the set.
    static void registerAll(SpriteSet& set, std::initializer_list<const char*> codes) {
        // The slots must be reserved before they are registered. Category 0 starts at index 0, so
        // a code's position in the list is also its index in the whole set.
        set.addAnimationCount(0, static_cast<int>(codes.size()));
        int n = 0;
        for (const char* code : codes) set.registerAnimation(0, n++, spriteCode(code), "Spr.xcr");
    }

    // The order of these members matters: working_ is built from folder_'s path, and being
    // destroyed first it lets go of the folder before folder_ does.
    testsupport::TempFolder folder_;
    testsupport::ScopedWorkingFolder working_;
    // Time starts at 5000 ms and moves only through advance, so the ageing tests can stop one
    // millisecond short of a period.
    platform::ManualClock clock_{5000};
    core::ArchiveManager archives_;
};

TEST_F(SpriteSetFixture, CategoriesMoveWithEachReservation) {
    SpriteSet set(100, 0);
    set.addAnimationCount(0, 10);
    set.addAnimationCount(1, 5);
    EXPECT_EQ(set.categoryStart(1), 10);
    EXPECT_EQ(set.count(), 15);
    // Categories lie one after another, so three more slots in category 0 push the start of
    // category 1 from 10 to 13.
    set.addAnimationCount(0, 3);
    EXPECT_EQ(set.categoryStart(1), 13);
    // Categories 2 to 6 are still empty, so the last one starts where the set ends, 13 + 5 = 18.
    EXPECT_EQ(set.categoryStart(6), 18);
    EXPECT_EQ(set.count(), 18);
    set.addAnimationCount(7, 4);  // no such category
    EXPECT_EQ(set.count(), 18);

    writeArchive({aniEntry("FTR1", {0}, 4, 4)});
    set.addAnimationCount(2, 4);
    // No archive of this name is open, yet the code is still stored in the slot, and the lookup
    // below finds it there.
    set.registerAnimation(2, 0, spriteCode("FTR1"), "Missing.xcr");
    set.registerAnimation(2, 1, spriteCode("FTR1"), "Spr.xcr");
    EXPECT_EQ(set.findAnimation(spriteCode("FTR1")), 18);  // the lower of two equal codes
    EXPECT_EQ(set.localAnimationIndex(18), 0);
    EXPECT_EQ(set.localAnimationIndex(19), 1);
    EXPECT_EQ(set.globalAnimationIndex(2, 1), 19);
    // An unknown category gives 0, not -1, so the result alone does not tell it from the first
    // slot of category 0.
    EXPECT_EQ(set.globalAnimationIndex(9, 1), 0);
    EXPECT_EQ(set.animationCode(19), spriteCode("FTR1"));
    // The set now has 18 + 4 = 22 slots, so index 22 is the first one outside it.
    EXPECT_EQ(set.animationCode(set.count()), 0u);
    EXPECT_STREQ(set.animationArchive(19), "Spr.xcr");
    EXPECT_STREQ(set.animationArchive(-1), "");
    EXPECT_STREQ(set.archiveOfAnimationCode(spriteCode("NONE")), "");
    EXPECT_EQ(set.slot(2, 1)->archive, "Spr.xcr");
    EXPECT_EQ(set.categoryCount(2), 4);

    // A slot beyond the capacity is ignored and its code never found.
    SpriteSet small(2, 0);
    // The count may grow past the capacity: slot 2 is reserved here, but the set only has room for
    // slots 0 and 1.
    small.addAnimationCount(0, 3);
    small.registerAnimation(0, 2, spriteCode("LOST"), "A.xcr");
    EXPECT_EQ(small.findAnimation(spriteCode("LOST")), -1);
    EXPECT_EQ(small.animationCode(2), 0u);
    small.clearSpriteSet();
    EXPECT_EQ(small.capacity(), 0);
    EXPECT_EQ(small.count(), 0);
}

TEST_F(SpriteSetFixture, HeadersGiveBoundsCountsAndMarkers) {
    gfx::AniHeader header;
    header.actions[1] = record(8, 40, 50, 10, 20);
    header.actions[1].sizeClass = 2;
    header.actions[1].markerX = -3;
    header.actions[1].markerY = -44;
    header.actions[1].figureValueD = -7;
    std::vector<uint8_t> cut = datakit::aniHeaderBytes(header);
    // 200 bytes are less than a full header, so the entry can be opened but not read as one.
    cut.resize(200);
    writeArchive({entry("UNIT.ANI", datakit::aniHeaderBytes(header)), entry("SHRT.ANI", cut)});
    SpriteSet set(10, 0);
    registerAll(set, {"UNIT", "NONE", "SHRT"});

    int32_t l, t, r, b;
    set.animationBounds(0, 1, l, t, r, b);
    // Bounds are relative to the hot spot (10, 20): the left and top are its negatives, the right
    // is 40 - 10 = 30 and the bottom 50 - 20 = 30.
    EXPECT_EQ((std::vector<int32_t>{l, t, r, b}), (std::vector<int32_t>{-10, -20, 30, 30}));
    EXPECT_EQ(set.actionFrameCount(0, 1), 8);
    EXPECT_EQ(set.actionSizeClass(0, 1), 2);
    // The negative figure and marker values check that signs survive the trip through the file.
    EXPECT_EQ(set.header(0)->actions[1].figureValueD, -7);
    int16_t mx, my;
    set.actionMarkerOffset(0, 1, mx, my);
    EXPECT_EQ(mx, -3);
    EXPECT_EQ(my, -44);
    // Absent actions, slots and actions outside the set, and missing or short headers read as absent.
    for (auto [index, action] : {std::pair{0, 0}, {0, 9}, {0, -1}, {3, 1}, {-1, 1}, {1, 1}, {2, 1}}) {
        set.animationBounds(index, action, l, t, r, b);
        // The OR is 0 only when all four are 0. The variables hold the earlier bounds on entry, so
        // this also shows that they are overwritten for absent actions.
        EXPECT_EQ(l | t | r | b, 0) << index << "," << action;
        EXPECT_EQ(set.actionFrameCount(index, action), 0);
        EXPECT_EQ(set.actionRecord(index, action), nullptr);
    }
    EXPECT_EQ(set.animationCode(1), spriteCode("NONE"));
    // Only a slot whose header entry opened keeps its archive name; registering the slot again
    // without a header drops the name.
    EXPECT_STREQ(set.animationArchive(0), "Spr.xcr");
    // The short header's entry did open, so the slot keeps the archive name although its actions
    // read as absent.
    EXPECT_STREQ(set.animationArchive(2), "Spr.xcr");
    EXPECT_STREQ(set.archiveOfAnimationCode(spriteCode("NONE")), "");
    // Other.xcr is not open. Registering replaces the whole slot, so the header read earlier goes
    // along with the name.
    set.registerAnimation(0, 0, spriteCode("UNIT"), "Other.xcr");
    EXPECT_STREQ(set.animationArchive(0), "");
    EXPECT_EQ(set.actionFrameCount(0, 1), 0);
}

TEST_F(SpriteSetFixture, TheRunLengthFileIsPreferredAndTheBitmapIsTheFallback) {
    const std::vector<uint8_t> pixels(8, 5);
    // Action 0 has both a run-length file and a bitmap, action 1 has a bitmap only, and action 2
    // has neither.
    writeArchive({aniEntry("BOTH", {0, 1}, 4, 2), entry("BOTH.RLE", datakit::rleFrameFileBytes(4, 2, pixels, false, {})),
                  bitmapOfBytes("BOTH.BMP", 8), bitmapOfBytes("BOTHW.BMP", 12)});
    SpriteSet set(10, 1 << 20);
    registerAll(set, {"BOTH"});
    ASSERT_TRUE(set.loadAnimationAction(0, 0));
    EXPECT_EQ(set.actionFrames(0, 0)->kind, gfx::kFrameRl);
    ASSERT_TRUE(set.loadAnimationAction(0, 1));
    EXPECT_EQ(set.actionFrames(0, 1)->kind, gfx::kFrameBitmap);
    EXPECT_FALSE(set.loadAnimationAction(0, 2));  // no file at all
    // The total is the run-length action's recorded size plus the 12 bytes of the bitmap; the
    // failed load of action 2 adds nothing.
    EXPECT_EQ(set.memoryUsed(), set.loadState(0)->sizes[0] + 12);
    EXPECT_EQ(set.actionFrames(0, 2), nullptr);
}

TEST_F(SpriteSetFixture, EvictionTakesTheOldestFirstAndTiesGoToTheLowestSlot) {
    writeArchive({aniEntry("AAAA", {0}, 1, 1), aniEntry("BBBB", {0}, 1, 1), aniEntry("CCCC", {0}, 1, 1),
                  bitmapOfBytes("AAAA.BMP", 60), bitmapOfBytes("BBBB.BMP", 30), bitmapOfBytes("CCCC.BMP", 50)});
    // The budget of 100 holds the first two pictures, 60 + 30 = 90, but not the third one beside
    // them.
    SpriteSet set(10, 100);
    registerAll(set, {"AAAA", "BBBB", "CCCC"});
    ASSERT_TRUE(set.loadAnimationAction(0, 0));
    ASSERT_TRUE(set.loadAnimationAction(1, 0));
    for (int i = 0; i < 3; ++i) {
        // The first call ages at once and each later one comes a full period after the last, so
        // three rounds give age 3. The final advance leaves another period ready for the next
        // call.
        set.ageSpriteFrames();
        clock_.advance(gfx::kSpriteAgeingPeriodMs);
    }
    EXPECT_EQ(set.actionFrames(0, 0)->age, 3);
    EXPECT_EQ(set.actionFrames(1, 0)->age, 3);
    // 90 + 50 exceeds 100. Both loaded actions have age 3, so slot 0 goes and 30 + 50 = 80 bytes
    // remain.
    ASSERT_TRUE(set.loadAnimationAction(2, 0));
    EXPECT_EQ(set.actionFrames(0, 0), nullptr);
    EXPECT_NE(set.actionFrames(1, 0), nullptr);
    EXPECT_EQ(set.memoryUsed(), 80);

    // The younger action stays: using slot 1 resets its age, so slot 2 (age 1) goes first.
    set.ageSpriteFrames();
    // The action is already loaded, so this call counts as a use: the age goes back to 0 and the
    // memory used does not change.
    ASSERT_TRUE(set.loadAnimationAction(1, 0));
    EXPECT_EQ(set.actionFrames(1, 0)->age, 0);
    // 80 + 60 is again too much; removing slot 2's 50 bytes leaves 30 + 60 = 90.
    ASSERT_TRUE(set.loadAnimationAction(0, 0));
    EXPECT_EQ(set.actionFrames(2, 0), nullptr);
    EXPECT_EQ(set.memoryUsed(), 90);

    // A budget that cannot be met evicts everything and fails.
    set.setMemoryBudget(40);
    // 50 bytes cannot fit in a budget of 40. The loader finds that out by evicting, so the two
    // actions already loaded are lost as well.
    EXPECT_FALSE(set.loadAnimationAction(2, 0));
    EXPECT_EQ(set.memoryUsed(), 0);
    EXPECT_EQ(set.actionFrames(0, 0), nullptr);
    EXPECT_EQ(set.actionFrames(1, 0), nullptr);
}

TEST_F(SpriteSetFixture, AgeingRunsOncePerPeriodAndTheFirstCallAlwaysAges) {
    writeArchive({aniEntry("AAAA", {0}, 1, 1), bitmapOfBytes("AAAA.BMP", 4)});
    SpriteSet set(4, 1000);
    registerAll(set, {"AAAA"});
    ASSERT_TRUE(set.loadAnimationAction(0, 0));
    set.ageSpriteFrames();
    EXPECT_EQ(set.actionFrames(0, 0)->age, 1);
    // One millisecond short of the period, so the next call must change nothing; the further
    // millisecond below completes it.
    clock_.advance(gfx::kSpriteAgeingPeriodMs - 1);
    set.ageSpriteFrames();
    EXPECT_EQ(set.actionFrames(0, 0)->age, 1);
    clock_.advance(1);
    set.ageSpriteFrames();
    EXPECT_EQ(set.actionFrames(0, 0)->age, 2);
}

TEST_F(SpriteSetFixture, PreloadLoadsMaskedPresentActionsAndStopsNearTheBudget) {
    // The header lists actions 0, 1, 3 and 4. There is also a 30-byte bitmap for action 2, so
    // skipping that action shows that the header decides, not the files.
    writeArchive({aniEntry("UNIT", {0, 1, 3, 4}, 1, 1), bitmapOfBytes("UNIT.BMP", 10), bitmapOfBytes("UNITW.BMP", 20),
                  bitmapOfBytes("UNITF.BMP", 30), bitmapOfBytes("UNITD.BMP", 40), bitmapOfBytes("UNITA.BMP", 5)});
    SpriteSet set(4, 2 << 20);
    registerAll(set, {"UNIT"});
    // A code that is not in the set counts as nothing to do, which is success and not failure.
    EXPECT_TRUE(set.preloadAnimation(spriteCode("XXXX"), 0x1FF));
    EXPECT_EQ(set.memoryUsed(), 0);
    // Bit n of the mask selects action n. Bits 1 to 3 are set, so action 1 with 20 bytes and
    // action 3 with 40 are loaded, 60 in all.
    EXPECT_TRUE(set.preloadAnimation(spriteCode("UNIT"), 0b1110));  // action 2 is not present
    EXPECT_EQ(set.memoryUsed(), 60);
    EXPECT_EQ(set.actionFrames(0, 0), nullptr);

    // Less than 1 MiB left after action 3: action 4 is not loaded.
    SpriteSet tight(4, (1 << 20) + 35);
    registerAll(tight, {"UNIT"});
    // The room left is 1 MiB + 25 bytes after action 0, 1 MiB + 5 after action 1 and 1 MiB - 35
    // after action 3, where preloading stops with 10 + 20 + 40 = 70 bytes used.
    EXPECT_FALSE(tight.preloadAnimation(spriteCode("UNIT"), 0x1FF));
    EXPECT_EQ(tight.memoryUsed(), 70);
    EXPECT_EQ(tight.actionFrames(0, 4), nullptr);
}

TEST_F(SpriteSetFixture, HitTestsByPixel) {
    // "RL" and "RS" pictures of two 200 x 1 frames side by side: x 0-9 transparent, 10-19 shadow
    // (RS) or index 250 (RL), 20 an effect pixel, 21-29 plain, 330-331 plain (strip 2).
    std::vector<uint8_t> row(400, 255);
    for (int x = 10; x < 20; ++x) row[static_cast<size_t>(x)] = 250;
    row[20] = 247;
    for (int x = 21; x < 30; ++x) row[static_cast<size_t>(x)] = 9;
    // The second frame starts at column 200, so these are its columns 130 and 131.
    row[330] = row[331] = 4;
    gfx::AniHeader header;
    header.actions[0] = record(2, 200, 1);
    // Action 8 is looked up differently from the others: its picture is a sheet of sub-pictures,
    // and the frame column passed to the hit test selects one of them.
    header.actions[8] = record(1, 100, 1);
    std::vector<uint8_t> sheet(100 * 200, 255);
    // Only this pixel of the sheet is opaque, so a wrong sub-picture origin, even by one pixel,
    // makes the hit below fail.
    sheet[static_cast<size_t>(1 + 140) * 100 + 5] = 3;  // (5, 1 + 140): sub-picture 4's pixel (5, 0)
    writeArchive({entry("RLRL.ANI", datakit::aniHeaderBytes(header)), entry("RSRS.ANI", datakit::aniHeaderBytes(header)),
                  entry("RLRL.RLE", datakit::rleFrameFileBytes(400, 1, row, false, {})),
                  entry("RSRS.RLE", datakit::rleFrameFileBytes(400, 1, row, true, {})),
                  entry("RLRLI.BMP", datakit::bitmap8Bytes(100, 200, {}, sheet))});
    SpriteSet set(4, 1 << 20);
    registerAll(set, {"RLRL", "RSRS"});
    struct Case {
        int index, column, x;
        bool countEffects, hit;
    };
    // Effect and shadow pixels count as a hit only when countEffects is set. Frame column 1 with x
    // 130 reads picture column 200 + 130 = 330; frame column 2 would start at 400, just past the
    // picture.
    const Case cases[] = {
        {0, 0, 5, true, false},   {0, 0, 12, false, false}, {0, 0, 12, true, true},  // RL: 250 is an effect pixel
        {1, 0, 12, false, false}, {1, 0, 12, true, true},                             // RS: a shadow run
        {1, 0, 20, false, false}, {1, 0, 20, true, true},   {1, 0, 25, false, true},
        {0, 1, 130, false, true}, {0, 1, 132, false, false}, {0, 1, 5, false, false},  // strip 2 of the second frame
        {0, 0, 200, false, false}, {0, 0, -1, false, false}, {0, 2, 1, false, false},  // outside the frame or picture
    };
    for (const Case& c : cases) {
        // The arguments after the action are the frame's row and column, then x and y within that
        // frame.
        EXPECT_EQ(set.spriteHitTest(c.index, 0, 0, c.column, c.x, 0, c.countEffects), c.hit)
            << "slot " << c.index << " column " << c.column << " x " << c.x << " effects " << c.countEffects;
    }
    EXPECT_FALSE(set.spriteHitTest(0, 0, 1, 0, 25, 0, false));  // row 1 lies below the picture
    EXPECT_TRUE(set.spriteHitTest(0, 8, 0, 4, 5, 0, false));     // action 8's sub-picture 4
    EXPECT_FALSE(set.spriteHitTest(0, 8, 0, 4, 6, 0, false));
    EXPECT_FALSE(set.spriteHitTest(0, 3, 0, 0, 0, 0, true));     // no such action
}

TEST(SpriteSet, TheMainSetIsRemadeAfterItIsFreed) {
    // Asking for the main set after it was freed makes a new one with the world's slot count, so
    // callers need not check for an empty set.
    gfx::mainSpriteSet().freeSpriteSet();
    EXPECT_EQ(gfx::mainSpriteSet().capacity(), gfx::kWorldSpriteSlots);
    SpriteSet& hero = gfx::createMainSpriteSet(gfx::kHeroScreenSpriteSlots, gfx::kHeroScreenSpriteBudget);
    EXPECT_EQ(&gfx::mainSpriteSet(), &hero);
    EXPECT_EQ(hero.memoryBudget(), gfx::kHeroScreenSpriteBudget);
    // `hero` refers to the set released here and must not be used after this line.
    gfx::releaseMainSpriteSet();
    EXPECT_EQ(gfx::mainSpriteSet().capacity(), gfx::kWorldSpriteSlots);
    // The world set takes its budget from the machine's memory budgets, unlike the hero screen's
    // fixed one.
    EXPECT_EQ(gfx::createWorldSpriteSet().memoryBudget(), core::memoryBudgets().spriteBudget);
}

TEST_F(SpriteSetFixture, DemoUnitsHaveEightDirectionsOfEveryActionAndLoad) {
    ASSERT_TRUE(platform::createFolder(folder_ / "demo"));
    ASSERT_TRUE(datakit::writeDemoGameData(folder_ / "demo"));
    // The sprites go in after the game data because they are added to archives which that step
    // writes; the check for AHFM.ARM below shows that the earlier entries survive.
    ASSERT_TRUE(datakit::writeDemoSprites(folder_ / "demo"));
    for (const char* archive : {"Humans.xcr", "Neutral.xcr"}) {
        // Opened by path but later looked up by file name alone, as the registrations below do.
        ASSERT_GE(archives_.openArchive(("demo/Assets/Sides/" + std::string(archive)).c_str(), false, true), 0);
    }
    EXPECT_TRUE(archives_.archiveContains("Humans.xcr", "AHFM.ARM"));  // the pack's own entries stay
    // The budget is large enough to keep the loaded actions in the cache, since the kinds of two
    // of them are checked after the loop.
    SpriteSet set(10, 64 << 20);
    set.addAnimationCount(0, 2);
    set.registerAnimation(0, 0, spriteCode("AHFM"), "Humans.xcr");
    set.registerAnimation(0, 1, spriteCode("ANBR"), "Neutral.xcr");
    // Frames per action for actions 0 to 4, the same for both units.
    const int expectedFrames[] = {2, 8, 6, 7, 4};
    for (int index : {0, 1}) {
        for (int action = 0; action < 5; ++action) {
            EXPECT_EQ(set.actionFrameCount(index, action), expectedFrames[action]);
            ASSERT_TRUE(set.loadAnimationAction(index, action)) << index << "/" << action;
            const gfx::ActionFrames* frames = set.actionFrames(index, action);
            const gfx::AniActionRecord* r = set.actionRecord(index, action);
            // A sheet has one row of frames per direction and one column per frame.
            EXPECT_EQ(frames->height, 8 * r->frameHeight);
            EXPECT_EQ(frames->width, expectedFrames[action] * r->frameWidth);
            // Every direction's first frame has its body in the hot spot's column, above the hot spot.
            for (int direction = 0; direction < 8; ++direction) {
                bool body = false;
                // Looks from 30% to 60% of the frame's height in the hot spot's column. For a
                // frame 100 pixels high that is y 30 to 59; one opaque pixel there is enough.
                for (int y = r->frameHeight * 3 / 10; y < r->frameHeight * 6 / 10; ++y) {
                    // Effects are not counted, so a shadow alone does not pass for a body.
                    body = body || set.spriteHitTest(index, action, direction, 0, r->hotSpotX, y, false);
                }
                EXPECT_TRUE(body) << index << "/" << action << "/" << direction;
            }
        }
        // The action after the five drawn ones must be absent from the header, not present with no
        // frames to load.
        EXPECT_EQ(set.actionFrameCount(index, 5), 0);
    }
    EXPECT_EQ(set.actionFrames(1, 0)->kind, gfx::kFrameBitmap);  // the creature's stand picture
    EXPECT_EQ(set.actionFrames(0, 1)->kind, gfx::kFrameRs);
    EXPECT_EQ(set.actionSizeClass(1, 0), 1);  // the large figures' marker
}

}  // namespace
