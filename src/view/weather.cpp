/*
 * Draws rain and lightning over the game view and rolls the host's random weather changes. A
 * weather kind arrives at applyWeatherKind, which begins a turn of day or night and sets the
 * rain's strength and lightning; the calls made per frame then carry it out step by step. moveRain
 * shifts the drop count and draws the drops, and eraseRainDrops has to run before the next
 * moveRain, which overwrites the saved pixels. stepLightning reads the same drop count to decide
 * how often it flashes and which thunder it plays.
 */
#include "view/weather.h"

#include <algorithm>
#include <string>

#include "core/app_globals.h"
#include "core/dice.h"
#include "core/game_clock.h"
#include "core/settings.h"
#include "core/user_folders.h"
#include "gfx/sprite_set.h"
#include "net/command_executor.h"
#include "net/control_authority.h"
#include "net/net_session.h"
#include "net/player_commands.h"
#include "view/back_buffer_lock.h"
#include "view/game_view.h"
#include "view/render_hooks.h"
#include "view/view_host_services.h"
#include "view/world_effects.h"

namespace view {

namespace {

constexpr const char* kRainSound = "SoundFX\\WEATHER\\Rain.wav";
constexpr const char* kThunderSound = "\\SoundFX\\Weather\\Lightning";
constexpr int kWeatherVoicePriority = 60;
constexpr int kStartDrops = 30;
constexpr int kStartTarget = 300;
constexpr int kConstructedFloor = 40;
constexpr int kViewMargin = 10;  // how far a drop may leave the view before it respawns
constexpr int kFlashSteps = 10;
constexpr int kThunderForgetFrame = 6, kThunderIdleFrame = 10;
// A flash asked for by a trigger lights its frames at least as often as a storm of this many drops.
constexpr int kRequestedFlashDrops = 400;

// The voice volume of a stored rain volume v at the OverallVolume setting.
int rainVoiceVolume(int v) {
    // The setting picks a step, not a scale: a stored volume of 32 (512 drops) sounds at 0, 8, 16
    // or 32 for settings of 0, 30, 90 and 91.
    const int o = core::preferences().overallVolume;
    if (o <= 0) return 0;
    if (o <= 30) return v / 4;
    if (o <= 90) return v / 2;
    return v;
}

// One colour channel moved towards its maximum by (max - c) >> level.
inline uint16_t lighten(uint16_t pixel, int level, bool rgb555) {
    // Each channel gains a share of what it lacks, so it can't pass its maximum and spill into the
    // next one: a 5-bit 10 becomes 10 + (21 >> 1) = 20 at level 1 and 12 at level 3.
    const int greenShift = 5, redShift = rgb555 ? 10 : 11;
    const int greenMax = rgb555 ? 31 : 63;
    int b = pixel & 0x1F;
    int g = (pixel >> greenShift) & greenMax;
    int r = (pixel >> redShift) & 0x1F;
    b += (31 - b) >> level;
    g += (greenMax - g) >> level;
    r += (31 - r) >> level;
    const int topBit = rgb555 ? (pixel & 0x8000) : 0;  // 5-5-5 pixels keep their unused bit
    return static_cast<uint16_t>(topBit | (r << redShift) | (g << greenShift) | b);
}

// The random changer's outcome table: the new kind by current kind and outcome A-D.
constexpr uint8_t kRandomKinds[kWeatherKindCount][4] = {
    {0, 0, 7, 13}, {0, 0, 2, 6},   {0, 1, 5, 6},   {1, 1, 6, 13},  {0, 0, 5, 6},
    {0, 4, 6, 6},  {1, 4, 13, 13}, {0, 0, 8, 10},  {0, 0, 9, 10},  {1, 8, 10, 13},
    {8, 8, 13, 13}, {1, 8, 12, 13}, {8, 11, 13, 13}, {8, 11, 6, 6},
};

// The strength (1 light, 2 medium, 3 heavy) a drop count stands for: the light and medium
// targets, and the heavy one or a fresh heavy start's floor (the start target of 300).
int strengthOf(int drops) {
    if (drops < kMediumRainDrops) return 1;
    if (drops < kStartTarget) return 2;
    return 3;
}

}  // namespace

Weather::Weather(WorldEffects& owner) : owner_(owner), drops_(std::make_unique<RainDrop[]>(kRainDropPool)) {}

Weather::~Weather() = default;

void Weather::construct() {
    raining_ = 0;
    rainKind_ = 0;
    fresh_ = 0;
    targetDrops_ = 0;
    stopping_ = 0;
    for (int i = 0; i < kRainDropPool; ++i) drops_[i] = RainDrop{};
    currentDrops_ = 0;
    floor_ = kConstructedFloor;
    rate_ = 1;
    rainVolume_ = 0;
    rainMarker_ = 0;
    strength_ = 0;
    lightningOn_ = 0;
    flashOn_ = 0;
    flashRequested_ = 0;
    flashRequestedLight_ = 0;
    thunderFrames_ = kThunderIdleFrame;
    lightningWait_ = -1;
    waitCounter_ = 0;
    flashStep_ = 0;
    stepCycle_ = 0;
    lastChangeTime_ = core::gameTime();
}

void Weather::closeRainVoice() {
    if (rainVoice_ >= 0) viewHostServices().closeStreamVoice(rainVoice_);
    rainVoice_ = -1;
}

void Weather::closeThunderVoice() {
    if (thunderVoice_ >= 0) viewHostServices().closeStreamVoice(thunderVoice_);
    thunderVoice_ = -1;
}

void Weather::stopWeatherSounds() {
    closeRainVoice();
    closeThunderVoice();
}

// --- weather kinds ---------------------------------------------------------------------------

void Weather::applyWeatherKind(int kind) {
    if (kind < 0 || kind >= kWeatherKindCount) return;
    DayNight& dayNight = owner_.dayNight();
    // Kinds run in two halves of seven: 10 lies in the night half, and 10 % 7 = 3 asks for heavy
    // rain. Nightfall or daybreak is begun only when the sky is in the other half.
    if (kind < 7) {
        if (dayNight.isNight()) dayNight.beginDaybreak(3);
    } else if (dayNight.isDay()) {
        dayNight.beginNightfall(3);
    }
    switch (kind % 7) {
        case 0:
            if (raining_) stopPrecipitation();
            break;
        case 1: startLightRain(); break;
        case 2: startMediumRain(); break;
        case 3: startHeavyRain(); break;
        case 4: startLightStorm(); break;
        case 5: startMediumStorm(); break;
        default: startHeavyStorm(); break;
    }
}

void Weather::startOfStrength(int drops, bool lightning) {
    // Running rain only gets a new target, which moveRain approaches at the current rate. From
    // dry, the strength goes in as the floor and the target is 300 for all: a light start grows
    // from 30 drops to 300, and its floor of 80 marks it as light.
    if (raining_) {
        targetDrops_ = static_cast<int16_t>(drops);
        strength_ = static_cast<uint8_t>(strengthOf(drops));
    } else {
        startRain(0, drops, 1);
    }
    lightningOn_ = lightning ? 1 : 0;
    lastChangeTime_ = core::gameTime();
}

void Weather::startLightRain() { startOfStrength(kLightRainDrops, false); }
void Weather::startMediumRain() { startOfStrength(kMediumRainDrops, false); }
void Weather::startHeavyRain() { startOfStrength(kHeavyRainDrops, false); }
void Weather::startLightStorm() { startOfStrength(kLightRainDrops, true); }
void Weather::startMediumStorm() { startOfStrength(kMediumRainDrops, true); }
void Weather::startHeavyStorm() { startOfStrength(kHeavyRainDrops, true); }

void Weather::startRain(int kind, int floor, int rate) {
    if (raining_) return;
    raining_ = 1;
    rainKind_ = static_cast<uint8_t>(kind);
    fresh_ = 1;
    stopping_ = 0;
    // Limits the floor to the pool and the rate to what a byte holds. A rate of 0 would leave the
    // drop count standing still, so a stopping rain above its floor would never end.
    floor_ = static_cast<int16_t>(std::clamp(floor, 0, kRainDropPool));
    rate_ = static_cast<uint8_t>(std::clamp(rate, 1, 255));
    strength_ = static_cast<uint8_t>(strengthOf(floor_));
    for (int i = 0; i < kRainDropPool; ++i) {
        drops_[i].respawn = 1;
        drops_[i].skip = 0;
        drops_[i].drawn = 0;
    }
    targetDrops_ = kStartTarget;
    currentDrops_ = kStartDrops;
    rainMarker_ = 255;
    closeRainVoice();
    rainVoice_ = viewHostServices().openStreamVoice(kRainSound, kWeatherVoicePriority);
    if (rainVoice_ >= 0) {
        // Silent until updateRainVolume sees the count: 30 drops give 30 / 16 = 1, which differs
        // from the 0 stored below and so reaches the voice.
        viewHostServices().setVoiceVolume(rainVoice_, 0);
        viewHostServices().playVoice(rainVoice_, -1, 0);
    }
    rainVolume_ = 0;
}

// Only sets the mark; moveRain then thins the rain by the rate each frame until it reaches the
// floor.
void Weather::stopPrecipitation() { stopping_ = 1; }

void Weather::requestLightningFlash() { flashRequested_ = 1; }

bool Weather::isPrecipitating() const { return raining_ != 0; }

int Weather::currentWeatherKind() const {
    // Goes by the strength asked for, not the drops falling, since a rain passes through other
    // counts on its way: a heavy storm by night is 7 + 3 + 3 = 13 from its first 30 drops.
    int kind = owner_.dayNight().isNight() ? 7 : 0;
    if (raining_) {
        kind += std::clamp<int>(strength_, 1, 3);
        if (lightningOn_) kind += 3;
    }
    return kind;
}

int32_t Weather::lastChangeTime() const { return lastChangeTime_; }
void Weather::setLastChangeTime(int32_t ms) { lastChangeTime_ = ms; }

// --- the host's random weather ---------------------------------------------------------------

void Weather::sendWeatherKind(int kind) {
    if (kindSender_) {
        kindSender_(kind);
        return;
    }
    uint8_t payload[2] = {static_cast<uint8_t>(kind), static_cast<uint8_t>(kind >> 8)};
    if (net::NetSession* session = net::activeSession()) {
        session->sendCommand(net::kDestinationAll, net::kWeatherCode, payload, 2, net::executeCommand, true, 0, 0,
                             false, true);
    } else {
        applyWeatherKind(kind);  // no session at all: the one machine applies its own change
    }
}

void Weather::changeWeatherAtRandom(int32_t now) {
    if (!net::isHost()) return;
    if (core::gameClock().speed == 0) {
        lastChangeTime_ += kPausedWeatherStep;
        return;
    }
    if (now - lastChangeTime_ < kWeatherChangeInterval) return;
    lastChangeTime_ = now + kWeatherChangeInterval;
    const int d = currentWeatherKind();
    const bool randomWeather = core::advancedOptions().randomWeather != 0;
    if (d == 0 && !randomWeather) return;

    static constexpr int kChances[2][4] = {{15, 30, 18, 8}, {12, 25, 20, 10}};
    const int* chance = kChances[randomWeather ? 1 : 0];
    // The four outcomes are rolled in turn and the first hit wins. The test is "below", so a
    // chance of 12 hits on 1 to 11; with an even die about half of the calls that get here end
    // with no outcome.
    int outcome = -1;
    for (int i = 0; i < 4 && outcome < 0; ++i)
        if (core::rollMachineDice(1, 100, 0) < chance[i]) outcome = i;
    const int r = core::rollMachineDice(1, 100, 0);
    if (outcome < 0) return;

    // Row 5, a medium storm by day, with outcome B gives 4, a light storm. On a clear day outcome
    // C means a dry night (7), which a second roll of 75 to 100 turns into light rain by day (1).
    int n = kRandomKinds[d][outcome];
    if (d == 0 && outcome == 2 && r >= 75) n = 1;
    if (n != d) sendWeatherKind(n);
}

// --- sound -----------------------------------------------------------------------------------

int Weather::thunderStrength() const {
    // Dry needs its own answer because currentDrops_ keeps its last value when the rain ends.
    // startFlash gives 255 the light thunder, as it does 0.
    if (!raining_) return 255;
    if (currentDrops_ < kLightRainDrops) return 0;
    if (currentDrops_ < kMediumRainDrops) return 1;
    return 2;
}

int Weather::rainVolume() const {
    if (currentDrops_ >= 2048) return 127;
    return currentDrops_ / 16;
}

void Weather::adjustRainVolume() {
    if (rainVoice_ >= 0) viewHostServices().setVoiceVolume(rainVoice_, rainVoiceVolume(rainVolume_));
}

void Weather::updateRainVolume() {
    if (!raining_) return;
    const int v = rainVolume();
    // The voice is touched only when the count crosses a multiple of 16. A change of the overall
    // volume alone goes unseen here and needs a call of adjustRainVolume.
    if (v == rainVolume_) return;
    rainVolume_ = v;
    adjustRainVolume();
}

// --- the rain --------------------------------------------------------------------------------

void Weather::respawnDrop(RainDrop& drop, const GameView& view) {
    const int left = view.viewX(1), top = view.viewY(1);
    const int width = view.viewWidthPixels(), height = view.viewHeightPixels();
    drop.length = static_cast<uint8_t>(core::rollMachineDice(1, kRainDropMaxLength, 0));
    drop.fallLimit = static_cast<int16_t>(4 * drop.length);
    // A roll of 1 to width + 20, less 10, starts the drop between 9 pixels left of the view and 10
    // past its right edge.
    drop.x = static_cast<int16_t>(left + core::rollMachineDice(1, static_cast<int16_t>(width + 20), 0) - kViewMargin);
    drop.y = static_cast<int16_t>(top + core::rollMachineDice(1, static_cast<int16_t>(height + 20), 0) - kViewMargin);
    drop.fallen = 0;
    drop.respawn = 0;
    const int r = core::rollMachineDice(1, 20, 0);
    drop.blendLevel = static_cast<int16_t>(r < 10 ? 3 : (r > 16 ? 1 : 2));
}

void Weather::moveRain(GameView& view) {
    if (!raining_) return;
    // The floor follows the target down. Heavy rain turned light can have 300 drops, floor 300 and
    // target 80; without this the count would stay at 300, as it falls only from above the floor.
    floor_ = std::min(floor_, targetDrops_);
    if (!stopping_ && currentDrops_ < targetDrops_) {
        currentDrops_ = static_cast<int16_t>(std::min<int>(currentDrops_ + rate_, targetDrops_));
    } else if ((stopping_ || targetDrops_ < currentDrops_) && floor_ < currentDrops_) {
        currentDrops_ = static_cast<int16_t>(std::max<int>(currentDrops_ - rate_, 0));
    }

    const int left = view.viewX(1), top = view.viewY(1);
    const int right = left + view.viewWidthPixels(), bottom = top + view.viewHeightPixels();
    for (int j = 0; j < currentDrops_; ++j) {
        RainDrop& drop = drops_[j];
        const int x = drop.x + drop.fallen / 2, y = drop.y + drop.fallen;
        const int midX = x + drop.length / 4, midY = y + drop.length / 2;
        const bool gone = y + drop.length >= bottom + kViewMargin || x + drop.length / 2 >= right + kViewMargin ||
                          midY < top - kViewMargin || midX < left - kViewMargin;
        if (drop.respawn || gone) respawnDrop(drop, view);
    }

    // A stopping rain ends once it is down to its floor, also when it started below it or
    // stepped past it: the sound closes and the rain stops, its drop count and stopping mark stay
    // (the weather chunk keeps them).
    if (stopping_ && currentDrops_ <= floor_) {
        closeRainVoice();
        raining_ = 0;
        rainVolume_ = 0;
        for (int i = 0; i < kRainDropPool; ++i) drops_[i].drawn = 0;
    }
    if (raining_) {
        drawRainDrops(view);
    } else {
        // Reached only in the frame the rain ends, because dry weather returns at the top.
        // eraseRainDrops does nothing from here on, so a redraw clears what is left.
        view.requestRedraw();
    }
    fresh_ = 0;
}

void Weather::drawRainDrops(GameView& view) {
    BackBufferLock back;
    const ViewRect& rect = view.viewRect();
    const int left = view.viewX(1), top = view.viewY(1);
    const int width = std::min(rect.width, back.width - rect.x), height = std::min(rect.height, back.height - rect.y);
    const bool rgb555 = owner_.rgb555();
    for (int j = 0; j < currentDrops_; ++j) {
        RainDrop& drop = drops_[j];
        drop.drawn = 0;
        if (drop.respawn) continue;
        // Falls 11 to 20 pixels a frame. A drop still falling has fallen less than 3 x length, at
        // most 119, so the sum stays within the byte.
        drop.fallen = static_cast<uint8_t>(drop.fallen + 10 + core::rollMachineDice(1, 10, 0));
        // Ends a drop before it passes 4 x length: one of 40 pixels goes at a fall of 120, and
        // those of 1 to 3 pixels end on their first step without being drawn.
        if (drop.fallen + drop.length >= drop.fallLimit) {
            drop.respawn = 1;
            continue;
        }
        if (!back.locked()) continue;
        drop.drawn = 1;
        drop.drawnX = static_cast<int16_t>(drop.x + drop.fallen / 2);
        drop.drawnY = static_cast<int16_t>(drop.y + drop.fallen);
        drop.drawnLength = drop.length;
        drop.savedMask = 0;
        for (int k = 0; k < drop.length; ++k) {
            const int vx = drop.drawnX + k / 2 - left, vy = drop.drawnY + k - top;
            if (vx < 0 || vy < 0 || vx >= width || vy >= height) continue;
            uint16_t& pixel = back.row(rect.y + vy)[rect.x + vx];
            drop.saved[k] = pixel;
            drop.savedMask |= uint64_t{1} << k;
            if (pixel != 0) pixel = lighten(pixel, drop.blendLevel, rgb555);
        }
    }
}

void Weather::eraseRainDrops(GameView& view) {
    if (!raining_ || fresh_) return;
    BackBufferLock back;
    if (!back.locked()) return;
    const ViewRect& rect = view.viewRect();
    const int left = view.viewX(1), top = view.viewY(1);
    const int width = std::min(rect.width, back.width - rect.x), height = std::min(rect.height, back.height - rect.y);
    // Undone in the reverse of the drawing order: where streaks cross, the later one saved a pixel
    // the earlier had already lit, so the earlier one's save has to be written last. The whole
    // pool is walked because the count may have fallen since the drawing.
    for (int j = kRainDropPool - 1; j >= 0; --j) {
        RainDrop& drop = drops_[j];
        if (!drop.drawn) continue;
        drop.drawn = 0;
        for (int k = 0; k < drop.drawnLength; ++k) {
            if (!(drop.savedMask & (uint64_t{1} << k))) continue;
            // The view may have scrolled since: the saved pixel goes back under its world position.
            const int vx = drop.drawnX + k / 2 - left, vy = drop.drawnY + k - top;
            if (vx < 0 || vy < 0 || vx >= width || vy >= height) continue;
            back.row(rect.y + vy)[rect.x + vx] = drop.saved[k];
        }
    }
}

// --- lightning -------------------------------------------------------------------------------

void Weather::setPalette(int palette) {
    DayNight::applyDefaultPalette(palette);
    const bool changed = owner_.dayNight().shownPalette() != palette;
    owner_.dayNight().setShownPalette(palette);
    if (changed) owner_.view().requestRedraw();
}

int32_t Weather::rollLightningWait() const {
    // More drops mean shorter waits: 0 drops roll 13 to 162 and 512 roll 13 to 34. At 600 drops
    // 150 - 600 / 4 is 0, so the maximum keeps one side on the die.
    const int sides = std::max(1, 150 - currentDrops_ / 4);
    return 12 + core::rollMachineDice(1, static_cast<int16_t>(sides), 0);
}

void Weather::startFlash() {
    flashOn_ = 1;
    flashRequested_ = 0;
    waitCounter_ = 0;
    closeThunderVoice();
    const int strength = thunderStrength();
    // Strength 1 takes M two times in three, strength 2 takes H on rolls of 4 to 6, and the others
    // take L. With the digit 1 or 2 added, a name ends in, say, LightningH2.wav.
    char letter = 'L';
    if (strength == 1) {
        letter = core::rollMachineDice(1, 3, 0) == 1 ? 'L' : 'M';
    } else if (strength == 2) {
        const int roll = core::rollMachineDice(1, 6, 0);
        letter = roll == 1 ? 'L' : (roll <= 3 ? 'M' : 'H');
    }
    const int n = core::rollMachineDice(1, 2, 0);
    std::string path = core::installFolder();
    path += kThunderSound;
    path += letter;
    path += static_cast<char>('0' + n);
    path += ".wav";
    thunderVoice_ = viewHostServices().openStreamVoice(path.c_str(), kWeatherVoicePriority);
    if (thunderVoice_ >= 0) {
        viewHostServices().setVoiceVolume(thunderVoice_, std::clamp<int>(core::preferences().overallVolume, 0, 127));
        viewHostServices().playVoice(thunderVoice_, 1, 1);
    }
    // Starts the count after which stepLightning drops the voice handle. The default palette then
    // becomes the one the flash returns to.
    thunderFrames_ = 0;
    const int palette = gfx::mainSpriteSet().defaultPalette;
    owner_.dayNight().setShownPalette(palette);
    owner_.dayNight().setSavedPalette(palette);
}

void Weather::stepLightning() {
    if (renderHooks().fogOfWarOn()) return;
    if (thunderFrames_ < kThunderIdleFrame) {
        ++thunderFrames_;
        if (thunderFrames_ == kThunderForgetFrame) {
            thunderVoice_ = -1;  // it plays out and frees itself
            thunderFrames_ = kThunderIdleFrame;
        }
    }
    // A flash under way always finishes, so the palette goes back even when the rain ended
    // during it.
    const bool storm = raining_ && lightningOn_;
    if (!storm && !flashOn_ && !flashRequested_) return;
    if (lightningWait_ < 0) lightningWait_ = rollLightningWait();
    // Only each third call goes on, so waits and flash steps are three calls long: a wait of 13
    // takes 39 calls.
    stepCycle_ = static_cast<uint8_t>((stepCycle_ + 1) % 3);
    if (stepCycle_ != 0) return;

    if (flashOn_) {
        ++flashStep_;
        if (flashStep_ >= kFlashSteps) {
            flashOn_ = 0;
            flashStep_ = 0;
            lightningWait_ = rollLightningWait();
            thunderFrames_ = kThunderIdleFrame;
            setPalette(owner_.dayNight().savedPalette());
            return;
        }
        // Rolled anew each step, which makes the flash flicker: 512 drops light a step on 511 of
        // 800 rolls, a requested flash in the dry on 399 or more.
        const int chance = flashRequestedLight_ ? std::max<int>(currentDrops_, kRequestedFlashDrops) : currentDrops_;
        const int r = core::rollMachineDice(1, 800, 0);
        setPalette(r < chance ? kLightPalette : owner_.dayNight().savedPalette());
        return;
    }
    // Looked at only between flashes, so a request made during one starts at the next step after
    // it ends.
    if (flashRequested_) {
        flashRequestedLight_ = 1;
        startFlash();
        return;
    }
    ++waitCounter_;
    if (waitCounter_ >= lightningWait_) {
        flashRequestedLight_ = 0;
        startFlash();
    }
}

// --- the weather chunk -----------------------------------------------------------------------

WeatherChunkState Weather::chunkState() const {
    // The strength, the lightning wait and a pending flash request aren't stored;
    // restoreChunkState works the strength out from the counts.
    WeatherChunkState s;
    s.raining = raining_;
    s.rainKind = rainKind_;
    s.targetDrops = targetDrops_;
    s.stopping = stopping_;
    s.currentDrops = currentDrops_;
    s.flashOn = flashOn_;
    s.lightningOn = lightningOn_;
    s.dropFloor = floor_;
    s.dropsPerFrame = rate_;
    s.rainMarker = rainMarker_;
    return s;
}

void Weather::restoreChunkState(const WeatherChunkState& state) {
    const bool wasRaining = raining_ != 0;
    raining_ = state.raining ? 1 : 0;
    rainKind_ = state.rainKind;
    // Drop counts bound the loops over the pool, so values from a chunk are held to 0 to 600.
    targetDrops_ = static_cast<int16_t>(std::clamp<int>(state.targetDrops, 0, kRainDropPool));
    stopping_ = state.stopping ? 1 : 0;
    currentDrops_ = static_cast<int16_t>(std::clamp<int>(state.currentDrops, 0, kRainDropPool));
    flashOn_ = state.flashOn ? 1 : 0;
    flashStep_ = 0;
    lightningOn_ = state.lightningOn ? 1 : 0;
    floor_ = static_cast<int16_t>(std::clamp<int>(state.dropFloor, 0, kRainDropPool));
    rate_ = std::max<uint8_t>(state.dropsPerFrame, 1);
    rainMarker_ = state.rainMarker;
    // A fresh start aims at 300 drops whatever its strength; its floor then tells it.
    strength_ = static_cast<uint8_t>(strengthOf(targetDrops_ == kStartTarget ? floor_ : targetDrops_));
    for (int i = 0; i < kRainDropPool; ++i) {
        drops_[i].respawn = 1;
        drops_[i].drawn = 0;
    }
    fresh_ = 1;
    if (raining_) {
        // The drops of the saved game are not saved: they all start afresh, and the rain sounds again.
        closeRainVoice();
        rainVoice_ = viewHostServices().openStreamVoice(kRainSound, kWeatherVoicePriority);
        // Set before the voice plays, so it sounds at the volume of the restored count from the
        // start instead of rising from 0.
        rainVolume_ = rainVolume();
        if (rainVoice_ >= 0) {
            adjustRainVolume();
            viewHostServices().playVoice(rainVoice_, -1, 0);
        }
    } else if (wasRaining) {
        closeRainVoice();
        owner_.view().requestRedraw();
    }
}

}  // namespace view
