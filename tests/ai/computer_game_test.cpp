// A whole game of two computer sides, started as the program starts one, on the demo scenario
// "Twin Marches": the game screen's tick runs in 25 ms steps for twenty game minutes. Every game
// minute the computer players' records are checked against the world
// and against each other, and one line per side is printed: its roster, groups, open requests,
// wishes and what it has built, trained, researched and attacked so far. By the end each side
// has done all four. Played in several processes, the game is one game in each, with or without
// a save at minute ten, and the saved game loaded in two fresh processes plays on alike in both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <cstdlib>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "ai/army_group.h"
#include "ai/army_group_list.h"
#include "ai/computer_player.h"
#include "ai/computer_player_set.h"
#include "core/dice.h"
#include "datakit/demo_scenarios.h"
#include "frontend/game_lifecycle.h"
#include "frontend/saved_game.h"
#include "platform/files.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "rules/hero_record.h"
#include "rules/type_code.h"
#include "rules/type_records.h"
#include "support/game_start_harness.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "ui/interface_event.h"
#include "ui/popup_window.h"
#include "datakit/ai_settings_writer.h"
#include "view/game_view.h"
#include "game/scenario_side_settings.h"
#include "view/view_overlays.h"
#include "world/building.h"
#include "world/movement_grid.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_digest.h"
#include "world/world_state.h"

namespace {

constexpr int16_t kStartStock = 1000;
constexpr uint32_t kStepMs = 25;
constexpr int kComputerLevel = 4;
constexpr int kGameMinutes = 20;

bool alive(const world::GameObject& o) { return o.lifeState != world::kLifeDead; }

// What a side has done so far, from the world and from its player's records.
struct SideFigures {
    std::set<int32_t> startIds;
    std::set<int32_t> built;       // buildings not on the map at the start, finished
    std::set<int32_t> trained;     // units not on the map at the start
    std::set<uint32_t> researched; // research codes whose request was started
    int attacks = 0;               // seconds in which a group stood in the enemy's camp
    std::set<int32_t> missingBefore;
};

// The invariants of one computer player at a check; failures name the side and minute.
void checkPlayer(const ai::ComputerPlayer& p, int minute, SideFigures& fig) {
    const int side = p.side();
    world::ObjectRegistry* reg = world::objectRegistry();
    ASSERT_NE(reg, nullptr);
    const std::string where = "side " + std::to_string(side) + " minute " + std::to_string(minute);

    // Roster and objects: ids unique, each live one on the side; a live object of the side is
    // in the roster by the check after the one that first missed it.
    std::set<int32_t> rosterIds;
    for (const ai::RosterEntry& e : p.roster) {
        EXPECT_TRUE(rosterIds.insert(e.id).second) << where << ": roster id " << e.id << " twice";
        if (const world::GameObject* o = reg->findObject(e.id); o && alive(*o)) {
            EXPECT_EQ(o->side, side) << where << " id " << e.id;
        }
    }
    std::set<int32_t> missing;
    for (const world::GameObject* o = reg->sideList(side); o; o = o->sideNext)
        if (alive(*o) && o->id < ai::kRosterIdLimit && !rosterIds.count(o->id)) {
            missing.insert(o->id);
            EXPECT_FALSE(fig.missingBefore.count(o->id)) << where << ": object " << o->id << " never joined the roster";
        }
    fig.missingBefore = missing;

    // Groups: members and memberCount agree, a unit is in one group only, and the roster's group
    // slots point at the groups holding the units.
    std::set<int32_t> grouped;
    if (const ai::ArmyGroupList* list = p.armyGroups.get()) {
        int groups = 0;
        for (int slot = 0; slot < ai::kGroupSlots; ++slot) {
            const ai::ArmyGroup* g = list->group(slot);
            if (!g) continue;
            ++groups;
            EXPECT_EQ(g->slot, slot) << where;
            int members = 0;
            for (const ai::GroupMember& m : g->members) {
                if (m.unitId < 0) continue;
                ++members;
                EXPECT_TRUE(grouped.insert(m.unitId).second) << where << ": unit " << m.unitId << " in two groups";
            }
            EXPECT_EQ(members, g->memberCount) << where << ": group " << slot;
        }
        EXPECT_EQ(groups, list->groupCount) << where;
        for (const ai::RosterEntry& e : p.roster) {
            if (e.groupSlot < 0) continue;
            const ai::ArmyGroup* g = list->group(e.groupSlot);
            ASSERT_NE(g, nullptr) << where << ": roster " << e.id << " in empty slot " << e.groupSlot;
            EXPECT_TRUE(std::any_of(g->members.begin(), g->members.end(), [&](const ai::GroupMember& m) { return m.unitId == e.id; }))
                << where << ": roster " << e.id << " not in its group " << e.groupSlot;
        }
    }

    // Requests: the list is linked both ways, each roster link is in the list and names its
    // executor, and no two entries share a request.
    std::set<const ai::ProductionRequest*> inList;
    const ai::ProductionRequest* prev = nullptr;
    for (const ai::ProductionRequest* r = p.requests.head(); r; prev = r, r = r->next) {
        EXPECT_EQ(r->prev, prev) << where;
        inList.insert(r);
        if (r->kind == ai::kRequestProduce && r->step > 0) {
            const char c = rules::typeCodeLetter(r->code, 0);
            if (c == 'P' || c == 'R') fig.researched.insert(r->code);
        }
    }
    std::set<const ai::ProductionRequest*> linked;
    for (const ai::RosterEntry& e : p.roster) {
        if (!e.request) continue;
        EXPECT_TRUE(inList.count(e.request)) << where << ": roster " << e.id << " links a request not in the list";
        EXPECT_TRUE(linked.insert(e.request).second) << where << ": two entries link one request";
        if (inList.count(e.request)) {
            EXPECT_EQ(e.request->executor, e.id) << where;
        }
    }

    // Wishes: at most the slots; the list is one chain through every used slot (a re-added wish
    // grows in place, so priorities need not fall along it), one wish per code.
    const std::vector<const ai::ProductionWish*> wishes = p.planner().wishList();
    EXPECT_LE(wishes.size(), static_cast<size_t>(ai::kWishSlots)) << where;
    std::set<const ai::ProductionWish*> chained(wishes.begin(), wishes.end());
    std::set<uint32_t> codes;
    for (const ai::ProductionWish* w : wishes) {
        EXPECT_TRUE(w->used) << where;
        EXPECT_TRUE(codes.insert(w->code).second) << where << ": a code wished twice";
    }
    EXPECT_EQ(chained.size(), wishes.size()) << where;
    EXPECT_EQ(static_cast<size_t>(std::count_if(std::begin(p.planner().wishSlots), std::end(p.planner().wishSlots),
                                                [](const ai::ProductionWish& w) { return w.used != 0; })),
              wishes.size())
        << where << ": a used wish slot off the list";

    // No negative counts.
    for (int kind = 0; kind < 4; ++kind) EXPECT_GE(game::playerResources(side)[kind], 0) << where << " stock " << kind;
    EXPECT_GE(reg->armySize[side], 0) << where;

    // What the side has done.
    for (const world::GameObject* o = reg->sideList(side); o; o = o->sideNext) {
        if (!alive(*o) || fig.startIds.count(o->id)) continue;
        if (o->kind == world::kBuilding && !static_cast<const world::Building*>(o)->underConstruction) fig.built.insert(o->id);
        if (o->kind == world::kUnit) fig.trained.insert(o->id);
    }
}

// A group of the player stands in the other computer side's camp (within 15 tiles of its start).
bool attacking(const ai::ComputerPlayer& p) {
    if (!p.armyGroups) return false;
    for (int other : datakit::kTwinMarchesComputerSides) {
        if (other == p.side()) continue;
        const game::PlayerHeader& camp = game::playerHeader(other);
        for (int slot = 0; slot < ai::kGroupSlots; ++slot) {
            const ai::ArmyGroup* g = p.armyGroups->group(slot);
            if (g && g->memberCount > 0 && g->x >= 0 && std::max(std::abs(g->x - camp.startX), std::abs(g->y - camp.startY)) <= 15)
                return true;
        }
    }
    return false;
}

// Reserved construction cells lie under the sites of open construction requests only.
void checkReservedCells(const ai::ComputerPlayerSet& set, int minute) {
    world::WorldState* w = world::currentWorld();
    ASSERT_NE(w, nullptr);
    std::vector<uint8_t> allowed(datakit::kTwinMarchesSize * datakit::kTwinMarchesSize, 0);
    for (int s = 0; s < ai::kComputerSlots; ++s) {
        const ai::ComputerPlayer* p = set.player(s);
        if (!p) continue;
        for (const ai::ProductionRequest* r = p->requests.head(); r; r = r->next) {
            const rules::BuildingType* type = r->kind == ai::kRequestConstruct && r->siteX() >= 0 ? rules::findBuildingType(r->code) : nullptr;
            if (!type) continue;
            const int x0 = r->siteX() - (type->footprint.width - 1) / 2, y0 = r->siteY() - (type->footprint.height - 1) / 2;
            for (int y = y0; y < y0 + type->footprint.height; ++y)
                for (int x = x0; x < x0 + type->footprint.width; ++x)
                    if (x >= 0 && y >= 0 && x < datakit::kTwinMarchesSize && y < datakit::kTwinMarchesSize)
                        allowed[static_cast<size_t>(y * datakit::kTwinMarchesSize + x)] = 1;
        }
    }
    for (int y = 0; y < datakit::kTwinMarchesSize; ++y)
        for (int x = 0; x < datakit::kTwinMarchesSize; ++x) {
            const world::GridCell* cell = w->grid().cellAt(x, y, 0);
            if (cell && cell->reserved) {
                EXPECT_TRUE(allowed[static_cast<size_t>(y * datakit::kTwinMarchesSize + x)])
                    << "minute " << minute << ": cell " << x << "," << y << " reserved with no open construction";
            }
        }
}

// What a game left: one line per side and game minute, the figures and the world's digest.
struct GameRecord {
    std::vector<std::string> log;
    SideFigures figures[3];
    uint64_t digest = 0;
};

// How a game is played: from the start, or from a game saved after a minute's check; with or
// without a save (copied to a file) after a minute's check.
constexpr int kSaveMinute = 10;
struct GamePlan {
    int saveAtMinute = 0;
    std::string saveCopy;
    std::string loadFrom;  // saved after the check of kSaveMinute
};

constexpr const char* kHero = "Aldric";

// Starts the game from its start as the setup room launches it (false on a failure).
void startNewGame(testsupport::GameStartHarness& harness) {
    game::BattleSetup battle = testsupport::GameStartHarness::battleOf(3, kComputerLevel);
    battle.options.buildLevel = 5;
    harness.fillRecords(battle);
    // The seats' personalities, as the map names them and the setup room hands them on.
    const char* const personality[] = {nullptr, datakit::kDemoAggressiveAiFile, datakit::kDemoAggressiveAiFile};
    for (int side : datakit::kTwinMarchesComputerSides) {
        game::ScenarioSideSettings settings;
        std::snprintf(settings.aiFile, sizeof settings.aiFile, "%s", personality[side]);
        game::setScenarioSideSettings(side, settings);
    }
    ASSERT_TRUE(frontend::startScenarioGame(datakit::kTwinMarchesTitle));
    ai::ComputerPlayerSet* set = ai::computerPlayerSet();
    ASSERT_NE(set, nullptr);
    for (int side : datakit::kTwinMarchesComputerSides) {
        ASSERT_NE(set->player(side), nullptr) << side;
        EXPECT_NE(set->player(side)->planner().personalityPath.find(personality[side]), std::string::npos) << side;
    }
    for (int side : datakit::kTwinMarchesComputerSides)
        for (int kind = 0; kind < 4; ++kind) game::playerResources(side)[kind] = kStartStock;
    harness.run(1000);
    testsupport::GameStartHarness::closeStartWindow();
}

// Copies a file between the game's own paths and the test's.
bool copyGameFile(const std::string& from, const std::string& to) {
    std::vector<unsigned char> bytes;
    return platform::readWholeFile(from, bytes) && platform::writeFileAtomically(to, bytes.data(), bytes.size());
}

// Loads the saved game in the file as the hero's own.
void loadSavedGame(const std::string& file) {
    EXPECT_TRUE(copyGameFile(file, frontend::savedGamePath()));
    EXPECT_TRUE(frontend::loadGame(0)) << frontend::loadFailureText(frontend::lastLoadResult());
    EXPECT_NE(ai::computerPlayerSet(), nullptr);
}

// Plays the game for the minutes (the rest of them after a load), checking and logging every
// game minute.
void playGame(GameRecord& record, const GamePlan& plan = {}) {
    testsupport::GameStartHarness harness;
    ASSERT_TRUE(harness.ready()) << harness.error();
    harness.setTickMs(kStepMs);
    rules::currentHero().setName(kHero);
    // This machine's own generator rolls the computer sides' heroes, who decide much of the
    // game: from this seed neither side is swept away early.
    core::machineDice().setDiceState(0x1u, 0xC0FFEEu);
    int firstMinute = 1;
    if (plan.loadFrom.empty()) {
        startNewGame(harness);
    } else {
        loadSavedGame(plan.loadFrom);
        firstMinute = kSaveMinute + 1;
    }
    if (::testing::Test::HasFailure()) return;
    ai::ComputerPlayerSet* set = ai::computerPlayerSet();

    SideFigures* figures = record.figures;
    for (int side : datakit::kTwinMarchesComputerSides)
        for (const world::GameObject* o = world::objectRegistry()->sideList(side); o; o = o->sideNext)
            figures[side].startIds.insert(o->id);
    for (int minute = firstMinute; minute <= kGameMinutes; ++minute) {
        for (int second = 0; second < 60; ++second) {
            harness.run(1000);
            for (int side : datakit::kTwinMarchesComputerSides)
                if (attacking(*set->player(side))) ++figures[side].attacks;
        }
        ASSERT_NE(ai::computerPlayerSet(), nullptr) << "the game ended at minute " << minute;
        for (int side : datakit::kTwinMarchesComputerSides) {
            const ai::ComputerPlayer& p = *set->player(side);
            checkPlayer(p, minute, figures[side]);
            const SideFigures& f = figures[side];
            const int16_t* stock = game::playerResources(side);
            char line[320];
            std::snprintf(line, sizeof line,
                          "minute %2d side %d: roster %zu, groups %d, requests %d, wishes %zu, enemy %d, army %d; "
                          "built %zu, trained %zu, researched %zu, attacks %d; stock %d %d %d %d",
                          minute, side, p.roster.size(), p.armyGroups ? p.armyGroups->groupCount : 0, p.requests.size(),
                          p.planner().wishList().size(), p.mainEnemy, world::objectRegistry()->armySize[side], f.built.size(),
                          f.trained.size(), f.researched.size(), f.attacks, stock[0], stock[1], stock[2], stock[3]);
            record.log.emplace_back(line);
        }
        checkReservedCells(*set, minute);
        if (::testing::Test::HasFatalFailure()) break;
        if (minute == plan.saveAtMinute) {
            // The save rolls its header's die on this machine's own generator, which a save
            // does not keep; the game goes on from where that generator stood before.
            const core::DiceGenerator machine = core::machineDice();
            ASSERT_TRUE(frontend::saveGame());
            core::machineDice() = machine;
            ASSERT_TRUE(copyGameFile(frontend::savedGamePath(), plan.saveCopy));
        }
    }
    record.digest = world::worldDigest(*world::currentWorld(), world::kFullDigest);
    frontend::endGame(0);
    game::resetScenarioSideSettings();
    rules::currentHero().setName("");
}

constexpr const char* kRecordVariable = "COMPUTER_GAME_RECORD";

TEST(ComputerGame, TwoComputerSidesBuildTrainResearchAndAttackWithTheirRecordsInStep) {
    GameRecord record;
    playGame(record);
    for (const std::string& line : record.log) std::printf("%s\n", line.c_str());
    for (int side : datakit::kTwinMarchesComputerSides) {
        const SideFigures& f = record.figures[side];
        EXPECT_GT(f.built.size(), 0u) << side;
        EXPECT_GT(f.trained.size(), 0u) << side;
        EXPECT_GT(f.researched.size(), 0u) << side;
        EXPECT_GT(f.attacks, 0) << side;
    }
}

constexpr const char* kSaveVariable = "COMPUTER_GAME_SAVE";
constexpr const char* kLoadVariable = "COMPUTER_GAME_LOAD";

// One process's part of the test below: plays the game (saving it, or from a saved game, as its
// environment says) and writes its log and digest.
TEST(ComputerGame, ProcessHalf) {
    const char* path = std::getenv(kRecordVariable);
    if (!path) GTEST_SKIP() << "started only by the test of several processes";
    GamePlan plan;
    if (const char* save = std::getenv(kSaveVariable)) {
        plan.saveAtMinute = kSaveMinute;
        plan.saveCopy = save;
    }
    if (const char* load = std::getenv(kLoadVariable)) plan.loadFrom = load;
    GameRecord record;
    playGame(record, plan);
    std::FILE* out = std::fopen(path, "w");
    ASSERT_NE(out, nullptr);
    for (const std::string& line : record.log) std::fprintf(out, "%s\n", line.c_str());
    std::fprintf(out, "digest %016" PRIx64 "\n", record.digest);
    std::fclose(out);
}

// Runs a process half for each environment at once; answers each one's log and digest.
std::vector<std::string> runHalves(const testsupport::TempFolder& folder, const std::string& name,
                                   const std::vector<std::map<std::string, std::string>>& environments) {
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<testsupport::ProgramProcess> halves(environments.size());
    std::vector<std::string> texts(environments.size());
    for (size_t i = 0; i < halves.size(); ++i) {
        std::map<std::string, std::string> environment = environments[i];
        environment[kRecordVariable] = folder / (name + std::to_string(i) + ".txt");
        environment["LSAN_OPTIONS"] = testsupport::programLeakOptions();
        EXPECT_TRUE(halves[i].start(program, {"--gtest_filter=ComputerGame.ProcessHalf", "--gtest_brief=1"}, folder.path(),
                                    environment, folder / (name + std::to_string(i) + "-errors.txt"), true))
            << name << " " << i;
    }
    for (size_t i = 0; i < halves.size(); ++i) {
        const std::optional<int> status = halves[i].wait(900000);
        EXPECT_TRUE(status.has_value()) << name << " " << i << " did not stop";
        if (status) {
            EXPECT_EQ(*status, 0) << name << " " << i;
        }
        std::ifstream in(folder / (name + std::to_string(i) + ".txt"));
        texts[i].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return texts;
}

// The game from the same seed leaves one log and one world in every process, the one that saves
// at minute ten too; the saved game, loaded in two fresh processes, plays on alike in both.
TEST(ComputerGame, OneSeedGivesOneGameInEveryProcessASaveChangesNothingAndTwoLoadsAgree) {
    testsupport::TempFolder folder;
    const std::string save = folder / "minute10.sav";
    const std::vector<std::string> played = runHalves(folder, "game", {{}, {}, {{kSaveVariable, save}}});
    ASSERT_EQ(played.size(), 3u);
    EXPECT_NE(played[0].find("minute 20"), std::string::npos);
    EXPECT_NE(played[0].find("digest "), std::string::npos);
    EXPECT_EQ(played[0], played[1]);
    EXPECT_EQ(played[0], played[2]) << "the save changed the game";
    ASSERT_TRUE(std::filesystem::exists(save));

    const std::vector<std::string> loaded = runHalves(folder, "loaded", {{{kLoadVariable, save}}, {{kLoadVariable, save}}});
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].find("minute 10 "), std::string::npos);
    EXPECT_NE(loaded[0].find("minute 11 "), std::string::npos);
    EXPECT_NE(loaded[0].find("minute 20 "), std::string::npos);
    EXPECT_NE(loaded[0].find("digest "), std::string::npos);
    EXPECT_EQ(loaded[0], loaded[1]);
    std::printf("played: %s", played[0].substr(played[0].rfind("digest ")).c_str());
    if (loaded[0].find("digest ") != std::string::npos)
        std::printf("loaded: %s", loaded[0].substr(loaded[0].rfind("digest ")).c_str());
}

}  // namespace
