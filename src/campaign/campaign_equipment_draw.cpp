// The equipment screen's picture: the items in their slots with the sparkle of the precious ones,
// the frames of the hovered, picked and target slots, and what the hovered (or picked) item is.
#include <algorithm>

#include "campaign/campaign_equipment.h"
#include "campaign/campaign_screen_parts.h"
#include "core/game_text.h"
#include "gfx/display.h"
#include "rules/hero_record.h"
#include "rules/item_table.h"
#include "ui/interface_manager.h"

namespace campaign {
namespace {

// Paints the equipment window from the EquipmentScreen state and the current hero's slots,
// changing neither. drawEquipment works in layers: the items with their sparkles, then the frames,
// then the text about one item. The event handler supplies the hovered slot and the two counters,
// and showSwapTargets the marks. Slot boxes are relative to the window, so screenX and screenY add
// its position before anything is drawn.
constexpr int kItemPictures = 731, kOverlays = 102;
constexpr int kCellWidth = 70, kTallCell = 110, kShortCell = 70;
constexpr int kSparkleWidth = 40, kSparkleHeight = 46;
constexpr int kNameFont = 2, kSetNameFont = 42, kSetTitleFont = 6, kTextFont = 2;
constexpr int kInfoX = 586, kInfoNameY = 420, kInfoLinesY = 440, kInfoSecondY = 460, kLineStep = 16;
constexpr int kMembersLeftX = 440, kMembersRightX = 730;
constexpr int kTitleX = 585, kTitleY = 40;
constexpr int kSetPowerHeading = 1161, kSetHeading = 1162, kSetMembersHeading = 1163;

// Frames of graphic 102 (square and tall): the picked slot, a target, the hovered target or the
// hovered slot.
struct Cell {
    int x, y;
};
// In each pair the first cell is for a square slot and the second for a tall one; drawFrame
// chooses by tallSlot.
constexpr Cell kPickedFrame[2] = {{558, 549}, {722, 330}};
constexpr Cell kTargetFrame[2] = {{488, 479}, {722, 0}};
constexpr Cell kBrightFrame[2] = {{558, 479}, {722, 110}};

// The icon rows whose pictures are 70 high instead of 110.
bool shortPicture(int row) { return row == 5 || row == 6 || row == 7 || row == 9 || row == 10; }

int screenX(int slot) { return kEquipmentX + equipmentSlotBox(slot).x; }
int screenY(int slot) { return kEquipmentY + equipmentSlotBox(slot).y; }

void drawItem(gfx::Display& d, int slot, int frame) {
    const rules::ItemRecord* item = rules::itemTable().item(rules::currentHero().equipment(slot).itemIndex());
    if (!item) return;
    const bool tall = tallSlot(slot);
    // Slots from 7 on are all tall, so a short picture is moved 20 further down, half of 110 - 70,
    // to sit in the middle.
    const bool lower = shortPicture(item->iconRow) && slot >= kFirstCarriedSlot;
    // Rows lie 110 apart even where the picture is short, and the column is shifted by one cell:
    // column 2, row 5 is read from x 210, y 550.
    d.blitGraphicKeyed(kItemPictures, kCellWidth * (item->iconColumn + 1), kTallCell * item->iconRow, kCellWidth,
                       shortPicture(item->iconRow) ? kShortCell : kTallCell, 0, screenX(slot) + 2, screenY(slot) + (lower ? 21 : 1));
    if (item->levelClass != rules::kItemArtifact && item->levelClass != rules::kItemSet) return;
    const bool artifact = item->levelClass == rules::kItemArtifact;
    // The artifact's eight frames lie in one row, the set's in two rows of four. For a set item,
    // frame 5 is read from x 668, y 526.
    const int sx = artifact ? 392 + kSparkleWidth * frame : 628 + kSparkleWidth * (frame % 4);
    const int sy = artifact ? 669 : 480 + kSparkleHeight * (frame / 4);
    d.blitGraphicKeyed(kOverlays, sx, sy, kSparkleWidth, kSparkleHeight, 0, screenX(slot) + 15, screenY(slot) + (tall ? 27 : 7));
}

void drawFrame(gfx::Display& d, int slot, const Cell cells[2]) {
    const Cell& c = cells[tallSlot(slot) ? 1 : 0];
    d.blitGraphicKeyed(kOverlays, c.x, c.y, kCellWidth, equipmentSlotBox(slot).height, 0, screenX(slot), screenY(slot));
}

void drawLines(gfx::Display& d, const rules::ItemRecord& item) {
    // The clamp keeps the loop inside powerTexts whatever count the record holds; a negative count
    // draws nothing.
    const int lines = std::clamp<int>(item.powerCount, 0, rules::ItemRecord::kPowers);
    for (int p = 0; p < lines; ++p) d.drawTextCentred(kTextFont, kInfoX, kInfoLinesY + kLineStep * p, item.powerTexts[p]);
}

// An item of a set shows in turn its name and effects, the set's name, the set's power and its
// members, as the blink counter runs.
void drawSetInformation(gfx::Display& d, const rules::ItemRecord& item, const rules::ItemSet& set, int blink) {
    // Over the counter's 150 steps the pages last 40, 25, 30 and 55 steps.
    if (blink < 40) {
        d.drawTextCentred(kSetNameFont, kInfoX, kInfoNameY, item.name);
        drawLines(d, item);
    } else if (blink < 65) {
        d.drawTextCentred(kTextFont, kInfoX, kInfoLinesY, core::gameText(kSetHeading));
        d.drawTextCentred(kSetTitleFont, kInfoX, kInfoSecondY, set.name);
    } else if (blink < 95) {
        d.drawTextCentred(kTextFont, kInfoX, kInfoLinesY, core::gameText(kSetPowerHeading));
        d.drawTextCentred(kTextFont, kInfoX, kInfoSecondY, set.powerText);
    } else {
        d.drawTextCentred(kTextFont, kInfoX, kInfoNameY, core::gameText(kSetMembersHeading));
        const int members = std::clamp<int>(set.memberCount, 0, rules::ItemSet::kMaxMembers);
        // Up to three names stand centred under each other. From four on, even members go left and
        // odd ones right, two to a line: members 4 and 5 share the line at y 472.
        const bool columns = members > 3;
        for (int m = 0; m < members; ++m) {
            const rules::ItemRecord* member = rules::itemTable().item(set.members[m]);
            // The position comes from m, so a member without a record leaves its place empty and
            // the others do not move up.
            if (!member) continue;
            if (!columns) d.drawTextCentred(kTextFont, kInfoX, kInfoLinesY + kLineStep * m, member->name);
            else if (m % 2 == 0) d.drawTextLeft(kTextFont, kMembersLeftX, kInfoLinesY + kLineStep * (m / 2), member->name);
            else d.drawTextRight(kTextFont, kMembersRightX, kInfoLinesY + kLineStep * (m / 2), member->name);
        }
    }
}

void drawInformation(gfx::Display& d, int slot, int blink) {
    // The slot is -1 when nothing is hovered or picked.
    if (slot < 0) return;
    const int index = rules::currentHero().equipment(slot).itemIndex();
    const rules::ItemRecord* item = rules::itemTable().item(index);
    if (!item) return;
    const rules::ItemSet* set = rules::itemTable().itemSet(rules::itemTable().itemSetOfItem(index));
    if (set) {
        drawSetInformation(d, *item, *set, blink);
        return;
    }
    d.drawTextCentred(kNameFont, kInfoX, kInfoNameY, item->name);
    drawLines(d, *item);
}

}  // namespace

void drawEquipment() {
    gfx::Display* d = screenDisplay();
    if (!d) return;
    const EquipmentScreen& s = equipmentScreen();
    for (int slot = 0; slot < kEquipmentScreenSlots; ++slot) drawItem(*d, slot, s.frame);
    if (s.picked < 0) {
        if (s.hovered >= 0) drawFrame(*d, s.hovered, kBrightFrame);
    } else {
        // While a slot is picked, only marked slots are framed, so hovering over a slot that
        // cannot exchange shows no frame.
        for (int slot = 0; slot < kEquipmentScreenSlots; ++slot)
            if (s.targets[slot] && slot != s.picked) drawFrame(*d, slot, slot == s.hovered ? kBrightFrame : kTargetFrame);
        drawFrame(*d, s.picked, kPickedFrame);
    }
    // The hovered slot comes before the picked one, so other items can be read during a pick.
    drawInformation(*d, s.hovered >= 0 ? s.hovered : s.picked, s.blink);
    d->drawTextCentred(kNameFont, kTitleX, kTitleY, ui::interfaceStringOrEmpty(kEquipmentStatusGroup, 0));
}

}  // namespace campaign
