// The room's scenario choice and the transfer of its file between machines: the highlight and its
// answers, the questions of a machine without the file or with another version, the pieces and
// the written file, and the scenario applied to the room.
#include "frontend/setup_room_transfer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/user_folders.h"
#include "datakit/demo_scenarios.h"
#include "datakit/demo_set.h"
#include "datakit/transfer_scenarios.h"
#include "frontend/room_screens.h"
#include "frontend/scenario_file.h"
#include "game/scenario_header.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "setup_room_fixture.h"
#include "support/temp_folder.h"

namespace {

using frontend::RoomFlow;
using frontend::RoomScenarioInfo;
using frontend::ScenarioChunk;
using frontend::ScenarioQuestion;
using frontend::SeatKind;
using frontend::SetupRoom;
using roomtest::RoomNetwork;
using Bytes = std::vector<uint8_t>;

constexpr int kHost = 0, kGuestA = 1, kGuestB = 2;
constexpr uint8_t kJoiningDownload = 2;  // the room's pending question came with the room's scenario (3016)

// What the rooms asked of the screens, by machine.
class RecordingScreens : public frontend::RoomScreens {
public:
    explicit RecordingScreens(RoomNetwork& network) : network_(network) {}
    void showConfirmButton(SetupRoom& room, bool shown) override { confirmShown[of(room)] = shown; }
    void askForScenario(SetupRoom& room, ScenarioQuestion question) override { questions[of(room)].push_back(question); }
    void leaveRoom(SetupRoom& room) override { ++left[of(room)]; }
    void scenarioApplied(SetupRoom& room, const char* line) override { lines[of(room)] = line; }

    std::map<int, bool> confirmShown;
    std::map<int, std::vector<ScenarioQuestion>> questions;
    std::map<int, int> left;
    std::map<int, std::string> lines;

private:
    int of(SetupRoom& room) {
        for (int i = 0; i < network_.count(); ++i) {
            if (&network_.room(i) == &room) return i;
        }
        return -1;
    }
    RoomNetwork& network_;
};

class SetupRoomTransfer : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        demo = new testsupport::TempFolder;
        written = datakit::writeDemoSet(demo->path());
    }
    static void TearDownTestSuite() {
        delete demo;
        demo = nullptr;
    }

protected:
    static Bytes demoFile(const std::string& name) {
        Bytes bytes;
        EXPECT_TRUE(platform::readWholeFile(*demo / name, bytes)) << name;
        return bytes;
    }
    static Bytes twoRivers() { return demoFile(std::string("Scenario/") + datakit::kTwoRiversTitle + ".SCN"); }
    static Bytes transferFile(const char* title) {
        return demoFile(std::string(datakit::kTransferFolder) + "/" + title + ".SCN");
    }
    static int32_t checksumOf(const Bytes& file) {
        game::ScenarioHeader header;
        platform::ByteReader in(file.data(), file.size());
        EXPECT_TRUE(game::readScenarioHeaderBytes(in, header));
        return static_cast<int32_t>(header.checksum);
    }

    // Machines with a scenario folder each, the transfer flows run by every room.
    void start(int machines) {
        ASSERT_TRUE(written);
        network = std::make_unique<RoomNetwork>(machines);
        screens = std::make_unique<RecordingScreens>(*network);
        previousScreens = frontend::installRoomScreens(screens.get());
        for (int i = 0; i < machines; ++i) {
            const std::string folder = folders / ("machine" + std::to_string(i));
            folders.makeFolder("machine" + std::to_string(i));
            SetupRoom& room = network->room(i);
            room.services.findScenario = [folder](const char* name) {
                const std::string path = folder + "/" + name + ".SCN";
                return platform::fileExists(path) ? path : std::string();
            };
            room.services.scenarioWritePath = [folder](const char* fileName) { return folder + "/" + fileName; };
            room.services.flow = [this, &room](RoomFlow flow, int32_t number) {
                network->flows.emplace_back(flow, number);
                frontend::runTransferFlow(room, flow, number);
            };
            room.services.pumpSession = [this] { ++pumps; };
            room.services.pause = [this](int milliseconds) { pausedMs += milliseconds; };
            room.blocked = 0;
        }
        // Every guest joined through the room's scenario.
        for (int slot = 1; slot < machines; ++slot) network->room(kHost).slotHasRoomScenario[slot] = 1;
    }
    // The machines of one case go; the next case starts afresh.
    void stop() {
        if (network) frontend::installRoomScreens(previousScreens);
        network.reset();
    }
    void TearDown() override { stop(); }

    std::string pathOf(int machine, const std::string& name) const {
        return folders / ("machine" + std::to_string(machine) + "/" + name + ".SCN");
    }
    void give(int machine, const std::string& name, const Bytes& bytes) {
        const std::string path = pathOf(machine, name);
        ASSERT_TRUE(platform::writeFileAtomically(path, bytes.data(), bytes.size()));
    }
    Bytes fileOf(int machine, const std::string& name) const {
        Bytes bytes;
        platform::readWholeFile(pathOf(machine, name), bytes);
        return bytes;
    }
    // One piece of a file as the host sends it.
    static ScenarioChunk pieceOf(const Bytes& file, int index, uint16_t pieces, uint16_t addressee) {
        ScenarioChunk chunk;
        chunk.pieces = pieces;
        chunk.index = static_cast<uint16_t>(index);
        const size_t start = std::min(static_cast<size_t>(index) * 1002, file.size());
        const size_t count = std::min<size_t>(1002, file.size() - start);
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(start), count, chunk.data.begin());
        chunk.validBytes = static_cast<uint16_t>(count);
        chunk.addressee = addressee;
        return chunk;
    }
    // A guest that asked for the file of a scenario it is joining with.
    SetupRoom& downloadingGuest(const char* name, int32_t checksum) {
        SetupRoom& guest = network->room(kGuestA);
        guest.blocked = 0;
        std::snprintf(guest.scenarioName, sizeof guest.scenarioName, "%s", name);
        guest.scenarioChecksum = checksum;
        guest.beginScenarioDownload();
        guest.scenarioPending = kJoiningDownload;
        return guest;
    }
    // The pieces sent, by addressee and index.
    std::map<std::pair<int32_t, int>, int> piecesSent() const {
        std::map<std::pair<int32_t, int>, int> sent;
        for (const roomtest::SentMessage& m : network->sent) {
            if (m.code != frontend::kScenarioChunkCode) continue;
            ScenarioChunk chunk;
            EXPECT_TRUE(chunk.decode(m.payload.data(), static_cast<uint32_t>(m.payload.size())));
            ++sent[{m.destination, chunk.index}];
        }
        return sent;
    }
    void seatEveryone() {
        for (int i = 0; i < network->count(); ++i) {
            for (int seat = 0; seat < network->count(); ++seat) {
                network->room(i).kinds[seat] = static_cast<int32_t>(SeatKind::Human);
                network->room(i).seats[seat].netSlot = seat;
            }
            network->room(i).localSeat = i;
        }
    }

    static inline testsupport::TempFolder* demo = nullptr;
    static inline bool written = false;
    testsupport::TempFolder folders;
    std::unique_ptr<RoomNetwork> network;
    std::unique_ptr<RecordingScreens> screens;
    frontend::RoomScreens* previousScreens = nullptr;
    int pumps = 0;
    int pausedMs = 0;
};

TEST(SetupRoomTransferRules, PieceCountsFileNamesAndFilterValues) {
    const struct {
        uint64_t bytes;
        uint32_t pieces;
    } counts[] = {{0, 1}, {1001, 1}, {1002, 2}, {2004, 3}, {2005, 3}, {65534ull * 1002, 65535}, {65535ull * 1002, 0}};
    for (const auto& c : counts) EXPECT_EQ(frontend::scenarioPieceCount(c.bytes), c.pieces) << c.bytes;

    const std::string longest(35, 'n');
    const struct {
        const char* name;
        std::string file;
    } names[] = {{"Two Rivers", "Two Rivers.SCN"},
                 {longest.c_str(), longest + ".SCN"},
                 {"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", ""},  // 36 characters
                 {"../Two Rivers", ""},
                 {"Scenario\\Two Rivers", ""},
                 {"C:Two Rivers", ""},
                 {"..", ""},
                 {"", ""}};
    for (const auto& c : names) EXPECT_EQ(frontend::receivedScenarioFileName(c.name), c.file) << c.name;

    const struct {
        int32_t players, kind;
        uint16_t value;
    } filters[] = {{0, 5, 1537}, {1, 5, 1538}, {2, 5, 1540}, {3, 5, 1544}, {4, 5, 3584}, {9, 5, 1536},
                   {0, 0, 1553}, {1, 1, 1570}, {2, 2, 1604}, {3, 3, 1672}, {4, 4, 3840}, {-1, 6, 1536}};
    for (const auto& c : filters) EXPECT_EQ(frontend::scenarioFilterValue(c.players, c.kind), c.value) << c.players << " " << c.kind;
}

// The host's buttons cycle the filters (player count 0-3, kind 0-5); a guest's do nothing.
TEST(SetupRoomTransferRules, FilterButtonsCycle) {
    RoomNetwork network(2);
    SetupRoom& host = network.room(kHost);
    std::vector<int32_t> players, kinds;
    for (int press = 0; press < 5; ++press) {
        frontend::cyclePlayerCountFilter(host);
        players.push_back(host.playerCountFilter);
    }
    for (int press = 0; press < 7; ++press) {
        frontend::cycleKindFilter(host);
        kinds.push_back(host.kindFilter);
    }
    EXPECT_EQ(players, (std::vector<int32_t>{0, 1, 2, 3, 0}));
    EXPECT_EQ(kinds, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 0}));
    SetupRoom& guest = network.room(kGuestA);
    frontend::cyclePlayerCountFilter(guest);
    frontend::cycleKindFilter(guest);
    EXPECT_EQ(guest.playerCountFilter, 4);
    EXPECT_EQ(guest.kindFilter, 5);
}

// The scenario options the room keeps: the random map takes the room's options, with the
// IAmTheGreatest preset over them when it is on.
TEST(SetupRoomTransferRules, TheRandomMapTakesTheRoomOptionsUnderThePreset) {
    RoomNetwork network(1, true);
    SetupRoom& host = network.room(kHost);
    host.options.fogOfWar = 0;
    host.options.armyPoints = 12;
    host.playerCount = 2;
    EXPECT_EQ(frontend::roomScenarioChecksum(host, "Random"), -1);
    EXPECT_EQ(host.scenarioOptions, host.options);
    EXPECT_EQ(host.playerCount, frontend::kRoomSeats);
    host.advanced.iAmTheGreatest = 1;
    frontend::roomScenarioChecksum(host, "Random");
    EXPECT_EQ(host.scenarioOptions.fogOfWar, 2);
    EXPECT_EQ(host.scenarioOptions.armyPoints, 5);
    EXPECT_EQ(host.scenarioOptions.optionSwitch[5], 1);
    EXPECT_EQ(host.options.armyPoints, 12);
    EXPECT_EQ(frontend::roomScenarioChecksum(host, "No Such Map"), -1);
}

// A received file is sound when its words XOR to zero and its header carries the announced
// checksum; a protected file is judged by the bytes it restores to.
TEST_F(SetupRoomTransfer, ReceivedFilesAreJudgedByTheirWordsAndHeader) {
    ASSERT_TRUE(written);
    const Bytes even = transferFile(datakit::kEvenWordsTitle);
    const Bytes sealed = demoFile(std::string("Scenario/") + datakit::kSealedRiversTitle + ".SCN");
    Bytes restored(sealed.begin() + frontend::kProtectedHeadBytes, sealed.end());
    for (uint8_t& byte : restored) byte = static_cast<uint8_t>(~byte);
    Bytes flipped = sealed;
    flipped[5000] ^= 0x10;
    const struct {
        const char* what;
        Bytes bytes;
        int32_t checksum;
        bool sound;
    } cases[] = {
        {"the even file", even, checksumOf(even), true},
        {"another checksum announced", even, checksumOf(even) + 1, false},
        {"a header cut short", Bytes(even.begin(), even.begin() + 300), checksumOf(even), false},
        {"a protected file", sealed, checksumOf(restored), true},
        {"a protected file with a byte changed", flipped, checksumOf(restored), false},
    };
    for (const auto& c : cases) EXPECT_EQ(frontend::receivedScenarioSound(c.bytes, c.checksum), c.sound) << c.what;
}

// A joiner without the 2004-byte file asks for it at once; it comes in three pieces, the last
// with no bytes, and is written whole. A second request for the same scenario is not served.
TEST_F(SetupRoomTransfer, AJoinerGetsTheEvenFileInThreePiecesTheLastEmpty) {
    start(2);
    const Bytes even = transferFile(datakit::kEvenWordsTitle);
    ASSERT_EQ(even.size(), datakit::kEvenWordsBytes);
    ASSERT_EQ(frontend::scenarioChecksum(even.data(), even.size()), 0u);
    give(kHost, datakit::kEvenWordsTitle, even);
    SetupRoom& host = network->room(kHost);
    std::snprintf(host.scenarioName, sizeof host.scenarioName, "%s", datakit::kEvenWordsTitle);
    SetupRoom& joiner = network->room(kGuestA);
    joiner.joinStage = 3;
    joiner.blocked = 0;

    RoomScenarioInfo info{};
    std::snprintf(info.name, sizeof info.name, "%s", datakit::kEvenWordsTitle);
    info.checksum = checksumOf(even);
    network->send(kHost, frontend::kRoomScenarioCode, info.encode(), RoomNetwork::idOf(kGuestA));
    network->pump();
    ASSERT_EQ(screens->questions[kGuestA], (std::vector<ScenarioQuestion>{ScenarioQuestion::Missing}));
    frontend::answerScenarioQuestion(joiner, true);
    network->pump();

    std::vector<uint16_t> validBytes;
    for (const roomtest::SentMessage& m : network->sent) {
        if (m.code != frontend::kScenarioChunkCode) continue;
        ScenarioChunk chunk;
        ASSERT_TRUE(chunk.decode(m.payload.data(), static_cast<uint32_t>(m.payload.size())));
        EXPECT_EQ(chunk.pieces, 3);
        EXPECT_EQ(chunk.addressee, kGuestA);
        validBytes.push_back(chunk.validBytes);
    }
    EXPECT_EQ(validBytes, (std::vector<uint16_t>{1002, 1002, 0}));
    EXPECT_EQ(pumps, 3);
    EXPECT_EQ(pausedMs, 3 * frontend::kPiecePauseMs);
    EXPECT_EQ(fileOf(kGuestA, datakit::kEvenWordsTitle), even);
    EXPECT_EQ(network->sentCount(frontend::kApplyScenarioCode), 0);
    EXPECT_TRUE(joiner.scenarioApplied);
    EXPECT_EQ(joiner.scenarioChecksum, info.checksum);
    EXPECT_EQ(screens->left[kGuestA], 0);

    network->deliver(kHost, frontend::kSendFileNowCode, frontend::SlotNumber{kGuestA}.encode(), RoomNetwork::idOf(kGuestA));
    EXPECT_EQ(network->sentCount(frontend::kScenarioChunkCode), 3);
}

// A host that has chosen nothing yet hands a joiner an unnamed scenario: there is no file to
// ask for, so the joiner is not asked and ends its busy notice; the host's first choice then
// reaches it like every other machine.
TEST_F(SetupRoomTransfer, AJoinerOfARoomWithNothingChosenJoinsWithoutAQuestion) {
    start(2);
    SetupRoom& joiner = network->room(kGuestA);
    joiner.joinStage = 3;
    network->room(kHost).busyCounter = joiner.busyCounter = 1;  // the host's busy notice for this join
    network->send(kHost, frontend::kRoomScenarioCode, RoomScenarioInfo{}.encode(), RoomNetwork::idOf(kGuestA));
    network->pump();
    EXPECT_TRUE(screens->questions[kGuestA].empty());
    EXPECT_EQ(network->sentCount(frontend::kSendFileNowCode), 0);
    EXPECT_EQ(network->sentCount(frontend::kNotBusyCode), 1);
    EXPECT_TRUE(joiner.scenarioKnown);
    for (int machine : {kHost, kGuestA}) {
        EXPECT_EQ(network->room(machine).busyCounter, 0) << machine;
        EXPECT_TRUE(network->room(machine).idle) << machine;
    }

    give(kHost, datakit::kTwoRiversTitle, twoRivers());
    frontend::highlightScenario(network->room(kHost), datakit::kTwoRiversTitle, 1);
    network->pump();
    frontend::confirmHighlightedScenario(network->room(kHost));
    network->pump();
    EXPECT_EQ(screens->questions[kGuestA], (std::vector<ScenarioQuestion>{ScenarioQuestion::Missing}));
    frontend::answerScenarioQuestion(joiner, true);
    network->pump();
    EXPECT_EQ(fileOf(kGuestA, datakit::kTwoRiversTitle), twoRivers());
    EXPECT_TRUE(joiner.scenarioApplied);
    EXPECT_EQ(screens->left[kGuestA], 0);
}

// Pieces arriving in any order make the file; duplicates, pieces of another total or for another
// slot are dropped; a missing piece leaves nothing written; a damaged file or a name that is not
// a bare file name of the scenario folder writes nothing and leaves the room.
TEST_F(SetupRoomTransfer, ReceivedPiecesAreJudgedBeforeTheFileIsWritten) {
    const Bytes even = transferFile(datakit::kEvenWordsTitle);
    ASSERT_EQ(even.size(), 2004u);
    const auto piece = [&](int index, uint16_t pieces = 3, uint16_t addressee = kGuestA) {
        return pieceOf(even, index, pieces, addressee);
    };
    ScenarioChunk otherFirst = piece(0);
    otherFirst.data[7] ^= 0x55;
    ScenarioChunk damaged = piece(1);
    damaged.data[500] ^= 0x01;
    const std::string tooLong(36, 'e');
    const struct {
        const char* what;
        std::vector<ScenarioChunk> pieces;
        std::string name = datakit::kEvenWordsTitle;
        bool written;
        bool left;
    } cases[] = {
        {"in order", {piece(0), piece(1), piece(2)}, datakit::kEvenWordsTitle, true, false},
        {"reversed", {piece(2), piece(1), piece(0)}, datakit::kEvenWordsTitle, true, false},
        {"a piece twice, the second other", {piece(0), otherFirst, piece(2), piece(1)}, datakit::kEvenWordsTitle, true, false},
        {"another total between", {piece(1), piece(3, 5), piece(0), piece(2)}, datakit::kEvenWordsTitle, true, false},
        {"a piece for another slot", {piece(0, 3, kGuestB), piece(1), piece(2)}, datakit::kEvenWordsTitle, false, false},
        {"a piece missing", {piece(0), piece(2)}, datakit::kEvenWordsTitle, false, false},
        {"a damaged piece", {piece(0), damaged, piece(2)}, datakit::kEvenWordsTitle, false, true},
        {"a name with a folder", {piece(0), piece(1), piece(2)}, "../Even Words", false, true},
        {"a name of 36 characters", {piece(0), piece(1), piece(2)}, tooLong, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(3);
        SetupRoom& guest = downloadingGuest(c.name.c_str(), checksumOf(even));
        for (const ScenarioChunk& chunk : c.pieces)
            network->deliver(kGuestA, frontend::kScenarioChunkCode, chunk.encode(), RoomNetwork::idOf(kHost));
        EXPECT_EQ(fileOf(kGuestA, datakit::kEvenWordsTitle), c.written ? even : Bytes{});
        EXPECT_EQ(screens->left[kGuestA], c.left ? 1 : 0);
        EXPECT_EQ(guest.scenarioApplied, c.written);
        EXPECT_EQ(guest.receivingScenario, !c.written && !c.left);
        // Nothing but the finished file is left in the folder, and nothing outside it.
        size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folders / "machine1")) ++files;
        EXPECT_EQ(files, c.written ? 1u : 0u);
        EXPECT_FALSE(platform::fileExists(folders / "Even Words.SCN"));
        stop();
        platform::removeFolderTree(folders / "machine1");
    }
}

// Without a folder of its own the room writes a received file into the user's scenario folder,
// and a name with a folder in it writes nothing anywhere.
TEST_F(SetupRoomTransfer, AReceivedFileGoesIntoTheScenarioFolderOnly) {
    const Bytes even = transferFile(datakit::kEvenWordsTitle);
    const core::FolderPaths saved = core::folderPaths();
    for (const char* folder : {"install/Scenario", "user/Scenario", "user/Other"}) folders.makeFolder(folder);
    std::snprintf(core::folderPaths().install, core::kMaxPath, "%s", (folders / "install").c_str());
    std::snprintf(core::folderPaths().user, core::kMaxPath, "%s", (folders / "user").c_str());
    for (const std::string& name : {std::string(datakit::kEvenWordsTitle), std::string("../Other/Even Words")}) {
        SCOPED_TRACE(name);
        start(2);
        SetupRoom& guest = downloadingGuest(name.c_str(), checksumOf(even));
        guest.services.scenarioWritePath = nullptr;
        for (int index = 0; index < 3; ++index)
            network->deliver(kGuestA, frontend::kScenarioChunkCode, pieceOf(even, index, 3, kGuestA).encode(), RoomNetwork::idOf(kHost));
        EXPECT_EQ(platform::fileExists(folders / "user/Scenario/Even Words.SCN"), name == datakit::kEvenWordsTitle);
        EXPECT_FALSE(platform::fileExists(folders / "user/Other/Even Words.SCN"));
        EXPECT_FALSE(platform::fileExists(folders / "install/Scenario/Even Words.SCN"));
        platform::deleteFile(folders / "user/Scenario/Even Words.SCN");
        stop();
    }
    core::folderPaths() = saved;
}

// Two guests lack the scenario: the host waits for both answers, sends every piece once to each
// and 3020 once; every machine then holds the host's file, and confirming freed every seat.
TEST_F(SetupRoomTransfer, TwoGuestsLackingTheScenarioGetEachPieceOnce) {
    start(3);
    seatEveryone();
    const Bytes rivers = twoRivers();
    give(kHost, datakit::kTwoRiversTitle, rivers);
    SetupRoom& host = network->room(kHost);
    frontend::highlightScenario(host, datakit::kTwoRiversTitle, 1);
    network->pump();
    EXPECT_TRUE(screens->confirmShown[kHost]);
    EXPECT_TRUE(host.someoneLacksScenario);
    EXPECT_EQ(network->sentCount(frontend::kScenarioChoiceCode), 0);

    frontend::confirmHighlightedScenario(host);
    network->pump();
    for (int guest : {kGuestA, kGuestB})
        ASSERT_EQ(screens->questions[guest], (std::vector<ScenarioQuestion>{ScenarioQuestion::Missing})) << guest;
    frontend::answerScenarioQuestion(network->room(kGuestA), true);
    network->pump();
    EXPECT_EQ(network->sentCount(frontend::kScenarioChunkCode), 0);  // the host waits for the second answer
    const auto begin = std::chrono::steady_clock::now();
    frontend::answerScenarioQuestion(network->room(kGuestB), true);
    network->pump();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    RecordProperty("transfer_ms", std::to_string(static_cast<int>(seconds * 1000)));

    const int pieces = static_cast<int>(rivers.size() / 1002 + 1);
    const auto sent = piecesSent();
    EXPECT_EQ(static_cast<int>(sent.size()), 2 * pieces);
    for (const auto& [key, times] : sent) EXPECT_EQ(times, 1) << key.first << " " << key.second;
    EXPECT_EQ(network->sentCount(frontend::kApplyScenarioCode), 1);
    for (int machine = 0; machine < 3; ++machine) {
        SCOPED_TRACE(machine);
        SetupRoom& room = network->room(machine);
        EXPECT_EQ(fileOf(machine, datakit::kTwoRiversTitle), rivers);
        EXPECT_TRUE(room.scenarioApplied);
        EXPECT_EQ(room.scenarioChecksum, checksumOf(rivers));
        EXPECT_EQ(room.playerCount, 2);
        EXPECT_EQ(room.localSeat, -1);
        for (int seat = 0; seat < frontend::kRoomSeats; ++seat) EXPECT_EQ(room.kinds[seat], static_cast<int32_t>(SeatKind::Open));
        EXPECT_EQ(screens->lines[machine], "Two Rivers  (64 x 64)");
        EXPECT_EQ(screens->left[machine], 0);
    }
}

// A machine of the session that has not got the room's scenario yet (it is still joining) is not
// waited for: the file goes to the guest that asked as soon as it answers.
TEST_F(SetupRoomTransfer, TheHostDoesNotWaitForAMachineStillJoining) {
    start(3);
    SetupRoom& host = network->room(kHost);
    host.slotHasRoomScenario[kGuestB] = 0;
    give(kHost, datakit::kTwoRiversTitle, twoRivers());
    frontend::highlightScenario(host, datakit::kTwoRiversTitle, 1);
    network->pump();
    frontend::confirmHighlightedScenario(host);
    network->pump();
    frontend::answerScenarioQuestion(network->room(kGuestA), true);
    network->pump();
    const auto sent = piecesSent();
    ASSERT_FALSE(sent.empty());
    for (const auto& [key, times] : sent) EXPECT_EQ(key.first, RoomNetwork::idOf(kGuestA));
    EXPECT_EQ(network->sentCount(frontend::kApplyScenarioCode), 1);
    EXPECT_TRUE(network->room(kGuestA).scenarioApplied);
}

// A guest's copy decides the question: none asks for the missing file, another version for the
// different one; downloading the other version replaces it with the host's.
TEST_F(SetupRoomTransfer, AnotherVersionGetsTheDifferentScenarioQuestion) {
    const Bytes rivers = twoRivers();
    const Bytes other = transferFile(datakit::kTwoRiversTitle);
    ASSERT_EQ(other.size(), rivers.size());
    ASSERT_NE(checksumOf(other), checksumOf(rivers));
    ASSERT_EQ(frontend::scenarioChecksum(other.data(), other.size()), 0u);
    const struct {
        const char* what;
        const Bytes* guestCopy;
        std::vector<ScenarioQuestion> questions;
        int piecesSent;
    } cases[] = {
        {"no copy", nullptr, {ScenarioQuestion::Missing}, static_cast<int>(rivers.size() / 1002 + 1)},
        {"another version", &other, {ScenarioQuestion::Different}, static_cast<int>(rivers.size() / 1002 + 1)},
        {"the same version", &rivers, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(2);
        give(kHost, datakit::kTwoRiversTitle, rivers);
        if (c.guestCopy) give(kGuestA, datakit::kTwoRiversTitle, *c.guestCopy);
        SetupRoom& host = network->room(kHost);
        frontend::highlightScenario(host, datakit::kTwoRiversTitle, 1);
        network->pump();
        EXPECT_EQ(host.slotHasHighlighted[kGuestA], c.guestCopy == &rivers);
        if (screens->confirmShown[kHost]) frontend::confirmHighlightedScenario(host);
        network->pump();
        EXPECT_EQ(screens->questions[kGuestA], c.questions);
        if (!c.questions.empty()) frontend::answerScenarioQuestion(network->room(kGuestA), true);
        network->pump();
        EXPECT_EQ(network->sentCount(frontend::kScenarioChunkCode), c.piecesSent);
        EXPECT_EQ(fileOf(kGuestA, datakit::kTwoRiversTitle), rivers);
        EXPECT_TRUE(network->room(kGuestA).scenarioApplied);
        stop();
        platform::removeFolderTree(folders / "machine0");
        platform::removeFolderTree(folders / "machine1");
    }
}

// Declining the download leaves the room: the left notice and a 3019 so that the host does not
// wait.
TEST_F(SetupRoomTransfer, DecliningTheDownloadLeavesTheRoom) {
    start(2);
    give(kHost, datakit::kTwoRiversTitle, twoRivers());
    frontend::highlightScenario(network->room(kHost), datakit::kTwoRiversTitle, 1);
    network->pump();
    frontend::confirmHighlightedScenario(network->room(kHost));
    network->pump();
    frontend::answerScenarioQuestion(network->room(kGuestA), false);
    network->pump();
    EXPECT_EQ(screens->left[kGuestA], 1);
    EXPECT_EQ(network->sentCount(frontend::kScenarioChunkCode), 0);
    EXPECT_EQ(network->sentCount(frontend::kApplyScenarioCode), 1);
    EXPECT_TRUE(network->room(kHost).scenarioApplied);
}

// Highlighting the random map: every machine answers at once that it has it, and the host
// confirms without its Confirm button.
TEST_F(SetupRoomTransfer, TheRandomMapIsConfirmedAtOnce) {
    start(3);
    seatEveryone();
    frontend::highlightScenario(network->room(kHost), "Random", 0);
    network->pump();
    EXPECT_FALSE(screens->confirmShown[kHost]);
    EXPECT_EQ(network->sentCount(frontend::kHasScenarioCode), 3);
    EXPECT_EQ(network->sentCount(frontend::kScenarioChoiceCode), 1);
    for (int machine = 0; machine < 3; ++machine) {
        SCOPED_TRACE(machine);
        const SetupRoom& room = network->room(machine);
        EXPECT_TRUE(screens->questions[machine].empty());
        EXPECT_EQ(room.scenarioChecksum, -1);
        EXPECT_EQ(room.playerCount, frontend::kRoomSeats);
        EXPECT_TRUE(room.scenarioApplied);
        for (int seat = 0; seat < frontend::kRoomSeats; ++seat) EXPECT_EQ(room.kinds[seat], static_cast<int32_t>(SeatKind::Open));
    }
}

// A scenario every machine holds is confirmed at once and applied: seats open, with the locks
// and editor settings of its side records.
TEST_F(SetupRoomTransfer, AppliedScenarioTakesTheSideLocks) {
    start(2);
    const Bytes locked = transferFile(datakit::kLockedRiversTitle);
    for (int machine : {kHost, kGuestA}) give(machine, datakit::kLockedRiversTitle, locked);
    frontend::highlightScenario(network->room(kHost), datakit::kLockedRiversTitle, 2);
    network->pump();
    EXPECT_EQ(network->sentCount(frontend::kScenarioChunkCode), 0);
    EXPECT_EQ(network->sentCount(frontend::kApplyScenarioCode), 1);
    for (int machine : {kHost, kGuestA}) {
        SCOPED_TRACE(machine);
        const SetupRoom& room = network->room(machine);
        ASSERT_TRUE(room.scenarioApplied);
        EXPECT_EQ(room.playerCount, 2);
        for (int seat = 0; seat < 2; ++seat) {
            const frontend::SetupSeat& s = room.seats[seat];
            EXPECT_EQ(room.kinds[seat], static_cast<int32_t>(SeatKind::Open));
            EXPECT_EQ(s.raceLocked + s.teamLocked + s.handicapLocked + s.aiLevelLocked, 4) << seat;
            EXPECT_EQ(s.team, seat + 1);
            EXPECT_EQ(s.editorSetting1, datakit::kLockedRiversSettings[seat][0]);
            EXPECT_EQ(s.editorSetting2, datakit::kLockedRiversSettings[seat][1]);
        }
        EXPECT_EQ(room.seats[2].raceLocked, 0);
    }
}

}  // namespace
