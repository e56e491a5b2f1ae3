/*
 * Saves and restores the rain, the day clock and the sight ring switch as one fixed-layout chunk.
 * Saving goes from the running effects to a WeatherChunk, then to bytes, then to the file; loading
 * runs the other way, with a mending step before anything reaches the effects. The encoder and the
 * decoder must list the same fields and gaps in the same order, since nothing in the bytes names a
 * field. Loading touches the running effects only in applyWeatherChunk, which runs once the whole
 * body has been decoded.
 */
#include "view/weather_chunk.h"

#include <algorithm>
#include <array>

#include "platform/byte_io.h"
#include "platform/files.h"
#include "view/world_effects.h"
#include "world/side_tick.h"
#include "world/world_state.h"

namespace view {

namespace {

constexpr int kLastHour = 23;
constexpr int kMaxRings = 25;

uint8_t flag(uint8_t value) { return value ? 1 : 0; }

int32_t checkedPalette(int32_t palette) { return palette >= 0 && palette < kPaletteCount ? palette : 0; }

// The value is clamped as an int and narrowed again, which loses nothing because the 600-drop pool
// fits in 16 bits: -5 gives 0 and 700 gives 600.
int16_t withinPool(int16_t drops) { return static_cast<int16_t>(std::clamp<int>(drops, 0, kRainDropPool)); }

// Shows the rings again around the local side's heroes (none without a world).
void showLocalHeroRings(WorldEffects& effects) {
    std::vector<world::LocalHeroEntry> heroes;
    if (const world::ObjectRegistry* registry = world::objectRegistry()) world::listLocalHeroes(*registry, heroes);
    std::array<HeroRingEntry, kMaxRings> list{};
    // Heroes past the 25th get no ring, because the list has a fixed size. Without a registry the
    // count is 0 and the call still goes out.
    const int count = static_cast<int>(std::min<size_t>(heroes.size(), list.size()));
    for (int i = 0; i < count; ++i) {
        list[static_cast<size_t>(i)].side = heroes[static_cast<size_t>(i)].side;
        list[static_cast<size_t>(i)].objectId = heroes[static_cast<size_t>(i)].id;
    }
    effects.sightRings().showSightRings(count, list.data());
}

}  // namespace

WeatherChunk weatherChunkOf(const WorldEffects& effects) {
    WeatherChunk chunk;
    chunk.rain = effects.weather().chunkState();
    chunk.clock = effects.dayNight().state();
    chunk.ringsOn = effects.sightRings().ringsOn() ? 1 : 0;
    return chunk;
}

void encodeWeatherChunk(const WeatherChunk& chunk, std::vector<uint8_t>& out) {
    const WeatherChunkState& r = chunk.rain;
    const DayNightState& c = chunk.clock;
    platform::ByteWriter w(out);
    w.u32(kWeatherChunkTag);
    // The size word counts the head as well, so the fields and zero gaps below must add up to 44
    // bytes.
    w.u32(kWeatherChunkSize);
    w.u8(r.raining);
    w.u8(r.rainKind);
    w.i16(r.targetDrops);
    w.u8(r.stopping);
    w.zeros(1);
    w.i16(c.fadeStepLength);
    w.i16(r.currentDrops);
    w.zeros(2);
    w.i32(c.hourFrameCounter);
    w.u8(c.fadeDirection);
    w.u8(c.fadeStepDone);
    w.u8(c.clockRunning);
    w.u8(c.hour);
    w.u8(c.duskHour);
    w.u8(c.dawnHour);
    w.u8(c.hourLength);
    w.zeros(1);
    w.i32(c.fadeFrameCounter);
    w.i32(c.shownPalette);
    w.i32(c.savedPalette);
    w.u8(r.flashOn);
    w.u8(r.lightningOn);
    w.i16(r.dropFloor);
    w.u8(r.dropsPerFrame);
    w.u8(r.rainMarker);
    w.u8(chunk.ringsOn);
    w.zeros(1);
}

bool decodeWeatherChunk(platform::ByteReader& in, WeatherChunk& chunk) {
    WeatherChunk d;
    WeatherChunkState& r = d.rain;
    DayNightState& c = d.clock;
    r.raining = in.u8();
    r.rainKind = in.u8();
    r.targetDrops = in.i16();
    r.stopping = in.u8();
    in.skip(1);
    c.fadeStepLength = in.i16();
    r.currentDrops = in.i16();
    in.skip(2);
    c.hourFrameCounter = in.i32();
    c.fadeDirection = in.u8();
    c.fadeStepDone = in.u8();
    c.clockRunning = in.u8();
    c.hour = in.u8();
    c.duskHour = in.u8();
    c.dawnHour = in.u8();
    c.hourLength = in.u8();
    in.skip(1);
    c.fadeFrameCounter = in.i32();
    c.shownPalette = in.i32();
    c.savedPalette = in.i32();
    r.flashOn = in.u8();
    r.lightningOn = in.u8();
    r.dropFloor = in.i16();
    r.dropsPerFrame = in.u8();
    r.rainMarker = in.u8();
    d.ringsOn = in.u8();
    in.skip(1);
    // One check covers all the reads above, and the caller's chunk is assigned only after it.
    if (in.failed()) return false;
    chunk = d;
    return true;
}

void checkWeatherChunk(WeatherChunk& chunk) {
    WeatherChunkState& r = chunk.rain;
    DayNightState& c = chunk.clock;
    r.raining = flag(r.raining);
    r.stopping = flag(r.stopping);
    r.flashOn = flag(r.flashOn);
    r.lightningOn = flag(r.lightningOn);
    r.targetDrops = withinPool(r.targetDrops);
    r.currentDrops = withinPool(r.currentDrops);
    r.dropFloor = withinPool(r.dropFloor);
    r.dropsPerFrame = std::max<uint8_t>(r.dropsPerFrame, 1);
    chunk.ringsOn = flag(chunk.ringsOn);

    // An hour the clock can never meet would leave day and night undecided: back to day.
    if (c.hour > kLastHour || c.duskHour > kLastHour || c.dawnHour > kLastHour) {
        // All three hours are replaced together, even if one alone is out of range: hour 9, dusk
        // 30, dawn 6 becomes 1, 2, 0, which puts the hour between dawn and dusk.
        c.hour = 1;
        c.duskHour = 2;
        c.dawnHour = 0;
    }
    c.clockRunning = flag(c.clockRunning);
    if (c.fadeDirection > DayNight::kFadeDaybreak) c.fadeDirection = DayNight::kFadeNone;
    c.fadeStepDone = std::min<uint8_t>(c.fadeStepDone, 3);
    c.hourFrameCounter = std::max(c.hourFrameCounter, 0);
    c.fadeFrameCounter = std::max(c.fadeFrameCounter, 0);
    c.shownPalette = checkedPalette(c.shownPalette);
    c.savedPalette = checkedPalette(c.savedPalette);
}

void applyWeatherChunk(WorldEffects& effects, WeatherChunk chunk) {
    // The chunk came by value, so mending changes this copy and not the caller's.
    checkWeatherChunk(chunk);
    effects.weather().restoreChunkState(chunk.rain);
    effects.dayNight().restoreState(chunk.clock);
    SightRings& rings = effects.sightRings();
    if (chunk.ringsOn) showLocalHeroRings(effects);
    else if (rings.ringsOn()) rings.hideSightRings();
    // The clock must be restored by now, as its hours decide between the daybreak and the
    // nightfall palettes.
    effects.dayNight().replayAfterLoad();
}

bool readWeatherChunk(WorldEffects& effects, const uint8_t* body, size_t size) {
    platform::ByteReader in(body, size);
    WeatherChunk chunk;
    if (!decodeWeatherChunk(in, chunk)) return false;
    applyWeatherChunk(effects, chunk);
    return true;
}

bool writeWeatherChunk(const WorldEffects& effects, platform::File& file) {
    std::vector<uint8_t> bytes;
    encodeWeatherChunk(weatherChunkOf(effects), bytes);
    return file.write(bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
}

bool readWeatherChunk(WorldEffects& effects, platform::File& file, uint32_t size) {
    if (size != kWeatherChunkSize) {
        // The size word includes the 8 head bytes already read, so a size of 60 skips 52 bytes. At
        // 8 or less there is no body to skip.
        if (size > 8) file.seek(static_cast<int64_t>(size) - 8, platform::SeekCurrent);
        return false;
    }
    uint8_t body[kWeatherChunkBodySize] = {};
    const int64_t got = file.read(body, sizeof body);
    if (got != static_cast<int64_t>(sizeof body)) return false;
    return readWeatherChunk(effects, body, sizeof body);
}

}  // namespace view
