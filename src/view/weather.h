#pragma once
// Weather and lightning: a pool of falling drop streaks drawn over the view with their own
// save-under and a looping rain sound; lightning flashes the view's palette and plays thunder.
// The host alone changes the weather at random every 100 seconds of game time (command 511).
//
// A weather kind (0-13) is day (0-6) or night (7-13), dry (0, 7) or rain of three strengths
// (80, 150, 512 drops), with or without lightning. Rain starts at 30 drops and grows by the rate
// each frame to its target; a stopping rain falls by the rate to its floor and then ends.
//
// Everything here is what this machine's view shows: drops, lightning waits and the random
// changer roll this machine's own dice; only the changer's result travels (command 511).
//
// Main thread only; palette changes take the display lock.
#include <cstdint>
#include <functional>
#include <memory>

namespace view {

class GameView;
class WorldEffects;

// What the weather chunk saves of the rain and the lightning.
struct WeatherChunkState {
    uint8_t raining = 0;
    uint8_t rainKind = 0;
    int16_t targetDrops = 0;
    uint8_t stopping = 0;
    int16_t currentDrops = 0;
    uint8_t flashOn = 0;
    uint8_t lightningOn = 0;
    int16_t dropFloor = 0;
    uint8_t dropsPerFrame = 0;
    uint8_t rainMarker = 0;  // 255 after a rain start
};

constexpr int kRainDropPool = 600;
constexpr int kRainDropMaxLength = 40;
constexpr int kWeatherKindCount = 14;
constexpr int kLightRainDrops = 80, kMediumRainDrops = 150, kHeavyRainDrops = 512;
constexpr int32_t kWeatherChangeInterval = 100000;  // ms of game time
constexpr int32_t kPausedWeatherStep = 55;          // ms the last change moves on per paused call
constexpr int kLightPalette = 2;                    // the palette of a lit frame of a flash

// One falling streak of the pool.
struct RainDrop {
    int16_t x = 0, y = 0;  // world pixels of the streak's start
    uint8_t length = 0;
    int16_t fallLimit = 0;  // 4 x length
    uint8_t fallen = 0;
    uint16_t saved[kRainDropMaxLength] = {};  // the back-buffer pixels under the last drawing
    uint8_t respawn = 0;
    uint8_t skip = 0;
    int16_t blendLevel = 1;  // 1-3: the larger, the fainter
    // Where the last drawing lay (world pixels of its first pixel), how long it was and which of
    // its pixels were inside the view (and so saved).
    uint8_t drawn = 0;
    int16_t drawnX = 0, drawnY = 0;
    uint8_t drawnLength = 0;
    uint64_t savedMask = 0;
};

class Weather {
public:
    explicit Weather(WorldEffects& owner);
    ~Weather();
    Weather(const Weather&) = delete;
    Weather& operator=(const Weather&) = delete;

    // The defaults of a new game (dry, no lightning, floor 40, last change time now).
    void construct();
    // Closes the rain and thunder voices and forgets them.
    void stopWeatherSounds();

    // The handler of command 511: kinds 0-13 (others are ignored).
    void applyWeatherKind(int kind);
    void startLightRain();
    void startMediumRain();
    void startHeavyRain();
    void startLightStorm();
    void startMediumStorm();
    void startHeavyStorm();
    void startRain(int kind, int floor, int rate);
    void stopPrecipitation();
    // One lightning flash asked for by a trigger (command 457): it starts at the next lightning
    // step, with thunder, also when it is dry.
    void requestLightningFlash();
    bool isPrecipitating() const;
    // 0 by day, 7 by night; while it rains 1-3 more by the strength last asked for (light,
    // medium, heavy), and 3 more again with lightning: every row of the random changer's table
    // can be reached.
    int currentWeatherKind() const;
    // The host's random weather, from the game screen's tick.
    void changeWeatherAtRandom(int32_t now);
    int32_t lastChangeTime() const;
    void setLastChangeTime(int32_t ms);
    // Where the random changer's kind goes: command 511 to every machine, run here too, when
    // empty (the one machine applies it itself when there is no session). Tests record it.
    void setKindSender(std::function<void(int kind)> sender) { kindSender_ = std::move(sender); }

    // Per frame, from the frame rendering.
    void updateRainVolume();
    void eraseRainDrops(GameView& view);
    void stepLightning();
    void moveRain(GameView& view);
    // Draws the drops below the current count into the back buffer (from moveRain).
    void drawRainDrops(GameView& view);

    // The weather chunk's fields; restoring a raining state marks every drop for respawn and
    // reopens the rain voice.
    WeatherChunkState chunkState() const;
    void restoreChunkState(const WeatherChunkState& state);

    int thunderStrength() const;
    int rainVolume() const;
    void adjustRainVolume();

    // What the rain and the lightning are doing (tests and the weather chunk read them).
    int targetDrops() const { return targetDrops_; }
    int currentDrops() const { return currentDrops_; }
    int dropFloor() const { return floor_; }
    int dropsPerFrame() const { return rate_; }
    int rainStrength() const { return strength_; }
    bool stopping() const { return stopping_ != 0; }
    bool lightningOn() const { return lightningOn_ != 0; }
    bool flashOn() const { return flashOn_ != 0; }
    int32_t rainVoice() const { return rainVoice_; }
    int32_t thunderVoice() const { return thunderVoice_; }
    const RainDrop& drop(int index) const { return drops_[static_cast<size_t>(index)]; }

private:
    void startOfStrength(int drops, bool lightning);
    void respawnDrop(RainDrop& drop, const GameView& view);
    void setPalette(int palette);
    void startFlash();
    int32_t rollLightningWait() const;
    void closeRainVoice();
    void closeThunderVoice();
    void sendWeatherKind(int kind);

    WorldEffects& owner_;

    // Rain.
    uint8_t raining_ = 0;
    uint8_t rainKind_ = 0;
    uint8_t fresh_ = 0;
    int16_t targetDrops_ = 0;
    uint8_t stopping_ = 0;
    std::unique_ptr<RainDrop[]> drops_;
    int16_t currentDrops_ = 0;
    int16_t floor_ = 40;
    uint8_t rate_ = 1;
    int32_t rainVoice_ = -1;
    int32_t rainVolume_ = 0;
    uint8_t rainMarker_ = 0;
    uint8_t strength_ = 0;  // 1 light, 2 medium, 3 heavy: the strength last asked for

    // Lightning.
    uint8_t lightningOn_ = 0;
    uint8_t flashOn_ = 0;
    uint8_t flashRequested_ = 0;
    uint8_t flashRequestedLight_ = 0;  // the flash under way was asked for by a trigger
    int32_t thunderVoice_ = -1;
    int32_t thunderFrames_ = 10;
    int32_t lightningWait_ = -1;  // drawn at the first lightning step
    int32_t waitCounter_ = 0;
    int32_t flashStep_ = 0;
    uint8_t stepCycle_ = 0;

    // Random weather.
    int32_t lastChangeTime_ = 0;
    std::function<void(int kind)> kindSender_;
};

}  // namespace view
