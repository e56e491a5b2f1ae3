// The weather: rain starts, grows, stops and ends; its drops are drawn over the view and erased
// back to the frame underneath, byte for byte; the rain voice follows the drop count and the
// OverallVolume; lightning flashes the palette and plays thunder of the rain's strength; the
// host's random changer sends the kind its table gives for seeded rolls.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/user_folders.h"
#include "gfx/sprite_set.h"
#include "view/fog_map.h"
#include "weather_rolls.h"
#include "world_effects_fixture.h"

namespace {

using testsupport::SoundCall;
using weathertest::kTable;
using weathertest::seedDice;
using weathertest::seedFor;

class WeatherTest : public viewtest::WorldEffectsFixture {
protected:
    void SetUp() override {
        WorldEffectsFixture::SetUp();
        savedVolume_ = core::preferences().overallVolume;
        savedRandomWeather_ = core::advancedOptions().randomWeather;
        core::preferences().overallVolume = 100;
        core::advancedOptions().randomWeather = 0;
        gfx::mainSpriteSet().defaultPalette = 0;
    }
    void TearDown() override {
        gfx::mainSpriteSet().defaultPalette = 0;
        core::preferences().overallVolume = savedVolume_;
        core::advancedOptions().randomWeather = savedRandomWeather_;
        WorldEffectsFixture::TearDown();
    }
    int16_t savedVolume_ = 0;
    uint8_t savedRandomWeather_ = 0;

    view::Weather& weather() { return effects->weather(); }
    // Night, at once: a fade of length 0 ends in four frames.
    void makeNight() {
        effects->dayNight().beginNightfall(0);
        for (int i = 0; i < 4; ++i) effects->dayNight().tickClock();
        ASSERT_TRUE(effects->dayNight().isNight());
    }

    // The weather's steps of one frame, in the frame rendering's order.
    void frame() {
        weather().updateRainVolume();
        weather().eraseRainDrops(*view_);
        weather().stepLightning();
        weather().moveRain(*view_);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }
    // Frames until the rain has ended (at most `limit`); the frames it took, or -1.
    int framesUntilDry(int limit) {
        for (int i = 1; i <= limit; ++i) {
            frame();
            if (!weather().isPrecipitating()) return i;
        }
        return -1;
    }

    std::vector<SoundCall> callsOf(const char* name) const { return soundLibrary.callsNamed(name); }
    // The stream the rain's voice plays (0 for none).
    platform::StreamHandle rainStream() {
        return weather().rainVoice() >= 0 ? sound->voice(weather().rainVoice()).stream : 0;
    }
    // Every thunder voice's stream reports its end and the engine reaps: the voices are free again.
    void endThunder() {
        for (int v = 0; v < sound->voiceCount(); ++v)
            if (sound->voice(v).isStream && sound->voice(v).stream != rainStream())
                soundLibrary.setStreamStatus(sound->voice(v).stream, platform::kSoundDone);
        sound->reapFinishedSounds();
    }
    std::string thunderPrefix() const { return std::string(core::installFolder()) + "\\SoundFX\\Weather\\Lightning"; }
    // The thunder files opened so far, as the letter and digit before ".wav"; a thunder voice
    // still open has the weather's priority.
    std::vector<std::string> thunderOpened() const {
        const std::string prefix = thunderPrefix();
        std::vector<std::string> out;
        for (const SoundCall& c : callsOf("openStream")) {
            if (c.text.rfind(prefix, 0) != 0) continue;
            for (int v = 0; v < sound->voiceCount(); ++v)
                if (sound->voice(v).stream == c.args[0]) {
                    EXPECT_EQ(sound->voice(v).priority, 60);
                }
            out.push_back(c.text.substr(prefix.size()));
        }
        return out;
    }
    void putViewPixels(const std::vector<uint16_t>& image) {
        int pitch = 0;
        uint16_t* pixels = display->lockGraphic(0, nullptr, &pitch);
        ASSERT_NE(pixels, nullptr);
        for (int y = 0; y < viewtest::kEffectsViewHeight; ++y)
            std::copy_n(image.begin() + static_cast<ptrdiff_t>(y) * viewtest::kEffectsViewWidth, viewtest::kEffectsViewWidth,
                        reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch));
        display->unlockGraphic(0);
    }
    // A rain restored as the weather chunk leaves it: `drops` falling, the target there too.
    void rainOf(int drops, bool lightning) {
        view::WeatherChunkState s;
        s.raining = 1;
        s.targetDrops = static_cast<int16_t>(drops);
        s.currentDrops = static_cast<int16_t>(drops);
        s.dropFloor = 40;
        s.dropsPerFrame = 1;
        s.lightningOn = lightning ? 1 : 0;
        weather().restoreChunkState(s);
    }
};

TEST_P(WeatherTest, TheWeatherCommandStartsRainAimingAtThreeHundredThenRaisesTheTarget) {
    EXPECT_EQ(weather().currentWeatherKind(), 0);
    weather().applyWeatherKind(3);
    frame();
    EXPECT_TRUE(weather().isPrecipitating());
    EXPECT_EQ(weather().targetDrops(), 300);
    EXPECT_EQ(weather().dropFloor(), 300);  // the floor never exceeds the target
    EXPECT_EQ(weather().currentDrops(), 31);
    const auto opens = callsOf("openStream");
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].text, "SoundFX\\WEATHER\\Rain.wav");
    EXPECT_EQ(opens[0].args[0], rainStream());
    EXPECT_EQ(sound->voice(weather().rainVoice()).priority, 60);
    ASSERT_EQ(callsOf("startStream").size(), 1u);
    const auto loops = callsOf("setStreamLoopCount");
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].args, (std::vector<int64_t>{rainStream(), 0}));  // loops until stopped

    weather().applyWeatherKind(3);
    EXPECT_EQ(weather().targetDrops(), 512);
    EXPECT_EQ(callsOf("openStream").size(), 1u);  // the rain goes on with its voice
    EXPECT_EQ(weather().currentWeatherKind(), 3);
}

TEST_P(WeatherTest, EveryKindSetsItsStrengthAndLightning) {
    struct Case {
        int kind;
        int target;  // once raining, a second command sets the target
        bool lightning;
    };
    for (const Case& c : {Case{1, 80, false}, Case{2, 150, false}, Case{3, 512, false}, Case{4, 80, true},
                          Case{5, 150, true}, Case{6, 512, true}}) {
        SCOPED_TRACE(c.kind);
        weather().applyWeatherKind(c.kind);
        weather().applyWeatherKind(c.kind);
        EXPECT_EQ(weather().targetDrops(), c.target);
        EXPECT_EQ(weather().lightningOn(), c.lightning);
        EXPECT_EQ(weather().currentWeatherKind(), c.kind);
    }
    weather().applyWeatherKind(0);
    EXPECT_TRUE(weather().stopping());
    weather().applyWeatherKind(14);  // no such kind
    weather().applyWeatherKind(-1);
    EXPECT_TRUE(weather().stopping());
}

TEST_P(WeatherTest, KindsTurnNightIntoDayAndDayIntoNight) {
    // Kind 0 at night: the daybreak fade starts from the dark palette and the rain stops.
    makeNight();
    weather().applyWeatherKind(8);
    EXPECT_EQ(weather().currentWeatherKind(), 8);
    weather().applyWeatherKind(0);
    EXPECT_EQ(effects->dayNight().state().fadeDirection, view::DayNight::kFadeDaybreak);
    EXPECT_EQ(gfx::mainSpriteSet().defaultPalette, 3);
    EXPECT_TRUE(weather().stopping());
    EXPECT_EQ(framesUntilDry(10), 1);  // 31 drops, floor 40
    for (int i = 0; i < 52; ++i) effects->dayNight().tickClock();
    EXPECT_TRUE(effects->dayNight().isDay());
    EXPECT_EQ(weather().currentWeatherKind(), 0);

    // Kind 11 by day: nightfall and a light storm.
    weather().applyWeatherKind(11);
    EXPECT_EQ(effects->dayNight().state().fadeDirection, view::DayNight::kFadeNightfall);
    for (int i = 0; i < 52; ++i) effects->dayNight().tickClock();
    EXPECT_TRUE(effects->dayNight().isNight());
    EXPECT_EQ(weather().currentWeatherKind(), 11);
}

TEST_P(WeatherTest, AStoppingRainEndsAtItsFloorAlsoBelowItOrSteppedPast) {
    struct Case {
        const char* what;
        int floor, rate, framesBeforeStop, framesToEnd;
        int dropsLeft;  // the ended rain keeps its count (the weather chunk saves it)
    };
    for (const Case& c : {
             // 30 drops after the start, floor 300: it ends at once.
             Case{"stopped below its floor", 512, 1, 0, 1, 30},
             // 30 + 10 x 1 = 40 drops, down by 1 to the floor 35: five frames.
             Case{"down to its floor", 35, 1, 10, 5, 35},
             // 30 + 7 x 39 = 300 drops, down by 7: 41 after 37 frames, then 34, past the floor 40.
             Case{"stepped past its floor", 40, 7, 39, 38, 34},
         }) {
        SCOPED_TRACE(c.what);
        weather().startRain(0, c.floor, c.rate);
        frames(c.framesBeforeStop);
        weather().stopPrecipitation();
        const size_t closes = callsOf("closeStream").size();
        view_->redrawList().fullRedraw = 0;
        EXPECT_EQ(framesUntilDry(1000), c.framesToEnd);
        EXPECT_EQ(callsOf("closeStream").size(), closes + 1);
        EXPECT_EQ(weather().rainVoice(), -1);
        EXPECT_EQ(weather().currentDrops(), c.dropsLeft);
        EXPECT_EQ(weather().chunkState().currentDrops, c.dropsLeft);
        EXPECT_TRUE(view_->redrawList().fullRedraw);  // the view is drawn afresh without the rain
        EXPECT_EQ(weather().currentWeatherKind(), 0);
    }
}

TEST_P(WeatherTest, TheRainVoiceFollowsTheDropsAndTheOverallVolume) {
    struct Case {
        int overall, volume;
    };
    for (const Case& c : {Case{0, 0}, Case{20, 2}, Case{60, 5}, Case{100, 10}}) {
        SCOPED_TRACE(c.overall);
        core::preferences().overallVolume = static_cast<int16_t>(c.overall);
        weather().construct();
        weather().startRain(0, 40, 130);  // 30 + 130 = 160 drops after one frame
        weather().moveRain(*view_);
        ASSERT_EQ(weather().currentDrops(), 160);
        weather().updateRainVolume();
        const auto volumes = callsOf("setStreamVolume");
        ASSERT_FALSE(volumes.empty());
        EXPECT_EQ(volumes.back().args, (std::vector<int64_t>{rainStream(), c.volume}));
        weather().stopWeatherSounds();
    }
}

TEST_P(WeatherTest, DropsLightenTheFrameAndErasingRestoresItByteForByte) {
    const std::vector<uint16_t> dry = viewPixels();
    weather().startHeavyStorm();
    int changed = 0;
    for (int i = 0; i < 40; ++i) {
        frame();
        const std::vector<uint16_t> wet = viewPixels();
        for (size_t p = 0; p < wet.size(); ++p) {
            if (wet[p] == dry[p]) continue;
            ++changed;
            // Every channel moves towards white, never away.
            const int greenBits = rgb555 ? 5 : 6, redShift = rgb555 ? 10 : 11;
            const int greenMask = (1 << greenBits) - 1;
            ASSERT_GE(wet[p] & 0x1F, dry[p] & 0x1F);
            ASSERT_GE((wet[p] >> 5) & greenMask, (dry[p] >> 5) & greenMask);
            ASSERT_GE((wet[p] >> redShift) & 0x1F, (dry[p] >> redShift) & 0x1F);
            ASSERT_EQ(wet[p] & 0x8000, rgb555 ? dry[p] & 0x8000 : wet[p] & 0x8000);
        }
        weather().eraseRainDrops(*view_);
        ASSERT_EQ(firstDifference(viewPixels(), dry), "") << "frame " << i;
        // The next frame's erase finds nothing more to put back.
        weather().moveRain(*view_);
    }
    EXPECT_GT(changed, 1000);

    // Scrolled by a tile each way between drawing and erasing: the view image moves up and left
    // (the strips that come into view are drawn later) and the saved pixels go back under their
    // world positions.
    frame();
    view_->setViewTarget(1, 1);
    view_->updateView();
    const int dx = view::kTileWidth, dy = view::kTileHeight;
    const auto shifted = [&](const std::vector<uint16_t>& image) {
        std::vector<uint16_t> out(image.size(), 1);
        for (int y = 0; y + dy < viewtest::kEffectsViewHeight; ++y)
            for (int x = 0; x + dx < viewtest::kEffectsViewWidth; ++x)
                out[static_cast<size_t>(y) * viewtest::kEffectsViewWidth + x] =
                    image[static_cast<size_t>(y + dy) * viewtest::kEffectsViewWidth + x + dx];
        return out;
    };
    putViewPixels(shifted(viewPixels()));
    weather().eraseRainDrops(*view_);
    EXPECT_EQ(firstDifference(viewPixels(), shifted(dry)), "");
}

TEST_P(WeatherTest, BlackStaysBlackUnderTheRain) {
    putViewPixels(std::vector<uint16_t>(static_cast<size_t>(viewtest::kEffectsViewWidth) * viewtest::kEffectsViewHeight, 0));
    weather().startHeavyRain();
    frames(5);
    for (uint16_t p : viewPixels()) ASSERT_EQ(p, 0);
}

TEST_P(WeatherTest, ThunderAtAHundredDropsIsLightOrMedium) {
    rainOf(100, true);
    std::set<std::string> heard;
    for (int i = 0; i < 30000 && heard.size() < 4; ++i) {
        soundLibrary.clearCalls();
        weather().stepLightning();
        for (const std::string& name : thunderOpened()) heard.insert(name);
        for (const SoundCall& c : callsOf("setStreamLoopCount"))
            if (c.args[0] != rainStream()) {
                EXPECT_EQ(c.args[1], 1);  // once
            }
        endThunder();
    }
    EXPECT_EQ(heard, (std::set<std::string>{"L1.wav", "L2.wav", "M1.wav", "M2.wav"}));
}

TEST_P(WeatherTest, ALongStormKeepsFindingVoicesForItsThunder) {
    // Thunder plays once and frees its voice when done (the engine's reap finds it ended); more
    // claps than there are voices must each still get one, and the rain keeps its own.
    rainOf(600, true);
    const int rain = weather().rainVoice();
    ASSERT_GE(rain, 0);
    const platform::StreamHandle rainHandle = rainStream();
    const size_t wanted = 2u * static_cast<size_t>(sound->voiceCount());
    size_t opened = 0, seen = 0;
    for (int i = 0; i < 20000 && opened < wanted; ++i) {
        weather().stepLightning();
        const std::vector<SoundCall>& calls = soundLibrary.calls();
        for (; seen < calls.size(); ++seen)
            if (calls[seen].name == "openStream" && calls[seen].text.rfind(thunderPrefix(), 0) == 0) ++opened;
        endThunder();
    }
    ASSERT_GE(opened, wanted);
    for (const SoundCall& c : callsOf("closeStream")) EXPECT_NE(c.args[0], rainHandle);
    EXPECT_TRUE(sound->voice(rain).inUse);
    EXPECT_EQ(sound->voice(rain).stream, rainHandle);
}

TEST_P(WeatherTest, AFlashLightsThePaletteAndPutsItBack) {
    rainOf(600, true);
    // At 600 drops the wait's die has one side: the flash comes on the 13th third frame.
    int flashAt = -1;
    for (int i = 1; i <= 100 && flashAt < 0; ++i) {
        weather().stepLightning();
        if (weather().flashOn()) flashAt = i;
    }
    EXPECT_EQ(flashAt, 39);
    ASSERT_EQ(thunderOpened().size(), 1u);

    std::set<int> shown;
    while (weather().flashOn()) {
        weather().stepLightning();
        shown.insert(gfx::mainSpriteSet().defaultPalette);
    }
    EXPECT_TRUE(shown.count(view::kLightPalette));
    EXPECT_EQ(gfx::mainSpriteSet().defaultPalette, 0);
    EXPECT_TRUE(view_->redrawList().fullRedraw);
}

TEST_P(WeatherTest, ATriggersFlashComesWhenDryAndNotUnderTheFogOfWar) {
    view::FogMap fog;
    fog.constructFogMap(1, 0, *view_);
    view::fogMap() = &fog;
    weather().requestLightningFlash();
    for (int i = 0; i < 30; ++i) weather().stepLightning();
    EXPECT_FALSE(weather().flashOn());
    view::fogMap() = nullptr;

    std::set<int> shown;
    for (int i = 0; i < 3; ++i) weather().stepLightning();  // the next step that runs
    EXPECT_TRUE(weather().flashOn());
    ASSERT_EQ(thunderOpened().size(), 1u);
    EXPECT_EQ(thunderOpened()[0][0], 'L');
    while (weather().flashOn()) {
        weather().stepLightning();
        shown.insert(gfx::mainSpriteSet().defaultPalette);
    }
    EXPECT_TRUE(shown.count(view::kLightPalette));
    EXPECT_EQ(gfx::mainSpriteSet().defaultPalette, 0);
    for (int i = 0; i < 3000; ++i) weather().stepLightning();
    EXPECT_EQ(thunderOpened().size(), 1u);  // one flash, and dry weather makes no more
}

TEST_P(WeatherTest, ARainingChunkRespawnsEveryDropAndSoundsAgain) {
    weather().startMediumStorm();
    frames(3);
    view::WeatherChunkState saved = weather().chunkState();
    EXPECT_EQ(saved.raining, 1);
    EXPECT_EQ(saved.rainMarker, 255);
    EXPECT_EQ(saved.currentDrops, 33);
    EXPECT_EQ(saved.lightningOn, 1);

    weather().construct();
    weather().stopWeatherSounds();
    soundLibrary.clearCalls();
    weather().restoreChunkState(saved);
    const view::WeatherChunkState again = weather().chunkState();
    EXPECT_EQ(again.targetDrops, saved.targetDrops);
    EXPECT_EQ(again.currentDrops, saved.currentDrops);
    EXPECT_EQ(again.dropFloor, saved.dropFloor);
    EXPECT_EQ(again.dropsPerFrame, saved.dropsPerFrame);
    EXPECT_EQ(weather().currentWeatherKind(), 5);
    for (int i = 0; i < view::kRainDropPool; ++i) ASSERT_TRUE(weather().drop(i).respawn);
    const auto opens = callsOf("openStream");
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].text, "SoundFX\\WEATHER\\Rain.wav");
    EXPECT_EQ(callsOf("startStream").size(), 1u);

    // Counts beyond the pool are held to it; a rate of 0 becomes 1.
    saved.currentDrops = 30000;
    saved.targetDrops = -5;
    saved.dropsPerFrame = 0;
    weather().restoreChunkState(saved);
    EXPECT_EQ(weather().currentDrops(), view::kRainDropPool);
    EXPECT_EQ(weather().targetDrops(), 0);
    EXPECT_EQ(weather().dropsPerFrame(), 1);
    frames(3);
}

INSTANTIATE_TEST_SUITE_P(Formats, WeatherTest, WORLD_EFFECTS_FORMATS);

// --- the host's random weather ----------------------------------------------------------------

TEST_P(WeatherTest, TheRandomChangerSendsWhatItsTableGivesForTheRolls) {
    std::vector<int> sent;
    const auto expectSent = [&](int d, bool randomWeather, uint32_t seed, int expected) {
        SCOPED_TRACE("kind " + std::to_string(d) + (randomWeather ? " random weather" : "") + " seed " +
                     std::to_string(seed));
        effects->constructWorldEffects();
        weather().setKindSender([&](int kind) { sent.push_back(kind); });
        if (d >= 7) makeNight();
        if (d != 0) weather().applyWeatherKind(d);
        ASSERT_EQ(weather().currentWeatherKind(), d);
        core::advancedOptions().randomWeather = randomWeather ? 1 : 0;
        seedDice(core::machineDice(), seed);
        sent.clear();
        const int32_t last = weather().lastChangeTime();
        weather().changeWeatherAtRandom(last + 99999);  // not yet
        EXPECT_TRUE(sent.empty());
        weather().changeWeatherAtRandom(last + 100000);
        EXPECT_EQ(weather().lastChangeTime(), last + 200000);
        EXPECT_EQ(sent, expected < 0 ? std::vector<int>{} : std::vector<int>{expected});
        weather().stopWeatherSounds();
    };
    for (bool randomWeather : {false, true}) {
        for (int d = 0; d < 14; ++d) {
            for (int outcome = 0; outcome < 5; ++outcome) {
                int n = outcome < 4 ? kTable[d][outcome] : d;
                if (d == 0 && outcome == 2) n = 7;  // r below 75 (the other r below)
                const bool quiet = n == d || (d == 0 && !randomWeather);
                expectSent(d, randomWeather, seedFor(outcome, randomWeather, d == 0 && outcome == 2 ? 1 : -1),
                           quiet ? -1 : n);
            }
        }
        // On a dry day outcome C gives night below r 75 and light rain from it.
        expectSent(0, randomWeather, seedFor(2, randomWeather, 0), randomWeather ? 1 : -1);
    }
}

TEST_P(WeatherTest, WhilePausedTheLastChangeMovesOnAndNothingIsSent) {
    std::vector<int> sent;
    weather().setKindSender([&](int kind) { sent.push_back(kind); });
    core::advancedOptions().randomWeather = 1;
    seedDice(core::machineDice(), seedFor(3, true));
    const int32_t last = weather().lastChangeTime();
    core::setGameSpeed(0);
    for (int i = 0; i < 3; ++i) weather().changeWeatherAtRandom(last + 500000);
    EXPECT_EQ(weather().lastChangeTime(), last + 3 * 55);
    EXPECT_TRUE(sent.empty());
    core::setGameSpeed(3);
    weather().changeWeatherAtRandom(last + 500000);
    EXPECT_EQ(sent, std::vector<int>{13});
}

}  // namespace
