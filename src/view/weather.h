#pragma once
// Weather and lightning: a pool of falling drop streaks drawn over the view with their own
// save-under and a looping rain sound; lightning flashes the view's palette and plays thunder.
// The host alone changes the weather at random every 100 seconds of game time (command 511).
//
// For now: the parts below are declared and answer "dry"; the weather is built next.
#include <cstdint>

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

class Weather {
public:
    explicit Weather(WorldEffects& owner) : owner_(owner) {}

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
    // One lightning flash asked for by a trigger (command 457).
    void requestLightningFlash();
    bool isPrecipitating() const;
    int currentWeatherKind() const;
    // The host's random weather, from the game screen's tick.
    void changeWeatherAtRandom(int32_t now);
    int32_t lastChangeTime() const;
    void setLastChangeTime(int32_t ms);

    // Per frame, from the frame rendering.
    void updateRainVolume();
    void eraseRainDrops(GameView& view);
    void stepLightning();
    void moveRain(GameView& view);

    // The weather chunk's fields; restoring a raining state marks every drop for respawn and
    // reopens the rain voice.
    WeatherChunkState chunkState() const;
    void restoreChunkState(const WeatherChunkState& state);

    int thunderStrength() const;
    int rainVolume() const;
    void adjustRainVolume();

private:
    WorldEffects& owner_;
};

}  // namespace view
