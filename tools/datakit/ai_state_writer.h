#pragma once
// The computer players' state of a saved game as bytes: for each player a "SAIH" head (tag and a
// zero word, no length) and its record, then "SAIE". The option tables are written with every
// entry zero but for the times (last order 0, interval -1), as the tables of a race without
// dependency rows stand. Values are written as given (no checks), so tests and seeds can carry
// damaged sequences; and the fuzz seeds of the reader.
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

struct AiStateRosterEntry {
    int16_t id = -1;
    uint32_t code = 0;
    int16_t groupSlot = -1;
};

struct AiStateRequest {
    uint8_t kind = 1;
    int16_t executor = -1;
    uint32_t code = 0;
    uint8_t step = 0;
    uint8_t done = 0;
    int16_t values[4] = {-1, -1, -1, -1};
};

struct AiStatePlayer {
    int16_t side = 0;
    uint8_t counters[21] = {};
    std::vector<AiStateRosterEntry> roster;
    std::vector<AiStateRequest> requests;
    std::string personalityPath;
};

// The sequence for the players in order, with the option tables of the earlier revision
// (40/30/40 entries, research entries of 104 bytes) or the current one (36/36/46, 108 bytes).
std::vector<uint8_t> aiStateBytes(const std::vector<AiStatePlayer>& players, bool earlier);

// Seeds for ai_state_fuzz under <root>/ai_state_fuzz: the first byte's low bit selects the
// earlier revision, the rest is the sequence.
void aiStateSeeds(const std::string& root, bool& ok);

}  // namespace datakit
