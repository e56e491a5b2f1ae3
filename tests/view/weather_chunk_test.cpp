// The weather chunk of a saved game: its exact bytes, a round trip through a file, the day or
// night fade it starts, damaged bodies mended and short ones refused.
#include "world_effects_fixture.h"

#include <string>
#include <vector>

#include "datakit/weather_chunk_writer.h"
#include "gfx/sprite_set.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "support/temp_folder.h"
#include "view/weather_chunk.h"

namespace {

// A chunk with a distinct value in every field.
datakit::WeatherChunkFields sampleFields() {
    // Wider numbers such as 0x01020304 have unlike bytes, so a swapped byte order shows. rainKind
    // is not set and keeps its default, 0 in the expected bytes.
    datakit::WeatherChunkFields f;
    f.raining = 1;
    f.targetDrops = 512;
    f.stopping = 0;
    f.fadeStepLength = 9;
    f.currentDrops = 0x1A2;
    f.hourFrameCounter = 0x01020304;
    f.fadeDirection = 1;
    f.fadeStepDone = 2;
    f.clockRunning = 1;
    f.hour = 7;
    f.duskHour = 19;
    f.dawnHour = 5;
    f.hourLength = 3;
    f.fadeFrameCounter = 20;
    f.shownPalette = 2;
    f.savedPalette = 5;
    f.flashOn = 1;
    f.lightningOn = 1;
    f.dropFloor = 40;
    f.dropsPerFrame = 4;
    f.rainMarker = 255;
    f.ringsOn = 1;
    return f;
}

// Regroups the writer's flat fields into the rain, clock and ring parts the game's encoder takes,
// without changing a value, so any difference in the bytes comes from the encoders. A new field
// has to be copied here too, or it stays at the chunk's default.
view::WeatherChunk chunkOf(const datakit::WeatherChunkFields& f) {
    view::WeatherChunk c;
    c.rain.raining = f.raining;
    c.rain.rainKind = f.rainKind;
    c.rain.targetDrops = f.targetDrops;
    c.rain.stopping = f.stopping;
    c.rain.currentDrops = f.currentDrops;
    c.rain.flashOn = f.flashOn;
    c.rain.lightningOn = f.lightningOn;
    c.rain.dropFloor = f.dropFloor;
    c.rain.dropsPerFrame = f.dropsPerFrame;
    c.rain.rainMarker = f.rainMarker;
    c.clock.fadeStepLength = f.fadeStepLength;
    c.clock.hourFrameCounter = f.hourFrameCounter;
    c.clock.fadeDirection = f.fadeDirection;
    c.clock.fadeStepDone = f.fadeStepDone;
    c.clock.clockRunning = f.clockRunning;
    c.clock.hour = f.hour;
    c.clock.duskHour = f.duskHour;
    c.clock.dawnHour = f.dawnHour;
    c.clock.hourLength = f.hourLength;
    c.clock.fadeFrameCounter = f.fadeFrameCounter;
    c.clock.shownPalette = f.shownPalette;
    c.clock.savedPalette = f.savedPalette;
    c.ringsOn = f.ringsOn;
    return c;
}

// Drops the head, four bytes of tag and four of size, which leaves the 44 bytes the body readers
// take. The chunk must hold at least those 8 bytes, or the range is invalid.
std::vector<uint8_t> bodyOf(const std::vector<uint8_t>& chunk) { return {chunk.begin() + 8, chunk.end()}; }

TEST(WeatherChunkBytes, EveryFieldSitsAtItsOffset) {
    const std::vector<uint8_t> bytes = datakit::weatherChunkBytes(sampleFields());
    // The size word counts the head as well: 8 + 44 = 52.
    ASSERT_EQ(bytes.size(), 52u);
    const std::vector<uint8_t> expected = {
        'S', 'O', 'L', 'C', 52, 0, 0, 0,
        1, 0, 0x00, 0x02, 0, 0, 9, 0,          // raining, kind, target 512, stopping, -, step length
        0xA2, 0x01, 0, 0, 4, 3, 2, 1,          // current 0x1A2, -, hour frame counter
        1, 2, 1, 7, 19, 5, 3, 0,               // direction, step done, running, hour, dusk, dawn, length, -
        20, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0,   // fade frame counter, shown and saved palette
        1, 1, 40, 0, 4, 255, 1, 0,             // flash, lightning, floor, rate, marker, rings, -
    };
    EXPECT_EQ(bytes, expected);

    // The game writes the same bytes, and reading them back gives them again.
    std::vector<uint8_t> game;
    view::encodeWeatherChunk(chunkOf(sampleFields()), game);
    EXPECT_EQ(game, bytes);
    // Encoding writes the head but decoding starts behind it, so the head has to come off in
    // between.
    const std::vector<uint8_t> body = bodyOf(bytes);
    platform::ByteReader in(body.data(), body.size());
    view::WeatherChunk decoded;
    ASSERT_TRUE(view::decodeWeatherChunk(in, decoded));
    std::vector<uint8_t> again;
    view::encodeWeatherChunk(decoded, again);
    EXPECT_EQ(again, bytes);
}

// The tests watch two things: the chunk the effects would save now, and the palette set on the
// main sprite set. After a load the two can part, because a finished night is faded in again on
// the sprites while the state already says night.
class WeatherChunkTest : public viewtest::WorldEffectsFixture {
protected:
    view::DayNight& dayNight() { return effects->dayNight(); }
    static int palette() { return gfx::mainSpriteSet().defaultPalette; }
    // Encodes the current state afresh, so one comparison covers all that a save keeps, and
    // "nothing changed" can be checked without naming fields.
    std::vector<uint8_t> savedBytes() const {
        std::vector<uint8_t> out;
        view::encodeWeatherChunk(view::weatherChunkOf(*effects), out);
        return out;
    }
    // Reads a body as the game does, then lets a fade run out.
    bool read(const std::vector<uint8_t>& body) { return view::readWeatherChunk(*effects, body.data(), body.size()); }
    // Advances the day and night clock alone; the rain does not move in these frames.
    void runFrames(int frames) {
        for (int i = 0; i < frames; ++i) dayNight().tickClock();
    }

    testsupport::TempFolder folder;
};

TEST_P(WeatherChunkTest, ASavedStormyNightComesBackThroughAFileAndFadesInAgain) {
    dayNight().beginNightfall(0);
    runFrames(4);
    ASSERT_TRUE(dayNight().isNight());
    // Edited as a copy and restored whole. 7 and 33 are marks to be recognised after the load.
    view::DayNightState saved = dayNight().state();
    saved.hourLength = 7;
    saved.hourFrameCounter = 33;
    dayNight().restoreState(saved);
    // A storm, and the rings on (the fixture's world has no hero to ring).
    effects->weather().startHeavyStorm();
    const view::HeroRingEntry none{};
    effects->sightRings().showSightRings(0, &none);
    const view::WeatherChunkState rain = effects->weather().chunkState();
    ASSERT_TRUE(rain.raining);

    const std::string path = folder / "save.bin";
    platform::File out;
    ASSERT_TRUE(out.open(path, platform::Access::Write, platform::Share::None, platform::Disposition::CreateAlways));
    ASSERT_TRUE(view::writeWeatherChunk(*effects, out));
    out.close();
    const std::string written = folder.read("save.bin");
    ASSERT_EQ(written.size(), 52u);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), savedBytes());

    // A new game's effects, then the chunk as a loader hands it over: head read, file at the body.
    effects->constructWorldEffects();
    // The night must be gone before the load, or the checks below could pass on state left over
    // from before the save.
    ASSERT_TRUE(dayNight().isDay());
    platform::File in;
    ASSERT_TRUE(in.open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting));
    uint8_t head[8];
    ASSERT_EQ(in.read(head, 8), 8);
    platform::ByteReader headReader(head, 8);
    EXPECT_EQ(headReader.u32(), view::kWeatherChunkTag);
    const uint32_t size = headReader.u32();
    // The size passed is the whole 52 although the file already stands at byte 8. The reader takes
    // the other 44 and must stop exactly at the chunk's end, where a loader would go on with what
    // follows.
    ASSERT_TRUE(view::readWeatherChunk(*effects, in, size));
    EXPECT_EQ(in.seek(0, platform::SeekCurrent), 52);

    const view::WeatherChunkState r = effects->weather().chunkState();
    EXPECT_TRUE(effects->weather().isPrecipitating());
    EXPECT_EQ(r.targetDrops, rain.targetDrops);
    EXPECT_EQ(r.currentDrops, rain.currentDrops);
    EXPECT_EQ(r.dropFloor, rain.dropFloor);
    EXPECT_EQ(r.dropsPerFrame, rain.dropsPerFrame);
    EXPECT_EQ(r.lightningOn, rain.lightningOn);
    EXPECT_EQ(r.rainMarker, rain.rainMarker);
    EXPECT_TRUE(effects->sightRings().ringsOn());
    const view::DayNightState& s = dayNight().state();
    EXPECT_TRUE(dayNight().isNight());
    EXPECT_EQ(s.hourLength, 7);
    EXPECT_EQ(s.hourFrameCounter, 33);
    // The fields are those saved: the same chunk is saved again.
    EXPECT_EQ(savedBytes(), std::vector<uint8_t>(written.begin(), written.end()));
    // The nightfall's palettes over two units re-apply the palette: 0, then 4, 5, 3 nine frames
    // apart, shown only.
    EXPECT_EQ(palette(), 0);
    runFrames(9);
    EXPECT_EQ(palette(), 4);
    // 9 + 27 = 36 frames, four steps of nine, which takes the palette past 5 to the night's 3.
    runFrames(27);
    EXPECT_EQ(palette(), 3);
    EXPECT_TRUE(dayNight().isNight());
    // Even after 36 ticks the bytes are those of the file, the hour frame counter of 33 included:
    // the repeated fade touches no saved field.
    EXPECT_EQ(savedBytes(), std::vector<uint8_t>(written.begin(), written.end()));
}

// A nightfall under way when the game was saved goes on from its step after the load.
TEST_P(WeatherChunkTest, AFadeUnderWayGoesOnFromItsSavedStep) {
    dayNight().beginNightfall(1);  // four frames a step
    // The first step falls on frame 4 and sets palette 4; frame 5 is one frame into the second
    // step. The load must keep that one frame.
    runFrames(5);
    ASSERT_EQ(palette(), 4);
    const std::vector<uint8_t> saved = savedBytes();
    effects->constructWorldEffects();
    ASSERT_TRUE(read(bodyOf(saved)));
    EXPECT_EQ(savedBytes(), saved);
    EXPECT_EQ(palette(), 4);
    // 5 + 3 = 8 frames, the second step, so palette 5 comes on time. Had the frame counter been
    // lost, it would still be 4 here. Eight more frames end the fade at 3.
    runFrames(3);
    EXPECT_EQ(palette(), 5);
    runFrames(8);
    EXPECT_TRUE(dayNight().isNight());
    EXPECT_EQ(palette(), 3);
}

TEST_P(WeatherChunkTest, ShortBodiesAndWrongSizesChangeNothing) {
    dayNight().beginNightfall(1);
    runFrames(2);
    const std::vector<uint8_t> before = savedBytes();
    const int paletteBefore = palette();
    // The default fields make a well-formed chunk that differs from the fade under way, so a body
    // applied even in part would show in the saved bytes.
    datakit::WeatherChunkFields day;
    const std::vector<uint8_t> chunk = datakit::weatherChunkBytes(day);
    const std::vector<uint8_t> body = bodyOf(chunk);

    // 43 is one byte short of a full body.
    for (size_t length : {size_t{0}, size_t{1}, size_t{43}}) {
        EXPECT_FALSE(read(std::vector<uint8_t>(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(length))))
            << length;
    }
    // A null body is refused even with the right length.
    EXPECT_FALSE(view::readWeatherChunk(*effects, nullptr, 44));

    // Through a file: a size word other than 52 is refused with the file past the body it
    // names; a file that ends early is refused too.
    struct FileCase {
        uint32_t size;
        size_t bodyBytes;
        int64_t endsAt;
    };
    // The end position is the size word counted from the chunk's start: 51 and 60 are skipped to,
    // and 8 names an empty body, so the file stays put. In the last case the size is right but the
    // file holds only 8 + 30 = 38 bytes, and reading stops there.
    for (const FileCase& c : {FileCase{51, 44, 51}, FileCase{60, 52, 60}, FileCase{8, 0, 8}, FileCase{52, 30, 38}}) {
        std::vector<uint8_t> bytes = chunk;
        platform::ByteWriter(bytes).patchU32(4, c.size);
        // Cuts the body short or pads it with zeros, so that the file length is set apart from the
        // size word.
        bytes.resize(8 + c.bodyBytes, 0);
        const std::string path = folder.write("chunk.bin", std::string(bytes.begin(), bytes.end()));
        platform::File file;
        ASSERT_TRUE(file.open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting));
        ASSERT_EQ(file.seek(8, platform::SeekBegin), 8);
        EXPECT_FALSE(view::readWeatherChunk(*effects, file, c.size)) << c.size;
        EXPECT_EQ(file.seek(0, platform::SeekCurrent), c.endsAt) << c.size;
    }
    EXPECT_EQ(savedBytes(), before);
    EXPECT_EQ(palette(), paletteBefore);
}

TEST_P(WeatherChunkTest, ADamagedClockOrPaletteIsMended) {
    struct Case {
        const char* what;
        uint8_t hour, dusk, dawn;
        int32_t shown;
        // Expected after reading.
        uint8_t hourAfter, duskAfter, dawnAfter;
        int32_t shownAfter;
        bool night;
    };
    // One hour outside the day resets all three to hour 1, dusk 2, dawn 0, which is day, even if
    // the other two were good. A bad shown palette becomes 0 by itself and leaves the hours alone.
    // With dusk 0 and dawn 2, hour 1 is night and is kept.
    const Case cases[] = {
        {"hour 30", 30, 2, 0, 0, 1, 2, 0, 0, false},
        {"dusk 24", 1, 24, 0, 3, 1, 2, 0, 3, false},
        {"dawn 255 at night", 1, 0, 255, 3, 1, 2, 0, 3, false},
        {"a good night", 1, 0, 2, 3, 1, 0, 2, 3, true},
        {"shown palette 8", 1, 2, 0, 8, 1, 2, 0, 0, false},
        {"shown palette -1", 1, 0, 2, -1, 1, 0, 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from new effects, so that a value mended in one case cannot carry over
        // into the next.
        effects->constructWorldEffects();
        datakit::WeatherChunkFields f;
        f.hour = c.hour;
        f.duskHour = c.dusk;
        f.dawnHour = c.dawn;
        f.shownPalette = c.shown;
        f.savedPalette = 77;
        ASSERT_TRUE(read(bodyOf(datakit::weatherChunkBytes(f))));
        const view::DayNightState& s = dayNight().state();
        EXPECT_EQ(s.hour, c.hourAfter);
        EXPECT_EQ(s.duskHour, c.duskAfter);
        EXPECT_EQ(s.dawnHour, c.dawnAfter);
        EXPECT_EQ(dayNight().shownPalette(), c.shownAfter);
        EXPECT_EQ(dayNight().isNight(), c.night);
        EXPECT_EQ(dayNight().isDay(), !c.night);
        // Four steps of nine frames let the fade started by the load finish. The palette then
        // follows the hours and not the shown palette read: "dusk 24" keeps 3 as shown, yet ends
        // at 0 because it is day.
        runFrames(36);
        EXPECT_EQ(palette(), c.night ? 3 : 0);
        EXPECT_EQ(dayNight().savedPalette(), 0);  // 77 mended
    }
}

TEST_P(WeatherChunkTest, DropCountsStayInThePoolAndTheRainMovesOn) {
    struct Case {
        int16_t target, current, floor;
        uint8_t rate;
        int16_t targetAfter, currentAfter, floorAfter;
        uint8_t rateAfter;
    };
    // Counts and floor are held to 0 to 600, so 601 becomes 600 and -300 becomes 0. A rate of 0 is
    // raised to 1, and values in range pass unchanged.
    const Case cases[] = {
        {700, 601, 32767, 0, 600, 600, 600, 1},
        {-1, -300, -32768, 3, 0, 0, 0, 3},
        {512, 200, 40, 2, 512, 200, 40, 2},
    };
    for (const Case& c : cases) {
        // The rate is a byte and would print as a character without int.
        SCOPED_TRACE(testing::Message() << c.target << ", " << c.current << ", " << c.floor << ", " << int{c.rate});
        effects->constructWorldEffects();
        datakit::WeatherChunkFields f;
        f.raining = 1;
        f.targetDrops = c.target;
        f.currentDrops = c.current;
        f.dropFloor = c.floor;
        f.dropsPerFrame = c.rate;
        ASSERT_TRUE(read(bodyOf(datakit::weatherChunkBytes(f))));
        const view::WeatherChunkState r = effects->weather().chunkState();
        EXPECT_EQ(r.targetDrops, c.targetAfter);
        EXPECT_EQ(r.currentDrops, c.currentAfter);
        EXPECT_EQ(r.dropFloor, c.floorAfter);
        EXPECT_EQ(r.dropsPerFrame, c.rateAfter);
        // The restored rain draws and erases over the view without leaving the pool.
        for (int frame = 0; frame < 3; ++frame) {
            // Erasing comes before moving in each frame. The loop checks no value; it runs the
            // limited counts through the code that walks the drops.
            effects->weather().eraseRainDrops(*view_);
            effects->weather().moveRain(*view_);
        }
    }
}

TEST_P(WeatherChunkTest, RingsOffInTheChunkHideTheRingsShown) {
    const view::HeroRingEntry none{};
    effects->sightRings().showSightRings(0, &none);
    ASSERT_TRUE(effects->sightRings().ringsOn());
    // Default fields have the rings off. Reading must apply that as well as the on state, or rings
    // shown before a load would stay in the loaded game.
    ASSERT_TRUE(read(bodyOf(datakit::weatherChunkBytes({}))));
    EXPECT_FALSE(effects->sightRings().ringsOn());
}

TEST_P(WeatherChunkTest, AFadeCounterFromTheFileNeitherOverflowsNorIndexesOutside) {
    // Dawn and dusk at one hour: neither day nor night, so no fade is started over the file's.
    struct Case {
        uint8_t direction;
        int32_t counter;
        int16_t stepLength;
    };
    // The first counter is the largest int32_t, where one more increment would overflow. The
    // others bring a negative counter, a direction of 9 and a negative step length, all with 200
    // steps done, far more than a fade has.
    for (const Case& c : {Case{1, 0x7FFFFFFF, 1}, Case{2, -100, 3}, Case{9, 5, 1}, Case{2, 50, -7}}) {
        effects->constructWorldEffects();
        datakit::WeatherChunkFields f;
        f.hour = f.duskHour = f.dawnHour = 4;
        f.fadeDirection = c.direction;
        f.fadeFrameCounter = c.counter;
        f.fadeStepLength = c.stepLength;
        f.fadeStepDone = 200;
        ASSERT_TRUE(read(bodyOf(datakit::weatherChunkBytes(f))));
        runFrames(60);
        // The sprite palette must stay within 0 to 7 whatever the file said.
        EXPECT_GE(palette(), 0);
        EXPECT_LT(palette(), 8);
        // Each of these fades must also come to an end within the 60 frames, the one with
        // direction 9 included.
        EXPECT_EQ(dayNight().state().fadeDirection, view::DayNight::kFadeNone) << int{c.direction};
    }
}

// TEST_P bodies run only through an instantiation. These use the first device case alone, so each
// test runs once.
INSTANTIATE_TEST_SUITE_P(Formats, WeatherChunkTest, ::testing::Values(gfxtest::kDeviceCases[0]), gfxtest::deviceCaseName);

}  // namespace
