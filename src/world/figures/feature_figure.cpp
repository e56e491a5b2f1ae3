/*
 * Draws features, items and the editor's static sprites on the map and steps the ambient animation
 * of features. Each init resets the base figure and then looks up what the drawing needs; the draw
 * methods rely on what init stored. They share one overlap test that also fills in the draw call,
 * after which a class adds its own palette, shade or extras. A feature's tick only changes the
 * frame or fog flag and marks the figure dirty, leaving the painting to draw. The dense-cluster
 * pass works on figures already in the map and sets the flag that makes a feature draw thinned.
 */
#include "world/figures/feature_figure.h"
#include "world/figures/figure_sounds.h"

#include <algorithm>
#include <utility>

#include "core/dice.h"
#include "core/game_clock.h"
#include "core/log_file.h"
#include "core/settings.h"
#include "rules/feature_packs.h"
#include "rules/type_records.h"
#include "world/editor_tool_state.h"
#include "world/feature.h"
#include "world/feature_records.h"
#include "world/figures/animated_effect.h"
#include "world/figures/figure_map.h"

namespace world {

namespace {

constexpr int kFeatureFrameMs = 100;
constexpr int kItemFirstFrameMs = 200;

// The static inside the function is built on first use, so the sink can be set or read however
// early the first call comes.
std::function<void(const std::string&)>& reportSink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}

void reportMissingRow(const char* what, rules::TypeCode code) {
    char text[5];
    rules::typeCodeText(code, text);
    const std::string line = std::string(what) + " \"" + text + "\" has no type row; it is neither placed nor drawn";
    if (reportSink()) reportSink()(line);
    else core::logPrintf(core::startupLog(), "%s", line.c_str());
}

// Where the figure's screen rectangle overlaps the clip (view pixels; none: the whole view):
// true with the figure's hot spot in view pixels and the clip to draw with.
bool visibleInClip(const Figure& figure, const FigureRect* clip, SpriteDrawCall& call) {
    // The view and the figure's rectangle are in map pixels, but the clip is relative to the view,
    // so it is shifted by the view's origin before the comparison. With the view at x 100, a clip
    // at x 10 with width 50 covers x 110 to 159.
    const FigureRect view = figureServices().viewPixels();
    const FigureRect box = clip ? FigureRect{clip->x + view.x, clip->y + view.y, clip->width, clip->height} : view;
    const FigureRect& r = figure.screenRect;
    // Rectangles that merely share an edge do not overlap. On false the call is left as it was, so
    // the caller must not draw with it.
    if (!(r.x < box.x + box.width && r.y < box.y + box.height && r.x + r.width > box.x && r.y + r.height > box.y))
        return false;
    call.clip = clip ? *clip : FigureRect{0, 0, view.width, view.height};
    call.x = figure.pixelX - view.x;
    call.y = figure.pixelY - view.y;
    call.animation = figure.animation;
    call.action = figure.state;
    call.direction = figure.direction;
    call.frame = figure.frame;
    return true;
}

// Gives -1 for no shade. A tile out of sight is shaded only while fog of war is on.
int fogShade(const Figure& figure) {
    const FigureServices& services = figureServices();
    return services.fogOfWar() && !services.isCellVisible(figure.tileX, figure.tileY) ? kFoggedShade : -1;
}

SavedFigureState savedStateOf(const Figure& figure) {
    SavedFigureState s;
    s.serial = figure.serial;
    s.hiddenWithParent = figure.hiddenWithParent;
    s.everSeen = figure.everSeen;
    s.flashPalette = figure.flashPalette;
    s.flashEnd = figure.flashEnd;
    s.counter = figure.counter;
    return s;
}

FigurePlacement placementOf(const Figure& figure) {
    return {figure.code, figure.state, figure.direction, figure.frame, figure.pixelX, figure.pixelY};
}

// Tree-like features: the type indexes 0-22 and 29-38.
bool treeLike(const Figure* figure) {
    // The type is checked first because typeIndex of an editor sprite counts in another table, and
    // because markDenseFeatureClusters casts to FeatureFigure on the strength of this test. Null
    // gives false, so the result of a tile lookup can be passed straight in.
    if (!figure || figure->type != kFeatureFigure) return false;
    const int index = figure->typeIndex;
    return (index >= 0 && index <= 22) || (index >= 29 && index <= 38);
}

}  // namespace

void setFigureReportSink(std::function<void(const std::string&)> sink) { reportSink() = std::move(sink); }

// ---- feature figure

const rules::FeatureType* FeatureFigure::featureType() const {
    const rules::TypeTables& tables = rules::typeTables();
    // A code without a row leaves typeIndex at a negative value, so callers must be ready for
    // null.
    if (typeIndex < 0 || typeIndex >= tables.featureCount || typeIndex >= rules::kFeatureTypeRows) return nullptr;
    return &tables.features[typeIndex];
}

Feature* FeatureFigure::feature() const {
    return owner && owner->kind == kFeature ? static_cast<Feature*>(owner) : nullptr;
}

void FeatureFigure::init(rules::TypeCode newCode, int newState, int newDirection, int newFrame, int32_t newSerial) {
    // Has to run first: it resets typeIndex, animation and seen, which are set again below, and
    // puts depthOffset back to 0 so that depth() works it out afresh for the new code.
    Figure::init(newCode, newState, newDirection, newFrame, newSerial);
    FigureServices& services = figureServices();
    animationVariant = 2;
    typeIndex = static_cast<int16_t>(featureTypeRow(newCode));
    animation = -1;
    // Code 0 is what the argument-free init passes for a fresh figure, so it is not reported as a
    // missing row.
    if (typeIndex >= 0) animation = static_cast<int16_t>(services.findAnimation(newCode));
    else if (newCode != 0) reportMissingRow("Feature", newCode);
    // The frame count comes from action 0 whatever state was passed in. A single frame means no
    // animation, and tick then leaves the frame alone.
    const int frames = animation >= 0 ? services.actionInfo(animation, 0).frames : 0;
    animated = frames > 1 ? 1 : 0;
    frameCount = static_cast<int16_t>(animated ? frames : 1);
    nextFrame = animated ? core::gameTime() + kFeatureFrameMs : 0;
    spare = 0;
    invisibleInPlay = rules::typeCodeLetter(newCode, 1) == 'I' && services.playMode() ? 1 : 0;
    // The base starts figures as unseen under fog or on a hidden map; features override that and
    // count as seen from the start.
    seen = 1;
    everSeen = 1;
    thinned = 0;
    // The list counts its headings and blank lines as entries too: the entry of the code is the
    // one that belongs to this feature.
    const int entry = newCode != 0 ? rules::findFeaturePackIndex(newCode) : -1;
    delay = entry >= 0 ? rules::featureEntryDelay(entry) : 0;
    cyclePause = entry >= 0 && services.playMode() ? std::max(rules::featureEntryFirstFrame(entry), 0) : 0;
}

bool FeatureFigure::tick(int32_t now) {
    FigureServices& services = figureServices();
    if (services.fogOfWar()) {
        const uint8_t hidden = services.isCellVisible(tileX, tileY) ? 0 : 1;
        // Repaints only when the visibility flips, because draw picks the fog shade from the same
        // visibility.
        if (hidden != fogged) {
            fogged = hidden;
            invalidate();
        }
    }
    if (animated && core::preferences().ambientAnimation == 1 && now > nextFrame && !fogged) {
        // Counted from now and not from the missed deadline, so a late tick moves one frame and
        // does not catch up: due at 1000 but ticked at 1450, the next step is due after 1550.
        nextFrame = now + kFeatureFrameMs;
        frame = (frame + 1) % std::max<int>(frameCount, 1);
        if (frame == 0 && cyclePause > 0) {
            // The pause varies a little so that neighbouring trees drift apart; what this
            // machine shows only, so its own dice.
            const int sides = std::min(cyclePause / 4, 32767);
            // The die has a quarter of the pause as its sides, capped to fit the 16-bit argument.
            // A pause of 2000 gives 500 sides, so frame 0 stays for 2100 ms plus the roll. A pause
            // below 4 gives no sides and skips the roll.
            nextFrame += cyclePause + (sides > 0 ? core::rollMachineDice(1, static_cast<int16_t>(sides), 0) : 0);
        }
        invalidate();
    }
    return true;
}

void FeatureFigure::draw(const FigureRect* clip) {
    if (invisibleInPlay || animation < 0) return;
    SpriteDrawCall call;
    // Fills in the position, clip and frame, so the palette and effects are set only after it
    // succeeds.
    if (!visibleInClip(*this, clip, call)) return;
    call.palette = flashPalette;
    if (thinned) call.mode = kThinnedSpriteEffect;
    call.mode2 = fogShade(*this);
    figureServices().drawSprite(call);
}

int FeatureFigure::depth() {
    // Zero means not worked out yet, so a true offset of 0 is stored as 1 to keep the cache valid.
    // A footprint 3 tiles high gives 24; one tile high gives 0, stored as 1, or -48 if it takes no
    // cells and can be walked over. pixelY is added on each call, so moving the figure does not
    // spoil the cache.
    if (depthOffset == 0) {
        const rules::FeatureType* t = featureType();
        int offset = t ? (t->footprint.height - 1) * 12 : 0;
        if (t && t->noCells && t->walkOver) offset -= 48;
        depthOffset = offset == 0 ? 1 : offset;
    }
    return pixelY + depthOffset;
}

void FeatureFigure::writeScenarioRecord(platform::ByteWriter& out) const {
    writeScenarioFeatureRecord(out, placementOf(*this));
}

bool FeatureFigure::save(platform::ByteWriter& out) const {
    // The figure's own record must come before the chunks of its child effects. The result reports
    // only on those chunks.
    writeFeatureFigureRecord(out, {placementOf(*this), savedStateOf(*this)});
    return writeChildEffectChunks(*this, out);
}

// ---- item figure

Item* ItemFigure::item() const { return owner && owner->kind == kItem ? static_cast<Item*>(owner) : nullptr; }

void ItemFigure::init(rules::TypeCode newCode, int newState, int newDirection, int newFrame, int32_t newSerial) {
    Figure::init(newCode, newState, newDirection, newFrame, newSerial);
    FigureServices& services = figureServices();
    animationVariant = 5;
    animation = static_cast<int16_t>(services.findAnimation(newCode));
    animated = 0;
    // At least 1, even if the action reports no frames.
    frameCount = static_cast<int16_t>(std::max(services.actionInfo(animation, newState).frames, 1));
    nextFrame = core::gameTime() + kItemFirstFrameMs;
}

void ItemFigure::draw(const FigureRect* clip) {
    SpriteDrawCall call;
    if (!visibleInClip(*this, clip, call)) return;
    // Set once the item overlaps the drawn area, even if its tile is shaded by fog.
    everSeen = 1;
    FigureServices& services = figureServices();
    call.palette = flashPalette;
    call.mode2 = fogShade(*this);
    services.drawSprite(call);
    const Item* pile = item();
    if (services.playMode() || !pile || pile->instantPowerUp()) return;
    // The editor shows how many items the pile holds.
    SpriteDrawCall count;
    count.animation = services.findAnimation(rules::makeTypeCode("ERNX"));
    // The count picks the frame: a pile of 3 shows frame 3, and a negative count falls back to
    // frame 0.
    count.frame = std::max<int>(pile->count(), 0);
    count.x = call.x - 20;
    count.y = call.y - 30;
    count.clip = call.clip;
    services.drawSprite(count);
}

void ItemFigure::writeScenarioRecord(platform::ByteWriter& out) const {
    const Item* pile = item();
    // Without an item as owner a default record is written, so the output keeps its layout.
    writeScenarioItemRecord(out, {placementOf(*this), pile ? pile->record : MapItemRecord{}});
}

bool ItemFigure::save(platform::ByteWriter& out) const {
    const Item* pile = item();
    writeItemFigureRecord(out, {placementOf(*this), pile ? pile->record : MapItemRecord{}, savedStateOf(*this)});
    return writeChildEffectChunks(*this, out);
}

// ---- editor sprite

void EditorSprite::init(rules::TypeCode newCode, int newState, int newDirection, int newFrame, int32_t newSerial) {
    Figure::init(newCode, newState, newDirection, newFrame, newSerial);
    animationVariant = 6;
    typeIndex = static_cast<int16_t>(newCode != 0 ? editorSpriteIndex(newCode) : -1);
    animation = -1;
    // A code without an editor row keeps animation at -1, and draw then skips the sprite.
    if (typeIndex >= 0) animation = static_cast<int16_t>(figureServices().findAnimation(newCode));
    else if (newCode != 0) reportMissingRow("Editor sprite", newCode);
    owner = nullptr;
    everSeen = 1;
    editorValue = -1;
    editorFlag = 0;
}

void EditorSprite::draw(const FigureRect* clip) {
    if (animation < 0) return;
    SpriteDrawCall call;
    if (visibleInClip(*this, clip, call)) figureServices().drawSprite(call);
}

// ---- dense clusters

void markDenseFeatureClusters() {
    const FigureMap* map = figureMap();
    if (!map) return;
    // Tile offsets in x and y. Only the first lies in the same row; the other six are one or two
    // rows further down, so the walk normally has not decided them yet, while the left neighbour
    // may already be thinned and then no longer counts.
    static constexpr int kNeighbours[7][2] = {{-1, 0}, {-2, 1}, {-1, 1}, {-1, 2}, {0, 1}, {0, 2}, {1, 1}};
    for (int row = 0; row < map->figureRowCount(); ++row) {
        for (Figure* f = map->firstFigureInRow(row); f; f = f->rowNext) {
            if (!treeLike(f)) continue;
            int dense = 0;
            for (const auto& d : kNeighbours) {
                const Figure* n = map->figureAtTile(f->tileX + d[0], f->tileY + d[1]);
                if (treeLike(n) && !static_cast<const FeatureFigure*>(n)->thinned) ++dense;
            }
            bool thin = dense >= 4;
            // Only 2 or 3 neighbours roll the dice: a roll below 50 or below 75 thins the feature.
            // Fewer than 2 leave it as it is, and 4 or more thin it without a roll.
            if (dense == 2 || dense == 3) thin = core::rollMachineDice(1, 100, 0) < (dense == 2 ? 50 : 75);
            if (thin) static_cast<FeatureFigure*>(f)->thinned = 1;
        }
    }
}

}  // namespace world

namespace world {

void FeatureFigure::updateSound() { updateFeatureFigureSound(*this); }

}  // namespace world
