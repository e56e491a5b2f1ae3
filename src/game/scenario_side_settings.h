#pragma once
// The scenario editor's table of side settings: the editor edits it, the scenario writer stores
// it, and the scenario reader fills it only in the editor (a game's read leaves it alone).
//
// A side's settings record (42 bytes a side, sides 0-5, stored back to back in a scenario's
// "SAIH" chunk): the hero's race (-1: the side's race), level (below 1: chosen at the start) and
// class (0-31, -1 random), and the computer player's settings file.
#include <cstdint>

#include "platform/byte_io.h"

namespace game {

constexpr int kScenarioSideSettingsBytes = 42;
constexpr int kScenarioSideSettingsCount = 6;
constexpr int kSideSettingsFileBytes = 32;

struct ScenarioSideSettings {
    int16_t heroRace = -1;
    int16_t reserved1 = 0;
    int16_t heroLevel = 0;
    int16_t reserved2 = 0;
    int16_t heroClass = -1;
    char aiFile[kSideSettingsFileBytes] = {};  // always terminated
    bool operator==(const ScenarioSideSettings&) const = default;
};

void writeScenarioSideSettings(platform::ByteWriter& out, const ScenarioSideSettings& settings);
// Reads 42 bytes (false when fewer are left; nothing is taken then); the file name is cut to
// its field and terminated.
bool readScenarioSideSettings(platform::ByteReader& in, ScenarioSideSettings& settings);

// The editor's record of a side 0-5; other sides are ignored (set) or answered with the defaults.
void setScenarioSideSettings(int side, const ScenarioSideSettings& settings);
ScenarioSideSettings getScenarioSideSettings(int side);
void resetScenarioSideSettings();
// The record a new scenario gives every side: race, level and class left to the game, the
// second reserved word -1, no computer player settings file.
ScenarioSideSettings newScenarioSideSettings();

}  // namespace game
