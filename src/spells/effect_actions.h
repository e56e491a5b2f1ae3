#pragma once
// Carrying out the effect command (game command 503) on the host and on every machine.
//
// The request form goes to the host: `resolveEffectTargets` searches the targets around the
// caster, runs the action's host step (every roll, every per-target result, every creation) and
// sends the resolved form to all machines with local execution. Every machine, the host
// included, applies the resolved form (`applyResolvedEffect`): the action's apply step and the
// common steps (visuals, timed effects, tint, light and sound), drawing no dice at all.
//
// What a receiver takes (`applyEffectCommand`): a payload the codec refuses (counts, sides,
// action), a tint outside the sprite palettes, a request for a side its sender does not control
// and a resolved form from anyone but the host are dropped.
#include <cstdint>

#include "spells/effect_command.h"

namespace world {
class FigureMap;
class GameObject;
}  // namespace world

namespace spells {

// Actions the command's senders use by name.
enum EffectAction : int16_t {
    kEffectPlain = 0,
    kEffectManaDrain = 1,
    kEffectHeal = 2,
    kEffectCure = 3,
    kEffectDaylight = 4,
    kEffectRaiseDead = 5,
    kEffectSummon = 6,
    kEffectCreateBuilding = 7,
    kEffectTimedState = 12,
    kEffectStatus = 13,
    kEffectHidden = 14,
    kEffectMissiles = 16,
    kEffectExperience = 17,
    kEffectTeleport = 18,
    kEffectAreaDamage = 19,
    kEffectHealAndCure = 20,
    kEffectRaiseFromCorpses = 21,
    kEffectBehaviour = 22,
    kEffectSlay = 23,
    kEffectIllusion = 24,
    kEffectPolymorph = 25,
    kEffectMorph = 26,
    kEffectSacrifice = 27,
    kEffectHarvestRemains = 28,
    kEffectClearEffects = 29,
    kEffectManaFlow = 30,
    kEffectStatChange = 31,
    kEffectSideUpgrade = 32,
    kEffectHarvestDebris = 33,
    kEffectPlague = 34,
    kEffectScatterMissiles = 35,
    kEffectDrainStock = 36,
    kEffectTransform = 37,
    kEffectWither = 38,
    kEffectRaiseAllRemains = 39,
    kEffectFreeze = 40,
    kEffectDeath = 41,
    kEffectTransformSheep = 44,
    kEffectFortify = 45,
    kEffectFortifyStrong = 46,
    kEffectSacrificeOwn = 47,
    kEffectTimedOnly = 100,
};

// The sprite palettes a tint may name: -1 (none) to 7.
constexpr int kEffectTintMax = 7;

// The 503 handler of every machine.
void applyEffectCommand(const uint8_t* payload, uint32_t length, int32_t sender);
void registerEffectCommandHandler();

// The host's half: the target search, the action's host step and the resend to all. False when
// the command is dropped (nothing is sent).
bool resolveEffectTargets(EffectCommand command);

// The target search around the caster's figure tile (cx, cy) over the rows of the figure map
// within the radius (clamped to the map's rows), in row order, at most 24 targets. Fills
// `targetCount` and the target arrays.
void searchEffectTargets(EffectCommand& command, const world::GameObject& caster, int cx, int cy,
                         const world::FigureMap& figures, int mapHeight);

// Applies a resolved command to this machine's world. `now` is the game time.
void applyResolvedEffect(const EffectCommand& command);

// The per-target death flag of action 41: target i's flag lies at value i + 1, so the last
// target's flag is the first word after the values (targetX[0]).
int16_t deathFlag(const EffectCommand& command, int target);
void setDeathFlag(EffectCommand& command, int target, int16_t flag);

// Whether a tile lies on the running map.
bool tileOnMap(int x, int y);

}  // namespace spells
