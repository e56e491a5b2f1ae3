/*
 * Builds the parts that make up the world effects and keeps two pointers: the current effects,
 * which callers may redirect, and the ones created and owned here. Construction first settles the
 * pixel format, then fills the colour masks before each part sets its defaults.
 */
#include "view/world_effects.h"

#include "core/app_globals.h"
#include "gfx/display.h"
#include "view/game_view.h"

namespace view {

namespace {
bool displayIsRgb555() {
    const gfx::Display* display = core::appGlobals().display;
    return display && display->isRgb555();
}
}  // namespace

ColourMasks colourMasksFor(bool rgb555) {
    ColourMasks m;
    m.blue = 0x1F;
    // Combined masks are the OR of their single colours: 0x3E0 with 0x1F gives 0x3FF in 5-5-5.
    m.greenBlue = rgb555 ? 0x3FF : 0x7FF;
    m.redBlue = rgb555 ? 0x7C1F : 0xF81F;
    m.all = rgb555 ? 0x7FFF : 0xFFFF;
    m.none = 0;
    m.green = rgb555 ? 0x3E0 : 0x7E0;
    m.red = rgb555 ? 0x7C00 : 0xF800;
    m.redGreen = rgb555 ? 0x7FE0 : 0xFFE0;
    return m;
}

WorldEffects::WorldEffects(GameView& view) : WorldEffects(view, displayIsRgb555()) {}

WorldEffects::WorldEffects(GameView& view, bool rgb555)
    : view_(view), rgb555_(rgb555), weather_(*this), dayNight_(*this), messages_(*this), orderLines_(*this),
      rings_(*this) {
    constructWorldEffects();
}

WorldEffects::~WorldEffects() { weather_.stopWeatherSounds(); }

void WorldEffects::constructWorldEffects() {
    masks_ = colourMasksFor(rgb555_);
    dayNight_.construct();
    rings_.construct();
    messages_.construct();
    orderLines_.construct();
    weather_.construct();
}

WorldEffects*& worldEffects() {
    static WorldEffects* effects = nullptr;
    return effects;
}

namespace {
WorldEffects*& ownedEffects() {
    static WorldEffects* owned = nullptr;
    return owned;
}
}  // namespace

WorldEffects* createWorldEffects() {
    freeWorldEffects();
    GameView* view = gameView();
    if (!view) return nullptr;
    ownedEffects() = new WorldEffects(*view);
    worldEffects() = ownedEffects();
    return worldEffects();
}

void freeWorldEffects() {
    // The current pointer is cleared only when it is the owned one, so effects that someone else
    // installed stay in place and are not deleted.
    if (worldEffects() == ownedEffects()) worldEffects() = nullptr;
    delete ownedEffects();
    ownedEffects() = nullptr;
}

}  // namespace view
