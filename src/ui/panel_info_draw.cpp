// The information area's pages: one unit, several units, a building, the unit's combat values,
// the hero's page and skills, and the side's army page.
#include "ui/panel_info_draw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ai/unit_profile_set.h"
#include "core/app_globals.h"
#include "core/game_clock.h"
#include "core/game_text.h"
#include "core/text_format.h"
#include "gfx/display.h"
#include "gfx/sprite_set.h"
#include "net/control_authority.h"
#include "platform/paths.h"
#include "rules/building_config.h"
#include "rules/hero_help_texts.h"
#include "rules/hero_skills.h"
#include "rules/research.h"
#include "rules/rule_services.h"
#include "rules/side_hero_record.h"
#include "rules/combat_rule.h"
#include "rules/type_code.h"
#include "ui/control_panel.h"
#include "ui/control_panel_input.h"
#include "ui/control_panel_draw.h"
#include "ui/game_screen_services.h"
#include "ui/object_info.h"
#include "ui/panel_draw_parts.h"
#include "world/building.h"
#include "world/experience.h"
#include "world/figures/figure_base.h"
#include "world/game_object.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace ui {

namespace {

gfx::Display* display() { return core::appGlobals().display; }

// The one unit's page, from the area's top-left corner.
constexpr int kSpriteX = 99, kSpriteY = 73;
// Labels end at kLabelX, being right-aligned, and values start at kValueX, which leaves a gap of
// 11 pixels between them.
constexpr int kLabelX = 213, kValueX = 224;
// Row n carries game text kTextArmour + n, so the order of the rows follows the order of the
// texts.
constexpr int kUnitRows[6] = {44, 58, 72, 86, 100, 114};
constexpr int kAttackIconY = 81, kAttackIconMaxX = 290;
constexpr int kMaxRankLevel = 19;
// The building page and its value table.
constexpr int kTableLabelX = 240, kTableValueX = 248;
constexpr int kTableRows[5] = {49, 67, 85, 103, 121};
constexpr int kNameClipWidth = 168, kNameClipHeight = 20;
// The production page's screen places by layout column: the panel, "+ %d" and the progress frame
// (the repeat toggle and the entries are the hit test's).
struct ProductionPanelPlaces {
    int panelX, panelY, moreX, moreY, progressX, progressY;
};
// Indexed by panelLayoutColumnOf without a range check, so there must be one entry for each layout
// column.
constexpr ProductionPanelPlaces kProductionPanelPlaces[] = {
    {308, 502, 562, 540, 319, 464},
    {420, 670, 674, 708, 431, 632},
    {548, 926, 802, 964, 559, 888},
    {708, 1102, 962, 1140, 719, 1064},
};
constexpr int kProductionPanelWidth = 302, kProductionPanelHeight = 78;
constexpr int kPictureWidth = 32, kPictureHeight = 50;
constexpr int kShownQueueEntries = 5;
constexpr int kProfileIconWidth = 16, kProfileIconsLeft = 80, kProfileIconsTop = 40;

// Game texts.
constexpr int kTextArmour = 258, kTextTimedAction = 264, kTextExperience = 265, kTextGarrison = 126;
constexpr int kTextRepeat = 523, kTextThirdValue = 767;

// Alignments of InfoAreaServices::drawText.
constexpr int kLeft = 0, kCentred = 1, kRight = 2;

InfoAreaServices defaultServices;
// Null means that defaultServices answers. The pointer is not owned: whoever installs an object
// must keep it alive until it is replaced or taken out.
InfoAreaServices* installed = nullptr;

// Drawing relative to the area's top-left corner.
struct Area {
    // Held by reference, as an Area lives no longer than the one drawInfoArea call that makes it.
    InfoAreaServices& services;
    int left, top;

    void text(int font, int x, int y, const char* t, int alignment = kLeft) const {
        // Null and empty texts stop here, so the pages can pass on whatever a look-up returns.
        if (t && t[0]) services.drawText(font, left + x, top + y, t, alignment);
    }
    void text(int font, int x, int y, const std::string& t, int alignment = kLeft) const {
        text(font, x, y, t.c_str(), alignment);
    }
    void piece(int sx, int sy, int w, int h, int x, int y) const { drawPanelPiece(sx, sy, w, h, left + x, top + y); }
    void graphic(int slot, int sx, int sy, int w, int h, int x, int y) const {
        if (gfx::Display* d = display()) d->blitGraphicKeyed(slot, sx, sy, w, h, 0, left + x, top + y);
    }
    void sprite(int animation, int x, int y, int mode, int side) const {
        drawAnimationFrame(animation, left + x, top + y, mode, side);
    }
};

// Limits drawing to a box inside the one in force for as long as it lives.
class ClipScope {
public:
    // Saves the box in force and sets its overlap with the requested one. Asking for x 100 to 150
    // inside a box ending at 120 leaves 100 to 120. If the saved box has no size, there is nothing
    // to cut against and the request is used whole. Scopes may be nested, as the name lines do
    // inside the scope of the whole area.
    ClipScope(int x, int y, int w, int h) {
        gfx::Display* d = display();
        if (!d) return;
        d->getClipBox(x_, y_, w_, h_);
        int left = x, top = y, right = x + w, bottom = y + h;
        if (w_ > 0 && h_ > 0) {
            left = std::max(left, x_);
            top = std::max(top, y_);
            right = std::min(right, x_ + w_);
            bottom = std::min(bottom, y_ + h_);
        }
        // An empty intersection keeps a one-pixel box off the screen rather than removing the box.
        if (right <= left || bottom <= top) d->setClipBox(-2, -2, 1, 1);
        else d->setClipBox(left, top, right - left, bottom - top);
        // Stays false without a display, and the destructor then has nothing to restore.
        active_ = true;
    }
    ~ClipScope() {
        if (active_) display()->setClipBox(x_, y_, w_, h_);
    }
    // A copy would put the old box back a second time, possibly in the middle of someone else's
    // drawing.
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    bool active_ = false;
    int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
};

std::string bonusText(const BaseAndFull& v) {
    char text[32];
    formatValueWithBonus(v.base, v.full, text, sizeof text);
    return text;
}

// The game text is the pattern, so its placeholders have to suit the arguments in number and kind.
std::string format(InfoAreaServices& s, int number, std::initializer_list<core::TextArg> args) {
    return core::formatText(s.gameText(number), args);
}

// ---- one unit

void drawOwnPictureOrSprite(const Area& a, const UnitInfoValues& u) {
    gfx::Display* d = display();
    // The name is checked before it becomes part of a file name. A name that is refused, a picture
    // that does not load and one without a size all fall through to the sprite at the end.
    if (d && !u.ownPicture.empty() && ownPictureNameUsable(u.ownPicture)) {
        const std::string file = u.ownPicture + ".bmp";
        int w = 0, h = 0;
        // The order counts: the size can be asked for only after the picture has been loaded into
        // its slot.
        if (a.services.loadOwnPicture(file.c_str()) && d->graphicSize(kOwnPictureSlot, w, h) && w > 0 && h > 0) {
            // Centred on the sprite's place.
            d->blitGraphic(kOwnPictureSlot, 0, 0, w, h, 0, a.left + kSpriteX - w / 2, a.top + kSpriteY - h / 2);
            return;
        }
    }
    a.sprite(u.animation, kSpriteX, kSpriteY, 3, u.side);
}

// The level is shown as two marks, fives above and the remainder below. Level 13 gives two fives,
// cut at column 103, and a remainder of 3, cut at column 132. Levels above 19 look like 19, which
// keeps the upper mark to three fives.
void drawRank(const Area& a, const UnitInfoValues& u) {
    if (!u.showsRank || u.level < 0) return;
    const int level = std::min(u.level, kMaxRankLevel);
    const int fives = level / 5;
    // Below level 5 there is no upper mark, so the experience moves down from 80 to 92 to sit
    // close to the lower one.
    a.text(kPanelSmallFont, 25, fives > 0 ? 80 : 92, format(a.services, kTextExperience, {u.experience}), kCentred);
    if (fives > 0) a.piece(45 + 29 * fives, 142, 29, 16, 10, 95);
    a.piece(45 + 29 * (level % 5), 158, 29, 16, 10, 111);
}

// One mark at most is shown, and the order of the tests is the priority: bit 8 wins over 4, then
// 1, then 2, and the two further values count only when none of those bits is set. With bits 8 and
// 1 both set, the piece at 232 is drawn.
void drawStatusMark(const Area& a, const UnitInfoValues& u) {
    int sx = -1;
    if (u.statusBits & 8) sx = 232;
    else if (u.statusBits & 4) sx = 248;
    else if (u.statusBits & 1) sx = 200;
    else if (u.statusBits & 2) sx = 216;
    else if (u.furtherStatus[0]) sx = 280;
    else if (u.furtherStatus[1]) sx = 264;
    if (sx >= 0) a.piece(sx, 0, 16, 16, 10, 10);
}

void drawCarried(const Area& a, const UnitInfoValues& u) {
    int sx = -1;
    if (u.code == "AOMX" || u.code == "AJRX") sx = 186;
    else if (u.code == "ASGC") sx = 319;
    else if (u.code == "ASCA") sx = 218;
    // Units with any other code leave here, so neither an icon nor a count is drawn for them.
    if (sx < 0) return;
    a.piece(sx, 125, 16, 16, 15, 43);
    char count[16];
    std::snprintf(count, sizeof count, "%d", u.carried);
    a.text(kPanelSmallFont, 23, 63, count, kCentred);
}

// Gathers the values once through the services and then draws from that copy. If no unit is
// available the area keeps its background.
void drawOneUnit(const ControlPanel& panel, const Area& a) {
    UnitInfoValues u;
    if (!a.services.unitValues(u)) return;
    InfoAreaServices& s = a.services;
    drawOwnPictureOrSprite(a, u);
    {
        // The inner block ends the clip right after the name; without it the rows below would be
        // cut to the name's box as well.
        ClipScope clip(a.left + 145, a.top + 18, kNameClipWidth, kNameClipHeight);
        a.text(kPanelNameFont, 145, 18, u.name);
    }
    const bool timed = u.timedActionPercent > 0;
    // While a timed action runs, the lower four rows give way to its progress frame, so just
    // armour and hit points keep their labels.
    const int labels = timed ? 2 : 6;
    for (int row = 0; row < labels; ++row) a.text(kPanelSmallFont, kLabelX, kUnitRows[row], s.gameText(kTextArmour + row), kRight);

    a.text(kPanelSmallFont, kValueX, kUnitRows[0], bonusText(u.armour));
    char hp[40];
    std::snprintf(hp, sizeof hp, "%d / %d", u.hitPoints, u.maxHitPoints);
    a.text(kPanelSmallFont, kValueX, kUnitRows[1], hp);
    if (timed) {
        a.text(kPanelSmallFont, 181, 89, s.gameText(kTextTimedAction));
        drawProgressFrame(a.left + 261, a.top + 79, u.timedActionPercent);
    } else {
        a.text(kPanelSmallFont, kValueX, kUnitRows[2], bonusText(u.speed));
        if (!u.hasAttack) {
            a.text(kPanelSmallFont, kValueX, kUnitRows[3], "-");
        } else {
            std::string attack = bonusText(u.attack);
            // The third value joins the text before the width is measured, so the icon ends up
            // behind the whole of it.
            if (u.attackThird.full > 0) attack += " / " + bonusText(u.attackThird);
            a.text(kPanelSmallFont, kValueX, kUnitRows[3], attack);
            // The icon follows the text by 4 pixels but starts no further right than 290. A text
            // 50 wide puts it at 278; one 70 wide would give 298 and is held at 290.
            const int iconX = std::min(kValueX + a.services.textWidth(kPanelSmallFont, attack.c_str()) + 4, kAttackIconMaxX);
            drawDamageKindIcon(u.damageKind, a.left + iconX, a.top + kAttackIconY);
        }
        a.text(kPanelSmallFont, kValueX, kUnitRows[4], bonusText(u.combat));
        a.text(kPanelSmallFont, kValueX, kUnitRows[5], bonusText(u.resistance));
    }
    drawRank(a, u);
    if (u.hasMana) {
        a.piece(170, 125, 16, 16, 20, 43);
        char mana[40];
        std::snprintf(mana, sizeof mana, "%d/%d", u.mana, u.maxMana);
        a.text(kPanelSmallFont, 28, 63, mana, kCentred);
    }
    drawCarried(a, u);
    // The profile icon is placed by the panel's own rectangle in screen coordinates, not relative
    // to the area like the rest of the page.
    if (u.own && !timed) drawProfileIcon(u.profileValue, panel.badgeRect1.x, panel.badgeRect1.y);
    drawStatusMark(a, u);
}

// ---- several units

void drawUnitGrid(const ControlPanel& panel, const Area& a) {
    InfoAreaServices& s = a.services;
    const world::GameObject* drawn[kGridCells] = {};
    int count = 0;
    for (int cell = 0; cell < kGridCells; ++cell) {
        world::GameObject* object = s.gridObject(cell);
        // An object that fills several cells is drawn once, in the first of them. The position
        // comes from the cell number and not from the count, so skipped cells stay blank and the
        // other badges keep their places.
        if (!object || std::find(drawn, drawn + count, object) != drawn + count) continue;
        drawn[count++] = object;
        const PanelPoint place = selectionGridCell(panel, cell);
        s.drawBadge(*object, place.x, place.y);
    }
    // The icon appears when commonProfile finds one profile for the whole selection; the value it
    // hands back is already the icon's, not the profile's number.
    int profile = -1;
    if (s.commonProfile(profile)) drawProfileIcon(profile, panel.badgeRect2.x, panel.badgeRect2.y);
}

// ---- a building

void drawBuildingHead(const Area& a, const BuildingInfoValues& b, int nameY, bool withHitPoints, bool withSprite) {
    // The caller leaves the sprite out on pages where a playing speech video takes precedence, and
    // the hit points where the value table prints them.
    if (withSprite) a.sprite(b.animation, kSpriteX, kSpriteY, 3, b.side);
    {
        ClipScope clip(a.left + 156, a.top + nameY, kNameClipWidth, kNameClipHeight);
        a.text(kPanelNameFont, 156, nameY, b.name);
    }
    if (!withHitPoints) return;
    char hp[40];
    if (b.code == "BMFL") std::snprintf(hp, sizeof hp, "-");
    else std::snprintf(hp, sizeof hp, "%d / %d", b.hitPoints, b.maxHitPoints);
    a.text(kPanelSmallFont, 192, 65, hp);
}

// The damage kind is a parameter of its own because the garrison page may show that of a unit
// inside instead of the building's.
void drawValueTable(const Area& a, const BuildingInfoValues& b, int damageKind) {
    InfoAreaServices& s = a.services;
    const int labels[5] = {258, 259, 260, 261, kTextThirdValue};
    for (int row = 0; row < 5; ++row) a.text(kPanelSmallFont, kTableLabelX, kTableRows[row], s.gameText(labels[row]), kRight);
    a.text(kPanelSmallFont, kTableValueX, kTableRows[0], bonusText(b.armour));
    char hp[40];
    if (b.code == "BMFL") std::snprintf(hp, sizeof hp, "-");
    else std::snprintf(hp, sizeof hp, "%d / %d", b.hitPoints, b.maxHitPoints);
    a.text(kPanelSmallFont, kTableValueX, kTableRows[1], hp);
    a.text(kPanelSmallFont, kTableValueX, kTableRows[2], bonusText(b.combat));
    const std::string attack = bonusText(b.attack);
    a.text(kPanelSmallFont, kTableValueX, kTableRows[3], attack);
    // The icon is placed behind the measured attack text and 2 pixels above its row.
    drawDamageKindIcon(damageKind, a.left + kTableValueX + a.services.textWidth(kPanelSmallFont, attack.c_str()) + 4,
                       a.top + kTableRows[3] - 2);
    a.text(kPanelSmallFont, kTableValueX, kTableRows[4], bonusText(b.attackThird));
}

// A production entry's picture: a unit code's sprite, or the research's power-up picture.
void drawProductionEntry(const std::string& code, int animation, int researchPlace, int x, int y) {
    // A code beginning with 'A' is a unit. Its sprite is placed by the hot spot, at the middle of
    // the 32 by 50 picture and 8 pixels above its lower edge.
    if (!code.empty() && code[0] == 'A') {
        drawAnimationFrame(animation, x + kPictureWidth / 2, y + kPictureHeight - 8, 1, -1);
        return;
    }
    // A place below 0 means the code is not in the research list, so there is no picture to cut
    // out.
    if (researchPlace < 0) return;
    if (gfx::Display* d = display())
        d->blitGraphicKeyed(kPowerupsSmallSlot, kPictureWidth * researchPlace, 0, kPictureWidth, kPictureHeight, 0, x, y);
}

void drawProduction(const ControlPanel& panel, const Area& a, const BuildingInfoValues& b) {
    gfx::Display* d = display();
    // Everything on this page is given in screen coordinates per layout column, which is why it
    // calls the display and the services directly and not through Area's relative helpers.
    const ProductionPanelPlaces& p = kProductionPanelPlaces[panelLayoutColumnOf(panel)];
    const ProductionPlaces& e = productionPlaces(panel);
    if (d) d->blitGraphicKeyed(kProductionPanelSlot, 0, 0, kProductionPanelWidth, kProductionPanelHeight, 0, p.panelX, p.panelY);
    // A waiting item has no code and thus no picture of its own; an animated one stands in, with
    // frame 2 cut at column 392 + 64 = 456.
    if (b.waitingItem) {
        if (d)
            d->blitGraphicKeyed(kBadgesSlot, 392 + kPictureWidth * panel.animFrame, 619, kPictureWidth, kPictureHeight, 0,
                                e.entryX[0], e.entryY);
    } else {
        drawProductionEntry(b.runningCode, b.runningAnimation, b.runningResearchPlace, e.entryX[0], e.entryY);
    }
    const int shown = std::clamp(b.queuedCount, 0, kShownQueueEntries);
    // Place 0 belongs to the running item, so queued entry i goes to place i + 1. The clamp keeps
    // the index inside the five stored entries, as queuedCount can be larger.
    for (int i = 0; i < shown; ++i)
        drawProductionEntry(b.queued[i], b.queuedAnimation[i], b.queuedResearchPlace[i], e.entryX[i + 1], e.entryY);
    if (b.queuedCount >= kShownQueueEntries) {
        char more[24];
        // Seven queued items show five pictures and "+ 2".
        std::snprintf(more, sizeof more, "+ %d", b.queuedCount - kShownQueueEntries);
        a.services.drawText(kPanelNameFont, p.moreX, p.moreY, more, kLeft);
    }
    if (d) {
        d->drawColouredFrame(0, e.toggleX, e.toggleY, 12, 12, 200, 200, 200);
        // The filled square leaves a margin of 2 pixels within the 12 by 12 frame.
        if (b.repeat) d->fillColouredRect(0, e.toggleX + 2, e.toggleY + 2, 8, 8, 180, 180, 180);
    }
    const char* repeat = a.services.gameText(kTextRepeat);
    // The text is tested by hand because this call goes past the check in Area::text.
    if (repeat && repeat[0]) a.services.drawText(kPanelSmallFont, e.toggleX + 14, e.toggleY + 1, repeat, kLeft);
    drawProgressFrame(p.progressX, p.progressY, b.productionPercent);
}

void drawResourceForm(const Area& a, const BuildingInfoValues& b) {
    InfoAreaServices& s = a.services;
    // Entry r names rate r. The last two are deliberately not in numeric order and must stay
    // matched to the order of the rates.
    static constexpr int kRateTexts[4] = {250, 251, 253, 252};
    std::string line;
    // Stops at the first positive rate, so a building with several shows one line; with none it
    // shows text 272.
    for (int r = 0; r < 4 && line.empty(); ++r)
        if (b.rates[r] > 0) line = core::formatText("%s: %d", {s.gameText(kRateTexts[r]), b.rates[r]});
    if (line.empty()) line = s.gameText(272);
    if (b.boostRunning) line += " (*)";
    a.text(kPanelSmallFont, 180, 85, line);
    if (b.boostRunning) a.text(kPanelSmallFont, 196, 103, format(s, 273, {b.boostSecondsLeft}));
    a.piece(202, 125, 16, 16, 15, 51);
    char count[16];
    std::snprintf(count, sizeof count, "%d", b.unitsInside);
    a.text(kPanelSmallFont, 23, 71, count, kCentred);
}

// Chooses one page for the building. The conditions overlap and the first that holds wins, so
// their order is the priority: an own building with room for a garrison shows the garrison page
// even while it produces.
void drawBuilding(const ControlPanel& panel, const Area& a) {
    BuildingInfoValues b;
    if (!a.services.buildingValues(b)) return;
    InfoAreaServices& s = a.services;
    const bool video = s.speechVideoPlaying();
    if (b.own && b.garrisonCapacity > 0) {
        a.graphic(kGarrisonPageSlot, 0, 0, 309, 129, 3, 1);
        a.sprite(b.animation, 9, 25, 3, b.side);
        // Four badges in two rows of two, 29 pixels apart: the last one, n = 3, is drawn at (141,
        // 79) within the area. Empty places are skipped.
        for (int n = 0; n < 4; ++n)
            if (b.garrison[n]) s.drawBadge(*b.garrison[n], a.left + 112 + 29 * (n % 2), a.top + 50 + 29 * (n / 2));
        a.text(kPanelNameFont, 156, 29, s.gameText(kTextGarrison));
        // A negative garrison kind means that no unit inside supplied one, and the building's own
        // is used.
        drawValueTable(a, b, b.garrisonDamageKind >= 0 ? b.garrisonDamageKind : b.damageKind);
    } else if (b.own && b.producing) {
        drawProduction(panel, a, b);
    } else if (b.own && b.completed && !b.repairing && b.attack.base > 0) {
        drawBuildingHead(a, b, 29, false, true);
        drawValueTable(a, b, b.damageKind);
    } else if (b.producesResources) {
        drawBuildingHead(a, b, 39, true, true);
        drawResourceForm(a, b);
    } else if (b.roleCode) {
        drawBuildingHead(a, b, 39, true, true);
        a.text(kPanelSmallFont, 180, 85, s.gameText(b.boostRunning ? 274 : 275));
        if (b.boostRunning) a.text(kPanelSmallFont, 196, 103, format(s, 276, {b.boostSecondsLeft}));
    } else if (b.rowFlag) {
        drawBuildingHead(a, b, 39, true, !video);
        a.text(kPanelSmallFont, 182, 91, s.gameText(1183));
    } else if (b.questSite) {
        drawBuildingHead(a, b, 39, true, !video);
        // Three states share one spot with a piece each: an offer is open, the site rests with its
        // seconds counting down, or neither.
        if (b.offerActive) {
            a.piece(296, 19, 29, 21, 192, 86);
        } else if (b.questResting) {
            a.piece(278, 19, 18, 21, 192, 86);
            char seconds[24];
            std::snprintf(seconds, sizeof seconds, "%ld", std::max(0L, b.questSecondsLeft));
            a.text(kPanelSmallFont, 214, 89, seconds);
        } else {
            a.piece(260, 19, 18, 21, 192, 86);
        }
    } else if (b.conversionPercent > 0) {
        drawBuildingHead(a, b, 39, true, true);
        a.text(kPanelSmallFont, 172, 106, s.gameText(kTextTimedAction));
        drawProgressFrame(a.left + 252, a.top + 96, b.conversionPercent);
    } else {
        drawBuildingHead(a, b, 39, true, !video);
        // Construction takes precedence when both flags are set, in the choice of the percentage
        // as well.
        if (b.underConstruction || b.repairing) {
            a.piece(323, 74, 17, 17, 176, 93);
            drawProgressFrame(a.left + 206, a.top + 83, b.underConstruction ? b.constructionPercent : b.repairPercent);
        }
    }
}

// ---- the pages 8, 9, 10 and the army page

void drawCombatPage(const Area& a) {
    CombatInfoValues c;
    if (!a.services.combatValues(c)) return;
    InfoAreaServices& s = a.services;
    a.graphic(kCombatPageSlot, 0, 0, 309, 129, 14, 1);
    // Three values in the upper row and four in the lower one, in the order of the values array.
    static constexpr int kPlaces[7][2] = {{52, 22}, {117, 22}, {182, 22}, {52, 50}, {117, 50}, {182, 50}, {247, 50}};
    for (int i = 0; i < 7; ++i) {
        char value[16];
        std::snprintf(value, sizeof value, "%d", c.values[i]);
        a.text(kPanelSmallFont, kPlaces[i][0], kPlaces[i][1], value);
    }
    const bool attack = c.attackKind >= 0, defence = c.defenceKind >= 0;
    // With both kinds the defence goes on a second line at 114; a single one moves up to 91. The
    // kinds are offsets into runs of game texts, so attack kind 2 reads text 951, and text 971
    // stands for neither.
    if (attack && defence) {
        a.text(kPanelSmallFont, 10, 91, s.gameText(949 + c.attackKind));
        a.text(kPanelSmallFont, 10, 114, s.gameText(960 + c.defenceKind));
    } else if (attack) {
        a.text(kPanelSmallFont, 10, 91, s.gameText(949 + c.attackKind));
    } else if (defence) {
        a.text(kPanelSmallFont, 10, 91, s.gameText(960 + c.defenceKind));
    } else {
        a.text(kPanelSmallFont, 10, 91, s.gameText(971));
    }
}

// The number runs on through three groups of strings: 0 to 7 are in group 15, 8 to 15 in group 104
// and the rest in group 347. Number 10 is string 2 of group 104; a negative one gives an empty
// text.
std::string firstKindText(InfoAreaServices& s, int v) {
    if (v < 0) return {};
    if (v < 8) return s.interfaceString(15, v);
    if (v < 16) return s.interfaceString(104, v - 8);
    return s.interfaceString(347, v - 16);
}

// The first 24 numbers fill groups 8, 9 and 10 with eight strings each, so 19 is string 3 of group
// 10. From 24 on, group 11 is used.
std::string secondKindText(InfoAreaServices& s, int w) {
    if (w < 0) return {};
    if (w < 24) return s.interfaceString(8 + w / 8, w % 8);
    return s.interfaceString(11, w - 24);
}

void drawHeroPage(const Area& a) {
    HeroInfoValues h;
    if (!a.services.heroValues(h)) return;
    InfoAreaServices& s = a.services;
    a.text(kPanelNameFont, 14, 5, h.name);
    a.text(kPanelNameFont, 22, 25, s.interfaceString(6, 3) + " " + firstKindText(s, h.firstKind));
    a.text(kPanelNameFont, 22, 43, s.interfaceString(6, 4) + " " + secondKindText(s, h.secondKind));
    a.text(kPanelNameFont, 22, 61, s.interfaceString(6, 5) + " " + std::to_string(h.level));
    // The factor turns milliseconds into seconds, so an interval of 2500 is shown as 2.5.
    a.text(kPanelSmallFont, 26, 85, format(s, 686, {h.hitPointRegenInterval * 0.001}));
    // The extra line at 101 would collide with the mana line at 105, which therefore moves down to
    // 121 when the flag is set.
    int y = 105;
    if (h.flag4) {
        a.text(kPanelSmallFont, 34, 101, s.gameText(688));
        y = 121;
    }
    a.text(kPanelSmallFont, 26, y, format(s, 687, {h.manaRegenInterval * 0.001}));
}

void drawHeroSkills(const Area& a) {
    HeroInfoValues h;
    if (!a.services.heroValues(h)) return;
    a.text(kPanelNameFont, 14, 5, a.services.interfaceString(18, 2));
    int n = 0;
    for (int i = 0; i < 10; ++i) {
        // Empty slots and skills without a level are passed over, and n counts just those shown,
        // so the two columns fill without holes. The fourth shown skill, n = 3, goes to (162, 47).
        if (h.skillCodes[i] == 0 || h.skillLevels[i] <= 0) continue;
        char name[96];
        rules::skillNameWithLevel(h.skillCodes[i], h.skillLevels[i], name, sizeof name);
        a.text(kPanelNameFont, 22 + 140 * (n % 2), 29 + 18 * (n / 2), name);
        ++n;
    }
}

// Draws the text at (x, y) centred, broken at blanks into lines of at most `width` pixels.
void wrappedCentred(const Area& a, int font, int x, int y, const std::string& text, int width, int lineHeight) {
    // A text that fits is drawn as it stands; the splitting below is for longer ones.
    if (a.services.textWidth(font, text.c_str()) <= width) {
        a.text(font, x, y, text, kCentred);
        return;
    }
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        const std::string longer = line.empty() ? word : line + " " + word;
        // The line is drawn as soon as the next word would make it too wide, and that word starts
        // the next line. The test for an empty line lets a single word wider than the limit stand
        // alone instead of producing a blank line before it.
        if (!line.empty() && a.services.textWidth(font, longer.c_str()) > width) {
            a.text(font, x, y, line, kCentred);
            y += lineHeight;
            line = word;
        } else {
            line = longer;
        }
        // Steps over the blank. After the last word this lies beyond the end of the text, which
        // ends the loop.
        at = end + 1;
    }
    // The loop draws a line only when another word follows it, so the last line is still waiting
    // here.
    if (!line.empty()) a.text(font, x, y, line, kCentred);
}

void drawArmyPage(const ControlPanel& panel, const Area& a) {
    InfoAreaServices& s = a.services;
    const int haste = s.armyHaste();
    const int x = panel.infoRect.width / 2 - 15;
    a.text(kPanelLargeNumberFont, x, 10, format(s, 1157, {haste}), kCentred);
    a.text(kPanelSmallFont, x, 42, format(s, 1158, {haste / 2}), kCentred);
    a.text(kPanelSmallFont, x, 60, format(s, 1159, {haste}), kCentred);
    // Haste 40 gives 1.1 and from about 100 on the floor of 0.5 holds. The tiny addend keeps a
    // result that falls just short of a round value from being cut to the next lower digit.
    const double factor = std::max(0.5, 1.5 - 0.01 * haste + 0.0001);
    a.text(kPanelSmallFont, x, 78, format(s, 1160, {factor, haste}), kCentred);
    const int d = s.heroDiscount();
    std::string discount;
    if (d < 0) discount = format(s, 900, {-d});
    else discount = format(s, 901, {d, 100.0 - 100.0 / (d + 100) * 100.0});
    wrappedCentred(a, kPanelSmallFont, x, 108, discount, 300, 16);
}

// ---- the default services' world look-ups

world::GameObject* firstSelected() {
    world::ObjectRegistry* r = world::objectRegistry();
    return r ? r->firstObject() : nullptr;
}
// The kind is checked before the cast; a building at the head of the selection gives null, and the
// unit pages then draw nothing.
world::Unit* firstUnit() {
    world::GameObject* o = firstSelected();
    return o && o->kind == world::kUnit ? static_cast<world::Unit*>(o) : nullptr;
}
world::Building* firstBuilding() {
    world::GameObject* o = firstSelected();
    return o && o->kind == world::kBuilding ? static_cast<world::Building*>(o) : nullptr;
}
std::string codeText(rules::TypeCode code) {
    // Four characters of the code and the terminator.
    char text[5];
    rules::typeCodeText(code, text);
    return text;
}
int animationOf(rules::TypeCode code) { return gfx::mainSpriteSet().findAnimation(code); }
int localSide() { return net::localSide(); }
// Translates a profile's index into its icon value. An index outside the set gives -1, which is
// still a drawable icon place and not an error mark: see drawProfileIcon.
int profileIconValue(int profile) {
    const auto* set = ai::getUnitProfileSet();
    if (!set || profile < 0 || profile >= static_cast<int>(set->size())) return -1;
    return (*set)[static_cast<std::size_t>(profile)].value;
}

}  // namespace

// Control characters and 127 are refused on top of the file name check. The cast matters where
// char is signed: bytes above 127 would otherwise be negative and fail the comparison with 32.
bool ownPictureNameUsable(const std::string& name) {
    if (!platform::isSafeFileName(name)) return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 32 && c != 127; });
}

bool drawProfileIcon(int value, int x, int y) {
    gfx::Display* d = display();
    if (!d) return false;
    // Value 0 is the icon at column 80, and negative values reach to its left: -1 is at 64 and -5
    // at 0. Anything lower, or an icon that would run past the sheet's edge, is refused, so no
    // pixels are read from outside the sheet.
    const long sx = kProfileIconsLeft + static_cast<long>(kProfileIconWidth) * value;
    int width = 0, height = 0;
    if (sx < 0 || !d->graphicSize(kPiecesSlot, width, height) || sx + kProfileIconWidth > width ||
        kProfileIconsTop + kProfileIconWidth > height)
        return false;
    drawPanelPiece(static_cast<int>(sx), kProfileIconsTop, kProfileIconWidth, kProfileIconWidth, x, y);
    return true;
}

// The entry to this area: one page is drawn according to the panel's information mode, and a mode
// without a case of its own shows the army page.
void drawInfoArea(ControlPanel& panel) {
    const PanelRect area = panelRegionRect(panel, kRegionInfo);
    // Has to be a named variable: it keeps the pages inside the area until the function returns,
    // and a temporary would lift the clip at once.
    ClipScope clip(area.x, area.y, area.width, area.height);
    const Area a{infoAreaServices(), area.x, area.y};
    switch (panel.panelValues[kInfoMode]) {
    case 3: drawOneUnit(panel, a); break;
    case 4: drawUnitGrid(panel, a); break;
    case 5: drawBuilding(panel, a); break;
    case 8: drawCombatPage(a); break;
    case 9: drawHeroPage(a); break;
    case 10: drawHeroSkills(a); break;
    default: drawArmyPage(panel, a); break;
    }
}

// ---- services

InfoAreaServices& infoAreaServices() { return installed ? *installed : defaultServices; }
// Passing null brings the default services back.
void setInfoAreaServices(InfoAreaServices* services) { installed = services; }

bool InfoAreaServices::unitValues(UnitInfoValues& out) {
    // Cleared first, so that nothing of the previous unit remains, not even when the function
    // answers false.
    out = UnitInfoValues{};
    world::Unit* u = firstUnit();
    if (!u) return false;
    // Without a figure the animation is -1, for which drawAnimationFrame draws nothing.
    out.animation = u->figure ? u->figure->animation : -1;
    out.side = u->side;
    out.code = codeText(u->figure ? u->figure->code : 0);
    out.name = objectInfoServices().unitDisplayName(*u);
    // The name may fill its field without a terminator, so the length is bounded by the field's
    // size.
    if (u->stats.name[0]) out.ownPicture = std::string(u->stats.name, strnlen(u->stats.name, sizeof u->stats.name));
    int16_t record[5] = {};
    // Here and below, 0 asks for the base value and 1 for the full one; bonusText shows the pair.
    u->armourRecord(record, 0);
    out.armour.base = record[0];
    u->armourRecord(record, 1);
    out.armour.full = record[0];
    out.hitPoints = u->hitPoints();
    out.maxHitPoints = u->maxHitPoints(1);
    // An end after the start keeps the division from dividing by zero. The sums are done in 64
    // bits because the elapsed time times 100 could exceed 32. From 1000 to 5000, a clock of 2000
    // gives 25. The lower bound of 1 makes a running action count as timed from its first moment,
    // as drawOneUnit tests for more than 0.
    if (u->conversionActive && u->conversionEnd > u->conversionStart) {
        const int64_t span = static_cast<int64_t>(u->conversionEnd) - u->conversionStart;
        const int64_t done = (static_cast<int64_t>(world::unitServices().now()) - u->conversionStart) * 100 / span;
        out.timedActionPercent = static_cast<int>(std::clamp<int64_t>(done, 1, 100));
    }
    out.speed = {u->moveSpeed(0), u->moveSpeed(1)};
    int16_t attack[3] = {};
    u->attackRecord(attack, 0);
    out.attack.base = attack[0];
    out.attackThird.base = attack[2];
    // The second call overwrites the record, so the damage kind taken below is the one of the full
    // values. The base values have to be copied out before it.
    u->attackRecord(attack, 1);
    out.attack.full = attack[0];
    out.attackThird.full = attack[2];
    out.damageKind = attack[1];
    out.hasAttack = u->stats.damage > 0;
    out.combat = {u->combatValue(0), u->combatValue(1)};
    out.resistance = {u->resistanceValue(0), u->resistanceValue(1)};
    out.showsRank = !u->isHero() && !u->isCreatureType();
    out.level = world::unitLevel(*u);
    out.experience = world::unitExperience(*u);
    // A hero's mana is kept in the record of its side, other units carry their own; reading the
    // unit's fields for a hero would show the wrong store.
    if (u->isHero()) {
        const rules::SideHeroRecord& hero = rules::sideHeroRecord(u->side);
        out.hasMana = hero.maxMana > 0;
        out.mana = hero.mana;
        out.maxMana = hero.maxMana;
    } else {
        out.hasMana = u->maxMana > 0;
        out.mana = u->mana;
        out.maxMana = u->maxMana;
    }
    out.carried = u->carriedCount;
    out.own = u->side == localSide();
    out.profileValue = profileIconValue(u->profile);
    out.statusBits = objectInfoServices().unitStateFlags(*u);
    out.furtherStatus[0] = objectInfoServices().unitStateValue(*u, 0);
    out.furtherStatus[1] = objectInfoServices().unitStateValue(*u, 1);
    return true;
}

bool InfoAreaServices::buildingValues(BuildingInfoValues& out) {
    out = BuildingInfoValues{};
    world::Building* b = firstBuilding();
    if (!b) return false;
    out.animation = b->figure ? b->figure->animation : -1;
    out.side = b->side;
    out.code = codeText(b->code());
    out.name = b->buildingName();
    out.own = b->side == localSide();
    out.hitPoints = b->hitPoints();
    out.maxHitPoints = b->maxHitPoints(1);
    out.garrisonCapacity = b->garrisonCapacity(false);
    if (out.garrisonCapacity > 0) {
        world::ObjectRegistry* r = world::objectRegistry();
        int found = 0, strongest = -1;
        // The count is limited to the number of slots, so a larger one cannot lead the loop past
        // the array.
        const int inside = std::clamp<int>(b->garrisonCount, 0, world::kGarrisonSlots);
        for (int i = 0; i < inside && found < 4 && r; ++i) {
            world::GameObject* o = r->findObject(b->garrison[i], b->side);
            // Entries that are gone or are no units are skipped without using up one of the four
            // places.
            if (!o || o->kind != world::kUnit) continue;
            out.garrison[found++] = o;
            auto* unit = static_cast<world::Unit*>(o);
            // Among the units listed, the one with the flag and the highest armour supplies the
            // damage kind. The comparison is strict, so the first of equals stays, and the start
            // at -1 lets armour 0 qualify.
            if ((unit->armyFlags & 0x40000u) && unit->stats.armour > strongest) {
                strongest = unit->stats.armour;
                int16_t attack[3] = {};
                unit->attackRecord(attack, 1);
                out.garrisonDamageKind = attack[1];
            }
        }
    }
    out.armour = {b->buildingArmour(0), b->buildingArmour(1)};
    // Both halves are the same value, so no bonus shows for a building.
    out.combat = {b->stats.baseCombat, b->stats.baseCombat};
    int16_t attack[3] = {};
    b->attackRecord(attack, 0);
    out.attack.base = attack[0];
    out.attackThird.base = attack[2];
    b->attackRecord(attack, 1);
    out.attack.full = attack[0];
    out.attackThird.full = attack[2];
    out.damageKind = attack[1];
    out.producing = b->isProducing();
    // All bits set marks an item that is still awaited. It is no real code, so the look-ups below
    // are skipped for it.
    out.waitingItem = b->stats.production == static_cast<rules::TypeCode>(-1);
    if (out.producing && !out.waitingItem) {
        out.runningCode = codeText(b->stats.production);
        out.runningAnimation = animationOf(b->stats.production);
        out.runningResearchPlace = rules::researchListIndex(b->stats.production);
    }
    for (const world::ListRecord* node = b->productionQueue.head(); node; node = node->next) {
        // The queue can hold orders of other types too, and those are neither shown nor counted.
        if (node->order.type != 2) continue;
        // Details are kept for the first five entries, while the count goes on, so that
        // drawProduction can print how many more there are.
        if (out.queuedCount < 5) {
            const auto code = static_cast<rules::TypeCode>(node->order.targetId);
            out.queued[out.queuedCount] = codeText(code);
            out.queuedAnimation[out.queuedCount] = animationOf(code);
            out.queuedResearchPlace[out.queuedCount] = rules::researchListIndex(code);
        }
        ++out.queuedCount;
    }
    out.repeat = b->repeatProduction != 0;
    out.productionPercent = b->stats.productionPercent;
    out.completed = !b->underConstruction;
    out.repairing = b->repair.active != 0;
    out.repairPercent = b->repair.percent;
    out.underConstruction = b->underConstruction != 0;
    out.constructionPercent = b->constructionPercent;
    out.producesResources = b->producesResources();
    for (int r = 0; r < 4; ++r) out.rates[r] = b->stats.resourceRate[r];
    out.unitsInside = std::max<int>(0, b->garrisonCount);
    out.roleCode = world::hasSpecialBuildingCode(b->code());
    out.rowFlag = rules::buildingRowFlag(b->stats.typeRow) != 0;
    out.questSite = b->isQuestSite();
    out.offerActive = b->quest.offerActive != 0;
    const int32_t untilNext = b->quest.questTimer - core::gameTime();
    // The flag alone is not enough: once the time has run out the site no longer counts as
    // resting. Whole seconds are cut off, so 4999 left shows 4.
    out.questResting = b->quest.questResting != 0 && untilNext > 0;
    out.questSecondsLeft = untilNext / 1000;
    out.conversionPercent = b->conversionProgress();
    return true;
}

bool InfoAreaServices::combatValues(CombatInfoValues& out) {
    out = CombatInfoValues{};
    world::Unit* u = firstUnit();
    if (!u) return false;
    // Asked for with 1, so the page shows the full defence values, and the attack kind below
    // likewise comes from the full record.
    rules::DefenceTable table;
    u->defenceTable(table, 1);
    for (int i = 0; i < 7; ++i) out.values[i] = table.armour[i];
    int16_t attack[3] = {};
    u->attackRecord(attack, 1);
    out.attackKind = attack[1];
    out.defenceKind = u->stats.resistantKind;
    return true;
}

bool InfoAreaServices::heroValues(HeroInfoValues& out) {
    out = HeroInfoValues{};
    world::Unit* u = firstUnit();
    // Any unit but a hero is refused, and the hero pages stay blank.
    if (!u || !u->isHero()) return false;
    // Name, level and skills come from the side's record, while the regeneration intervals and the
    // flag are read from the unit itself.
    const rules::SideHeroRecord& hero = rules::sideHeroRecord(u->side);
    out.name.assign(hero.name, strnlen(hero.name, sizeof hero.name));
    out.firstKind = hero.race;
    out.secondKind = hero.heroClass;
    out.level = hero.level;
    out.hitPointRegenInterval = u->lifeRegenInterval();
    out.manaRegenInterval = u->manaRegenInterval();
    out.flag4 = (u->armyFlags & 4u) != 0;
    for (int i = 0; i < 10; ++i) {
        out.skillCodes[i] = hero.skills[i].code;
        out.skillLevels[i] = hero.skills[i].level;
    }
    return true;
}

world::GameObject* InfoAreaServices::gridObject(int cell) { return objectInfoServices().selectionGridSlot(cell); }

bool InfoAreaServices::commonProfile(int& value) {
    world::ObjectRegistry* r = world::objectRegistry();
    if (!r) return false;
    // -2 stands for no unit seen yet. An empty selection therefore ends below 0 and answers false,
    // as do a selection holding anything but units and one with differing profiles.
    int profile = -2;
    for (world::GameObject* o = r->firstObject(); o; o = o->selNext) {
        if (o->kind != world::kUnit) return false;
        const int p = static_cast<world::Unit*>(o)->profile;
        if (profile != -2 && p != profile) return false;
        profile = p;
    }
    if (profile < 0) return false;
    value = profileIconValue(profile);
    // The same lower limit as in drawProfileIcon, where -5 is the leftmost icon of the sheet.
    return value >= -5;
}

int InfoAreaServices::armyHaste() { return rules::armyHasteValue(localSide()); }
int InfoAreaServices::heroDiscount() { return rules::ruleServices().heroDiscount(localSide()); }
bool InfoAreaServices::speechVideoPlaying() { return gameScreenServices().speechVideoPlaying(); }
const char* InfoAreaServices::gameText(int number) { return core::gameText(number); }
std::string InfoAreaServices::interfaceString(int group, int index) {
    return objectInfoServices().interfaceString(group, index);
}
bool InfoAreaServices::loadOwnPicture(const char* fileName) {
    gfx::Display* d = display();
    // The slot must have its file name before it is loaded, and a failure at either step makes the
    // caller fall back to the sprite.
    return d && d->setGraphicImageName(kOwnPictureSlot, fileName) && d->loadGraphic(kOwnPictureSlot);
}
void InfoAreaServices::drawBadge(world::GameObject& unit, int x, int y) { drawUnitBadge(unit, x, y); }
int InfoAreaServices::textWidth(int font, const char* text) { return panelTextWidth(font, text); }
void InfoAreaServices::drawText(int font, int x, int y, const char* text, int alignment) {
    switch (alignment) {
    case kCentred: panelTextCentred(font, x, y, text); break;
    case kRight: panelTextRight(font, x, y, text); break;
    // An unknown alignment is drawn as left-aligned.
    default: panelTextLeft(font, x, y, text); break;
    }
}

}  // namespace ui
