// Arbitrary bytes into the weather chunk reader and the chat (290) and weather (511) handlers,
// over one world's effects on a headless 800 x 456 view. Byte 0 selects the reader (0 mod 3), the
// chat handler (1) or the weather handler (2); byte 1 is the sender's player id; the rest is the
// chunk body or the payload. A few frames of the clock follow. After a chunk is read the clock
// hours must lie within the day, and the palette shown must be one of the eight.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gfx/sprite_set.h"
#include "net/player_commands.h"
#include "platform/clock.h"
#include "view/game_view.h"
#include "view/weather_chunk.h"
#include "view/world_effects.h"
#include "world/world_state.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

struct Stage {
    Stage() {
        platform::setClock(&clock);
        world::setCurrentWorld(&world);
        view.constructGameView(0, 0, 800, 600, 0, 0, 800, 456, 64, 64);
        view::gameView() = &view;
        effects = new view::WorldEffects(view, false);
        view::worldEffects() = effects;
    }
    platform::ManualClock clock{100000};
    world::WorldState world;
    view::GameView view;
    view::WorldEffects* effects = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static Stage stage;
    view::WorldEffects& effects = *stage.effects;
    effects.constructWorldEffects();
    const int32_t sender = data[1];
    const uint8_t* rest = data + 2;
    const uint32_t restSize = static_cast<uint32_t>(size - 2);
    switch (data[0] % 3) {
        case 0: {
            if (!view::readWeatherChunk(effects, rest, restSize)) return 0;
            const view::DayNightState& clock = effects.dayNight().state();
            require(clock.hour < 24 && clock.duskHour < 24 && clock.dawnHour < 24);
            break;
        }
        case 1:
            net::applyChatLine(rest, restSize, sender);
            break;
        default:
            net::applyWeather(rest, restSize, sender);
            break;
    }
    view::DayNight& dayNight = effects.dayNight();
    for (int frame = 0; frame < 40; ++frame) {
        dayNight.tickClock();
        effects.weather().stepLightning();
        const int palette = gfx::mainSpriteSet().defaultPalette;
        require(palette >= 0 && palette < view::kPaletteCount);
    }
    dayNight.isDay();
    dayNight.isNight();
    return 0;
}
