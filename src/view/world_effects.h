#pragma once
// The world effects of a running game: what lies over the whole world view rather than on single
// objects. Weather and lightning (weather.h), day and night (day_night.h), the message lines and
// chat (message_lines.h), the order lines (order_lines.h) and the sight rings (sight_rings.h),
// and the chunk that saves the weather, clock and ring switch (weather_chunk.h).
//
// One WorldEffects exists per game, made with the world and freed with it (worldEffects()); a
// test may build its own. Its per-frame steps answer the frame rendering's hooks while it exists
// (render_hooks.cpp), and the game commands reach it through the play services.
//
// Main thread only; palette changes take the display lock.
#include <cstdint>

#include "view/day_night.h"
#include "view/message_lines.h"
#include "view/order_lines.h"
#include "view/sight_rings.h"
#include "view/weather.h"

namespace view {

class GameView;

// The colour masks of the back buffer's format, chosen at construction (5-5-5 / 5-6-5).
struct ColourMasks {
    uint16_t blue = 0, greenBlue = 0, redBlue = 0, all = 0, none = 0, green = 0, red = 0, redGreen = 0;
};
ColourMasks colourMasksFor(bool rgb555);

class WorldEffects {
public:
    // Builds every part with its defaults over a game view; the back buffer's format is the
    // display's when there is one (5-6-5 otherwise).
    explicit WorldEffects(GameView& view);
    WorldEffects(GameView& view, bool rgb555);
    ~WorldEffects();
    WorldEffects(const WorldEffects&) = delete;
    WorldEffects& operator=(const WorldEffects&) = delete;

    // Sets the defaults of every part, the colour masks, and the random weather's last change
    // time to the current game time.
    void constructWorldEffects();

    GameView& view() { return view_; }
    const GameView& view() const { return view_; }
    bool rgb555() const { return rgb555_; }
    const ColourMasks& colourMasks() const { return masks_; }

    Weather& weather() { return weather_; }
    const Weather& weather() const { return weather_; }
    DayNight& dayNight() { return dayNight_; }
    const DayNight& dayNight() const { return dayNight_; }
    MessageLines& messageLines() { return messages_; }
    const MessageLines& messageLines() const { return messages_; }
    OrderLines& orderLines() { return orderLines_; }
    const OrderLines& orderLines() const { return orderLines_; }
    SightRings& sightRings() { return rings_; }
    const SightRings& sightRings() const { return rings_; }

private:
    GameView& view_;
    bool rgb555_ = false;
    ColourMasks masks_;
    Weather weather_;
    DayNight dayNight_;
    MessageLines messages_;
    OrderLines orderLines_;
    SightRings rings_;
};

// The world effects of the running game (null when none); a test may point it at its own.
WorldEffects*& worldEffects();
// Builds the world effects of a new or loaded game over the program's game view, freeing the
// ones before (their weather sounds stopped); null without a game view.
WorldEffects* createWorldEffects();
// Stops the weather sounds and frees the running game's world effects.
void freeWorldEffects();

}  // namespace view
