#pragma once
// The scenario's trigger table: up to 128 triggers, each with one condition, up to four actions,
// a count of firings with a maximum, a name, an area and a set of required switches. The records
// here are also the file layout of a scenario's trigger chunk (128 records, 153,088 bytes) and of
// an editor event template (one record); the runtime that evaluates and fires them is its own.
//
// In-use triggers are kept packed at the front: every pass runs over indexes 0 to count-1.
#include <cstdint>

#include "platform/byte_io.h"

namespace campaign {

constexpr int kTriggerCount = 128;
constexpr int kTriggerActionSlots = 4;
constexpr int kTriggerNameBytes = 21;
constexpr int kTriggerActionTextBytes = 260;
constexpr int kTriggerActionBytes = 284;
constexpr int kTriggerBytes = 1196;
constexpr int kTriggerTableBytes = kTriggerBytes * kTriggerCount;  // 153,088
// The code of the standard victory trigger that the game start appends.
constexpr int32_t kVictoryTriggerCode = -10;
// The player field's value for every player.
constexpr uint16_t kEveryPlayer = 6;

struct TriggerAction {
    uint8_t inUse = 0;                          // 0
    int16_t targetKind = 0;                     // 2: 0 all; 1, 3 the one player; 2, 4 all but that one
    int16_t player = 0;                         // 4
    uint16_t type = 0;                          // 6: the action kind 0-34
    int16_t amount = 0;                         // 8
    int16_t value2 = 0;                         // 10: radius, sound source, minutes or player
    int32_t parameter = 0;                      // 12
    char text[kTriggerActionTextBytes] = {};    // 16, zero-terminated
    int32_t pointX = 0;                         // 276
    int32_t pointY = 0;                         // 280
    bool operator==(const TriggerAction&) const = default;
};

struct Trigger {
    uint16_t player = 0;         // 0: 0-5, or 6 every player
    uint16_t condition = 0;      // 2: the condition type 0-41; 0 a timed trigger
    int16_t value = 0;           // 4: compared with; a timed trigger's interval in seconds
    int32_t parameter = 0;       // 8
    uint16_t requiredSwitches = 0;  // 12: bit n: switch n must be on
    int16_t areaSize = 1;        // 14
    TriggerAction actions[kTriggerActionSlots];  // 16
    int32_t code = 0;            // 1152: the template's code; -10 the standard victory trigger
    int16_t firedCount = 0;      // 1156
    int16_t maximum = 0;         // 1158: 0 no limit
    uint8_t conditional = 0;     // 1160
    char name[kTriggerNameBytes] = {};  // 1161, zero-terminated
    int32_t time = 0;            // 1182: 16 bits on disk (saturated); 32 here so that long games go on
    int32_t areaX = 0;           // 1184
    int32_t areaY = 0;           // 1188
    uint8_t done = 0;            // 1192
    uint8_t inUse = 0;           // 1193
    bool operator==(const Trigger&) const = default;
};

// The 284 and 1196 bytes of the records; reserved bytes are written zero. The readers take the
// bytes as they stand, texts cut at their first zero and always terminated; false (nothing
// taken) when fewer bytes are left.
void writeTriggerAction(platform::ByteWriter& out, const TriggerAction& action);
bool readTriggerAction(platform::ByteReader& in, TriggerAction& action);
void writeTrigger(platform::ByteWriter& out, const Trigger& trigger);
bool readTrigger(platform::ByteReader& in, Trigger& trigger);

// The first 16 bytes of a trigger as the game makes them: player 6, condition 10, value 0,
// parameter 0, no required switches, area size 1.
void setDefaultTriggerHeader(Trigger& trigger);

struct TriggerTable {
    Trigger triggers[kTriggerCount];
    int16_t count = 0;
};
// The table of the scenario in play (one store; tests swap it per machine).
TriggerTable& triggerTable();

// The whole table, 153,088 bytes, and back (false, nothing taken, when fewer bytes are left).
// Reading sets the count as `packTriggers` does.
void writeTriggerTable(platform::ByteWriter& out, const TriggerTable& table);
bool readTriggerTable(platform::ByteReader& in, TriggerTable& table);
// Moves the in-use triggers to the front in their order, clears the rest and sets the count to
// the number in use.
void packTriggers(TriggerTable& table);
// Every trigger cleared, count 0.
void clearTriggerTable(TriggerTable& table);

}  // namespace campaign
