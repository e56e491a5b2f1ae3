// Loading a saved game into a fresh program: a headless demo battle played on after a save and
// its load agrees with the same battle never saved, and a loaded game saved again gives the same
// chunks.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/dice.h"
#include "core/game_clock.h"
#include "datakit/demo_scenarios.h"
#include "datakit/demo_set.h"
#include "datakit/headless_game.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "frontend/game_rules_state.h"
#include "frontend/game_setup.h"
#include "frontend/saved_game.h"
#include "net/command_executor.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "rules/hero_record.h"
#include "support/temp_folder.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/save_chunk.h"
#include "world/world_digest.h"
#include "world/world_state.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr const char* kHero = "Aldric";
constexpr uint32_t kSeed = 0x5EED4321u;
// Ten minutes of play, saved at minute five (the clock starts at 1 s).
constexpr int32_t kSaveAtMs = 1000 + 5 * 60000;
constexpr int32_t kEndMs = 1000 + 10 * 60000;
// The armies are sent across at minute four and home again right after the save: a unit saved in
// the middle of a step does not come back on the same step (the save keeps no movement steps).
constexpr int32_t kArmiesSentMs = 1000 + 4 * 60000;

// What must agree at the end.
struct Outcome {
    uint64_t digest = 0;
    std::array<std::array<int16_t, 4>, 7> resources{};
    uint32_t dice0 = 0, dice1 = 0;
    bool operator==(const Outcome&) const = default;
};

Outcome outcomeNow() {
    Outcome o;
    world::WorldState* world = world::currentWorld();
    if (world) o.digest = world::worldDigest(*world, world::kFullDigest);
    for (int side = 0; side < 7; ++side)
        for (int kind = 0; kind < 4; ++kind) o.resources[side][kind] = frontend::playerResources(side)[kind];
    o.dice0 = core::dice().getDiceWord0();
    o.dice1 = core::dice().getDiceWord1();
    return o;
}

Bytes plainSaveFile() {
    std::vector<unsigned char> file;
    EXPECT_TRUE(platform::readWholeFile(frontend::savedGamePath(), file));
    Bytes plain;
    EXPECT_TRUE(frontend::decryptSaveBytes(file.data(), file.size(), SIZE_MAX, plain));
    return plain;
}

// The chunks after the header, each as its bytes.
std::vector<Bytes> chunksOf(const Bytes& plain) {
    std::vector<Bytes> chunks;
    for (size_t at = frontend::kSaveHeaderSizeBytes; at + 8 <= plain.size();) {
        platform::ByteReader in(plain.data() + at, 8);
        world::SaveChunk head;
        world::readChunkHead(in, head);
        size_t size = head.size;
        if (head.tag == world::chunkTag("SDIS")) size = 8 + world::kIdTablePayloadSize;
        if (size < 8 || size > plain.size() - at) break;
        chunks.emplace_back(plain.begin() + static_cast<long>(at), plain.begin() + static_cast<long>(at + size));
        at += size;
    }
    return chunks;
}

// The chunk's tag and the bytes where it differs from the other (the first ten).
std::string difference(const Bytes& chunk, const Bytes& other) {
    std::string text = std::string(reinterpret_cast<const char*>(chunk.data()), 4) + " of " + std::to_string(chunk.size()) +
                       " bytes (" + std::to_string(other.size()) + ") differs at";
    int shown = 0;
    for (size_t at = 0; at < std::min(chunk.size(), other.size()) && shown < 10; ++at)
        if (chunk[at] != other[at]) {
            text += " " + std::to_string(at) + "(" + std::to_string(chunk[at]) + "/" + std::to_string(other[at]) + ")";
            ++shown;
        }
    return text;
}

class SavedGameLoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        shared = new testsupport::TempFolder;
        written = datakit::writeDemoSet(*shared / "install");
    }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(written); }
    void TearDown() override {
        game_.reset();
        rules::currentHero().setName("");
    }

    // A fresh program state: the previous game torn down, a new headless game on the demo set with
    // the same user folders (the saved games stay).
    demogame::HeadlessGame& freshProgram() {
        game_.reset();
        game_ = std::make_unique<demogame::HeadlessGame>(*shared / "install", user_ / "user");
        EXPECT_TRUE(game_->ready());
        rules::currentHero().setName(kHero);
        return *game_;
    }

    // The demo battle of the local player against the computer, started as the launch does.
    bool startBattle() {
        demogame::HeadlessGame& game = freshProgram();
        game.useLocalSession();
        game.session().setLocalPlayerName(kHero);
        if (game.session().hostSession("Game", 2, &net::executeCommand) != -1) return false;
        game.session().markGameLaunched();
        frontend::gameMode() = frontend::kSinglePlayer;
        demogame::HeadlessGame::fillSeats({{0, 0, false, 0}, {1, 1, true, -1}}, 0, 0);
        core::dice().setDiceState(kSeed, 0x1234567u);
        return frontend::startScenarioGame(datakit::kTwoRiversTitle) && frontend::worldRunning();
    }

    void playUntil(int32_t ms) {
        while (game_->now() < ms) game_->frame();
    }

    // Every unit of the two sides sent to a side's start: the other side's (across) or its own.
    static void sendArmies(bool across) {
        world::ObjectRegistry* registry = world::objectRegistry();
        ASSERT_NE(registry, nullptr);
        int sent = 0;
        for (int side = 0; side < 2; ++side) {
            const frontend::PlayerHeader& to = frontend::playerHeader(across ? 1 - side : side);
            for (world::GameObject* o = registry->sideList(side); o; o = o->sideNext)
                if (o->kind == world::kUnit)
                    sent += static_cast<world::Unit*>(o)->orderMoveTo(to.startX, to.startY, -1, 1, false, world::kPlaceReplace) ? 1 : 0;
        }
        EXPECT_GT(sent, 0);
    }

    // The battle to the save: the armies sent across at minute four, standing there at the save.
    void playToTheSave() {
        playUntil(kArmiesSentMs);
        sendArmies(true);
        playUntil(kSaveAtMs);
    }

    // A loaded game in a fresh program.
    bool loadInFreshProgram() {
        demogame::HeadlessGame& game = freshProgram();
        if (!frontend::loadGame(0)) return false;
        game.followGameClock();
        return frontend::worldRunning() != 0;
    }

    static inline testsupport::TempFolder* shared = nullptr;
    static inline bool written = false;
    testsupport::TempFolder user_;
    std::unique_ptr<demogame::HeadlessGame> game_;
};

TEST_F(SavedGameLoad, ABattleSavedAndLoadedAgreesWithTheBattleNeverSaved) {
    ASSERT_TRUE(startBattle());
    playToTheSave();
    sendArmies(false);
    playUntil(kEndMs);
    const Outcome never = outcomeNow();
    EXPECT_GT(never.digest, 0u);

    ASSERT_TRUE(startBattle());
    playToTheSave();
    const Outcome atSave = outcomeNow();
    EXPECT_NE(atSave.digest, never.digest) << "the battle stood still from the save to the end";
    ASSERT_TRUE(frontend::saveGame());

    ASSERT_TRUE(loadInFreshProgram()) << frontend::loadFailureText(frontend::lastLoadResult());
    EXPECT_EQ(core::gameTime(), game_->now());
    EXPECT_EQ(outcomeNow(), atSave) << "the loaded game differs from the saved one at once";
    sendArmies(false);
    playUntil(kEndMs);
    const Outcome loaded = outcomeNow();
    EXPECT_EQ(loaded.digest, never.digest);
    EXPECT_EQ(loaded.resources, never.resources);
    EXPECT_EQ(loaded.dice0, never.dice0);
    EXPECT_EQ(loaded.dice1, never.dice1);
}

TEST_F(SavedGameLoad, ALoadedGameSavedAgainGivesTheSameChunks) {
    ASSERT_TRUE(startBattle());
    playUntil(20000);
    ASSERT_TRUE(frontend::saveGame());
    const Bytes first = plainSaveFile();
    ASSERT_TRUE(loadInFreshProgram()) << frontend::loadFailureText(frontend::lastLoadResult());
    ASSERT_TRUE(frontend::saveGame());
    const Bytes second = plainSaveFile();

    std::vector<Bytes> before = chunksOf(first), after = chunksOf(second);
    // What a load sets anew: the day's or night's palette fade, which a load replays, leaves its
    // step length (bytes 14-15), its direction (24) and its saved palette (40-43) in the weather
    // chunk.
    for (std::vector<Bytes>* chunks : {&before, &after})
        for (Bytes& chunk : *chunks)
            if (std::string(reinterpret_cast<const char*>(chunk.data()), 4) == "SOLC")
                for (size_t at : {14, 15, 24, 40, 41, 42, 43}) chunk[at] = 0;
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(before[i] == after[i]) << "chunk " << i << ": " << difference(before[i], after[i]);
}

// A file the codecs refuse is refused before anything of the running game is freed.
TEST_F(SavedGameLoad, ARefusedFigureLeavesTheRunningGame) {
    ASSERT_TRUE(startBattle());
    playUntil(5000);
    ASSERT_TRUE(frontend::saveGame());
    const Bytes sound = plainSaveFile();

    // The nth chunk of a tag with a 32-bit field at a byte of the chunk set, or its size cut.
    struct Case {
        const char* what;
        const char* tag;
        int nth;
        size_t at;
        int32_t value;
    };
    constexpr size_t kCut = SIZE_MAX;
    const Case cases[] = {
        {"a unit of an unknown type", "SDSA", 0, 8, 0x5A5A5A5A},
        {"a unit on side 9", "SDSA", 0, 12, 9},
        {"a unit left of the map", "SDSA", 0, 16, -40},
        {"a unit below the largest map", "SDSA", 0, 20, 600 * 24},
        {"a unit id past the table", "SDAA", 0, 8, 14000},
        {"a unit id below -1", "SDAA", 1, 8, -7},
        {"a unit record 64 bytes short", "SDAA", 0, kCut, 64},
        {"a building of an unknown type", "SDSB", 0, 8, 0x5A5A5A5A},
        {"a building off the map", "SDSB", 0, 16, -1},
        {"a building id past the table", "SDAB", 0, 8, 20000},
    };
    const auto unitId = [&](const Bytes& plain, int nth) {
        int seen = 0;
        for (const Bytes& c : chunksOf(plain))
            if (std::string(reinterpret_cast<const char*>(c.data()), 4) == "SDAA" && seen++ == nth) {
                platform::ByteReader in(c.data() + 8, 4);
                return in.i32();
            }
        return -100;
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Two units of one id: the second unit takes the first one's.
    all.push_back({"two units of one id", "SDAA", 1, 8, unitId(sound, 0)});

    world::WorldState* running = world::currentWorld();
    const Outcome before = outcomeNow();
    for (const Case& c : all) {
        std::vector<Bytes> chunks = chunksOf(sound);
        int seen = 0;
        bool changed = false;
        for (Bytes& chunk : chunks) {
            if (std::string(reinterpret_cast<const char*>(chunk.data()), 4) != c.tag || seen++ != c.nth) continue;
            platform::ByteWriter patch(chunk);
            if (c.at == kCut) {
                chunk.resize(chunk.size() - static_cast<size_t>(c.value));
                patch.patchU32(4, static_cast<uint32_t>(chunk.size()));
            } else {
                patch.patchU32(c.at, static_cast<uint32_t>(c.value));
            }
            changed = true;
            break;
        }
        ASSERT_TRUE(changed) << c.what << ": the demo battle has no such chunk";
        Bytes plain(sound.begin(), sound.begin() + static_cast<long>(frontend::kSaveHeaderSizeBytes));
        for (const Bytes& chunk : chunks) plain.insert(plain.end(), chunk.begin(), chunk.end());
        const Bytes file = frontend::encryptSaveBytes(plain.data(), plain.size());
        ASSERT_TRUE(platform::writeFileAtomically(frontend::savedGamePath(), file.data(), file.size()));

        EXPECT_FALSE(frontend::loadGame(1)) << c.what;
        EXPECT_EQ(frontend::lastLoadResult(), frontend::SaveLoadResult::Damaged) << c.what;
        EXPECT_EQ(world::currentWorld(), running) << c.what;
        EXPECT_TRUE(frontend::worldRunning()) << c.what;
        EXPECT_EQ(outcomeNow(), before) << c.what;
        EXPECT_FALSE(platform::fileExists(frontend::saveWorkFilePath())) << c.what;
    }
}

// A unit past the saved map's edge passes the check made before the game is freed (it knows only
// the largest map) and is refused while the world is rebuilt: nothing of the half-made game
// stays and the program is back at the main menu.
TEST_F(SavedGameLoad, ARefusalAfterTheGameWasFreedLeavesNoGame) {
    ASSERT_TRUE(startBattle());
    playUntil(5000);
    ASSERT_TRUE(frontend::saveGame());
    Bytes plain = plainSaveFile();
    // The first unit's pixel column moved to column 300 of the 64-column map.
    size_t at = frontend::kSaveHeaderSizeBytes;
    for (const Bytes& chunk : chunksOf(plain)) {
        if (std::string(reinterpret_cast<const char*>(chunk.data()), 4) == "SDSA") break;
        at += chunk.size();
    }
    ASSERT_LT(at + 20, plain.size());
    const uint32_t column = 300 * 32;
    for (int i = 0; i < 4; ++i) plain[at + 16 + static_cast<size_t>(i)] = static_cast<uint8_t>(column >> (8 * i));
    const Bytes file = frontend::encryptSaveBytes(plain.data(), plain.size());
    ASSERT_TRUE(platform::writeFileAtomically(frontend::savedGamePath(), file.data(), file.size()));

    EXPECT_FALSE(frontend::loadGame(1));
    EXPECT_EQ(frontend::lastLoadResult(), frontend::SaveLoadResult::Damaged);
    EXPECT_FALSE(frontend::worldRecordsExist());
    EXPECT_FALSE(frontend::worldRunning());
    EXPECT_FALSE(platform::fileExists(frontend::saveWorkFilePath()));
}

}  // namespace
