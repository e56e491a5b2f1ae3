#pragma once
// The figures of features, map items and the editor's static sprites. A feature figure draws its
// feature with the ambient animation of its stand action (trees swaying, with a pause after
// each cycle), drawn thinned where trees stand dense; an item figure draws an item or pile
// lying on the map (in the editor with its count); an editor sprite is a static sprite the
// scenario editor places.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/byte_io.h"
#include "rules/type_code.h"
#include "world/figures/figure_base.h"

namespace rules {
struct FeatureType;
}

namespace world {

class Feature;
class Item;

// The sprite effect of a thinned feature and the shade of a fogged tile.
constexpr int kThinnedSpriteEffect = 11;
constexpr int kFoggedShade = 6;

class FeatureFigure : public Figure {
public:
    FeatureFigure() : Figure(kFeatureFigure) {}

    void init(rules::TypeCode newCode, int newState, int newDirection, int newFrame, int32_t newSerial) override;
    using Figure::init;
    // Always true: the ambient animation, paused while the tile is fogged.
    bool tick(int32_t now) override;
    void draw(const FigureRect* clip) override;
    int depth() override;
    void updateSound() override;
    // "FTRH": the feature of a scenario.
    void writeScenarioRecord(platform::ByteWriter& out) const override;
    // "SDSF", then the chunks of the looping child effects.
    bool save(platform::ByteWriter& out) const override;

    // The type row the figure reads (null when the code has no row).
    const rules::FeatureType* featureType() const;
    Feature* feature() const;

    uint8_t animated = 0;
    int16_t frameCount = 1;
    int32_t nextFrame = 0;
    int32_t spare = 0;
    int32_t delay = 0;       // the feature list's "delay" of the code
    int32_t cyclePause = 0;  // extra ms after each full cycle: the list's "frame1" in play, 0 in the editor
    uint8_t thinned = 0;
    uint8_t invisibleInPlay = 0;
};

class ItemFigure : public Figure {
public:
    ItemFigure() : Figure(kItemFigure) {}

    void init(rules::TypeCode newCode, int newState, int newDirection, int newFrame, int32_t newSerial) override;
    using Figure::init;
    bool tick(int32_t) override { return true; }
    void draw(const FigureRect* clip) override;
    // "ITMH": the item of a scenario with its record.
    void writeScenarioRecord(platform::ByteWriter& out) const override;
    // "SDSI", then the chunks of the looping child effects.
    bool save(platform::ByteWriter& out) const override;

    Item* item() const;

    uint8_t animated = 0;  // items do not animate
    int16_t frameCount = 1;
    int32_t nextFrame = 0;
};

class EditorSprite : public Figure {
public:
    EditorSprite() : Figure(kEditorSprite) {}

    void init(rules::TypeCode newCode, int newState, int newDirection, int newFrame, int32_t newSerial) override;
    using Figure::init;
    bool tick(int32_t) override { return true; }
    void draw(const FigureRect* clip) override;

    int16_t editorValue = -1;
    uint8_t editorFlag = 0;
};

// After a scenario is loaded: every tree-like feature (type index 0-22 or 29-38) with enough
// tree-like, not yet thinned neighbours below and beside it is drawn thinned: with 2 of them in
// half the cases, with 3 in three of four, with 4 or more always. What one machine draws only,
// so the dice are this machine's own.
void markDenseFeatureClusters();

// Where a feature or editor sprite whose code has no type row is reported (one line of text);
// by default the start-up log. An empty function restores the default.
void setFigureReportSink(std::function<void(const std::string&)> sink);

}  // namespace world
