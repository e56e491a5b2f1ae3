#pragma once
// Choosing the room's scenario and bringing its file to every machine.
//
// The host highlights a line of the scenario list (3022); every machine looks for that file and
// answers whether its copy has the announced checksum (3023). When all have it the host confirms
// at once, otherwise its Confirm button appears. A confirmed choice (3015) is taken by every
// machine: one that lacks the file or holds another version is asked whether to download it; the
// host waits until every machine has answered (3018 asks for the file, 3019 does not), sends the
// file in pieces of up to 1002 bytes (3021) to those that asked, and then tells all to apply the
// scenario (3020). A joiner (3016) asks for the file on its own (3024) and applies it itself.
//
// A received file is written only into the scenario folder, under the room's scenario name when
// that is a bare file name of at most 35 characters before ".SCN". It goes to a temporary file
// first and replaces the target only when every piece arrived, the words of the file XOR to zero
// and its header carries the announced checksum.
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/setup_room.h"

namespace frontend {

constexpr int kScenarioFileNameChars = 35;  // before ".SCN"
constexpr uint32_t kMostScenarioPieces = 65535;
constexpr int kLocalPiecePauseMs = 5;  // after each piece on service kind 2
constexpr int kPiecePauseMs = 20;      // after each piece otherwise
constexpr int kLocalServiceKind = 2;

// The value handed to the scenario list's filter for a player-count filter (0-3, 4 all) and a
// kind filter (0-4, 5 all).
uint16_t scenarioFilterValue(int32_t playerCountFilter, int32_t kindFilter);
// The filter buttons of the host: player count 0, 1, 2, 3, back to 0; kind 0 to 5, back to 0.
// Each refills the list.
void cyclePlayerCountFilter(SetupRoom& room);
void cycleKindFilter(SetupRoom& room);
// Rebuilds the program's scenario list with the room's filters and tells the screens.
void refillScenarioList(SetupRoom& room);

// Whether a name is the random map's ("Random" or its game text).
bool isRandomMapName(const char* name);
// The file name a received scenario is written under: the name and ".SCN" when the name is bare
// and at most 35 characters long; empty otherwise.
std::string receivedScenarioFileName(const char* name);
// The number of pieces a file of that size goes in (the last holds the rest and may be empty);
// 0 when it needs more than 65535.
uint32_t scenarioPieceCount(uint64_t fileBytes);
// Whether received bytes make a sound scenario file with that checksum: the words of the file
// (restored first when protected) XOR to zero and its header carries the checksum.
bool receivedScenarioSound(const std::vector<uint8_t>& bytes, int32_t checksum);

// The host: a line of the list is highlighted (its text, or the random map's name).
void highlightScenario(SetupRoom& room, const char* lineText, int32_t line);
// The host's Confirm button: the highlighted scenario becomes the room's.
void confirmHighlightedScenario(SetupRoom& room);
// The host: the checksum of a scenario by name, taking the room's player count and scenario
// options from its header; -1 for the random map or a scenario not found.
int32_t roomScenarioChecksum(SetupRoom& room, const char* name);

// A guest's answer to the download question.
void answerScenarioQuestion(SetupRoom& room, bool download);

// The steps the room's messages start (RoomFlow values of this sequence).
void confirmRoomScenario(SetupRoom& room, const RoomScenarioInfo& info, bool roomKnown);
void takeRoomScenario(SetupRoom& room, const RoomScenarioInfo& info);
void sendScenarioToRequesters(SetupRoom& room);
void sendScenarioToOne(SetupRoom& room, int slot);
bool writeReceivedScenario(SetupRoom& room);
void applyRoomScenario(SetupRoom& room, bool roomKnown);

// Runs a flow of this sequence; false for flows of other sequences.
bool runTransferFlow(SetupRoom& room, RoomFlow flow, int32_t number);

}  // namespace frontend
