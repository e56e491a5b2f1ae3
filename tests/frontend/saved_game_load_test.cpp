// Loading a saved game into a fresh program: a headless demo battle played on after a save and
// its load agrees with the same battle never saved, and a loaded game saved again gives the same
// chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/computer_player.h"
#include "ai/computer_player_set.h"
#include "ai/production_requests.h"
#include "campaign/trigger_runtime.h"
#include "campaign/trigger_table.h"
#include "core/archive_manager.h"
#include "core/dice.h"
#include "core/game_clock.h"
#include "core/system_info.h"
#include "datakit/demo_codes.h"
#include "datakit/demo_scenario_writer.h"
#include "datakit/demo_scenarios.h"
#include "datakit/demo_set.h"
#include "datakit/headless_game.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "frontend/saved_game.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "net/command_executor.h"
#include "net/item_drops.h"
#include "net/shop_commands.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "rules/hero_record.h"
#include "rules/quests.h"
#include "rules/side_hero_record.h"
#include "rules/type_code.h"
#include "support/temp_folder.h"
#include "ui/save_header.h"
#include "view/game_view.h"
#include "view/view_overlays.h"
#include "world/building.h"
#include "world/figures/animated_effect.h"
#include "world/object_pool.h"
#include "world/movement_grid.h"
#include "world/object_registry.h"
#include "world/save_chunk.h"
#include "world/timed_effects.h"
#include "world/unit.h"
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
        for (int kind = 0; kind < 4; ++kind) o.resources[side][kind] = game::playerResources(side)[kind];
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
    uint32_t previous = 0;
    for (size_t at = frontend::kSaveHeaderSizeBytes; at + 8 <= plain.size();) {
        const size_t size = frontend::saveChunkExtent(plain.data(), plain.size(), at, previous);
        if (size == 0) break;
        previous = platform::ByteReader(plain.data() + at, 4).u32();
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

// Where two saves differ, chunk by chunk (empty when they are one save). The header's die, rolled
// afresh for every save, and its time of saving are left out.
std::string saveDifferences(const Bytes& first, const Bytes& second) {
    constexpr size_t kDieAt = 8;
    std::string text;
    Bytes a(first.begin(), first.begin() + static_cast<long>(std::min(first.size(), frontend::kSaveHeaderSizeBytes)));
    Bytes b(second.begin(), second.begin() + static_cast<long>(std::min(second.size(), frontend::kSaveHeaderSizeBytes)));
    for (Bytes* header : {&a, &b}) {
        if (header->size() < frontend::kSaveHeaderSizeBytes) return "a short header";
        (*header)[kDieAt] = (*header)[kDieAt + 1] = 0;
        std::fill(header->begin() + static_cast<long>(ui::kSaveTimeOffset), header->end(), 0);
    }
    if (a != b) text += "the header; ";
    const std::vector<Bytes> before = chunksOf(first), after = chunksOf(second);
    if (before.size() != after.size()) text += std::to_string(before.size()) + " chunks, then " + std::to_string(after.size()) + "; ";
    for (size_t i = 0; i < std::min(before.size(), after.size()); ++i)
        if (before[i] != after[i]) text += "chunk " + std::to_string(i) + ": " + difference(before[i], after[i]) + "; ";
    return text;
}

world::Building* buildingOf(const char* code) {
    world::ObjectRegistry* registry = world::objectRegistry();
    for (int side = 0; registry && side < world::kSideCount; ++side)
        for (world::GameObject* o = registry->sideList(side); o; o = o->sideNext)
            if (o->kind == world::kBuilding && static_cast<world::Building*>(o)->code() == rules::makeTypeCode(code))
                return static_cast<world::Building*>(o);
    return nullptr;
}

world::Unit* unitOf(int side, const char* code) {
    world::ObjectRegistry* registry = world::objectRegistry();
    for (world::GameObject* o = registry ? registry->sideList(side) : nullptr; o; o = o->sideNext)
        if (o->kind == world::kUnit && o->figure && o->figure->code == rules::makeTypeCode(code) && !o->inside)
            return static_cast<world::Unit*>(o);
    return nullptr;
}

// Side 0's hero, as the map viewer's game makes it: the stand-in unit with the hero's record.
world::Unit* makeHero() {
    world::Unit* hero = unitOf(0, datakit::kDemoHeroStandInCode);
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!hero || !registry) return nullptr;
    registry->sideHero[0] = hero;
    registry->sideHeroId[0] = hero->id;
    rules::setSideHero(&rules::currentHero(), 0, true);
    return hero;
}

// Three timed effects on a footman of side 0, the second shown by a looping visual on its figure.
void putTimedEffects() {
    world::Unit* footman = unitOf(0, "AHFM");
    ASSERT_NE(footman, nullptr);
    world::AnimatedEffect* shown = world::currentWorld()->objectPool()->spawnAnimatedEffect();
    ASSERT_NE(shown, nullptr);
    shown->initTyped(rules::makeTypeCode("EZ10"), 0, 0, 0, 0, -1);
    shown->placeAt(footman->figure->pixelX, footman->figure->pixelY, nullptr);
    footman->figure->addChildFigure(shown);
    const uint32_t now = static_cast<uint32_t>(core::gameTime());
    const struct {
        int16_t key;
        world::EffectRecord record;
        uint32_t expiry;
        world::Figure* visual;
    } effects[] = {{12, {5, 2}, now + 60000, nullptr}, {255, {24, 3}, now + 120000, shown}, {-1, {70, 10}, now + 9000, nullptr}};
    for (const auto& e : effects)
        world::addTimedEffect(footman->timedEffects, world::newTimedEffect(e.record, e.expiry, footman, e.visual, e.key));
}

// Records the second of every firing of a trigger.
struct FiringLog {
    int index = 0;
    int16_t fired = 0;
    std::vector<int32_t> seconds;
    void look() {
        const campaign::Trigger& trigger = campaign::triggerTable().triggers[index];
        for (; fired < trigger.firedCount; ++fired) seconds.push_back(core::gameTime() / 1000);
    }
};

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
        game::gameMode() = game::kSinglePlayer;
        demogame::HeadlessGame::fillSeats({{0, 0, false, 0}, {1, 1, true, -1}}, 0, 0);
        core::dice().setDiceState(kSeed, 0x1234567u);
        // The machine's own generator (the units' and computer players' choices) starts alike in
        // every run too, so that two runs of the battle can agree.
        core::machineDice().setDiceState(kSeed ^ 0x5A5A5A5Au, 0x7654321u);
        return frontend::startScenarioGame(datakit::kTwoRiversTitle) && game::worldRunning();
    }
    // The battle's units are left to their orders (profile 3), as they come: the armies go where
    // they are sent and fight there, rather than run from the enemy next to them (their type's
    // profile), which the comparison of a saved and a never-saved battle is not about.
    static void leaveUnitsToTheirOrders() {
        world::ObjectRegistry* registry = world::objectRegistry();
        for (int side = 0; registry && side < world::kSideCount; ++side)
            for (world::GameObject* o = registry->sideList(side); o; o = o->sideNext)
                if (o->kind == world::kUnit) static_cast<world::Unit*>(o)->profile = 3;
    }

    // With a log, the trigger timers run as the game screen's heartbeat runs them (every 900 ms of
    // game time) and the log records the firings.
    void playUntil(int32_t ms, FiringLog* log = nullptr) {
        constexpr int32_t kHeartbeatMs = 900;
        while (game_->now() < ms) {
            leaveUnitsToTheirOrders();
            game_->frame();
            if (!log) continue;
            if (campaign::TriggerRuntime* runtime = campaign::triggerRuntime(); runtime && game_->now() % kHeartbeatMs == 0)
                campaign::tickTriggers(*runtime);
            log->look();
        }
    }

    // A timed trigger every five seconds from second five, added to the table as the start of
    // play prepares one (its interval copied from its first time); its index.
    static int addTimedTrigger() {
        campaign::TriggerTable& table = campaign::triggerTable();
        const int index = table.count;
        campaign::Trigger& trigger = table.triggers[index];
        trigger = campaign::Trigger{};
        trigger.player = 0;
        trigger.condition = 0;
        trigger.time = 5;
        trigger.value = 5;
        trigger.inUse = 1;
        table.count = static_cast<int16_t>(index + 1);
        return index;
    }

    // Every unit of the two sides sent to a side's start: the other side's (across) or its own.
    static void sendArmies(bool across) {
        world::ObjectRegistry* registry = world::objectRegistry();
        ASSERT_NE(registry, nullptr);
        int sent = 0;
        for (int side = 0; side < 2; ++side) {
            const game::PlayerHeader& to = game::playerHeader(across ? 1 - side : side);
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
        return game::worldRunning() != 0;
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
    // A save keeps no machine's own generator: the loading machine goes on from where this one
    // stood, so that its choices are the ones the battle never saved made.
    const core::DiceGenerator machineAtSave = core::machineDice();

    ASSERT_TRUE(loadInFreshProgram()) << frontend::loadFailureText(frontend::lastLoadResult());
    core::machineDice() = machineAtSave;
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

// A loaded game leaves nothing that changes the next new game: the battle started after a load
// plays as the battle started before it.
TEST_F(SavedGameLoad, ABattleStartedAfterALoadedOnePlaysAsTheOneBefore) {
    constexpr int32_t kPlayMs = 16000;
    auto digests = [this] {
        std::vector<uint64_t> seen;
        while (game_->now() < kPlayMs) {
            game_->frame();
            seen.push_back(world::worldDigest(*world::currentWorld(), world::kFullDigest));
        }
        return seen;
    };
    ASSERT_TRUE(startBattle());
    const std::vector<uint64_t> before = digests();
    ASSERT_TRUE(frontend::saveGame());
    ASSERT_TRUE(loadInFreshProgram()) << frontend::loadFailureText(frontend::lastLoadResult());
    playUntil(game_->now() + 2000);
    ASSERT_TRUE(startBattle());
    const std::vector<uint64_t> after = digests();
    ASSERT_EQ(after.size(), before.size());
    const auto parted = std::mismatch(before.begin(), before.end(), after.begin()).first;
    EXPECT_EQ(parted, before.end()) << "the battles part at frame " << (parted - before.begin());
}

// The states a player of the demo battle reaches, each saved, loaded into a fresh program and saved
// again: the file loads, and the second save is the first one.
TEST_F(SavedGameLoad, EveryReachableStateLoadsAndSavesAgainAsItWas) {
    struct State {
        const char* what;
        std::function<void()> reach;
    };
    const State states[] = {
        {"twenty seconds of play", [] {}},
        {"a building offering a quest",
         [] {
             world::Building* site = buildingOf("BQST");
             ASSERT_NE(site, nullptr);
             ASSERT_GE(core::appGlobals().archives->openArchive("Quest.xcr", false, true), 0);
             ASSERT_TRUE(rules::drawQuestOffer(site->quest, 0));
             ASSERT_TRUE(site->quest.offerActive && site->quest.offer);
         }},
        {"a unit inside a building",
         [] {
             world::Building* gatehouse = buildingOf(datakit::kDemoRallyGarrisonCode);
             world::Unit* footman = unitOf(0, "AHFM");
             ASSERT_TRUE(gatehouse && footman);
             gatehouse->garrisonUnit(*footman);
             ASSERT_TRUE(footman->inside);
         }},
        {"a pile dropped in play",
         [this] {
             rules::ItemSlot slots[world::kDropSlots];
             slots[0] = net::newItemSlot(datakit::kDemoFourItems[0]);
             ASSERT_GE(net::requestItemDrop(slots, 1, false, 8, 10), 0);
             playUntil(game_->now() + 500);
         }},
        {"a shop in the middle of a sale",
         [] {
             ASSERT_NE(makeHero(), nullptr);
             world::Building* shop = buildingOf(datakit::kDemoShopCode);
             ASSERT_NE(shop, nullptr);
             const int16_t item = world::currentWorld()->merchantStock().stockItem(shop->id, 0);
             ASSERT_GT(item, 0);
             net::requestShopSale(shop->id, 0, item);
         }},
        {"a hero carrying what it bought",
         [this] {
             world::Unit* hero = makeHero();
             ASSERT_NE(hero, nullptr);
             world::Building* shop = buildingOf(datakit::kDemoShopCode);
             ASSERT_NE(shop, nullptr);
             net::requestShopSale(shop->id, 0, world::currentWorld()->merchantStock().stockItem(shop->id, 0));
             net::requestShopSale(shop->id, 1, world::currentWorld()->merchantStock().stockItem(shop->id, 1));
             playUntil(game_->now() + 500);
             int carried = 0;
             for (const rules::ItemSlot& slot : rules::sideHeroRecord(0).equipment) carried += slot.empty() ? 0 : 1;
             ASSERT_GT(carried, 0);
         }},
        {"units under timed effects", [] { putTimedEffects(); }},
        {"timed triggers",
         [this] {
             FiringLog log{addTimedTrigger()};
             addTimedTrigger();
             playUntil(game_->now() + 8000, &log);
             ASSERT_FALSE(log.seconds.empty());
         }},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.what);
        ASSERT_TRUE(startBattle());
        playUntil(20000);
        state.reach();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(frontend::saveGame());
        const Bytes first = plainSaveFile();
        ASSERT_TRUE(loadInFreshProgram()) << frontend::loadFailureText(frontend::lastLoadResult());
        ASSERT_TRUE(frontend::saveGame());
        EXPECT_EQ(saveDifferences(first, plainSaveFile()), "");
    }
}

// A timed trigger of a loaded game fires when the trigger of the game never saved does.
TEST_F(SavedGameLoad, ALoadedTimedTriggerKeepsItsInterval) {
    ASSERT_TRUE(startBattle());
    FiringLog never{addTimedTrigger()};
    playUntil(1000 + 40000, &never);
    ASSERT_GE(never.seconds.size(), 4u);

    ASSERT_TRUE(startBattle());
    FiringLog saved{addTimedTrigger()};
    playUntil(8000, &saved);
    ASSERT_TRUE(frontend::saveGame());
    ASSERT_TRUE(loadInFreshProgram()) << frontend::loadFailureText(frontend::lastLoadResult());
    playUntil(1000 + 40000, &saved);
    EXPECT_EQ(saved.seconds, never.seconds);
}

// The header keeps the view's victory counters and the display width the game plays at; a loaded
// game takes both back, the width only where the display offers its mode.
TEST_F(SavedGameLoad, TheHeaderKeepsTheVictoryCountersAndTheDisplayWidth) {
    ASSERT_TRUE(startBattle());
    playUntil(5000);
    view::VictoryCounters& counters = view::gameView()->overlays().victoryCounters();
    const int16_t values[6] = {3, 7, -1, -1, -1, -1};
    counters.setVictoryCounters(values);
    uint8_t shown[view::kVictoryCountersSaveSize];
    counters.saveVictoryCounters(shown);
    ASSERT_TRUE(frontend::saveGame());
    Bytes plain = plainSaveFile();
    ui::SaveHeader header;
    ASSERT_TRUE(frontend::readSaveHeaderBytes(plain.data(), plain.size(), header));
    EXPECT_EQ(Bytes(header.victoryCounters, header.victoryCounters + 14), Bytes(shown, shown + 14));
    EXPECT_EQ(header.displayClass, 0);

    // The same save made at 1024 pixels, loaded where the display offers that mode and where it
    // does not.
    plain[14] = 1;
    const Bytes file = frontend::encryptSaveBytes(plain.data(), plain.size());
    const core::SupportedModes modes = core::supportedModes();
    for (const bool offered : {true, false}) {
        SCOPED_TRACE(offered);
        ASSERT_TRUE(platform::writeFileAtomically(frontend::savedGamePath(), file.data(), file.size()));
        core::supportedModes().mode[2] = offered;
        const bool loaded = loadInFreshProgram();
        core::supportedModes() = modes;
        ASSERT_TRUE(loaded) << frontend::loadFailureText(frontend::lastLoadResult());
        EXPECT_EQ(view::gameView()->viewWidthPixels(), offered ? 1024 : 800);
        uint8_t back[view::kVictoryCountersSaveSize];
        view::gameView()->overlays().victoryCounters().saveVictoryCounters(back);
        EXPECT_EQ(Bytes(back, back + 14), Bytes(shown, shown + 14));
        ASSERT_TRUE(frontend::saveGame());
        const Bytes again = plainSaveFile();
        EXPECT_EQ(again[14], offered ? 1 : 0);
    }
}

// The computer players come back with their roster (in reverse, as each entry is read to the
// head), their open requests linked to their executors' entries, their option counts and their
// construction sites reserved again.
TEST_F(SavedGameLoad, TheComputerPlayersGoOnWithTheirRosterRequestsAndSites) {
    ASSERT_TRUE(startBattle());
    playUntil(3000);
    // The headless game runs no turns of its own: the side's player is given a roster of the
    // side's objects and a construction by the first of them, its site reserved.
    ai::ComputerPlayer* side = ai::computerPlayerSet() ? ai::computerPlayerSet()->player(1) : nullptr;
    ASSERT_NE(side, nullptr);
    for (world::GameObject* o = world::objectRegistry()->sideList(1); o; o = o->sideNext)
        side->roster.push_back({.id = static_cast<int16_t>(o->id), .code = 0x30 + static_cast<uint32_t>(side->roster.size())});
    ASSERT_GE(side->roster.size(), 2u);
    const ai::BuildingOption& keep = side->planner().buildingOptions[0];
    ASSERT_EQ(keep.inUse, 1);
    auto* build = new ai::ProductionRequest{.kind = ai::kRequestConstruct, .executor = side->roster[1].id, .code = keep.code,
                                            .step = 2, .values = {20, 20, -1, -1}};
    ai::reserveFootprint(*build, 20, 20);
    side->requests.push(build);
    side->roster[1].request = build;
    side->requests.push(new ai::ProductionRequest{.executor = 13999});
    side->planner().unitOptions[0].owned = 3;
    const auto snapshot = [] {
        struct Player {
            std::vector<int> roster, executors, owned;
            int reserved = 0;
        } p;
        const ai::ComputerPlayer* player = ai::computerPlayerSet() ? ai::computerPlayerSet()->player(1) : nullptr;
        if (!player) return p;
        for (const ai::RosterEntry& e : player->roster) p.roster.push_back(e.id);
        for (const ai::ProductionRequest* r = player->requests.head(); r; r = r->next) p.executors.push_back(r->executor);
        for (int i = 0; i < ai::unitOptionLimit(); ++i) p.owned.push_back(player->planner().unitOptions[i].owned);
        const world::MovementGrid& grid = world::currentWorld()->grid();
        p.reserved = 0;
        for (int y = 0; y < grid.height; ++y)
            for (int x = 0; x < grid.width; ++x) p.reserved += grid.cellAt(x, y, 0)->reserved;
        return p;
    };
    const auto saved = snapshot();
    ASSERT_GT(saved.reserved, 0);
    ASSERT_TRUE(frontend::saveGame());
    ASSERT_TRUE(frontend::loadGame(1));
    const auto loaded = snapshot();
    EXPECT_EQ(loaded.roster, std::vector<int>(saved.roster.rbegin(), saved.roster.rend()));
    EXPECT_EQ(loaded.executors, std::vector<int>(saved.executors.rbegin(), saved.executors.rend()));
    EXPECT_EQ(loaded.owned, saved.owned);
    EXPECT_EQ(loaded.reserved, saved.reserved);
    const ai::ComputerPlayer& player = *ai::computerPlayerSet()->player(1);
    for (const ai::RosterEntry& e : player.roster) {
        if (e.request) {
            EXPECT_EQ(e.request->executor, e.id);
        }
    }
}

// A file the codecs refuse is refused before anything of the running game is freed.
TEST_F(SavedGameLoad, ARefusedFigureLeavesTheRunningGame) {
    ASSERT_TRUE(startBattle());
    playUntil(5000);
    putTimedEffects();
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
        {"a timed effect 4 bytes short", "SSPC", 1, kCut, 4},
        {"a timed effect with its head alone", "SSPC", 0, kCut, 44},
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
        EXPECT_TRUE(game::worldRunning()) << c.what;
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
    EXPECT_FALSE(game::worldRunning());
    EXPECT_FALSE(platform::fileExists(frontend::saveWorkFilePath()));
}

}  // namespace
