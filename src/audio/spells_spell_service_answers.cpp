// The default spell services: the game clock, the network session's local side, the figures'
// floating texts and particle bursts, the play services' panel notice and the announcer.
#include "spells/spell_services.h"

#include "audio/announcer.h"
#include "core/game_clock.h"
#include "net/control_authority.h"
#include "net/play_services.h"
#include "world/figures/army_figure.h"
#include "world/figures/particle_burst.h"

namespace spells {

namespace {

// Answers what spells ask of the running game: time, local side, floating texts, particle bursts,
// panel notices and announcements. Callers reach these answers through spellServices(), which
// hands out the built-in object unless a replacement is installed. Replacements override single
// answers by deriving from the class.
SpellServices defaultServices;
SpellServices* installed = nullptr;

constexpr int kNoArmyRoomAnnouncement = 2;

}  // namespace

// Decided anew on each call, so references kept from earlier calls do not follow a later
// replacement. Null brings the default back, and an installed object must outlive its use because
// only its address is held.
SpellServices& spellServices() { return installed ? *installed : defaultServices; }
void setSpellServices(SpellServices* services) { installed = services; }

int32_t SpellServices::now() { return core::gameTime(); }
int SpellServices::localSide() { return net::localSide(); }

void SpellServices::showUnitText(world::ArmyFigure& figure, const char* text, int kind, int ms) {
    figure.showUnitText(text, kind, ms);
}

void SpellServices::castFailureBurst(world::Figure& figure) {
    world::BurstArgs args;
    // Moves from the figure's reference pixel to its picture's corner: pixelX 200 with hotSpotX 30
    // gives 170.
    args.x = figure.pixelX - figure.hotSpotX;
    args.y = figure.pixelY - figure.hotSpotY;
    args.count = 12;
    args.colourFlags = 32;
    args.motion = 4;
    args.spread = 1;
    args.spriteDirection = 2;
    args.pathSet = 0;
    args.frameMode = 1;
    args.fadeMode = 4;
    args.repeats = 4;
    args.sizeIndex = 1;
    args.serial = -1;
    if (world::ParticleBurst* burst = world::spawnParticleBurst(args)) burst->moveFigureTo(figure.tileX, figure.tileY + 1);
}

void SpellServices::notifyPanel(int kind, int side, int32_t id) { net::playServices().notifyPanel(kind, side, id); }

void SpellServices::announceNoArmyRoom() {
    audio::clearAttackMarker();
    audio::announce(kNoArmyRoomAnnouncement);
}

}  // namespace spells
