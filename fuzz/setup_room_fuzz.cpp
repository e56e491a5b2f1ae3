// The setup room's handlers: random messages, from any machine or none, into the rooms of a host
// and its guests, with everything the rooms send delivered in turn. No message may crash a room or
// leave a value outside the range the screens and the game start index with.
//
// Input: byte 0: bits 0-1 the number of machines less 2 (2-5), bit 2 a one-player room, bit 3 the
// earlier revision, bit 4 every machine seated at the seat of its slot. Then records: receiver,
// sender (a machine, or any player id above the machines), code (an index into the room's codes),
// length (255: the code's table length) and that many payload bytes (zeros past the end).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <algorithm>

#include "core/revision.h"
#include "frontend/setup_room.h"
#include "frontend/setup_room_fixture.h"
#include "net/command_table.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

bool terminated(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

void checkRoom(const frontend::SetupRoom& room) {
    require(room.localSeat >= -1 && room.localSeat < frontend::kRoomSeats);
    require(room.busyCounter >= 0);
    require(room.joinQueueCount >= 0 && room.joinQueueCount <= frontend::kJoinQueueSize);
    for (int seat = 0; seat < frontend::kRoomSeats; ++seat) {
        const frontend::SetupSeat& s = room.seats[seat];
        require(room.kinds[seat] >= 0 && room.kinds[seat] <= 3);
        require(room.computerLevels[seat] >= 0 && room.computerLevels[seat] <= frontend::kTopComputerLevel);
        require(s.colour >= 0 && s.colour <= 5 && s.team >= 0 && s.team <= 4 && s.handicap >= 0 && s.handicap <= 4);
        require(s.race >= 0 && s.race <= frontend::randomRace());
        require(s.netSlot >= -1 && s.netSlot < frontend::kRoomSlots);
        require(terminated(s.name, sizeof s.name));
        require(frontend::sideSettingsValid(room.sideSettings[seat]));
        require(room.raceRolls.races[seat] >= 0 && room.raceRolls.races[seat] < frontend::randomRace());
    }
    for (const auto& line : room.chat) require(terminated(line, sizeof line));
    require(terminated(room.scenarioName, sizeof room.scenarioName));
    require(room.options.fogOfWar >= 0 && room.options.fogOfWar <= 2);
    require(room.options.victoryCondition >= 0 && room.options.victoryCondition <= 12);
    require(room.options.buildLevel >= 0 && room.options.buildLevel <= 5);
    require(room.gameSpeed <= 4);
    require(frontend::randomMapValid(room.randomMap.mapSize, room.randomMap.terrainType, room.randomMap.temples,
                                     room.randomMap.critterLevel, room.randomMap.resourceLevel));
    require(room.advanced.tournamentModePoints >= 4 && room.advanced.tournamentModePoints <= 50);
    require(room.singlePlayer || !room.advanced.iAmTheGreatest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t flags = data[0];
    core::setRevision(flags & 8 ? core::RevisionId::Earlier : core::RevisionId::Current);
    roomtest::RoomNetwork network((flags & 3) + 2, (flags & 4) != 0);
    if (flags & 16) {
        for (int machine = 0; machine < network.count(); ++machine) {
            frontend::SetupRoom& room = network.room(machine);
            for (int seat = 0; seat < network.count(); ++seat) {
                room.kinds[seat] = static_cast<int32_t>(frontend::SeatKind::Human);
                room.seats[seat].netSlot = seat;
            }
            room.localSeat = machine;
            room.blocked = 0;
        }
    }
    const std::vector<uint16_t>& codes = frontend::setupRoomCodes();
    size_t at = 1;
    while (at + 4 <= size) {
        const int receiver = data[at] % network.count();
        const int32_t sender = data[at + 1] < network.count() ? roomtest::RoomNetwork::idOf(data[at + 1]) : data[at + 1];
        const uint16_t code = codes[data[at + 2] % codes.size()];
        uint32_t length = data[at + 3];
        at += 4;
        if (length == 255) {
            const auto entry = net::findCommandEntry(code);
            length = entry ? entry->length : 0;
        }
        frontend::RoomBytes payload(length, 0);
        const size_t take = std::min<size_t>(length, size - at);
        if (take) std::memcpy(payload.data(), data + at, take);
        at += take;
        network.deliver(receiver, code, payload, sender);
        network.pump();
        for (int machine = 0; machine < network.count(); ++machine) checkRoom(network.room(machine));
    }
    core::setRevision(core::RevisionId::Current);
    return 0;
}
