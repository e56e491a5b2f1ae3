// The default effect services: the map view's effect spawners, the sound system, the message
// lines and the control panel of the running game.
#include "spells/effect_services.h"

#include <algorithm>

#include "audio/world_sounds.h"
#include "game/game_setup.h"
#include "net/play_services.h"
#include "view/effect_spawners.h"
#include "world/figures/animated_effect.h"
#include "world/game_object.h"

namespace spells {

namespace {
// Passes spell effect requests on to the view, the sound code and the play services, filling in
// the arguments that the effects do not choose themselves. The row offset and the light radius are
// brought into range on the way. No state is kept here, so the calls may come in any order.
constexpr int kGlobalLine = 0;
constexpr int kMessageTimeUnits = 4;
constexpr int kLightBrightness = 1;

// Clamps before narrowing, since the cast alone would wrap: 40000 becomes 32767 instead of -25536.
int16_t rowOffsetOf(int offset) { return static_cast<int16_t>(std::clamp(offset, -32768, 32767)); }
}  // namespace

world::Figure* EffectServices::spawnVisualOnObject(world::GameObject& object, rules::TypeCode code, bool looping,
                                                   int rowOffset, bool nearViewOnly) {
    // The fourth argument is 0 for a looping effect and 1 otherwise; the tile variant below has no
    // looping form and passes 1.
    return view::spawnEffectOnObject(&object, code, true, looping ? 0 : 1, rowOffsetOf(rowOffset), nearViewOnly,
                                     nullptr, false, false);
}

void EffectServices::spawnVisualAtTile(int x, int y, rules::TypeCode code, int rowOffset, bool nearViewOnly) {
    view::spawnEffectAtTile(x, y, code, 1, rowOffsetOf(rowOffset), nearViewOnly, nullptr, false, false);
}

void EffectServices::spawnGroundLight(int x, int y, int colour, int radius) {
    // A radius outside 0 to 2 is pulled to the nearer end, so 5 is passed as 2.
    view::spawnGroundLight(x, y, colour, kLightBrightness, std::clamp(radius, 0, 2));
}

void EffectServices::playSoundAtTile(const char* file, int x, int y) { audio::playSoundAtPosition(file, x, y); }

bool EffectServices::tileInView(int x, int y) { return net::playServices().tileInView(x, y); }

void EffectServices::showGlobalMessage(int side, const std::string& text) {
    net::playServices().showMessageLine(side, text, kGlobalLine, kMessageTimeUnits, game::playerHeader(side).colour);
}

void EffectServices::notifyPanel(int kind, const world::GameObject& object) {
    net::playServices().notifyPanel(kind, object.side, object.id);
}

}  // namespace spells
