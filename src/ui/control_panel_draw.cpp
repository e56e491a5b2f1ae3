// The control panel's drawing: the pending regions repainted over their backgrounds, each under a
// clip box of its own rectangle, then the panel buttons and the tooltip.
#include "ui/control_panel_draw.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "core/app_globals.h"
#include "core/game_clock.h"
#include "core/game_text.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "net/control_authority.h"
#include "platform/threads.h"
#include "rules/hero_record.h"
#include "rules/quests.h"
#include "rules/side_hero_record.h"
#include "ui/command_card.h"
#include "ui/control_panel.h"
#include "ui/custom_draw.h"
#include "ui/game_screen_services.h"
#include "ui/panel_draw_parts.h"
#include "ui/panel_info_draw.h"
#include "ui/popup_window.h"
#include "ui/random_map_progress.h"
#include "view/fog_map.h"
#include "view/game_view.h"
#include "view/minimap.h"
#include "world/experience.h"
#include "world/figures/figure_base.h"
#include "world/game_object.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace ui {

namespace {

// Read afresh by the drawing helpers, each of which tests the result for null before using it.
gfx::Display* display() { return core::appGlobals().display; }

// The command card sheet (slot 188): 134 x 134 backgrounds by highlighted button and press, the
// 38 x 38 wells of the pressed row; the icons (slot 189): 32 x 32, one column per icon.
constexpr int kCardSize = 134, kCardInset = 8, kCardPitch = 43, kCardWell = 38, kCardColumns = 3;
// The row constants are y offsets into the icon sheet: 0 for a normal icon, 32 for a pressed one
// and 64 for a disabled one.
constexpr int kIconSize = 32, kIconPressedRow = 32, kIconDisabledRow = 64;
// (38 - 32) / 2 = 3 pixels on each side, which centres an icon in its well.
constexpr int kIconInset = (kCardWell - kIconSize) / 2;

// The panel buttons sheet (slot 461): 30 x 30 frames, column = state, row = button.
constexpr int kPanelButtonSize = 30;
// The sheet column that replaces a button's own state byte while the button cannot be used.
constexpr int kButtonDisabled = 3;
constexpr int kTributeRow = 0, kMenuRow = 1, kInventoryRow = 2, kSpellBookRow = 3;

// The hero's pictures and bars.
constexpr int kPortraitSize = 98;
constexpr int kFrameWidth = 24, kFrameHeight = 42;
// These are y offsets into the bars sheet, a full and an empty strip for each bar; `drawBar` joins
// a piece of both.
constexpr int kBarFullHitPoints = 0, kBarEmptyHitPoints = 11, kBarFullMana = 22, kBarEmptyMana = 33,
              kBarFullExperience = 44, kBarEmptyExperience = 48;
// Indices into `barRects`. Mana comes before hit points here, the reverse of their strips in the
// sheet.
constexpr int kManaBar = 0, kHitPointBar = 1, kExperienceBar = 2;
constexpr int kLevelUpPendingOffset = 64;  // the current hero record's pending byte
constexpr int kLevelUpTexts[] = {768, 769, 770};
constexpr int kLevelUpTextRows[] = {25, 41, 57};
constexpr int kPageGradientExtra = 27;

// Pieces of the interface sheet (slot 321).
constexpr int kDigitX = 184, kDigitWidth = 6;
constexpr int kBarDigitY = 16, kBarDigitHeight = 9;
constexpr int kSmallDigitY = 25, kSmallDigitHeight = 8;
// `kBarDigits` is also the size of the digit buffer in `drawDigits`, so it has to stay the largest
// count in use.
constexpr int kBarDigits = 4, kQuestDigits = 3;
constexpr int kQuestMarkerX = 260, kQuestMarkerY = 19, kQuestMarkerWidth = 18, kQuestMarkerHeight = 21;
constexpr int kEmptyMarkX = 160, kEmptyMarkY = 33, kEmptyMarkWidth = 5, kEmptyMarkHeight = 7;
constexpr int kPipSize = 12, kFivePipX = 319, kFivePipY = 108, kLevelPipX = 306, kLevelPipY = 96;
constexpr int kCostIconSize = 16;

// The hover and focus boxes.
constexpr int kBoxFrameX = 27, kBoxFrameY = 109, kBoxFrameWidth = 46, kBoxFrameHeight = 8;
constexpr int kBoxSpriteX = 5, kBoxSpriteY = 15;
constexpr int kBoxPipsX = 5, kBoxPipsY = 118;
constexpr int kGaugeSheetX = 97, kGaugeWidth = 44, kGaugeHeight = 7, kGaugeX = 28, kGaugeY = 110;
constexpr int kDamageSteps = 15;
constexpr int kSpriteMode = 3, kShadedSpriteMode = 4, kBadgeSpriteMode = 5;

// Unit badges (slot 102): the frames by size, veterancy and damage from row 491.
constexpr int kBadgeTop = 491, kSmallBadge = 28, kLargeBadge = 56;

// The tooltip.
constexpr int kTipFrameRed = 220, kTipFrameGreen = 180, kTipFrameBlue = 120;
constexpr int kTipTextX = 2, kTipTextY = 3, kTipLine = 12, kTipCostRow = 17, kTipCostX = 12, kTipCostPitch = 68,
              kTipCostNumberX = 18, kTipCostAloneY = 4;

// The cost line of a tooltip: which cost goes with which resource icon, in the order drawn.
struct CostIcon {
    // An index into `PanelTip::costs`, which has five entries; sx and sy locate the icon on the
    // interface sheet.
    int cost;
    int sx, sy;
};
constexpr CostIcon kCostIcons[] = {{0, 170, 108}, {3, 186, 108}, {1, 202, 108}, {2, 218, 108}, {4, 170, 125}};

// Options 1 and 2 count alike here; they add the out-of-sight layer to the minimap.
bool fogOptionA() {
    const int16_t fog = game::gameOptions().fogOfWar;
    return fog == 1 || fog == 2;
}
bool fogOptionB() { return game::gameOptions().hiddenMap == 1; }

world::ObjectRegistry* registry() { return world::objectRegistry(); }

// The part of a rectangle inside the panel strip, false when nothing is left.
bool insidePanel(const ControlPanel& panel, const PanelRect& r, int& x, int& y, int& w, int& h) {
    // `panelRect` holds x, y, width and height, so the far edges are sums. With a strip starting
    // at y 450, a rectangle at y 440 of height 20 is cut to y 450, height 10.
    const int left = std::max<int>(r.x, panel.panelRect[0]);
    const int top = std::max<int>(r.y, panel.panelRect[1]);
    const int right = std::min<int>(r.x + r.width, panel.panelRect[0] + panel.panelRect[2]);
    const int bottom = std::min<int>(r.y + r.height, panel.panelRect[1] + panel.panelRect[3]);
    // The outputs are written only when something is left, so a caller must test the result before
    // using them.
    if (right <= left || bottom <= top) return false;
    x = left;
    y = top;
    w = right - left;
    h = bottom - top;
    return true;
}

// Limits drawing to a rectangle inside the panel; false (and no clip set) when nothing of it is
// inside, since an empty clip box would lift the clipping altogether.
bool clipTo(gfx::Display& d, const ControlPanel& panel, const PanelRect& r) {
    int x = 0, y = 0, w = 0, h = 0;
    if (!insidePanel(panel, r, x, y, w, h)) return false;
    d.setClipBox(x, y, w, h);
    return true;
}
// Widens the clip again after a region has narrowed it to its own rectangle.
void clipToPanel(gfx::Display& d, const ControlPanel& panel) {
    d.setClipBox(panel.panelRect[0], panel.panelRect[1], panel.panelRect[2], panel.panelRect[3]);
}

void restoreRect(const ControlPanel& panel, const PanelRect& r, bool keyed) {
    restorePanelBackground(panel, r.x, r.y, r.width, r.height, keyed);
}

// The column is the button's state and the row its kind: the disabled menu button (column 3, row
// 1) is copied from x 90, y 30 of the sheet. Keyed copying leaves the background visible around
// its shape.
void drawPanelButton(const PanelRect& r, int row, int column) {
    if (gfx::Display* d = display())
        d->blitGraphicKeyed(kPanelButtonsSlot, kPanelButtonSize * column, kPanelButtonSize * row, kPanelButtonSize,
                            kPanelButtonSize, 0, r.x, r.y);
}

// The lowest `count` decimal digits of a value (a negative value shows 0), from the highest of
// them that is not 0 down to the ones, left to right from x.
void drawDigits(int value, int count, int x, int y, int sheetY, int height) {
    // With a count of 4, 12345 shows as 2345, 70 as 70 and 10005 as 5, because zeros in front of
    // the highest remaining digit are dropped.
    if (value < 0) value = 0;
    int digits[kBarDigits] = {};
    // Keeps the index inside `digits`, whatever count the caller passes.
    count = std::clamp(count, 1, kBarDigits);
    for (int i = 0; i < count; ++i) {
        digits[i] = value % 10;
        value /= 10;
    }
    // The search stops at the ones digit, so a value of 0 still shows a single 0.
    int first = count - 1;
    while (first > 0 && digits[first] == 0) --first;
    for (int i = first; i >= 0; --i, x += kDigitWidth)
        drawPanelPiece(kDigitX + kDigitWidth * digits[i], sheetY, kDigitWidth, height, x, y);
}

// The filled part of a bar: width x value / maximum within 0 and the width; a maximum of 0 or
// less (a unit without mana, equal experience thresholds) leaves the bar empty.
int barFill(int width, int64_t value, int64_t maximum) {
    // Tested before the division below, which would otherwise divide by zero.
    if (maximum <= 0) return 0;
    // The product is formed in 64 bits, so large experience values do not overflow it. Width 90
    // with 30 of 120 gives 2700 / 120 = 22, rounded down; a negative value ends at 0.
    return static_cast<int>(std::clamp<int64_t>(width * value / maximum, 0, width));
}

// The bar is split at `fill`: the full strip supplies the left part and the empty strip the rest.
// The empty strip is read from sheet column `fill`, not 0, so its picture stays aligned with the
// bar. A part of zero width is not copied.
void drawBar(const PanelRect& bar, int fullRow, int emptyRow, int fill) {
    gfx::Display* d = display();
    if (!d) return;
    fill = std::clamp<int>(fill, 0, bar.width);
    if (fill > 0) d->blitGraphic(kHeroBarsSlot, 0, fullRow, fill, bar.height, 0, bar.x, bar.y);
    if (fill < bar.width) d->blitGraphic(kHeroBarsSlot, fill, emptyRow, bar.width - fill, bar.height, 0, bar.x + fill, bar.y);
}

// The damage step of a gauge or badge: 15 - 15 x hit points / maximum; 15 without a maximum.
int damageStep(int hitPoints, int maximum) {
    // Integer division rounds the health share down, so the slightest loss shows: 199 of 200 gives
    // 15 - 14 = 1, and 60 of 200 gives 15 - 4 = 11. Hit points above the maximum can give a
    // negative step, which callers must handle before using it as a frame number.
    if (maximum <= 0) return kDamageSteps;
    return kDamageSteps - kDamageSteps * hitPoints / maximum;
}

int maximumHitPoints(const world::GameObject& object) { return object.maxHitPoints(1); }

// The kind test is what makes the cast valid; callers take null to mean that the object is not a
// unit.
const world::Unit* asUnit(const world::GameObject& object) {
    return object.kind == world::kUnit ? static_cast<const world::Unit*>(&object) : nullptr;
}

// Without a fog map, or for an object without a figure, there is no tile to test and the object
// counts as visible. `tileExplored` follows the same rule.
bool tileVisible(const world::GameObject& object) {
    const view::FogMap* fog = view::fogMap();
    return !fog || !object.figure || fog->isTileVisible(object.figure->tileX, object.figure->tileY);
}
bool tileExplored(const world::GameObject& object) {
    const view::FogMap* fog = view::fogMap();
    return !fog || !object.figure || fog->isTileExplored(object.figure->tileX, object.figure->tileY);
}

// A side's colour (its player header's colour number, the neutral colour otherwise) as 8-bit
// components, from the minimap's colours.
void sideColour(int side, int& red, int& green, int& blue) {
    constexpr int kNeutralColour = 6;
    int number = kNeutralColour;
    // Player headers are read for sides 0 to 5 only. Other sides, and headers with a colour
    // outside 0 to 6, keep the neutral colour, so the index into the side colours stays in range.
    if (side >= 0 && side < kNeutralColour) {
        const int colour = game::playerHeader(side).colour;
        if (colour >= 0 && colour <= kNeutralColour) number = colour;
    }
    const uint16_t c = view::minimapColours(false).side[number];
    // The colour is packed as 5 bits red, 6 green and 5 blue. Shifting up leaves the low bits 0,
    // so the brightest red is 31 x 8 = 248 and the brightest green 63 x 4 = 252.
    red = (c >> 11) << 3;
    green = ((c >> 5) & 0x3F) << 2;
    blue = (c & 0x1F) << 3;
}

// ---- regions 4 and 5: the hover box and the focus box

void drawObjectBox(ControlPanel& panel, int region) {
    // Both boxes share this code and differ in their source fields. For the hover box, `hoverId`
    // holds the side and `hoverSerial` the object's id.
    const bool hover = region == kRegionHover;
    const int side = hover ? panel.hoverId : panel.focusSide;
    const int32_t id = hover ? panel.hoverSerial : panel.focusId;
    world::ObjectRegistry* r = registry();
    // A negative side means that the box has no object. `drawControlPanel` has already restored
    // the background, so returning here leaves the box empty.
    if (side < 0 || !r) return;
    // The panel keeps a side and an id instead of a pointer, so the object is looked up at every
    // draw and one that is no longer found is simply not drawn.
    world::GameObject* object = r->findObject(id, side);
    if (!object) return;
    // An object without hit points is dropped as the target, and this pass draws nothing more in
    // the box.
    if (object->hitPoints() <= 0) {
        if (hover) setHoverTarget(panel, nullptr);
        else setFocusObject(panel, nullptr);
        return;
    }
    gfx::Display* d = display();
    if (!d) return;
    const PanelRect box = panelRegionRect(panel, region);
    int red = 0, green = 0, blue = 0;
    sideColour(object->side, red, green, blue);
    d->drawColouredFrame(0, box.x + kBoxFrameX, box.y + kBoxFrameY, kBoxFrameWidth, kBoxFrameHeight, red, green, blue);
    const world::Unit* unit = asUnit(*object);
    // Objects other than units are shaded in either box when their tile is out of sight. A unit is
    // shaded only in the focus box, and only if it belongs to another side and its tile is not
    // both visible and explored.
    int mode = kSpriteMode;
    if (!unit) {
        if (!tileVisible(*object)) mode = kShadedSpriteMode;
    } else if (!hover && object->side != net::localSide() && (!tileVisible(*object) || !tileExplored(*object))) {
        mode = kShadedSpriteMode;
    }
    drawObjectSprite(*object, box.x + kBoxSpriteX, box.y + kBoxSpriteY, mode);
    // Heroes and creature types get no level marks. For the rest, one mark stands for five levels
    // and the remainder is drawn as one mark more than its value: level 7 gives one five-mark and
    // 7 % 5 + 1 = 3 single ones, and level 0 still shows one.
    if (unit && !unit->isHero() && !unit->isCreatureType()) {
        const int level = std::clamp(world::unitLevel(*unit), 0, world::kMaxUnitLevel);
        int x = box.x + kBoxPipsX;
        for (int i = 0; i < level / 5; ++i, x += kPipSize)
            drawPanelPiece(kFivePipX, kFivePipY, kPipSize, kPipSize, x, box.y + kBoxPipsY);
        for (int i = 0; i < level % 5 + 1; ++i, x += kPipSize)
            drawPanelPiece(kLevelPipX, kLevelPipY, kPipSize, kPipSize, x, box.y + kBoxPipsY);
    }
    int step = damageStep(object->hitPoints(), maximumHitPoints(*object));
    // Hit points above the maximum make the step negative; the gauge then uses frame 0, the one
    // for full health.
    if (step > kDamageSteps || step < 0) step = 0;
    d->blitGraphicKeyed(kBadgesSlot, kGaugeSheetX, kGaugeHeight * step, kGaugeWidth, kGaugeHeight, 0, box.x + kGaugeX,
                        box.y + kGaugeY);
}

// ---- region 0: the command card

void drawCard(ControlPanel& panel) {
    gfx::Display* d = display();
    if (!d) return;
    // An index outside the card becomes -1, which selects sheet column 0, the background without a
    // highlight. Button 4 selects column 5, at x 670.
    const int active = panel.activeButton >= 0 && panel.activeButton < kCardButtons ? panel.activeButton : -1;
    d->blitGraphicKeyed(panel.buttonsSlot, kCardSize * (active + 1), panel.buttonPressed ? kCardSize : 0, kCardSize,
                        kCardSize, 0, panel.cardRect.x, panel.cardRect.y);
    const CommandCard& card = commandCard();
    for (int b = 0; b < kCardButtons; ++b) {
        const CardButton& button = card.buttons[static_cast<size_t>(b)];
        // Only the active button can be drawn pressed; the others pass false even while
        // `buttonPressed` is set.
        drawCardButton(panel, button.icon, b, b == active && panel.buttonPressed != 0, button.enabled != 0);
    }
}

// ---- region 1: the minimap

enum MinimapLayer : unsigned {
    // Bit values, so that one step can ask for several layers; `drawMinimapRegion` tests them one
    // by one.
    kLayerTerrain = 1,
    kLayerUnits = 2,
    kLayerBuildings = 4,
    kLayerFeatures = 8,
    kLayerVisibility = 16,
    kLayerExploration = 32,
};

// Maps the step in `panelValues` to the layers to rebuild. Steps 5 to 10 refresh the units with at
// most a few other layers, while 12 to 15 rebuild the terrain and features too and differ in the
// two fog layers. An unlisted step rebuilds none, but the view box and the copy to the screen
// still follow.
unsigned layersOfStep(int step) {
    switch (step) {
    case 5: return kLayerUnits;
    case 6: return kLayerUnits | kLayerBuildings;
    case 7: return kLayerUnits | kLayerVisibility;
    case 8: return kLayerUnits | kLayerExploration;
    case 10: return kLayerUnits | kLayerBuildings | kLayerVisibility | kLayerExploration;
    case 12: return kLayerTerrain | kLayerUnits | kLayerBuildings | kLayerFeatures | kLayerExploration;
    case 13: return kLayerTerrain | kLayerUnits | kLayerBuildings | kLayerFeatures | kLayerVisibility;
    case 14:
        return kLayerTerrain | kLayerUnits | kLayerBuildings | kLayerFeatures | kLayerVisibility | kLayerExploration;
    case 15: return kLayerTerrain | kLayerUnits | kLayerBuildings | kLayerFeatures;
    default: return 0;  // 17: the view box alone
    }
}

// The layers onto the screen: the terrain, the darkened tiles out of sight, the feature icons,
// buildings and units, the unexplored tiles over all of them, the alert box and the view box.
void copyMinimapToScreen(const ControlPanel& panel, bool fogA, bool fogB) {
    gfx::Display* d = display();
    if (!d) return;
    const int x = panel.minimapRect.x, y = panel.minimapRect.y;
    const auto keyed = [&](int slot) { d->blitGraphicKeyed(slot, 0, 0, view::kMinimapSize, view::kMinimapSize, 0, x, y); };
    // The terrain is copied without a colour key and so covers the previous picture; it must come
    // first. The later layers are keyed and let what lies beneath show through.
    d->blitGraphic(view::kMinimapTerrainSlot, 0, 0, view::kMinimapSize, view::kMinimapSize, 0, x, y);
    if (fogA) keyed(view::kMinimapFogOfWarSlot);
    keyed(view::kMinimapFeaturesSlot);
    keyed(view::kMinimapBuildingsSlot);
    keyed(view::kMinimapUnitsSlot);
    if (fogB) keyed(view::kMinimapHiddenMapSlot);
    // The alert overlay takes part only while an alert is on; the view box goes on last so that
    // nothing hides it.
    if (panel.alertOn) keyed(view::kMinimapOwnerSlot);
    keyed(view::kMinimapViewBoxSlot);
}

void drawMinimapRegion(ControlPanel& panel) {
    const view::GameView* v = view::gameView();
    // Without a map nothing is built and `minimapOpened` stays 0, so the full first build waits
    // for a draw that has one.
    if (!v || v->mapWidth() <= 0 || v->mapHeight() <= 0) return;
    const bool fogA = fogOptionA(), fogB = fogOptionB();
    if (!panel.minimapOpened) {
        // The first draw builds every layer the game's fog options use, the terrain once.
        panel.panelValues[kMinimapStep] = fogA && fogB ? 14 : fogA ? 13 : fogB ? 12 : 15;
        openPanelMinimap(panel);
        panel.minimapOpened = 1;
    }
    // Only the layers of this step are rebuilt; the others are copied to the screen as they were
    // last drawn. Step 6, for example, redraws units and buildings.
    const unsigned layers = layersOfStep(panel.panelValues[kMinimapStep]);
    if (layers & kLayerTerrain) view::drawMinimapTerrain(true, -1, -1, -1, -1);
    if (layers & kLayerUnits) view::drawMinimapUnits();
    if (layers & kLayerBuildings) view::drawMinimapBuildings(false);
    if (layers & kLayerFeatures) view::drawMinimapFeatureIcons();
    if (layers & kLayerVisibility) view::drawMinimapFogOfWar();
    if (layers & kLayerExploration) view::drawMinimapHiddenMap();
    // Redrawn on every pass, whatever the step, so the box follows the view's centre.
    view::drawMinimapViewBox(v->viewCentreX(), v->viewCentreY());
    if (view::minimapState().open) copyMinimapToScreen(panel, fogA, fogB);
}

// ---- region 2: the hero's area

void drawPortraitFrame(const ControlPanel& panel) {
    // Has to follow the portrait or the page's gradient: the keyed frame starts two pixels left of
    // the portrait and overlaps its left edge.
    if (gfx::Display* d = display())
        d->blitGraphicKeyed(kPortraitFrameSlot, 0, 0, kFrameWidth, kFrameHeight, 0, panel.portraitRect.x - 2,
                            panel.portraitRect.y);
}

void drawPortrait(const ControlPanel& panel, int slot) {
    if (gfx::Display* d = display())
        d->blitGraphic(slot, 0, 0, kPortraitSize, kPortraitSize, 0, panel.portraitRect.x, panel.portraitRect.y);
}

void drawLivingHeroPage(const ControlPanel& panel, const world::Unit& hero, int side) {
    const PanelRect& p = panel.portraitRect;
    // A nonzero byte swaps the portrait for the level-up picture with three centred lines of text;
    // the bars and numbers below are drawn either way.
    if (rules::currentHero().raw[kLevelUpPendingOffset]) {
        drawPortrait(panel, kLevelUpPictureSlot);
        for (int i = 0; i < 3; ++i)
            panelTextCentred(kPanelSmallFont, p.x + p.width / 2, p.y + kLevelUpTextRows[i], core::gameText(kLevelUpTexts[i]));
    } else {
        drawPortrait(panel, kHeroPortraitSlot);
    }
    drawPortraitFrame(panel);
    const rules::SideHeroRecord& record = rules::sideHeroRecord(side);
    const PanelRect& hitBar = panel.barRects[kHitPointBar];
    const PanelRect& manaBar = panel.barRects[kManaBar];
    const PanelRect& experienceBar = panel.barRects[kExperienceBar];
    // Hit points come from the unit itself, mana and experience from the side's hero record.
    drawBar(hitBar, kBarFullHitPoints, kBarEmptyHitPoints, barFill(hitBar.width, hero.hitPoints(), maximumHitPoints(hero)));
    drawBar(manaBar, kBarFullMana, kBarEmptyMana, barFill(manaBar.width, record.mana, record.maxMana));
    // Progress is counted from the current level's threshold, not from 0: with thresholds 1000 and
    // 3000, an experience of 1500 fills 500 / 2000, a quarter of the bar. Widening to 64 bits
    // before subtracting avoids overflow.
    drawBar(experienceBar, kBarFullExperience, kBarEmptyExperience,
            barFill(experienceBar.width, int64_t{record.experience} - record.levelExperience,
                    int64_t{record.nextLevelExperience} - record.levelExperience));
    // The numbers are painted over the bars, so they must come after them.
    drawDigits(hero.hitPoints(), kBarDigits, hitBar.x + 4, hitBar.y + 1, kBarDigitY, kBarDigitHeight);
    drawDigits(record.mana, kBarDigits, manaBar.x + 4, manaBar.y + 1, kBarDigitY, kBarDigitHeight);
    const rules::QuestRecord& quest = rules::questRecord(side);
    if (quest.active) {
        drawPanelPiece(kQuestMarkerX, kQuestMarkerY, kQuestMarkerWidth, kQuestMarkerHeight, p.x + 2, p.y + 76);
        // Game time runs in milliseconds. A deadline of 125000 at time 60500 leaves 64 whole
        // seconds, and one that has passed is clamped to 0 below.
        const int64_t left = (int64_t{quest.deadline} - core::gameTime()) / 1000;
        drawDigits(static_cast<int>(std::clamp<int64_t>(left, 0, INT32_MAX)), kQuestDigits, p.x + 24, p.y + 83, kSmallDigitY,
                   kSmallDigitHeight);
    }
}

void drawNoHeroPage(const ControlPanel& panel) {
    drawPortrait(panel, kEmptyPortraitSlot);
    drawPortraitFrame(panel);
    for (int bar : {kHitPointBar, kManaBar}) {
        const PanelRect& r = panel.barRects[static_cast<size_t>(bar)];
        // A fill of 0 takes the whole bar from the empty strip, and a small mark stands where the
        // number would begin. The experience bar is not drawn on this page, so the background
        // restored by `drawHeroArea` shows there.
        drawBar(r, bar == kHitPointBar ? kBarFullHitPoints : kBarFullMana, bar == kHitPointBar ? kBarEmptyHitPoints : kBarEmptyMana, 0);
        drawPanelPiece(kEmptyMarkX, kEmptyMarkY, kEmptyMarkWidth, kEmptyMarkHeight, r.x + 4, r.y + 3);
    }
}

// Pages 1 and 2: label and value pairs over a gradient, centred on the portrait's middle.
void drawHeroValuesPage(const ControlPanel& panel, int page, int side) {
    gfx::Display* d = display();
    if (!d) return;
    const PanelRect& p = panel.portraitRect;
    // The gradient runs 27 rows past the portrait because the text does too: the fourth pair of
    // page 1 has its label at 96 and its value at 110.
    d->fillGradientRect(0, p.x, p.y, p.width, p.height + kPageGradientExtra, 72, 56, 36, 16, 12, 8);
    drawPortraitFrame(panel);
    const rules::SideHeroRecord& record = rules::sideHeroRecord(side);
    const int middle = p.x + p.width / 2;
    char value[16];
    // Draws a label with its value 14 pixels lower. The buffer is shared by the calls, so each
    // value has to be drawn before the next is formatted.
    const auto pair = [&](int text, int labelY, int64_t number) {
        panelTextCentred(kPanelSmallFont, middle, p.y + labelY, core::gameText(text));
        std::snprintf(value, sizeof value, "%lld", static_cast<long long>(number));
        panelTextCentred(kPanelNameFont, middle, p.y + labelY + 14, value);
    };
    // Page 1 shows the four attributes 32 pixels apart, using consecutive text numbers from 38.
    // The other page shows level, experience and the next threshold 42 pixels apart.
    if (page == 1) {
        for (int i = 0; i < 4; ++i) pair(38 + i, 32 * i, record.attributes[i]);
    } else {
        pair(972, 0, record.level);
        pair(973, 42, record.experience);
        pair(974, 84, record.nextLevelExperience);
    }
}

void drawHeroArea(ControlPanel& panel) {
    world::ObjectRegistry* r = registry();
    const int side = net::localSide();
    // Checked before the side is used as an index into `sideHero`.
    const bool validSide = world::ObjectRegistry::validSide(side);
    const world::Unit* hero = r && validSide ? r->sideHero[side] : nullptr;
    const world::Unit* living = r && validSide ? r->livingHero(side) : nullptr;
    // A side without a hero goes back to page 0. A hero that exists but is not living keeps the
    // page, so the value pages can still be read while page 0 shows the empty portrait.
    if (!hero) panel.panelValues[kHeroPage] = 0;
    restoreRect(panel, panel.heroRect, false);
    // Without a living hero both buttons look disabled, but their state bytes are left alone, so
    // the former look returns with the hero.
    drawPanelButton(panel.inventoryButtonRect, kInventoryRow, living ? panel.inventoryButtonState : kButtonDisabled);
    drawPanelButton(panel.spellBookButtonRect, kSpellBookRow, living ? panel.spellBookButtonState : kButtonDisabled);
    const int page = panel.panelValues[kHeroPage];
    if (page == 1 || page == 2) drawHeroValuesPage(panel, page, side);
    else if (living) drawLivingHeroPage(panel, *living, side);
    else drawNoHeroPage(panel);
}

// ---- region 3's buttons

void drawInfoButtons(const ControlPanel& panel) {
    const int16_t mode = game::gameMode();
    // Tribute looks disabled in the campaign and the tutorial. As with the menu button below, only
    // the drawn column changes, not the stored state.
    const bool noTribute = mode == game::kCampaign || mode == game::kTutorial;
    drawPanelButton(panel.tributeButtonRect, kTributeRow, noTribute ? kButtonDisabled : panel.tributeButtonState);
    const bool tutorialOpen = openPopupKind() == kPopupTutorial;
    drawPanelButton(panel.menuButtonRect, kMenuRow, tutorialOpen ? kButtonDisabled : panel.menuButtonState);
}

void drawRegion(gfx::Display& d, ControlPanel& panel, int region) {
    // A reference, so that clearing it below changes the panel's own flag.
    uint8_t& pending = panel.drawPending[static_cast<size_t>(region)];
    if (!pending) return;
    // Cleared before drawing, so a mark set while the region is being drawn is kept for the next
    // pass. A region wholly outside the strip loses its mark as well.
    pending = 0;
    if (!clipTo(d, panel, panelRegionRect(panel, region))) return;
    switch (region) {
    case kRegionHover:
    case kRegionFocus: drawObjectBox(panel, region); break;
    case kRegionCard: drawCard(panel); break;
    case kRegionMinimap: drawMinimapRegion(panel); break;
    case kRegionHero: drawHeroArea(panel); break;
    case kRegionInfo:
        drawInfoArea(panel);
        // The buttons reach past the area's right edge; they are kept to the area.
        drawInfoButtons(panel);
        break;
    default: break;
    }
}

// The interface's custom draw of the panel strip draws the game's panel.
void drawGamePanel(const CustomDrawRequest&) {
    // There is one panel for the whole game, so the request's contents are not needed; without a
    // running game there is nothing to draw.
    if (ControlPanel* panel = controlPanel()) drawControlPanel(*panel);
}

// The clip box the caller had, put back when the drawing ends.
class SavedClip {
public:
    // Reads the caller's clip box at construction and restores it on every way out of the scope.
    // The display is held by reference and must outlive this object.
    explicit SavedClip(gfx::Display& d) : d_(d) { d.getClipBox(x_, y_, w_, h_); }
    ~SavedClip() { d_.setClipBox(x_, y_, w_, h_); }
    // A copy would restore the clip a second time, at the end of its own lifetime.
    SavedClip(const SavedClip&) = delete;
    SavedClip& operator=(const SavedClip&) = delete;

private:
    gfx::Display& d_;
    int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
};

}  // namespace

void drawControlPanel(ControlPanel& panel) {
    gfx::Display* d = display();
    // Returning here leaves the pending flags set, so the regions are still drawn once drawing is
    // possible again.
    if (!d || d->drawingSuspended || randomMapProgressScreenOpen()) return;
    // Declared before `saved` on purpose of order: locals are destroyed in reverse, so the clip
    // box is put back while the display is still locked.
    platform::RecursiveLock hold(d->displayLock());
    const SavedClip saved(*d);
    clipToPanel(*d, panel);
    // The old tooltip is wiped before any region is painted; doing it later would put background
    // over fresh contents.
    if (panel.tipDrawPending || panel.eraseDrawPending) drawPanelTip(panel, false);
    // These backgrounds are restored before the first region is drawn, so that restoring one
    // cannot wipe the contents of another. The hero's area restores its own, and the minimap is
    // covered by its terrain.
    if (panel.drawPending[kRegionCard]) restoreRect(panel, panel.cardRect, false);
    // While a speech video plays, the information area's background is not restored here. This is
    // also the one restore in this pass that asks for keyed copying.
    if (panel.drawPending[kRegionInfo] && !gameScreenServices().speechVideoPlaying())
        restoreRect(panel, panelRegionRect(panel, kRegionInfo), true);
    for (int region : {kRegionHover, kRegionFocus})
        if (panel.drawPending[static_cast<size_t>(region)]) restoreRect(panel, panelRegionRect(panel, region), false);
    // Without a game view the regions are skipped and keep their pending marks.
    if (view::gameView()) {
        for (int region : {kRegionHover, kRegionFocus, kRegionCard, kRegionMinimap, kRegionHero, kRegionInfo})
            drawRegion(*d, panel, region);
        // `drawRegion` leaves the clip at the last region's rectangle, which would cut off the
        // tooltip.
        clipToPanel(*d, panel);
    }
    // A shown tooltip is painted again on every pass, since a region may just have been drawn over
    // it. With only the pending flag set, `drawPanelTip` paints nothing.
    if (panel.tipShown || panel.tipDrawPending) drawPanelTip(panel, true);
    // Cleared here because the erasing call of `drawPanelTip` leaves this flag set.
    panel.tipDrawPending = 0;
}

// Ties the panel's drawing to its custom draw number; requests for that number then reach
// `drawGamePanel`.
void registerControlPanelDraw() { registerCustomDrawRoutine(kControlPanelDraw, drawGamePanel); }

void drawCardButton(ControlPanel& panel, int icon, int button, bool pressed, bool enabled) {
    gfx::Display* d = display();
    if (!d || button < 0 || button >= kCardButtons) return;
    // Buttons are numbered row by row, three to a row: button 7 is column 1, row 2, so its well
    // lies at 8 + 43 = 51 and 8 + 86 = 94 inside the card.
    const int column = button % kCardColumns, row = button / kCardColumns;
    const int x = panel.cardRect.x + kCardInset + kCardPitch * column;
    const int y = panel.cardRect.y + kCardInset + kCardPitch * row;
    // Copies this button's own well from the background in the sheet's second row, column 0, at
    // the same place within the card.
    const auto well = [&] {
        d->blitGraphicKeyed(panel.buttonsSlot, kCardInset + kCardPitch * column, kCardSize + kCardInset + kCardPitch * row,
                            kCardWell, kCardWell, 0, x, y);
    };
    // Icon numbers start at 1; 0 or less means an empty button, which shows just the well.
    if (icon <= 0) {
        well();
        return;
    }
    int iconRow = pressed ? kIconPressedRow : 0;
    // Being disabled overrides being pressed: the well is drawn under the icon and the disabled
    // row replaces the pressed one.
    if (!enabled) {
        well();
        iconRow = kIconDisabledRow;
    }
    // Icon 1 is column 0 of the sheet, so icon 5 is copied from x 128.
    d->blitGraphicKeyed(panel.iconsSlot, kIconSize * (icon - 1), iconRow, kIconSize, kIconSize, 0, x + kIconInset,
                        y + kIconInset);
}

void drawPanelTip(ControlPanel& panel, bool draw) {
    gfx::Display* d = display();
    if (!d) return;
    // The two halves are called at different times: with `draw` false, before the regions, it
    // restores the background; with `draw` true, after them, it paints the tooltip.
    if (!draw) {
        // `eraseRect` is kept apart from `tipRect`, so both places can be restored in the same
        // pass.
        if (panel.eraseDrawPending) {
            restoreRect(panel, panel.eraseRect, false);
            panel.eraseDrawPending = 0;
        }
        // A tooltip that is still shown is painted again afterwards over its rectangle.
        if (panel.tipDrawPending) restoreRect(panel, panel.tipRect, false);
        return;
    }
    if (!panel.tipShown) return;
    const PanelRect& r = panel.tipRect;
    // The frame takes one pixel on each side, so a smaller rectangle would have no inside to fill.
    if (r.width <= 2 || r.height <= 2) return;
    d->fillGradientRect(0, r.x + 1, r.y + 1, r.width - 2, r.height - 2, 64, 48, 32, 24, 18, 12);
    d->drawColouredFrame(0, r.x, r.y, r.width, r.height, kTipFrameRed, kTipFrameGreen, kTipFrameBlue);
    const PanelTip& tip = panel.tip;
    // `y` moves down only past lines that are present. In a rectangle at y 500 with everything
    // filled in, the title is at 503, the costs at 515 and the two lines at 532 and 544.
    int y = r.y + kTipTextY;
    if (tip.title[0]) {
        panelTextLeft(kPanelSmallFont, r.x + kTipTextX, y, tip.title);
        y += kTipLine;
    } else {
        // A cost row without a title starts at 4 instead of 3; if there are no costs either, the
        // branch below sets it back to 3 for the text lines.
        y = r.y + kTipCostAloneY;
    }
    bool anyCost = false;
    for (int16_t cost : tip.costs) anyCost = anyCost || cost != 0;
    if (anyCost) {
        int x = r.x + kTipCostX;
        char number[16];
        for (const CostIcon& icon : kCostIcons) {
            const int16_t cost = tip.costs[static_cast<size_t>(icon.cost)];
            // A cost of 0 takes up no room: with only costs 0 and 2 set, their icons stand side by
            // side at 12 and 80.
            if (cost == 0) continue;
            drawPanelPiece(icon.sx, icon.sy, kCostIconSize, kCostIconSize, x, y);
            std::snprintf(number, sizeof number, "%d", cost);
            panelTextLeft(kPanelSmallFont, x + kTipCostNumberX, y, number);
            x += kTipCostPitch;
        }
        y += kTipCostRow;
    } else if (!tip.title[0]) {
        y = r.y + kTipTextY;
    }
    if (tip.line2[0]) {
        panelTextLeft(kPanelSmallFont, r.x + kTipTextX, y, tip.line2);
        y += kTipLine;
    }
    if (tip.line3[0]) panelTextLeft(kPanelSmallFont, r.x + kTipTextX, y, tip.line3);
}

void drawUnitBadge(world::GameObject& unit, int x, int y) {
    gfx::Display* d = display();
    if (!d) return;
    int e = damageStep(unit.hitPoints(), maximumHitPoints(unit));
    if (e > kDamageSteps) e = 0;
    if (e < 0) e = kDamageSteps;
    const world::Unit* u = asUnit(unit);
    // The second set of badge frames is for heroes and for units above level 3; an object that is
    // not a unit gets the plain set and size 1.
    const int veteran = u && (u->isHero() || world::unitLevel(*u) > 3) ? 1 : 0;
    const int size = u ? u->size : 1;
    // Two damage steps share a frame, so steps 0 to 15 become frames 0 to 7.
    const int half = e / 2;
    if (size >= 4) {
        // Large badges stand in columns of four frames, with the veteran set two columns further
        // on. Frame 5 of a veteran is at x 56 + 112 + 168 = 336 and y 491 + 56 = 547.
        d->blitGraphicKeyed(kBadgesSlot, kLargeBadge * (half / 4) + 2 * kLargeBadge * veteran + 3 * kLargeBadge,
                            kBadgeTop + kLargeBadge * (half % 4), kLargeBadge, kLargeBadge, 0, x, y);
    } else if (size == 2) {
        // Same arrangement with frames half as wide: frame 5 of a veteran is at x 28 x (1 + 2 + 2)
        // = 140, y 547.
        d->blitGraphicKeyed(kBadgesSlot, kSmallBadge * (half / 4 + 2 * veteran + 2), kBadgeTop + kLargeBadge * (half % 4),
                            kSmallBadge, kLargeBadge, 0, x, y);
    } else {
        // The remaining sizes use small square frames, the eight damage frames in one column and
        // the veterans in the next.
        d->blitGraphicKeyed(kBadgesSlot, kSmallBadge * veteran, kBadgeTop + kSmallBadge * half, kSmallBadge, kSmallBadge, 0,
                            x, y);
    }
    // The sprite goes on last, three pixels inside the badge, so the badge forms its background.
    drawObjectSprite(unit, x + 3, y + 3, kBadgeSpriteMode);
}

void formatValueWithBonus(int base, int current, char* out, std::size_t size) {
    if (!out || size == 0) return;
    // Base 10 gives "10" when unchanged, "10 +3" for a current value of 13 and "10 -2" for 8,
    // where the minus sign comes from the negative difference itself. Text too long for `size` is
    // cut and still terminated.
    if (base == current) std::snprintf(out, size, "%d", base);
    else if (current > base) std::snprintf(out, size, "%d +%d", base, current - base);
    else std::snprintf(out, size, "%d %d", base, current - base);
}

}  // namespace ui
