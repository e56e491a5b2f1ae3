#pragma once
// The computer players of one game on one machine: one player per side the computer plays
// (sides 0-5) and one for the neutral side (6), made on the host only. The set runs one
// player's turn at a time in round-robin order, collects the damage sides do to each other for
// the players' grudges, and keeps the combat value of every unit and building type, which the
// players share.
//
// Lifetime: the game lifecycle makes a set for each new world (`createComputerPlayers`, then the
// personalities) and frees it at the world's end; the network layer rebuilds it when this
// machine becomes the host, and adds a player when a side passes to the computer. The set of
// the running game is installed in one slot (`computerPlayerSet`); tests of several machines in
// one process swap it with the machine.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_settings.h"

namespace ai {

class ComputerPlayer;

constexpr int kComputerSlots = 7;  // sides 0-5 and the neutral side
constexpr int kNeutralSlot = 6;
constexpr int kUnitValueRows = 280;
constexpr int kBuildingValueRows = 330;
constexpr int kOutsideTypeValue = 200;  // the value of a type index outside the tables
constexpr int kDistanceTableSize = 100;
constexpr int kSchedulePhases = 4;
constexpr int kRunningScreenState = 2;  // the game screen state from which turns run
constexpr int kPersonalityNameBytes = 32;

// The integer part of sqrt(a*a + b*b): read from the 100 x 100 table for offsets 0-99 and
// computed for larger ones (either sign).
int tableDistance(int a, int b);

// The combat values of the unit type rows that exist (ordinary and hero rows, at most 280) and
// of the building types (at most 330), from the type tables as they stand when built.
class TypeValueTables {
public:
    void build();
    void clear();
    bool built() const { return built_; }
    int32_t unitTypeValue(int index) const;
    int32_t buildingTypeValue(int index) const;

private:
    std::vector<int32_t> units_;
    std::vector<int32_t> buildings_;
    bool built_ = false;
};

// The value of a unit type record and of a building type record (combat stats as the records
// hold them), 32-bit.
struct UnitValueInputs {
    int16_t damage = 0, hitPoints = 0, range = 0, combat = 0, speed = 0;
};
int32_t unitValueOf(const UnitValueInputs& in);
struct BuildingValueInputs {
    int16_t combat = 0, second = 0, hitPoints = 0, damage = 0;
};
int32_t buildingValueOf(const BuildingValueInputs& in);

class ComputerPlayerSet {
public:
    ComputerPlayerSet();
    ~ComputerPlayerSet();
    ComputerPlayerSet(const ComputerPlayerSet&) = delete;
    ComputerPlayerSet& operator=(const ComputerPlayerSet&) = delete;

    // Builds the value tables when not built, empties the slots and, on the host, makes the
    // players of the active computer sides and the neutral side's.
    void createComputerPlayers();
    // Frees every player (the neutral side's too), the six settings records and the value tables.
    void destroyComputerPlayers();
    // A side that passed to the computer during play: false when its computer flag is clear or
    // the player could not be made; true (nothing changed) when it already has one.
    bool createComputerPlayer(int side);
    // The personality names of slots 0-5 (as the game set-up holds them: a fixed field each,
    // not necessarily terminated) applied to the players of those slots.
    void applyAiPersonalities(const std::array<const char*, 6>& names, size_t fieldSize = kPersonalityNameBytes);
    // Stores the path (empty: the defaults) in the player, loads its slot's settings and
    // re-applies the weights and the production order.
    void applyPersonality(ComputerPlayer& player, const std::string& path);

    // One scheduling step (the game tick calls it on every tenth tick while the set exists).
    void runComputerPlayers(int gameScreenState);
    // Damage done to a side by another: the damaged side's player holds it against the attacker.
    void noteDamageFromSide(int damagedSide, int damage, int attackerSide);

    int32_t unitTypeValue(int index) const { return values_.unitTypeValue(index); }
    int32_t buildingTypeValue(int index) const { return values_.buildingTypeValue(index); }
    const TypeValueTables& values() const { return values_; }

    ComputerPlayer* player(int slot) const;
    bool anyPlayers() const;
    AiSettingsStore& settingsStore() { return settings_; }
    int nextSlot() const { return nextSlot_; }
    int phase() const { return phase_; }
    // Set while a turn runs: a nested turn returns at once.
    bool turnGuard = false;
    // The game time of the last new home site any player picked, once one was picked.
    bool homePicked = false;
    int32_t lastHomePick = 0;
    // Runs on phase 0 of a step: the threat map of all sides (the default rebuilds the world's).
    std::function<void()> updateThreatMap;
    // Makes a player (tests make a failing one); the default makes the variant of the race.
    std::function<std::unique_ptr<ComputerPlayer>(int race, int side)> makePlayer;

private:
    std::unique_ptr<ComputerPlayer> newPlayer(int race, int side);

    std::array<std::unique_ptr<ComputerPlayer>, kComputerSlots> players_;
    int nextSlot_ = 0;
    int phase_ = 0;
    TypeValueTables values_;
    AiSettingsStore settings_;
    // The set-up's personality names of slots 0-5, for sides handed over later.
    std::array<std::string, 6> personalityNames_;
};

// The set of the running game on this machine (null: none).
ComputerPlayerSet* computerPlayerSet();
// Installs a set as the running game's; answers the one it replaces.
std::unique_ptr<ComputerPlayerSet> exchangeComputerPlayerSet(std::unique_ptr<ComputerPlayerSet> set);

// The threat map of every side from the figures of the current world (at most every 3000 ms).
void updateWorldThreatMap();

// What the game's hooks call: a new world's players with their personalities (the names of
// the set-up's six slots), the end of a world, a side handed over, the rebuild on a new host.
void createGameComputerPlayers(const std::array<const char*, 6>& names);
void freeGameComputerPlayers();
void handOverSideToComputer(int side);
void rebuildGameComputerPlayers();

}  // namespace ai
