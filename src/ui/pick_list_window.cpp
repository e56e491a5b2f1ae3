/*
 * Copies the profile list into sorted entries once, when the window is made, and that copy fixes
 * the rows from then on. A pointer position becomes a row through rowAt, and the row's stored
 * profile index is what the tooltip and the click go by. Mouse moves and ticks mark the window for
 * redrawing, and draw paints from the hover row, current row and tooltip kept in the object. A
 * press applies the profile and the release after it closes the window, the two being linked by
 * pressedInside.
 */
#include "ui/pick_list_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/app_globals.h"
#include "core/text_fitting.h"
#include "core/text_metrics.h"
#include "gfx/display.h"
#include "rules/army_config.h"
#include "net/play_services.h"
#include "rules/text_field.h"
#include "ui/card_services.h"
#include "ui/control_panel.h"
#include "ui/ingame_window_parts.h"
#include "view/game_view.h"
#include "world/building.h"
#include "world/object_registry.h"
#include "world/world_state.h"
#include "world/unit.h"

namespace ui {
namespace {

// The window's rectangle is 380 wide for placement and hit tests, but only its left 200 pixels are
// painted. Background rows are 16 high and entries 18, so the two do not line up one to one.
constexpr int kWidth = 380, kDrawnWidth = 200, kRowHeight = 16, kEntryStep = 18, kMargin = 10;
constexpr int kEntryLeft = 10, kEntryRight = 190;
constexpr int kFont = 5, kTooltipWrapWidth = 144;
constexpr int kKeyEscape = 27;

gfx::Display* display() { return core::appGlobals().display; }
int viewWidth() {
    const view::GameView* gv = view::gameView();
    return gv ? gv->viewWidthPixels() : 800;
}
int viewHeight() {
    const view::GameView* gv = view::gameView();
    return gv ? gv->viewHeightPixels() : 600;
}
int screenWidth() {
    gfx::Display* d = display();
    return d ? d->screenWidth() : popupScreenWidth();
}

}  // namespace

// Walks the selection through selNext and stops at the first profile that differs: 3, 3, 5 answers
// -1 at the third object. Objects that are neither units nor buildings are passed over and do not
// spoil the match.
int selectionProfile() {
    world::ObjectRegistry* registry = world::objectRegistry();
    int shared = -1;
    bool first = true;
    for (world::GameObject* o = registry ? registry->firstObject() : nullptr; o; o = o->selNext) {
        int profile;
        if (o->kind == world::kUnit)
            profile = static_cast<world::Unit*>(o)->profile;
        else if (o->kind == world::kBuilding)
            profile = static_cast<world::Building*>(o)->unitProfile;
        else
            continue;
        // Without the first flag, the starting -1 would count as a profile and the first object
        // would already seem to differ.
        if (!first && profile != shared) return -1;
        shared = profile;
        first = false;
    }
    return shared;
}

// The height of 80 and the position 0, 0 are placeholders replaced below; passing -1 for x would
// make the base pick a position by screen width.
PickListWindow::PickListWindow(int pointerX, int pointerY) : PopupWindow(kWidth, 80, 0, 0) {
    popupKind = kPopupPickList;
    backgroundAnimation = popupAnimation("EMDB");
    const int total = std::min(rules::profileListCount(), 4000);
    // Five profiles give (90 + 35) / 16 = 7 rows, a height of 112. The cap of 4000 on the total
    // keeps the row count, at most 4502, within int16_t.
    rowCount = static_cast<int16_t>(std::max(4, (total * kEntryStep + 35) / kRowHeight));
    height = rowCount * kRowHeight;

    const int vw = viewWidth(), vh = viewHeight();
    x = pointerX >= 0 ? pointerX - 100 : vw - 216;
    y = pointerY >= 0 ? pointerY - 10 : vh / 2 - height / 2;
    x = std::max(x, 8);
    if (x + width >= vw - 8) x = vw - width - 8;
    y = std::max(y, 8);
    // The far-edge limits run last and so win over the near ones on a small view. With a view
    // height of 600, a list height of 112 and the pointer at 500, y starts at 490, would end at
    // 602, and becomes 440.
    if (y + height >= vh - 48) y = vh - height - 48;

    entryCount = static_cast<int16_t>(std::min(total, kPickListEntries));
    for (int i = 0; i < entryCount; ++i) {
        const rules::ProfileListEntry* profile = rules::profileListEntry(i);
        rules::copyTextField(entries[i].name, kPickListNameSize, profile->name);
        // Sorting moves the entries, so each one carries its index in the profile list; a row
        // number must not be used in its place.
        entries[i].profileIndex = static_cast<int16_t>(i);
        entries[i].iconValue = profile->value;
    }
    // Sorted by name; equal names keep their order.
    std::stable_sort(entries, entries + entryCount, [](const PickListEntry& a, const PickListEntry& b) {
        // The comparison goes by byte value, so capital letters come before small ones.
        return std::strcmp(a.name, b.name) < 0;
    });
    // A selection without a shared profile gives -1, which no entry's index equals, so no row is
    // marked.
    const int current = ui::selectionProfile();
    currentEntry = static_cast<int16_t>(current);
    for (int i = 0; i < entryCount; ++i)
        if (entries[i].profileIndex == current) currentEntry = static_cast<int16_t>(i);
}

int PickListWindow::rowAt(int px, int py) const {
    if (!contains(px, py)) return -1;
    const int rx = px - x;
    if (rx < kEntryLeft || rx >= kEntryRight) return -1;
    // An offset of 46 from the window's top gives 36 / 18 = row 2. Division rounds toward zero, so
    // the ten pixels of top margin also count as row 0.
    const int row = (py - y - kMargin) / kEntryStep;
    return row >= 0 && row < entryCount ? row : -1;
}

void PickListWindow::buildProfileTooltip(int profile, int mouseX, int mouseY) {
    // While the pointer stays on one entry the tooltip keeps the place where it first appeared.
    // Leaving the entries clears the shown flag, so coming back places it anew.
    if (tooltip.shown && tooltip.profileIndex == profile) return;
    const rules::ProfileListEntry* info = rules::profileListEntry(profile);
    if (!info) return;
    tooltip.profileIndex = static_cast<int16_t>(profile);
    rules::copyTextField(tooltip.name, kPickListNameSize, info->name);
    // The wrap fills a full 16-line scratch; the tooltip keeps six.
    core::WrappedLines scratch;
    core::wrapText(info->description, kFont, kTooltipWrapWidth, kProfileTooltipLines, false, scratch);
    int filled = 0;
    int widest = core::textWidth(kFont, tooltip.name);
    for (int i = 0; i < kProfileTooltipLines; ++i) {
        std::memcpy(tooltip.lines[i], scratch[i], kProfileTooltipLineSize);
        // Ends a line cut by the fixed copy size; the width is measured after this, on the text as
        // it will be drawn.
        tooltip.lines[i][kProfileTooltipLineSize - 1] = '\0';
        if (tooltip.lines[i][0]) {
            ++filled;
            widest = std::max(widest, core::textWidth(kFont, tooltip.lines[i]));
        }
    }
    tooltip.height = kEntryStep * filled + 25;
    tooltip.width = widest + 16;
    tooltip.x = mouseX + 32;
    // Flips to the left of the pointer when the right side has no room: pointer 700, width 120 and
    // screen 800 would end at 852, so x becomes 572 and the tooltip ends at 692.
    if (tooltip.x + tooltip.width >= screenWidth()) tooltip.x = mouseX - (tooltip.width - 16) - 24;
    tooltip.y = mouseY;
    if (tooltip.y + tooltip.height >= viewHeight() - 45) tooltip.y = mouseY - tooltip.height;
}

bool PickListWindow::onMouseMove(const InterfaceEvent& event) {
    hideInfoOverPopup(*this, event);
    // Must come before the tooltip changes, since invalidate uses its present rectangle; otherwise
    // the old place would not be marked for redrawing.
    invalidate();
    hoverEntry = static_cast<int16_t>(rowAt(event.x, event.y));
    if (hoverEntry < 0) {
        tooltip.shown = 0;
        invalidate();
    } else {
        buildProfileTooltip(entries[hoverEntry].profileIndex, event.x, event.y);
        tooltip.shown = 1;
        invalidate();
    }
    return false;
}

bool PickListWindow::onButtonDown(const InterfaceEvent& event) {
    if (dragBoxGuard()) return false;
    // Set before the position is tested, so a press outside the list also lets the next release
    // close it, although that press is not consumed.
    pressedInside = 1;
    if (!contains(event.x, event.y)) return false;
    const int row = rowAt(event.x, event.y);
    if (row < 0) return true;
    cardServices().setSelectionProfile(entries[row].profileIndex);
    world::ObjectRegistry* registry = world::objectRegistry();
    const world::GameObject* first = registry ? registry->firstObject() : nullptr;
    // The notice names only the first selected object, however many were given the profile.
    if (first && (first->kind == world::kUnit || first->kind == world::kBuilding)) {
        if (ControlPanel* panel = controlPanel())
            onPanelNotification(*panel, PanelNotice{static_cast<int16_t>(first->kind), first->side, first->id});
    }
    return true;
}

bool PickListWindow::onButtonUp(const InterfaceEvent&) {
    if (dragBoxGuard()) return false;
    // A release with no press since the list opened is consumed but closes nothing, so the button
    // that opened the list can be let go without losing it.
    if (pressedInside) {
        net::playServices().playInterfaceClick();
        closeAndRestorePanel();
    }
    return true;
}

bool PickListWindow::onTick(const InterfaceEvent& event) {
    hideInfoOverPopup(*this, event);
    invalidate();
    return false;
}

bool PickListWindow::onKey(const InterfaceEvent& event) {
    if (event.control == kKeyEscape) closeAndRestorePanel();
    return true;
}

bool PickListWindow::onSetCursor(const InterfaceEvent& event) { return showCursorShape2(event); }

void PickListWindow::invalidate() {
    // The tooltip can reach beyond the window's rectangle, which is all the base call covers.
    if (tooltip.shown)
        if (view::GameView* gv = view::gameView()) gv->addDirtyRect(tooltip.x, tooltip.y, tooltip.width, tooltip.height, true);
    PopupWindow::invalidate();
}

void PickListWindow::draw(int clipX, int clipY, int clipWidth, int clipHeight) {
    // Only the left part of the rectangle is drawn: the clip ends where that part ends, wherever
    // the asked rectangle begins.
    if (clipX < 0) clipX = x;
    // Negative values are replaced before the limit below is taken; a -1 would pass through min
    // and beginPopupDraw would widen it to the full 380.
    if (clipWidth < 0) clipWidth = width;
    clipWidth = std::min(clipWidth, x + kDrawnWidth - clipX);
    if (!beginPopupDraw(*this, clipX, clipY, clipWidth, clipHeight)) return;
    gfx::Display* d = display();
    for (int i = 0; i < rowCount; ++i) {
        // The rows use frames 0 and 1 at the top, 3 and 4 at the bottom and 2 between: seven rows
        // draw 0 1 2 2 2 3 4. The minimum of four rows keeps the end pieces apart.
        const int frame = i == 0 ? 0 : i == rowCount - 1 ? 4 : i == rowCount - 2 ? 3 : i == 1 ? 1 : 2;
        drawPopupSprite(*this, backgroundAnimation, 0, frame, 0, kRowHeight * i);
    }
    int iconWidth = 0, iconHeight = 0;
    const bool icons = d && d->graphicSize(kPickListIconGraphic, iconWidth, iconHeight);
    for (int i = 0; i < entryCount; ++i) {
        const int top = y + kMargin + kEntryStep * i;
        if (d && i == currentEntry) {
            for (int c = 0; c < 175; ++c) {
                // The bar fades from black at both ends to grey 50 in the middle: column 0 gives
                // 0, column 43 gives 25, column 87 gives 50.
                const int shade = 50 - 50 * std::abs(2 * c - 174) / 174;
                d->drawColouredLine(0, x + 10 + c, top, x + 10 + c, top + 15, shade, shade, shade);
            }
        }
        if (d && i == hoverEntry) d->drawColouredFrame(0, x + 9, top - 1, 174, 18, 64, 0, 0);
        // An icon block that lies off the graphic draws nothing.
        const int sx = 16 * (entries[i].iconValue + 5), sy = 40;
        // An icon value of 0 starts at column 80 and -5 at column 0; anything lower makes sx
        // negative and is skipped here.
        if (icons && sx >= 0 && sx + 16 <= iconWidth && sy + 16 <= iconHeight)
            d->blitGraphicKeyed(kPickListIconGraphic, sx, sy, 16, 16, 0, x + 10, top);
        drawPopupText(*this, kFont, 32, kMargin + kEntryStep * i, entries[i].name, 0);
    }
    // The clip box is cleared before the tooltip is drawn, as it would cut off whatever lies
    // outside the list.
    endPopupDraw();
    if (tooltip.shown && d) {
        const ProfileTooltip& t = tooltip;
        d->fillColouredRect(0, t.x, t.y, t.width, t.height, 0, 0, 0);
        d->drawText(kFont, 0, t.x + t.width / 2, t.y + 4, t.name, 1, 0);
        d->drawColouredLine(0, t.x + 8, t.y + 21, t.x + t.width - 8, t.y + 21, 210, 180, 100);
        d->drawColouredFrame(0, t.x + 1, t.y + 1, t.width - 2, t.height - 2, 210, 180, 100);
        for (int i = 0; i < kProfileTooltipLines; ++i)
            if (t.lines[i][0]) d->drawText(kFont, 0, t.x + t.width / 2, t.y + 24 + kEntryStep * i, t.lines[i], 1, 0);
    }
}

PopupWindow* openPickListWindow(int pointerX, int pointerY) {
    const int open = openPopupKind();
    // Only these two kinds give way to the list; with any other popup open the slot refuses it and
    // the result is null.
    if (open == kPopupBuilding || open == kPopupTutorial) closePopup();
    auto window = std::make_unique<PickListWindow>(pointerX, pointerY);
    PickListWindow* made = window.get();
    // The slot answers with whichever popup is open, so another pointer means refusal. The new
    // window is then already freed, and made may be compared but not read.
    if (openPopup(std::move(window)) != made) return nullptr;
    net::playServices().playInterfaceClick();
    return made;
}

}  // namespace ui
