#pragma once
// The local player's hero: its spoken lines (casting a spell, short of mana) and its heartbeat,
// which beats faster and louder the more it is wounded.
#include <cstdint>

#include "world/figures/figure_map_sounds.h"

namespace audio {

// What the hero sounds read of the local player's hero.
struct LocalHeroState {
    bool alive = false;  // it exists with hit points above 0
    int side = 0;
    int health = 0;
    int maxHealth = 0;
    int tileX = 0;
};
using LocalHeroReader = LocalHeroState (*)();
// Null: the running world's living hero of the local side.
void setLocalHeroReader(LocalHeroReader reader);

constexpr int kHeroVoicePriority = 140;
constexpr int kHeartbeatPriority = 140;

// 0: the hero's "Spell" line (variant 3 when a d100 of this machine's generator is above 90, 2
// above 50, else 1); 1: its "Mana" line. Panned by the hero's column, at the overall volume.
void playHeroVoice(int which);

// The 10 heartbeat steps of a hero of maximum health `maxHealth`: step i has the threshold
// (maxHealth / 11) x (i + 1), volume 125 - 10i, interval 300 + 70i ms, fast below step 5.
void buildHeartbeatSteps(world::HeartbeatState& state, int maxHealth);
// Once per frame (with the HeroHeartbeat preference on): beats while the hero is wounded below a
// step's threshold, once per the step's interval; after 5 s of steady health each beat is 5
// quieter until it would fall silent, when the beating stops. The hero dead or gone: the voice is
// stopped and released.
void updateHeroHeartbeat();
// Stores the health the heartbeat compares with (a new map starts with 30000); true.
bool setHeartbeatHealth(int health);

}  // namespace audio
