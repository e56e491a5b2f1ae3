// The setup room's handlers: random messages, from any machine or none, into the rooms of a host
// and its guests, with everything the rooms send delivered in turn. No message may crash a room or
// leave a value outside the range the screens and the game start index with.
//
// Input: byte 0: bits 0-1 the number of machines less 2 (2-5), bit 2 a one-player room, bit 3 the
// earlier revision, bit 4 every machine seated at the seat of its slot, bit 5 the rooms run the
// sequences their messages start (joining and leaving, the scenario and its file, the launch), with
// no session, no screens and no pauses, and received scenario files written only into the target's
// own temporary folder, bit 6 machine 0 waits for the hero of seat 1 (a hero view asked for with
// time stamp 0), so that hero answers (3035) reach the view's checks and, with bit 5, the view;
// bit 7 the rest of the input is not messages but games the host search reports to the list of
// found games: records of an event byte (even: found, odd: counts changed), 32 name bytes, the
// 16-byte host and the player and maximum counts (two u16). Otherwise records: receiver,
// sender (a machine, or any player id above the machines), code (an index into the room's codes),
// length (255: the code's table length) and that many payload bytes (zeros past the end).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <algorithm>

#include <string>

#include "core/revision.h"
#include "frontend/connection_screen.h"
#include "frontend/room_dialogs.h"
#include "frontend/room_screens.h"
#include "frontend/setup_room.h"
#include "frontend/setup_room_fixture.h"
#include "frontend/setup_room_join.h"
#include "frontend/setup_room_wiring.h"
#include "net/command_table.h"
#include "platform/files.h"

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
    // Only a hero the view can show is ever taken.
    require(room.heroSummary == frontend::HeroSummary{} || frontend::heroSummaryValid(room.heroSummary));
    require(terminated(room.heroSummary.name, sizeof room.heroSummary.name));
}

// The sequences' links outside the room: nothing answers, nothing waits, nothing opens.
class QuietSession : public frontend::RoomSession {
public:
    void setLocalPlayerName(const char*) override {}
    bool hostSession(const char*, int) override { return false; }
    bool joinSession(const platform::PeerIdentity&) override { return false; }
    void pump() override {}
    uint32_t nowMs() override { return now += 1000; }
    void sleepMs(uint32_t) override {}
    void requestClose() override {}
    void resetTransport() override {}
    void stopHostEnumeration() override {}
    std::string hostAddressText() override { return {}; }
    void playClick() override {}
    uint32_t now = 0;
};
class QuietScreens : public frontend::RoomScreens {
public:
    void openTournamentHero(int) override {}
    void openMainMenu() override {}
};

// The target's own folder for received scenario files, made once.
const std::string& receivedFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/setup_room_fuzz_XXXXXX";
        const char* made = mkdtemp(pattern);
        require(made != nullptr);
        return std::string(made);
    }();
    return folder;
}

void runSequences(roomtest::RoomNetwork& network) {
    for (int machine = 0; machine < network.count(); ++machine) {
        frontend::SetupRoom& room = network.room(machine);
        room.services.flow = [&room](frontend::RoomFlow flow, int32_t number) { frontend::runRoomFlow(room, flow, number); };
        room.services.findScenario = [](const char*) { return std::string(); };
        room.services.scenarioWritePath = [machine](const char* fileName) {
            return receivedFolder() + "/" + std::to_string(machine) + "-" + fileName;
        };
    }
}

}  // namespace

// The found games as the search reports them: the list keeps at most its 19 games, each name
// terminated within its field.
static void feedFoundGames(const uint8_t* data, size_t size) {
    constexpr size_t kRecord = 1 + 32 + sizeof(platform::PeerIdentity) + 4;
    frontend::openGameList();  // the list starts empty
    for (size_t at = 0; at + kRecord <= size; at += kRecord) {
        net::FoundSessionInfo info;
        std::memcpy(info.sessionName, data + at + 1, sizeof info.sessionName);
        std::memcpy(&info.instance, data + at + 33, sizeof info.instance);
        const size_t counts = at + 33 + sizeof info.instance;
        info.currentPlayers = static_cast<uint16_t>(data[counts] | data[counts + 1] << 8);
        info.maxPlayers = static_cast<uint16_t>(data[counts + 2] | data[counts + 3] << 8);
        frontend::onGameFound(info, data[at] & 1);
        const int count = frontend::foundGameCount();
        if (count < 0 || count > 19) std::abort();
        for (int i = 0; i < count; ++i) {
            const frontend::FoundGame* game = frontend::foundGame(i);
            if (!game || std::memchr(game->name, 0, sizeof game->name) == nullptr) std::abort();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t flags = data[0];
    if (flags & 128) {
        feedFoundGames(data + 1, size - 1);
        return 0;
    }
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
    static QuietSession session;
    static QuietScreens screens;
    frontend::installRoomSession(&session);
    frontend::installRoomScreens(&screens);
    if (flags & 32) runSequences(network);
    if (flags & 64) {
        frontend::SetupRoom& asker = network.room(0);
        asker.heroViewRequested = 1;
        asker.heroViewSeat = 1;
        asker.heroViewTime = 0;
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
    frontend::closeRoomDialogs();
    core::setRevision(core::RevisionId::Current);
    return 0;
}
