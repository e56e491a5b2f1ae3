// The room's scenario choice, the questions about it and the transfer of its file.
#include "frontend/setup_room_transfer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include "core/game_text.h"
#include "core/user_folders.h"
#include "frontend/room_screens.h"
#include "frontend/scenario_file.h"
#include "frontend/scenario_list.h"
#include "frontend/setup_room_join.h"
#include "game/game_setup.h"
#include "net/net_session.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "game/scenario_side_settings.h"

namespace frontend {
namespace {

constexpr int kRandomMapText = 287;
constexpr int kPlayerLeftText = 237;
constexpr int kPlayerJoinedText = 226;
constexpr int kTopBuildLevel = 5;
// cyclePlayerCountFilter wraps after 3, so the button never reaches 4, though scenarioFilterValue
// accepts it.
constexpr int kTopPlayerCountFilter = 3, kAllPlayerCounts = 4;
constexpr int kTopKindFilter = 5;
constexpr uint16_t kRandomMapComputerLevel = 2;
constexpr uint32_t kScenarioFolderKind = 1;
constexpr const char* kRandomMapWord = "Random";

// Pending download questions: the choice (3015) of a room this machine is in, or the room's
// scenario (3016) of a room it is joining.
constexpr uint8_t kPendingChoice = 1, kPendingJoin = 2;

template <size_t N>
void copyName(char (&out)[N], const char* text) {
    // At most N - 1 characters are taken, so out always ends in a zero; a null text clears it. The
    // whole tail is zeroed, not just one byte, so a shorter name leaves nothing of a longer
    // earlier one behind.
    const size_t length = text ? strnlen(text, N - 1) : 0;
    if (length) std::memcpy(out, text, length);
    std::memset(out + length, 0, N - length);
}

int sessionPlayers(const SetupRoom& room) {
    // The clamp keeps loops over the per-slot arrays in range. Without the service only this
    // machine counts.
    return room.services.sessionPlayerCount ? std::clamp(room.services.sessionPlayerCount(), 0, kRoomSlots) : 1;
}

void sendAll(SetupRoom& room, uint16_t code, const RoomBytes& payload) { room.sendAll(code, payload, true); }
void sendOwnSlot(SetupRoom& room, uint16_t code) {
    // A negative slot goes out as 0; cast directly to the unsigned field, -1 would become 65535.
    sendAll(room, code, SlotNumber{static_cast<uint16_t>(std::max(room.sessionSlotNow(), 0))}.encode());
}

// Sends a game text, "%s" standing for the player's name, as a chat line (nothing without it).
void sendNotice(SetupRoom& room, int textNumber) {
    if (core::gameText(textNumber)) sendAll(room, kChatCode, nameNotice(textNumber, room.localName));
}

const char* randomMapName() {
    // isRandomMapName accepts both the game text and the fallback word, so either result is
    // recognised here as the random map.
    const char* word = core::gameText(kRandomMapText);
    return word && *word ? word : kRandomMapWord;
}

// The file of a scenario by title in the scenario list, else by "<name>.SCN" in the list's files.
std::string findScenarioPath(const SetupRoom& room, const char* name) {
    // The random map has no file, so it yields an empty path and openScenario then fails without
    // touching the disk.
    if (!name || !*name || isRandomMapName(name)) return {};
    if (room.services.findScenario) return room.services.findScenario(name);
    const ScenarioList& list = scenarioList();
    int index = findScenarioByTitle(list, name);
    // A downloaded file is named after the room's scenario name, so this second lookup can find it
    // even when its title reads differently.
    if (index < 0) {
        const std::string fileName = receivedScenarioFileName(name);
        if (fileName.empty()) return {};
        index = list.findFileInList(fileName.c_str());
    }
    const char* path = index >= 0 ? list.fileListPath(index) : nullptr;
    return path ? path : std::string();
}

bool openScenario(const std::string& path, platform::File& file) {
    return !path.empty() && file.open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting);
}

bool readHeaderOf(const SetupRoom& room, const char* name, game::ScenarioHeader& header) {
    platform::File file;
    return openScenario(findScenarioPath(room, name), file) && readScenarioHeader(file, header);
}

// The count comes from a file, so it is tested before it can set the room's player count and bound
// the seat loops. Zero passes.
bool playerCountValid(int32_t count) { return count >= 0 && count <= kRoomSeats; }

// The scenario's options as the room keeps them: with IAmTheGreatest on, the preset over them.
game::GameOptions scenarioOptionsOf(const SetupRoom& room, game::GameOptions options) {
    // The options arrive by value, so the preset changes only this copy and never the header or
    // room options they came from.
    if (room.advanced.iAmTheGreatest) game::applyGreatestPreset(options);
    return options;
}

RoomScenarioInfo choiceInfo(const SetupRoom& room, int32_t checksum) {
    // The name and options are read from the room, so roomScenarioChecksum has to run first: it is
    // what puts the scenario's options, and with them the build level, into the room. A level of 7
    // is announced as 5, one of -2 as 0.
    RoomScenarioInfo info;
    copyName(info.name, room.scenarioName);
    info.buildLevel = static_cast<int16_t>(std::clamp<int>(room.scenarioOptions.buildLevel, 0, kTopBuildLevel));
    info.listLine = room.lastScenarioInfo.listLine;
    info.checksum = checksum;
    info.gameSpeed = room.gameSpeed;
    info.critterLevel = room.randomMap.critterLevel;
    info.temples = room.randomMap.temples;
    info.mapSize = room.randomMap.mapSize;
    info.resourceLevel = room.randomMap.resourceLevel;
    info.terrainType = room.randomMap.terrainType;
    return info;
}

void takeRandomMapSettings(SetupRoom& room, const RoomScenarioInfo& info) {
    // The values are matched by position, so their order must follow the member order of
    // randomMap. The last member is set to 0 instead of being taken from info.
    room.randomMap = {info.mapSize, info.terrainType, info.temples, info.critterLevel, info.resourceLevel, 0};
}

// The host's answer state of a new highlight or choice.
void resetAnswers(SetupRoom& room) {
    // Slots start as holding the scenario but not as having answered, so a 1 here does not yet
    // mean that an answer came in.
    std::fill(std::begin(room.slotHasHighlighted), std::end(room.slotHasHighlighted), 1);
    std::fill(std::begin(room.highlightAnswered), std::end(room.highlightAnswered), 0);
    std::fill(std::begin(room.slotAnswered), std::end(room.slotAnswered), 0);
    std::fill(std::begin(room.slotWantsFile), std::end(room.slotWantsFile), 0);
    // Clearing this lets sendScenarioToOne serve a slot again after a new choice.
    std::fill(std::begin(room.fileSentTo), std::end(room.fileSentTo), 0);
    room.someoneLacksScenario = 0;
    room.hasItCount = 0;
    room.scenarioApplied = 0;
}

void askQuestion(SetupRoom& room, ScenarioQuestion question, const RoomScenarioInfo& info, uint8_t pending) {
    // The question's state is stored before the screen is asked, because answerScenarioQuestion
    // ignores any answer while scenarioPending is 0.
    room.pendingScenarioInfo = info;
    room.scenarioPending = pending;
    roomScreens().askForScenario(room, question);
}

// Looks for the announced scenario; asks about it when it is missing or another version. True
// when this machine holds it (its header then read into header).
bool holdsAnnouncedScenario(SetupRoom& room, const RoomScenarioInfo& info, uint8_t pending, game::ScenarioHeader& header) {
    // The lookup uses the room's scenario name, not info.name, so callers must copy the announced
    // name into the room first.
    if (!readHeaderOf(room, room.scenarioName, header)) {
        askQuestion(room, ScenarioQuestion::Missing, info, pending);
        return false;
    }
    // The cast keeps the bits and only changes the sign, so a header checksum of 0xFFFFFFFE
    // matches an announced -2.
    if (static_cast<int32_t>(header.checksum) != info.checksum) {
        askQuestion(room, ScenarioQuestion::Different, info, pending);
        return false;
    }
    return true;
}

// The pieces of one file to the slots marked in addressees, in order, the session pumped and a
// pause after each. False when the file cannot be read or needs too many pieces.
bool sendPieces(SetupRoom& room, const bool (&addressees)[kRoomSlots]) {
    const std::string path = findScenarioPath(room, room.scenarioName);
    // The size is checked before the file is loaded, so one needing too many pieces is never read
    // into memory. The count is taken again from the bytes read, which refuses a file whose change
    // in size altered the number of pieces.
    const int64_t size = path.empty() ? -1 : platform::fileSize(path);
    const uint32_t pieces = size < 0 ? 0 : scenarioPieceCount(static_cast<uint64_t>(size));
    std::vector<uint8_t> bytes;
    if (pieces == 0 || !platform::readWholeFile(path, bytes) || scenarioPieceCount(bytes.size()) != pieces) return false;
    const int pause = room.services.serviceKind && room.services.serviceKind() == kLocalServiceKind ? kLocalPiecePauseMs
                                                                                                   : kPiecePauseMs;
    ScenarioChunk chunk;
    chunk.pieces = static_cast<uint16_t>(pieces);
    for (uint32_t index = 0; index < pieces; ++index) {
        // With 1002-byte pieces, a 2500-byte file gives starts 0, 1002 and 2004 and counts 1002,
        // 1002 and 496. A file of exactly 2004 bytes also gives three pieces, the last with count
        // 0, so start never passes the end and the subtraction cannot wrap.
        const size_t start = static_cast<size_t>(index) * kChunkDataBytes;
        const size_t count = std::min<size_t>(kChunkDataBytes, bytes.size() - start);
        chunk.index = static_cast<uint16_t>(index);
        // One chunk object is reused for every piece, so without this a short last piece would
        // carry bytes of the piece before it.
        chunk.data.fill(0);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(start), count, chunk.data.begin());
        chunk.validBytes = static_cast<uint16_t>(count);
        // Each piece goes to every addressee before the next one starts, so the receivers advance
        // together. The pauses add up per send: 100 pieces to 3 slots at 20 ms take at least 6
        // seconds.
        for (int slot = 0; slot < kRoomSlots; ++slot) {
            if (!addressees[slot]) continue;
            const int32_t id = room.services.playerIdBySlot ? room.services.playerIdBySlot(slot) : 0;
            // A slot without a player is skipped without a pause, and this does not make the
            // transfer count as failed.
            if (id == 0 || !room.services.send) continue;
            chunk.addressee = static_cast<uint16_t>(slot);
            room.services.send(id, kScenarioChunkCode, chunk.encode(), false);
            // Pumping may handle messages in the middle of a transfer and change the room, so the
            // loop relies on the bytes and addressees held outside it.
            if (room.services.pumpSession) room.services.pumpSession();
            if (room.services.pause) room.services.pause(pause);
        }
    }
    return true;
}

// 3022 on every machine: whether this machine holds the highlighted scenario.
void answerHighlight(SetupRoom& room) {
    const RoomScenarioInfo& info = room.lastScenarioInfo;
    copyName(room.scenarioName, info.name);
    room.scenarioApplied = 0;
    const uint16_t slot = static_cast<uint16_t>(std::max(room.sessionSlotNow(), 0));
    // Every machine can make the random map, so the answer is yes without a file lookup.
    if (isRandomMapName(info.name)) {
        takeRandomMapSettings(room, info);
        sendAll(room, kHasScenarioCode, ScenarioAnswer{slot, 1}.encode());
        return;
    }
    game::ScenarioHeader header;
    // The checksum is compared only after a successful read; a missing file and another version
    // both give the same answer, 0.
    const bool holds = readHeaderOf(room, room.scenarioName, header) && static_cast<int32_t>(header.checksum) == info.checksum;
    sendAll(room, kHasScenarioCode, ScenarioAnswer{slot, static_cast<uint16_t>(holds)}.encode());
    if (holds) sendOwnSlot(room, kBusyAnswerCode);
}

// The host once every 3023 is in: confirm at once when all hold the scenario.
void highlightAnswersIn(SetupRoom& room) {
    if (!room.host) return;
    // With a file missing somewhere, confirming would start downloads, so that step is left to the
    // host's button.
    if (room.someoneLacksScenario) {
        roomScreens().showConfirmButton(room, true);
        return;
    }
    confirmHighlightedScenario(room);
}

}  // namespace

// Filters -----------------------------------------------------------------------------------------

uint16_t scenarioFilterValue(int32_t playerCountFilter, int32_t kindFilter) {
    static constexpr uint16_t kByPlayers[] = {1537, 1538, 1540, 1544, 3584};
    // Player filter 2 with kind filter 3 gives 1540 | (16 << 3) = 1540 | 128 = 1668. A player
    // filter out of range falls back to 1536, and kind filter 5 adds no bit.
    uint16_t value = playerCountFilter >= 0 && playerCountFilter <= kAllPlayerCounts ? kByPlayers[playerCountFilter] : 1536;
    if (kindFilter >= 0 && kindFilter < kTopKindFilter) value = static_cast<uint16_t>(value | (16u << kindFilter));
    return value;
}

void refillScenarioList(SetupRoom& room) {
    // This is the shared list that findScenarioPath searches, so writeReceivedScenario has to
    // refill it before it applies a new file.
    buildScenarioList(scenarioList(), scenarioFilterValue(room.playerCountFilter, room.kindFilter));
    roomScreens().scenarioListChanged(room);
}

void cyclePlayerCountFilter(SetupRoom& room) {
    if (!room.host) return;
    room.playerCountFilter = room.playerCountFilter >= kTopPlayerCountFilter ? 0 : room.playerCountFilter + 1;
    refillScenarioList(room);
}

void cycleKindFilter(SetupRoom& room) {
    if (!room.host) return;
    // The step after 4 is 5, which adds no kind bit in scenarioFilterValue; the one after that is
    // 0.
    room.kindFilter = room.kindFilter >= kTopKindFilter ? 0 : room.kindFilter + 1;
    refillScenarioList(room);
}

// Names and files ---------------------------------------------------------------------------------

bool isRandomMapName(const char* name) {
    if (!name) return false;
    const char* word = core::gameText(kRandomMapText);
    return platform::equalsNoCase(name, kRandomMapWord) || (word && *word && platform::equalsNoCase(name, word));
}

std::string receivedScenarioFileName(const char* name) {
    // The name may come from the host's message. One that is not a bare file name gives an empty
    // result, and writeReceivedScenario then writes nothing.
    if (!name || !bareFileName(name)) return {};
    const size_t length = std::strlen(name);
    if (length == 0 || length > kScenarioFileNameChars) return {};
    return std::string(name) + ".SCN";
}

uint32_t scenarioPieceCount(uint64_t fileBytes) {
    // The added 1 gives the remainder its own piece: 0 to 1001 bytes take one piece, 1002 bytes
    // take two, the second empty. The limit keeps the count and every index within the 16-bit
    // fields of ScenarioChunk; the largest file that fits has 65,666,069 bytes.
    const uint64_t pieces = fileBytes / kChunkDataBytes + 1;
    return pieces > kMostScenarioPieces ? 0 : static_cast<uint32_t>(pieces);
}

bool receivedScenarioSound(const std::vector<uint8_t>& bytes, int32_t checksum) {
    // The restoring is done on a copy, so the caller still holds the bytes as they arrived and
    // writes those to disk.
    std::vector<uint8_t> plain = bytes;
    // The size test comes first, so a short file is not read or erased past its end. A protected
    // file loses its head and has every remaining byte inverted before the checks.
    if (plain.size() >= kProtectedHeadBytes && platform::ByteReader(plain.data(), 4).u32() == kProtectedScenarioTag) {
        plain.erase(plain.begin(), plain.begin() + kProtectedHeadBytes);
        for (uint8_t& byte : plain) byte = static_cast<uint8_t>(~byte);
    }
    // The XOR test finds damage within the file; the header comparison below also refuses an
    // intact file that is another version than the one announced.
    if (scenarioChecksum(plain.data(), plain.size()) != 0) return false;
    game::ScenarioHeader header;
    platform::ByteReader in(plain.data(), plain.size());
    return game::readScenarioHeaderBytes(in, header) && static_cast<int32_t>(header.checksum) == checksum;
}

// The host's choice --------------------------------------------------------------------------------

int32_t roomScenarioChecksum(SetupRoom& room, const char* name) {
    if (isRandomMapName(name)) {
        room.scenarioOptions = scenarioOptionsOf(room, room.options);
        room.playerCount = kRoomSeats;
        return -1;
    }
    game::ScenarioHeader header;
    // A count outside the room's seats is treated like a missing file. On this path the room keeps
    // its earlier player count and scenario options.
    if (!readHeaderOf(room, name, header) || !playerCountValid(header.playerCount)) return -1;
    room.playerCount = header.playerCount;
    room.scenarioOptions = scenarioOptionsOf(room, header.options);
    return static_cast<int32_t>(header.checksum);
}

void highlightScenario(SetupRoom& room, const char* lineText, int32_t line) {
    if (!room.host || !lineText) return;
    copyName(room.scenarioName, isRandomMapName(lineText) ? randomMapName() : lineText);
    const int32_t checksum = roomScenarioChecksum(room, room.scenarioName);
    // choiceInfo copies the line from lastScenarioInfo, so it must be stored before that call.
    room.lastScenarioInfo.listLine = line;
    RoomScenarioInfo info = choiceInfo(room, checksum);
    // A highlight carries no game speed; confirmHighlightedScenario sends the room's real one.
    info.gameSpeed = 0;
    // The old answers are cleared before the announcement goes out, so that no reply to it can be
    // wiped.
    resetAnswers(room);
    roomScreens().showConfirmButton(room, false);
    sendAll(room, kHighlightCode, info.encode());
}

void confirmHighlightedScenario(SetupRoom& room) {
    if (!room.host) return;
    // The header is read again here, so the choice announces the file as it is now and not as it
    // was when highlighted.
    const RoomScenarioInfo info = choiceInfo(room, roomScenarioChecksum(room, room.scenarioName));
    resetAnswers(room);
    roomScreens().showConfirmButton(room, false);
    sendAll(room, kScenarioChoiceCode, info.encode());
}

// Every machine's part -----------------------------------------------------------------------------

void confirmRoomScenario(SetupRoom& room, const RoomScenarioInfo& info, bool roomKnown) {
    // A new choice replaces everything tied to the last one: saved teams, an open download
    // question and the applied flag, which would otherwise make applyRoomScenario return at once.
    // roomKnown is true for a choice made while this machine is in the room and false while it is
    // joining.
    std::fill(std::begin(room.savedTeams), std::end(room.savedTeams), 0);
    room.teamsSaved = 0;
    room.idle = 0;
    room.scenarioPending = 0;
    room.scenarioApplied = 0;
    copyName(room.scenarioName, info.name);
    room.announcedBuildLevel = info.buildLevel;
    const bool preset = room.advanced.iAmTheGreatest != 0;
    if (isRandomMapName(info.name)) {
        copyName(room.scenarioName, randomMapName());
        takeRandomMapSettings(room, info);
        room.scenarioOptions = scenarioOptionsOf(room, room.options);
        room.playerCount = kRoomSeats;
        roomScreens().openRandomMapOptions(room, room.host != 0);
        if (roomKnown) {
            for (game::PlayerHeader& side : room.playerHeaders) side.aiLevel = 1;
            for (int seat = 0; seat < kRoomSeats; ++seat) {
                room.kinds[seat] = static_cast<int32_t>(SeatKind::Open);
                room.seats[seat] = SetupSeat{};
                // Taking the seat number as colour gives every seat a different one.
                room.seats[seat].colour = seat;
                room.seats[seat].race = randomRace();
                room.computerLevels[seat] = preset ? kRandomMapComputerLevel : 1;
            }
            game::GameOptions& options = room.options;
            // The random map has no header whose options would replace these, so locks left by an
            // earlier scenario would stay in force.
            options.fogOfWarLocked = options.hiddenMapLocked = options.handicappingLocked = 0;
            options.questsLocked = options.buildLevelLocked = options.armyPointsLocked = 0;
            std::fill(std::begin(options.optionSwitch), std::end(options.optionSwitch), 0);
        } else {
            sendAll(room, kNotBusyCode, {});
        }
        // This is the same -1 that roomScenarioChecksum gives the host for the random map. With no
        // file to wait for, it is applied at once.
        room.scenarioChecksum = -1;
        applyRoomScenario(room, roomKnown);
        return;
    }
    game::ScenarioHeader header;
    // When the file is missing or different the sequence stops here, and answerScenarioQuestion
    // carries it on.
    if (!holdsAnnouncedScenario(room, info, roomKnown ? kPendingChoice : kPendingJoin, header)) return;
    room.scenarioChecksum = static_cast<int32_t>(header.checksum);
    room.scenarioOptions = scenarioOptionsOf(room, header.options);
    // A machine in the room only reports that it is ready and waits for the host's word to apply,
    // so that all change together. A joiner has nobody to wait for and applies now.
    if (roomKnown) {
        roomScreens().showWaitBox(room, true);
        sendOwnSlot(room, kAnsweredCode);
        return;
    }
    applyRoomScenario(room, false);
}

void takeRoomScenario(SetupRoom& room, const RoomScenarioInfo& info) {
    if (!info.name[0]) {
        // The host has chosen nothing yet: there is no file to fetch; the joiner takes the room as
        // it stands and the host's first choice reaches it as it reaches everyone.
        announceJoined(room);
        return;
    }
    game::ScenarioHeader header;
    if (!isRandomMapName(info.name)) {
        copyName(room.scenarioName, info.name);
        // confirmRoomScenario checks the file again, but it is not reached when this check fails,
        // so the question is asked only once.
        if (!holdsAnnouncedScenario(room, info, kPendingJoin, header)) return;
        if (playerCountValid(header.playerCount)) room.playerCount = header.playerCount;
    }
    confirmRoomScenario(room, info, false);
}

void answerScenarioQuestion(SetupRoom& room, bool download) {
    if (!room.scenarioPending) return;
    // On a download scenarioPending stays set, because writeReceivedScenario needs it later to
    // tell a joiner from a machine already in the room.
    const bool joining = room.scenarioPending == kPendingJoin;
    if (!download) {
        room.scenarioPending = 0;
        sendNotice(room, kPlayerLeftText);
        // The host waits for every machine's answer, so a refusal must still be reported before
        // leaving or the others would be held up.
        sendOwnSlot(room, kAnsweredCode);
        // The machine leaves: nothing the room still receives applies here.
        room.open = 0;
        // applyRoomScenario returns at once while this is set.
        room.blocked = 1;
        roomScreens().leaveRoom(room);
        return;
    }
    if (!joining) roomScreens().showWaitBox(room, true);
    // The download is begun before the request is sent, so the receiving state is ready when the
    // first piece arrives.
    room.beginScenarioDownload();
    // A joiner's request is served on its own by sendScenarioToOne; one from inside the room waits
    // until all have answered and sendScenarioToRequesters runs.
    sendOwnSlot(room, joining ? kSendFileNowCode : kWantsFileCode);
}

// Sending ------------------------------------------------------------------------------------------

void sendScenarioToRequesters(SetupRoom& room) {
    if (!room.host || room.sendingScenario) return;
    // sendPieces pumps the session, and a message handled there could start this function again;
    // the flag turns such a call away.
    room.sendingScenario = 1;
    bool addressees[kRoomSlots] = {};
    bool any = false;
    for (int slot = 0; slot < sessionPlayers(room); ++slot) {
        addressees[slot] = room.slotWantsFile[slot] != 0;
        any = any || addressees[slot];
    }
    if (any) sendPieces(room, addressees);
    // Each request is served once; a later answer round sends the file again only to new requests.
    std::fill(std::begin(room.slotWantsFile), std::end(room.slotWantsFile), 0);
    // This goes out even when nobody asked for the file, since machines that already hold it are
    // waiting for it. One still receiving ignores it and applies once its own file is written.
    sendAll(room, kApplyScenarioCode, {});
    room.sendingScenario = 0;
}

void sendScenarioToOne(SetupRoom& room, int slot) {
    if (!room.host || slot < 0 || slot >= kRoomSlots || room.fileSentTo[slot]) return;
    // Marked before the sending starts, so a repeated request handled while the session is pumped
    // does not start a second transfer. resetAnswers clears the mark.
    room.fileSentTo[slot] = 1;
    bool addressees[kRoomSlots] = {};
    addressees[slot] = true;
    sendPieces(room, addressees);
}

// Receiving ----------------------------------------------------------------------------------------

bool writeReceivedScenario(SetupRoom& room) {
    // Read before the next line clears it; the value decides how applyRoomScenario treats the
    // file.
    const bool roomKnown = room.scenarioPending != kPendingJoin;
    room.scenarioPending = 0;
    const std::vector<uint8_t> bytes = room.receivedScenarioFile();
    const std::string fileName = receivedScenarioFileName(room.scenarioName);
    std::string path;
    if (!fileName.empty()) {
        if (room.services.scenarioWritePath) {
            path = room.services.scenarioWritePath(fileName.c_str());
        } else if (const char* located = core::locateFile(fileName.c_str(), kScenarioFolderKind, true)) {
            path = located;
        }
    }
    // The bytes are checked before anything is written, so a bad download leaves the disk as it
    // was.
    bool written = !path.empty() && !bytes.empty() && receivedScenarioSound(bytes, room.scenarioChecksum);
    if (written) {
        // The temporary file lies beside its target, for example "Isles.SCN.part" for "Isles.SCN",
        // so the last step is a rename within one folder and a failed write does not touch an
        // existing "Isles.SCN".
        const std::string temporary = path + ".part";
        written = platform::writeFileAtomically(temporary, bytes.data(), bytes.size()) &&
                  platform::renameFile(temporary, path);
        if (!written) platform::deleteFile(temporary);
    }
    // The download is ended ahead of applyRoomScenario, which does nothing while receivingScenario
    // is set.
    room.endScenarioDownload();
    if (!written) {
        roomScreens().leaveRoom(room);
        return false;
    }
    refillScenarioList(room);
    applyRoomScenario(room, roomKnown);
    return true;
}

// Applying -----------------------------------------------------------------------------------------

namespace {

// Reads the scenario's records into the room; false when the file cannot be opened or read.
bool readRoomScenario(SetupRoom& room, bool roomKnown, std::string& line) {
    platform::File file;
    game::ScenarioHeader header;
    if (!openScenario(findScenarioPath(room, room.scenarioName), file) || !readScenarioHeader(file, header) ||
        !playerCountValid(header.playerCount))
        return false;
    uint8_t records[game::kSideRecordBytes] = {};
    // Filled only when roomKnown is true; every later use is under the same condition.
    game::PlayerHeader players[game::kSideCount];
    if (roomKnown) {
        if (!readScenarioPlayers(file, records)) return false;
        platform::ByteReader in(records, sizeof records);
        for (game::PlayerHeader& side : players) game::readPlayerHeader(in, side);
    }
    uint8_t settings[kScenarioSideSettingsBytes] = {};
    // A file without these settings is still accepted, and the room then keeps the ones it has.
    const bool withSettings = readScenarioSideSettings(file, settings);
    file.close();

    const bool preset = room.advanced.iAmTheGreatest != 0;
    room.scenarioChecksum = static_cast<int32_t>(header.checksum);
    room.scenarioOptions = scenarioOptionsOf(room, header.options);
    // A joiner keeps the options it already has for the room, and with the preset on they are not
    // replaced either.
    if (roomKnown && !preset) {
        room.options = room.scenarioOptions;
        if (room.singlePlayer) room.options.handicapping = 0;
    }
    if (roomKnown) {
        room.takeScenario(header, players);
    } else {
        room.scenarioHeader = header;
        room.playerCount = header.playerCount;
    }
    if (withSettings) {
        // A received file is a peer's: a record the room would refuse from a message is not taken.
        platform::ByteReader in(settings, sizeof settings);
        for (game::ScenarioSideSettings& side : room.sideSettings) {
            game::ScenarioSideSettings read;
            // A record that fails leaves that side's present settings in place, and the loop goes
            // on to the next side.
            if (game::readScenarioSideSettings(in, read) && sideSettingsValid(read)) side = read;
        }
    }
    if (roomKnown) {
        for (int seat = 0; seat < kRoomSeats; ++seat) {
            if (seat >= room.playerCount) {
                room.kinds[seat] = static_cast<int32_t>(SeatKind::Open);
                continue;
            }
            const game::PlayerHeader& side = players[seat];
            SetupSeat& target = room.seats[seat];
            // With the preset and three players, seat 0 is human, seats 1 and 2 are computers and
            // the rest are open. Without it every seat starts open.
            room.kinds[seat] = static_cast<int32_t>(preset ? (seat == 0 ? SeatKind::Human : SeatKind::Computer) : SeatKind::Open);
            if (preset && seat > 0) room.computerLevels[seat] = kTopComputerLevel;
            // These values come straight from the file and are forced into range: a team of 9
            // becomes 4 and one of -1 becomes 0. randomRace() itself is an allowed race.
            target.handicap = std::clamp<int32_t>(side.handicap, 0, 4);
            target.race = std::clamp<int32_t>(side.race, 0, randomRace());
            target.colour = std::clamp<int32_t>(side.colour, 0, kRoomSeats - 1);
            target.team = std::clamp<int32_t>(side.team, 0, 4);
            target.netSlot = -1;
            target.ready = 0;
            target.name[0] = '\0';
        }
    }
    room.localSeat = preset ? 0 : -1;
    // The 32 extra bytes hold the 7 fixed characters, two numbers of up to 11 characters each and
    // the terminator, 30 in all. The result reads like "Isles  (64 x 96)".
    char text[kScenarioNameBytes + 32];
    std::snprintf(text, sizeof text, "%s  (%d x %d)", room.scenarioName, static_cast<int>(header.width),
                  static_cast<int>(header.height));
    line = text;
    return true;
}

}  // namespace

void applyRoomScenario(SetupRoom& room, bool roomKnown) {
    // Nothing is applied after leaving, during a download or twice for the same choice. The last
    // test matters because the host's apply message and a finished download can both lead here.
    if (room.blocked || room.receivingScenario || room.scenarioApplied) return;
    roomScreens().showWaitBox(room, false);
    room.scenarioApplied = 1;
    std::string line;
    if (isRandomMapName(room.scenarioName)) {
        line = room.scenarioName;
        // readRoomScenario sets the local seat by the same rule for scenarios with a file.
        room.localSeat = room.advanced.iAmTheGreatest ? 0 : -1;
    } else if (!readRoomScenario(room, roomKnown, line)) {
        roomScreens().leaveRoom(room);
        return;
    }
    if (!roomKnown) sendAll(room, kNotBusyCode, {});
    if (!(room.singlePlayer && room.busyCounter > 0)) room.becomeIdle();
    if (room.host) {
        // Worked out only now, since the seats and options it may depend on have just been
        // replaced.
        room.startEnabled = room.canStartGame();
        if (!room.startEnabled && room.localSeat >= 0 && !room.singlePlayer) room.announceOptionChange(nullptr, 0);
    }
    roomScreens().scenarioApplied(room, line.c_str());
    // The victory condition's teams; a joiner first keeps the seats' teams to put back later.
    room.applyTeamRule(!roomKnown);
    if (!roomKnown) {
        room.scenarioKnown = 1;
        // The others are told of the new player only after its scenario was applied; a joiner
        // whose file could not be read has already left above.
        sendNotice(room, kPlayerJoinedText);
    }
    sendOwnSlot(room, kBusyAnswerCode);
}

// Dispatch -----------------------------------------------------------------------------------------

bool runTransferFlow(SetupRoom& room, RoomFlow flow, int32_t number) {
    switch (flow) {
        case RoomFlow::ScenarioHighlighted:
            answerHighlight(room);
            return true;
        case RoomFlow::ScenarioAnswersIn:
            // For this flow number is a message code: answers to a highlight lead to confirming,
            // any other code to sending the file. For SendFile it is the slot to serve.
            if (number == kHasScenarioCode) {
                highlightAnswersIn(room);
            } else {
                sendScenarioToRequesters(room);
            }
            return true;
        case RoomFlow::SendFile:
            sendScenarioToOne(room, number);
            return true;
        case RoomFlow::ScenarioChoice:
            confirmRoomScenario(room, room.lastScenarioInfo, true);
            return true;
        case RoomFlow::RoomScenarioArrived:
            takeRoomScenario(room, room.lastScenarioInfo);
            return true;
        case RoomFlow::ApplyScenario:
            applyRoomScenario(room, true);
            return true;
        case RoomFlow::ScenarioFileComplete:
            // The result can be dropped because a failed write has already made the machine leave
            // the room.
            writeReceivedScenario(room);
            return true;
        default:
            return false;
    }
}

}  // namespace frontend
