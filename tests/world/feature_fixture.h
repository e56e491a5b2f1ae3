#pragma once
// Features and map items on the recorded figure services: feature type rows made for the test
// (the table is given back afterwards), a movement grid of the figure services' map size, and
// features and items placed on tiles with their figures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ascii_map.h"
#include "figure_fixture.h"
#include "rules/type_records.h"
#include "world/editor_tool_state.h"
#include "world/feature.h"
#include "world/figures/feature_figure.h"

namespace testsupport {

class FeatureFixture : public FigureTest {
protected:
    static constexpr int kMap = 16;

    void SetUp() override {
        FigureTest::SetUp();
        const rules::TypeTables& tables = rules::typeTables();
        saved_.assign(tables.features, tables.features + rules::kFeatureTypeRows);
        savedCount_ = tables.featureCount;
        rules::typeTables().featureCount = 0;
        services.width = services.height = kMap;
        ASSERT_TRUE(grid().createMovementGrid(&terrain_, kMap, kMap));
        world::setFigureReportSink([this](const std::string& line) { reports.push_back(line); });
        world::editorToolMode() = 0;
    }
    void TearDown() override {
        FigureTest::TearDown();
        world::setFigureReportSink({});
        world::editorToolMode() = 0;
        rules::TypeTables& tables = rules::typeTables();
        std::copy(saved_.begin(), saved_.end(), tables.features);
        tables.featureCount = savedCount_;
    }

    // A feature type row of a code with a w x h footprint, every cell occupied, and its
    // animation (stand with `frames` frames).
    rules::FeatureType& featureRow(const char* code, int w = 1, int h = 1, int frames = 1) {
        rules::TypeTables& tables = rules::typeTables();
        const int row = tables.featureCount++;
        rules::FeatureType& type = tables.features[row];
        type = rules::FeatureType{};
        type.code = rules::makeTypeCode(code);
        type.footprint.width = static_cast<uint8_t>(w);
        type.footprint.height = static_cast<uint8_t>(h);
        const world::FigureActionInfo stand{frames, {-16, -40, 32, 48}, 0, 0, 0, 0};
        services.addAnimation(code, 100 + row, {{0, stand}});
        return type;
    }

    // A feature of a code standing at the centre of a tile.
    world::FeatureFigure* featureAt(const char* code, int x, int y, int16_t side = world::kNeutralSide) {
        auto* figure = pool().spawnFeatureFigure();
        if (!figure) return nullptr;
        figure->init(rules::makeTypeCode(code), 0, 0, 0, -1);
        world::Feature* f = pool().spawnFeature(side, figure);
        if (!f) return nullptr;
        figure->placeFigureAtTile(x, y, f);
        return figure;
    }

    // An "IMAP" item figure with its item lying on the record's tile.
    world::ItemFigure* itemAt(const world::MapItemRecord& record) {
        auto* figure = pool().spawnItemFigure();
        if (!figure) return nullptr;
        figure->init(rules::makeTypeCode("IMAP"), 0, 4, 1, -1);
        world::Item* item = pool().spawnItem(record, figure, -1);
        if (!item) return nullptr;
        figure->placeFigureAtTile(record.tileX, record.tileY, item);
        return figure;
    }

    std::vector<std::string> reports;
    AsciiMap terrain_ = AsciiMap::filled(kMap, kMap);

private:
    std::vector<rules::FeatureType> saved_;
    uint16_t savedCount_ = 0;
};

}  // namespace testsupport
