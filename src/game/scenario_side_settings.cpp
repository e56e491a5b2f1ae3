/*
 * Keeps one settings record per player side in a table private to this file and converts single
 * records to and from their 42-byte form. The codec does not touch the table: a caller reads a
 * record and then stores it with the setter, or fetches one and writes it. Records go in and out
 * by value, so changing a fetched record has no effect until it is set again.
 */
#include "game/scenario_side_settings.h"

namespace game {

namespace {
ScenarioSideSettings table[kScenarioSideSettingsCount];
bool validSide(int side) { return side >= 0 && side < kScenarioSideSettingsCount; }
}  // namespace

// Five 16-bit words and the 32-byte name make the 42 bytes; the reader takes them in the same
// order.
void writeScenarioSideSettings(platform::ByteWriter& out, const ScenarioSideSettings& s) {
    out.i16(s.heroRace);
    out.i16(s.reserved1);
    out.i16(s.heroLevel);
    out.i16(s.reserved2);
    out.i16(s.heroClass);
    out.text(s.aiFile, kSideSettingsFileBytes);  // cut to fit, zeros after
}

bool readScenarioSideSettings(platform::ByteReader& in, ScenarioSideSettings& settings) {
    if (in.remaining() < static_cast<size_t>(kScenarioSideSettingsBytes)) return false;
    ScenarioSideSettings s;
    s.heroRace = in.i16();
    s.reserved1 = in.i16();
    s.heroLevel = in.i16();
    s.reserved2 = in.i16();
    s.heroClass = in.i16();
    in.text(s.aiFile, kSideSettingsFileBytes);
    if (!in.ok()) return false;
    settings = s;
    return true;
}

void setScenarioSideSettings(int side, const ScenarioSideSettings& settings) {
    if (validSide(side)) table[side] = settings;
}

ScenarioSideSettings getScenarioSideSettings(int side) { return validSide(side) ? table[side] : ScenarioSideSettings{}; }

// Differs from a default-constructed record, which has 0 for the level and the second reserved
// word; both are -1 here.
ScenarioSideSettings newScenarioSideSettings() {
    ScenarioSideSettings s;
    s.heroRace = -1;
    s.heroLevel = -1;
    s.reserved2 = -1;
    s.heroClass = -1;
    return s;
}

void resetScenarioSideSettings() {
    for (ScenarioSideSettings& s : table) s = ScenarioSideSettings{};
}

}  // namespace game
