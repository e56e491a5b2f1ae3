/*
 * Keeps the process-wide game and rules tables from leaking between planning tests. SetUp records
 * the setup values, the level cap and the table counts, the helpers append behind those counts,
 * and TearDown cuts the tables back to them. Tests call setSide(), loadRows() and addUnitType()
 * before they build a planner, which draws on them, and the put helpers afterwards, since these
 * write into the planner's own tables.
 */
#pragma once
// A side for the planning tests: its player header (race, difficulty, stocks) and, when a test
// asks, the race's Building.cfg rows and unit types; everything is given back when the test ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "ai/ai_settings.h"
#include "ai/production_planner.h"
#include "core/revision.h"
#include "datakit/cfg_table_writer.h"
#include "datakit/planning_rows.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "platform/files.h"
#include "rules/building_config.h"
#include "rules/research.h"
#include "rules/type_records.h"
#include "rules/type_requirements.h"
#include "support/temp_folder.h"

namespace testsupport {

class PlanningSide : public ::testing::Test {
protected:
    static constexpr int kSide = 1;

    void SetUp() override {
        savedSetup_ = game::gameSetupValues();
        savedCap_ = game::buildLevelCapOption();
        savedArmyCount_ = rules::typeTables().armyCount;
        savedResearchCount_ = rules::researchState().counts[kSide];
        game::setBuildLevelCapOption(5);
        setSide(0, 3);
    }
    // Added types sit right behind the saved count, so those slots are blanked before the count
    // goes back. The requirements are rebuilt after the building tables are freed, so that none
    // made from the test's rows remain.
    void TearDown() override {
        rules::TypeTables& tables = rules::typeTables();
        for (size_t i = 0; i < addedTypes_; ++i) tables.armies[savedArmyCount_ + i] = rules::ArmyType{};
        tables.armyCount = savedArmyCount_;
        rules::researchState().counts[kSide] = savedResearchCount_;
        if (rowsLoaded_) {
            rules::freeBuildingTables();
            rules::buildTypeRequirements();
        }
        game::setBuildLevelCapOption(savedCap_);
        game::gameSetupValues() = savedSetup_;
        core::setRevision(core::RevisionId::Current);
    }

    // Also refills each stock to 1000, so a test that wants other stocks sets them after this
    // call.
    void setSide(int race, int difficulty) {
        game::PlayerHeader& header = game::playerHeader(kSide);
        header.active = 1;
        header.race = static_cast<int16_t>(race);
        header.aiLevel = static_cast<int16_t>(difficulty);
        for (int16_t& stock : header.resources) stock = 1000;
    }

    // Building.cfg of these rows, and the requirement records made from them.
    void loadRows(const datakit::PlanningRows& rows) {
        // A failed read returns here with rowsLoaded_ still false, and TearDown then leaves the
        // building tables alone. The requirement records are derived from the rows and so have to
        // come second.
        auto file = platform::Stream::open(folder_.write("Building.cfg", datakit::planningBuildingCfg(rows)), "r");
        ASSERT_TRUE(file && rules::readBuildingTable(file.get()));
        rules::buildTypeRequirements();
        rowsLoaded_ = true;
    }

    // A unit type that builds (a kind-50 entry) with the given hit points and damage.
    void addUnitType(const char* code, int hitPoints, int damage, bool builds) {
        rules::TypeTables& tables = rules::typeTables();
        // Takes the slot at the current count, which must still lie inside the table; addedTypes_
        // tells TearDown how many slots to blank.
        rules::ArmyType& type = tables.armies[tables.armyCount++];
        ++addedTypes_;
        type = rules::ArmyType{};
        type.code = rules::makeTypeCode(code);
        type.baseStats[rules::kHitPoints] = static_cast<int16_t>(hitPoints);
        type.attackValues.damage = static_cast<int16_t>(damage);
        if (builds) {
            type.innate[0].kind = 50;
            type.innate[0].strength = 5;
        }
    }

    void grantResearch(const char* code) {
        rules::ResearchState& state = rules::researchState();
        // The list has no entry for a code until the count covers it, so resetting the side's
        // count to 0 withdraws the research again.
        state.lists[kSide][state.counts[kSide]++] = rules::makeTypeCode(code);
    }

    // An option in use at an index of a table, the table's count covering it.
    template <typename Option>
    static Option& putOption(Option* table, int& count, int index, const char* code) {
        // The slot starts again from a blank option. An index past the count stretches it: index 1
        // on an empty table makes the count 2, with slot 0 left as it was.
        Option& option = table[index];
        option = Option{};
        option.code = rules::makeTypeCode(code);
        option.inUse = 1;
        count = std::max(count, index + 1);
        return option;
    }
    static ai::UnitOption& putUnitOption(ai::ProductionPlanner& planner, int index, const char* code) {
        return putOption(planner.unitOptions, planner.unitOptionCount, index, code);
    }
    static ai::BuildingOption& putBuildingOption(ai::ProductionPlanner& planner, int index, const char* code) {
        return putOption(planner.buildingOptions, planner.buildingOptionCount, index, code);
    }

    TempFolder folder_;

private:
    game::GameSetupValues savedSetup_;
    int16_t savedCap_ = 0;
    uint16_t savedArmyCount_ = 0;
    uint16_t savedResearchCount_ = 0;
    size_t addedTypes_ = 0;
    bool rowsLoaded_ = false;
};

inline rules::TypeCode code(const char* text) { return rules::makeTypeCode(text); }

}  // namespace testsupport
