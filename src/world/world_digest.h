#pragma once
// A 64-bit digest of the world state that every machine of a network game must agree on; two
// machines whose digests differ have drifted apart.
//
// What it covers, for each of the 14000 registered ids in order:
//   - the id's state: free (never handed out), alive (its object is in the world and not dead),
//     dead (handed out, but the object is gone or has died);
//   - for an alive object: its kind, side, code (the figure's four-letter code) and tile, and its
//     holder: the building that garrisons it or the unit that carries it (-1 for none), with the
//     object's own inside flag;
//   - for a unit also its level and experience (they change only through commands every machine
//     runs);
//   - for a building also its player, whether it is under construction, its upgrade count and its
//     garrison (count and the ids in order).
//
// What it leaves out: everything a machine advances on its own clock or for its own view, which
// differs between machines between two commands even when they agree: hit points (every machine
// regenerates its units on its own side ticks, while the host's hit-point commands set them),
// poison and disease timers and states, aura timers, mana, animation and figure pixels, the
// action state of a unit's orders (only the controlling machine runs them), tick times, the
// registration times of ids, selections, and every per-machine dice.
//
// The parts can be chosen: without `kDigestTiles` the digest covers only what travels
// guaranteed (a move step does not: a machine that lost one shows the unit where it stood until
// the next arrives); `kDigestVitals` adds hit points (units and buildings), maximum hit points
// and the unit's condition state (status, countdown, block, poison, disease, aura timer), for
// machines that share one clock, as the machines of one test process do; `kDigestSides` adds the
// per-side game values that commands keep alike on every machine (below).
//
// The per-side game values, for each side 0-6 in order: the four resource stocks, the out byte,
// the player header's active byte and player type, the computer-side flag, the four unit types
// the side has chosen (research "PQKN"), and the side hero
// record's stored bytes but its spell value, value 396, unit code and hero type code (a new game's
// hero gets them on its controlling machine only and no command carries them; nothing reads the
// first two, the hero type is the hero unit's code and the unit code picks a voice), the side's hero
// unit id and whether that unit is still there; then the world's item bookkeeping: the count of item piles made and,
// for each unique item number, its holder, whether that is a pile, and its slot. They live outside the world, in the game set-up and the rules, so the
// digest reads the installed machine's values (the world given must be the installed one).
#include <cstdint>

namespace world {

class WorldState;

// Parts added to the id states and objects, which every digest covers.
enum DigestPart : uint32_t {
    kDigestTiles = 0x1,   // the objects' tiles
    kDigestVitals = 0x2,  // hit points and conditions
    kDigestSides = 0x4,   // the per-side game values
};
constexpr uint32_t kAgreedDigest = kDigestTiles;
constexpr uint32_t kFullDigest = kAgreedDigest | kDigestVitals | kDigestSides;

// The id states of the digest.
enum class IdState : uint8_t { Free = 0, Alive = 1, Dead = 2 };
IdState idState(WorldState& world, int32_t id);

uint64_t worldDigest(WorldState& world, uint32_t parts = kAgreedDigest);

}  // namespace world
