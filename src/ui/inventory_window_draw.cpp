// The inventory window's picture: the background, the items with their sparkle, the overlays of
// the hovered and selected places, and the item tooltip.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/app_globals.h"
#include "core/game_text.h"
#include "core/text_fitting.h"
#include "core/text_metrics.h"
#include "gfx/display.h"
#include "rules/item_table.h"
#include "rules/side_hero_record.h"
#include "net/control_authority.h"
#include "ui/ingame_window_parts.h"
#include "ui/inventory_window.h"

namespace ui {
namespace {

// This one graphic supplies both the overlay frames cut by kLow and kHigh and the sparkle frames
// that draw() lays over artifact and set items.
constexpr int kOverlayGraphic = 102;
constexpr int kNameFont = 5, kGoldFont = 16, kPowerFont = 5, kDescriptionFont = 20, kWrapFont = 2;
constexpr int kWrapWidth = 160;
constexpr int kArtifactClass = 4, kSetClass = 5;
constexpr int kHealingName = 1187, kManaName = 1190;
constexpr int kSetHeading = 1162, kSetPowerHeading = 1161, kSetMembersHeading = 1163;

gfx::Display* display() { return core::appGlobals().display; }

// A text into a tooltip field, cut to its size.
void copyText(char* out, const char* text) {
    size_t n = 0;
    // A null text gives an empty field, and the bound n + 1 keeps the last byte free for the
    // terminator, so a long text is cut rather than overrun.
    for (; text && text[n] && n + 1 < static_cast<size_t>(kTooltipTextSize); ++n) out[n] = text[n];
    out[n] = '\0';
}

// The overlays' source corners by look (plain, refusing, allowed, refused) and area height.
struct Corner {
    int x, y;
};
// Both tables are indexed by the Overlay values, so their order and the enum's must change
// together. The low frames lie 70 apart and the tall ones 110 apart, so an area higher than 110
// would pull in pixels of the next frame.
constexpr Corner kLow[4] = {{488, 479}, {488, 549}, {558, 479}, {558, 549}};
constexpr Corner kHigh[4] = {{722, 0}, {722, 220}, {722, 110}, {722, 330}};
enum Overlay { kPlain = 0, kRefusing = 1, kAllowed = 2, kRefused = 3 };

// An area of zero width is treated as absent and gets no overlay. The area's height, with 70 as
// the limit, picks the table, and the same height is the one copied.
void drawOverlay(const PopupWindow& popup, int area, int look) {
    gfx::Display* d = display();
    const InventoryArea& a = inventoryArea(area);
    if (!d || a.width == 0) return;
    const Corner c = a.height > 70 ? kHigh[look] : kLow[look];
    d->blitGraphicKeyed(kOverlayGraphic, c.x, c.y, 70, a.height, 0, popup.x + a.x, popup.y + a.y);
}

}  // namespace

// Items -1 and -2 are the healing and mana potions, which have no item record and take their texts
// from the game texts. For other numbers without a record the result is false, with an emptied tip
// whose item is 0. On success the width and height are ready for placeItemTooltip.
bool buildItemTooltip(ItemTooltip& tip, int item) {
    tip = ItemTooltip{};
    tip.item = static_cast<int16_t>(item);
    int powerLines = 0;
    const char* description = nullptr;
    const rules::ItemSet* set = nullptr;
    if (item == -1 || item == -2) {
        const int first = item == -1 ? kHealingName : kManaName;
        // The texts follow the name: for healing, 1187 is the name, 1188 the first line and 1189
        // the description; for mana they are 1190, 1191 and 1192.
        copyText(tip.name, core::gameText(first));
        copyText(tip.lines[0], core::gameText(first + 1));
        copyText(tip.lines[1], core::gameText(item == -1 ? 433 : 434));
        tip.powerLine[0] = tip.powerLine[1] = 1;
        powerLines = 2;
        description = core::gameText(item == -1 ? 1189 : 1192);
    } else {
        const rules::ItemRecord* record = item > 0 ? rules::itemTable().item(item) : nullptr;
        if (!record) {
            tip.item = 0;
            return false;
        }
        copyText(tip.name, record->name);
        // The record's own count is bounded before it indexes powerTexts.
        powerLines = std::clamp<int>(record->powerCount, 0, rules::ItemRecord::kPowers);
        for (int p = 0; p < powerLines; ++p) {
            copyText(tip.lines[p], record->powerTexts[p]);
            tip.powerLine[p] = 1;
        }
        description = record->description;
        tip.goldName = record->levelClass == kArtifactClass ? 1 : 0;
        // Records number sets from 1, with 0 for no set, while the table counts from 0. The tip
        // keeps the table's number, which draw() uses only when itemSet is 1.
        if (record->levelClass == kSetClass && record->set > 0) {
            set = rules::itemTable().itemSet(record->set - 1);
            tip.itemSet = set ? 1 : 0;
            tip.setNumber = static_cast<int16_t>(record->set - 1);
        }
    }
    // The description wrapped into the lines left (a scratch of the wrap's full size).
    core::WrappedLines wrapped;
    core::wrapText(description ? description : "", kWrapFont, kWrapWidth, core::kWrapLineCount, false, wrapped);
    // The description starts right after the power lines, and whatever does not fit into the
    // remaining tooltip lines is dropped.
    for (int k = 0; powerLines + k < kTooltipLines && k < core::kWrapLineCount; ++k)
        copyText(tip.lines[powerLines + k], wrapped[k]);

    int filled = 0;
    int widest = core::textWidth(kNameFont, tip.name);
    for (int k = 0; k < kTooltipLines; ++k) {
        // Blank lines take no height here, just as draw() skips them; the two loops have to agree
        // or the box will not fit its text.
        if (!tip.lines[k][0]) continue;
        ++filled;
        widest = std::max(widest, core::textWidth(kNameFont, tip.lines[k]));
    }
    // Two power lines and three description lines give 19 + 75 + 8 + 22 = 124. In draw() the same
    // lines start at 26 and end at 26 + 75 + 8 = 109.
    tip.height = 19 + 15 * filled + 4 * powerLines + (filled > 0 ? 22 : 0);
    if (set) {
        const int members = std::clamp<int>(set->memberCount, 0, rules::ItemSet::kMaxMembers);
        // The set block in draw() takes 8 + 8 + 98 = 114 before its members. In the example above
        // they start at 223, and with three members end at 268 in a box 124 + 45 + 108 = 277 high.
        tip.height += 15 * members + 108;
        widest = std::max({widest, core::textWidth(kNameFont, set->name), core::textWidth(kNameFont, set->powerText)});
        for (int m = 0; m < members; ++m)
            if (const rules::ItemRecord* member = rules::itemTable().item(set->members[m]))
                widest = std::max(widest, core::textWidth(kNameFont, member->name));
    }
    // The text is centred, so this leaves 8 pixels on each side of the widest line.
    tip.width = widest + 16;
    return true;
}

// Needs the size from buildItemTooltip. With the mouse at 700, a width of 200 and a display of
// 800, 932 is too far right, so the box flips to 700 - 200 - 8 = 492.
void placeItemTooltip(ItemTooltip& tip, int mouseX, int mouseY, int displayWidth, int viewHeight) {
    tip.x = mouseX + 32;
    if (tip.x + tip.width >= displayWidth) tip.x = mouseX - tip.width - 8;
    tip.y = mouseY;
    if (tip.y + tip.height >= viewHeight - 30) tip.y = mouseY - tip.height;
    // A tall box flipped above the mouse could start off the top edge; this keeps its name line in
    // view.
    tip.y = std::max(tip.y, 10);
}

// Paints back to front: background and counts, items, overlays, then the tooltip, so a later step
// covers an earlier one.
void InventoryWindow::draw(int clipX, int clipY, int clipWidth, int clipHeight) {
    if (!beginPopupDraw(*this, clipX, clipY, clipWidth, clipHeight)) return;
    gfx::Display* d = display();
    drawPopupSprite(*this, backgroundAnimation, 0, 0, 0, 0);
    drawPopupText(*this, kNameFont, 540, 7, core::gameText(910), 1);
    drawPopupText(*this, kNameFont, 540, 162, core::gameText(909), 1);
    const rules::SideHeroRecord& record = rules::sideHeroRecord(net::localSide());
    char count[16];
    std::snprintf(count, sizeof count, "%d", record.healingPotionCount);
    drawPopupText(*this, kNameFont, 65, 61, count, 0);
    std::snprintf(count, sizeof count, "%d", record.manaPotionCount);
    drawPopupText(*this, kNameFont, 327, 61, count, 0);
    drawPopupSprite(*this, closeAnimation, 0, closeButton.look, 526, 311);

    // Ground places first, then the hero's.
    for (int k = 0; k < kInventoryPlaces; ++k) {
        // Starts the walk at place kInventoryHeroPlaces and wraps round, so places 0 up to that
        // bound come last and their pictures lie on top.
        const int place = (k + kInventoryHeroPlaces) % kInventoryPlaces;
        const rules::ItemSlot& slot = placeSlot(place);
        const rules::ItemRecord* item = slot.empty() ? nullptr : rules::itemTable().item(slot.itemIndex());
        if (!item) continue;
        const InventoryArea& a = inventoryArea(place);
        const bool high = a.height > 70;
        const int cls = item->iconRow;
        // Icons of these rows sit 20 pixels lower, but only in the tall places.
        const int lower = high && (cls == 5 || cls == 6 || cls == 7 || cls == 9 || cls == 10) ? 20 : 0;
        drawPopupSprite(*this, itemAnimation, cls, item->iconColumn, a.x, a.y + lower);
        if (d && (item->levelClass == kArtifactClass || item->levelClass == kSetClass)) {
            // Three steps per place keep the sparkles out of time with each other: at
            // animationPhase 2, place 3 shows phase 11 % 8 = 3. Artifacts have eight frames in one
            // row, sets two rows of four, so phase 5 of a set comes from x 668, y 526.
            const int phase = (animationPhase + 3 * place) % 8;
            const int sx = item->levelClass == kArtifactClass ? 392 + 40 * phase : 628 + 40 * (phase % 4);
            const int sy = item->levelClass == kArtifactClass ? 669 : 480 + 46 * (phase / 4);
            // The offsets centre the 40 by 46 frame: (70 - 40) / 2 = 15 across, and 12 or 32 down
            // for heights of 70 or 110.
            d->blitGraphicKeyed(kOverlayGraphic, sx, sy, 40, 46, 0, x + a.x + 15, y + a.y + (high ? 32 : 12));
        }
    }

    // Overlays.
    if (hoverArea >= 0) {
        bool plain = selectedArea < 0;
        // With a place selected, the two contents must each fit the other's place. A hovered area
        // that is not an item place keeps plain false, and so looks refusing.
        if (!plain && hoverArea < kInventoryPlaces)
            plain = slotFitsPlace(placeSlot(selectedArea), hoverArea) &&
                    slotFitsPlace(placeSlot(hoverArea), selectedArea);
        drawOverlay(*this, hoverArea, plain ? kPlain : kRefusing);
    }
    if (selectedArea >= 0) {
        const rules::ItemSlot& chosen = placeSlot(selectedArea);
        drawOverlay(*this, selectedArea, kPlain);
        for (int p = 0; p < kInventoryPlaces; ++p) {
            if (p == hoverArea || p == selectedArea) continue;
            const rules::ItemSlot& here = placeSlot(p);
            // Hero places are marked either way. Of the others, an occupied one is marked only
            // when its item cannot go to the selected place, and an empty one only when it can
            // take the chosen item.
            if (p < kInventoryHeroPlaces) {
                const bool allowed = slotFitsPlace(here, selectedArea) && slotFitsPlace(chosen, p);
                drawOverlay(*this, p, allowed ? kAllowed : kRefused);
            } else if (!here.empty()) {
                if (!slotFitsPlace(here, selectedArea)) drawOverlay(*this, p, kRefused);
            } else if (slotFitsPlace(chosen, p)) {
                drawOverlay(*this, p, kAllowed);
            }
        }
    }

    // The tooltip's position is used as it stands, without the window's x and y, because
    // placeItemTooltip works in display coordinates.
    if (tooltipShown && d) {
        const ItemTooltip& t = tooltip;
        d->fillColouredRect(0, t.x, t.y, t.width, t.height, 0, 0, 0);
        d->drawColouredFrame(0, t.x, t.y, t.width, t.height, 210, 180, 100);
        d->drawText(t.goldName ? kGoldFont : kNameFont, 0, t.x + t.width / 2, t.y + 4, t.name, 1, 0);
        d->drawColouredLine(0, t.x + 4, t.y + 19, t.x + t.width - 4, t.y + 19, 210, 180, 100);
        int lineY = t.y + 26;
        for (int k = 0; k < kTooltipLines; ++k) {
            if (!t.lines[k][0]) continue;
            d->drawText(t.powerLine[k] ? kPowerFont : kDescriptionFont, 0, t.x + t.width / 2, lineY, t.lines[k], 1, 0);
            // The same 15 per line and 4 per power line that buildItemTooltip counted into the
            // height.
            lineY += 15 + (t.powerLine[k] ? 4 : 0);
        }
        if (t.itemSet) {
            if (const rules::ItemSet* set = rules::itemTable().itemSet(t.setNumber)) {
                lineY += 8;
                d->drawColouredLine(0, t.x + 4, lineY, t.x + t.width - 4, lineY, 160, 120, 75);
                lineY += 8;
                d->drawText(kNameFont, 0, t.x + t.width / 2, lineY, core::gameText(kSetHeading), 1, 0);
                d->drawText(kGoldFont, 0, t.x + t.width / 2, lineY + 18, set->name, 1, 0);
                d->drawText(kNameFont, 0, t.x + t.width / 2, lineY + 40, core::gameText(kSetPowerHeading), 1, 0);
                d->drawText(kPowerFont, 0, t.x + t.width / 2, lineY + 58, set->powerText, 1, 0);
                d->drawText(kNameFont, 0, t.x + t.width / 2, lineY + 80, core::gameText(kSetMembersHeading), 1, 0);
                lineY += 98;
                const int members = std::clamp<int>(set->memberCount, 0, rules::ItemSet::kMaxMembers);
                // The row advances even when a member has no record, which keeps to the 15 pixels
                // per member in the height.
                for (int m = 0; m < members; ++m, lineY += 15)
                    if (const rules::ItemRecord* member = rules::itemTable().item(set->members[m]))
                        d->drawText(kDescriptionFont, 0, t.x + t.width / 2, lineY, member->name, 1, 0);
            }
        }
    }
    endPopupDraw();
}

}  // namespace ui
