/*
 * Runs a popup grid of production entries and turns a click or hotkey into a queued request or a
 * placement pointer. The constructor copies the entry list, looks up art and hotkeys, and fills
 * the `available` and `status` arrays through recomputeEntries. Mouse, key, cursor and drawing
 * code then read those arrays instead of testing the rules again, so they are as fresh as the last
 * refresh. onTick drives refresh, which recomputes the entries, closes the window or replaces it
 * with a new one. Since several handlers end in closing the popup, they read what they need from
 * the window first.
 */
#include "ui/building_window.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/app_globals.h"
#include "core/text_fitting.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "gfx/sprite_draw.h"
#include "gfx/sprite_set.h"
#include "net/control_authority.h"
#include "net/play_services.h"
#include "platform/clock.h"
#include "rules/help_texts.h"
#include "rules/research.h"
#include "rules/type_code.h"
#include "rules/type_requirements.h"
#include "ui/command_card.h"
#include "ui/control_panel.h"
#include "ui/game_screen.h"
#include "ui/ingame_window_parts.h"
#include "ui/mouse_schemes.h"
#include "world/building.h"
#include "world/figures/figure.h"
#include "world/object_registry.h"
#include "world/side_tick.h"
#include "world/world_state.h"

namespace ui {
namespace {

constexpr int kKeyEscape = 27;
constexpr int kWidth = 610, kHeight = 450;
constexpr WidthPlaces kPlaces = {{880, 290}, {600, 190}, {390, 90}, {95, 6}};
constexpr int kCloseX = 285, kCloseY = 386, kCloseSize = 30;
constexpr int kCellX = 95, kCellY = 58, kCellSize = 107;
constexpr int kCellsPerRow = 4;
constexpr uint32_t kRefreshGap = 1000;
constexpr int kShiftFlag = 8;
constexpr int kShiftedUnits = 5;
constexpr int kRequestUnit = 3;
constexpr int kRequestPlacement = 7;
constexpr int16_t kQueueEntry = 2;
constexpr int kGreyedMode = 9;
constexpr int kHelpFont = 2, kHelpNameFont = 5, kHelpWidth = 268;
// Bounds the race index into a record's `required` table.
constexpr int kRaces = 20;

gfx::Display* display() { return core::appGlobals().display; }
uint32_t nowMs() { return platform::timeGetTime(); }
int localSide() { return static_cast<int>(net::localSide()); }
char letter(int32_t code, int position) { return rules::typeCodeLetter(static_cast<rules::TypeCode>(code), position); }

world::ObjectRegistry* registry() {
    world::WorldState* world = world::currentWorld();
    return world ? &world->registry() : nullptr;
}

// 0 stands for no object as well as for an object without a figure, so refresh sees a vanished
// subject as a change of code.
int32_t objectCode(const world::GameObject* object) {
    return object && object->figure ? static_cast<int32_t>(object->figure->code) : 0;
}

// Looks at the current production first, which counts while the building is producing, then at the
// waiting orders. Other order types in the same queue are skipped, even if their target id equals
// the code.
bool queueHolds(const world::Building& building, int32_t code) {
    if (building.isProducing() && building.stats.production == static_cast<rules::TypeCode>(code)) return true;
    for (const world::ListRecord* node = building.productionQueue.head(); node; node = node->next)
        if (node->order.type == kQueueEntry && node->order.targetId == code) return true;
    return false;
}

// Whether a producing building of the side has the code in production or in its queue.
bool sideProduces(int side, int32_t code) {
    const world::ObjectRegistry* r = registry();
    if (!r || !world::ObjectRegistry::validSide(side)) return false;
    for (const world::GameObject* o = r->sideList(side); o; o = o->sideNext) {
        // The kind has to be tested before the cast, because the side's list also links objects
        // that are not buildings.
        if (o->kind != world::kBuilding) continue;
        const auto& building = static_cast<const world::Building&>(*o);
        if (building.isProducing() && queueHolds(building, code)) return true;
    }
    return false;
}

// Each of the four stocks must reach its own cost; an exact match is enough. Without a stock to
// read, nothing is affordable.
bool holdsCost(const ProductionSlot& slot) {
    const int16_t* stock = game::playerResources(localSide());
    if (!stock) return false;
    for (int r = 0; r < 4; ++r)
        if (stock[r] < slot.cost[static_cast<size_t>(r)]) return false;
    return true;
}

// Whether every code the record requires for the local player's race is available.
bool requirementsAvailable(const rules::TypeRequirements& record) {
    const int side = localSide();
    const int race = game::playerRace(side);
    // A race outside 0 to 19 has no row in the table, so it counts as having no requirements
    // instead of indexing past the end.
    if (race < 0 || race >= kRaces) return true;
    for (rules::TypeCode required : record.required[race])
        if (required != 0 && !rules::isTypeAvailable(side, required)) return false;
    return true;
}

// A research code 'P', two letters and a level digit needs the family's level below it.
bool researchLevelReached(int32_t code) {
    // For 'P', 'A', 'B', '2' the family code is "PABX", and the upgrade query for it must answer
    // at least 2. A digit of 0 asks for no earlier level. Codes that do not start with 'P', or
    // have no digit in fourth place, pass at once.
    const char digit = letter(code, 3);
    if (letter(code, 0) != 'P' || digit < '0' || digit > '9') return true;
    char family[5] = {'P', letter(code, 1), letter(code, 2), 'X', '\0'};
    return rules::hasUpgrade(localSide(), rules::makeTypeCode(family)) >= digit - '0';
}

void clickSound() { net::playServices().playInterfaceClick(); }
void rebuildCard() {
    if (ControlPanel* panel = controlPanel())
        rebuildCommandCard(*panel, true);
    else
        refreshCommandCard(false);
}

// Checks neither cost nor requirements: callers pass entries that `available` has already let
// through. The side is read when the request is made, not taken from the window's subject.
void queueRequest(int kind, int32_t objectId, int32_t code) {
    world::ProductionRequest request;
    request.kind = kind;
    request.side = localSide();
    request.buildingId = objectId;
    request.code = static_cast<rules::TypeCode>(code);
    world::queueProduction(request);
}

// The name and three help lines of a code, the text wrapped to the help width.
void codeHelpLines(int32_t code, char* name, char (&lines)[3][kHelpTextSize]) {
    name[0] = '\0';
    for (auto& line : lines) line[0] = '\0';
    const rules::TypeCode typeCode = static_cast<rules::TypeCode>(code);
    for (int i = 0; i < rules::helpEntryCount(); ++i) {
        const rules::HelpEntry* entry = rules::helpEntry(i);
        if (entry && entry->code == typeCode) {
            std::snprintf(name, kHelpTextSize, "%s", entry->name);
            break;
        }
    }
    char description[kHelpTextSize] = {};
    if (!rules::helpDescription(typeCode, description, sizeof description)) return;
    core::WrappedLines wrapped;
    core::wrapText(description, kHelpFont, kHelpWidth, 3, false, wrapped);
    // A wrapped line (at most 63 characters) fits a help line.
    static_assert(core::kWrapLineLength <= kHelpTextSize);
    for (int i = 0; i < 3; ++i) {
        // The length is capped one below the wrap size, which keeps a byte for the terminator
        // written after the copy.
        const size_t length = strnlen(wrapped[i], core::kWrapLineLength - 1);
        std::memcpy(lines[i], wrapped[i], length);
        lines[i][length] = '\0';
    }
}

// Draws one frame at an offset from the window's corner. A negative animation means there is none
// and draws nothing. The clip box starts as the window's rectangle and is handed to the display,
// if there is one, to fill in.
void drawFrame(const PopupWindow& popup, int16_t animation, int spriteAction, int row, int column, int rx, int ry,
               int effect) {
    if (animation < 0) return;
    int cx = popup.x, cy = popup.y, cw = popup.width, ch = popup.height;
    if (gfx::Display* d = display()) d->getClipBox(cx, cy, cw, ch);
    gfx::drawSprite(gfx::mainSpriteSet(), animation, static_cast<int16_t>(spriteAction), -1, static_cast<int16_t>(row),
                    static_cast<int16_t>(column), popup.x + rx, popup.y + ry, 0, cx, cy, cw, ch, effect, -1, 0);
}

}  // namespace

BuildingWindow::BuildingWindow(const ProductionList& source, int windowMode) : PopupWindow(kWidth, kHeight, 0, 0) {
    popupKind = kPopupBuilding;
    placeByScreenWidth(*this, kPlaces);
    // The list has to be stored before subjectObject is called, because that looks the subject up
    // by the id and pointer in it.
    list = source;
    // Every value other than kBuildMode is taken as building mode.
    mode = windowMode == kBuildMode ? kBuildMode : kBuildingMode;
    const world::GameObject* subject = subjectObject();
    subjectCode = objectCode(subject);
    subjectSide = subject ? subject->side : static_cast<int16_t>(localSide());
    backgroundAnimation = popupAnimation("EMDP");
    closeButtonAnimation = popupAnimation("EMDC");
    overlayAnimation = popupAnimation("EMDT");
    resourceIconAnimation = popupAnimation("ERIX");
    digitAnimation = popupAnimation("ERNX");
    for (int i = 0; i < kProductionSlots; ++i) {
        const ProductionSlot& slot = list.slots[static_cast<size_t>(i)];
        if (!slot.inUse) continue;
        // Picture entries use action 8 with columns 3 and 4, the others action 0 with columns 0
        // and 1. The second column of each pair is for an unavailable entry; draw adds that 1.
        const bool picture = slot.kind == kProduceUnit || slot.kind == kProduceBuilding || slot.kind == kProduceUnitOption;
        sprite[i] = popupAnimation(static_cast<uint32_t>(slot.code));
        action[i] = picture ? 8 : 0;
        baseColumn[i] = picture ? 3 : 0;
        char key = 0;
        // A slot without a hotkey keeps 0, which onKey skips.
        if (rules::helpHotkey(static_cast<rules::TypeCode>(slot.code), key)) hotkey[i] = key;
    }
    // Fills both arrays before the first draw or click; their initial zeros would show each entry
    // as unavailable but ready.
    recomputeEntries();
    nextRefresh = nowMs() + kRefreshGap;
    // Paired with the unload in the destructor.
    if (gfx::Display* d = display()) d->loadGraphic(kResearchPictureGraphic);
}

BuildingWindow::~BuildingWindow() {
    if (gfx::Display* d = display()) d->unloadGraphic(kResearchPictureGraphic);
}

// The id finds the object, and the pointer must match the one the list was built with. If the id
// has since passed to another object, the answer is null. The stored pointer is compared here, not
// followed, so it may be stale.
world::GameObject* BuildingWindow::subjectObject() const {
    const world::ObjectRegistry* r = registry();
    world::GameObject* object = r ? r->findObject(list.objectId) : nullptr;
    return object && object == list.object ? object : nullptr;
}

// Entries fill rows of four from the left. Entry 5 is in column 1 of row 1, at 95 + 107 = 202 and
// 58 + 107 = 165.
void BuildingWindow::entryCell(int i, int& cx, int& cy) {
    cx = kCellX + kCellSize * (i % kCellsPerRow);
    cy = kCellY + kCellSize * (i / kCellsPerRow);
}

int BuildingWindow::productionEntryAt(int px, int py, bool anyPresent) const {
    for (int i = 0; i < kProductionSlots; ++i) {
        int cx = 0, cy = 0;
        entryCell(i, cx, cy);
        // Cells are as large as their spacing and do not overlap, so the first cell holding the
        // point settles the answer, even when it is empty.
        if (!overPart(*this, px, py, cx, cy, kCellSize, kCellSize)) continue;
        if (!list.slots[static_cast<size_t>(i)].inUse) return -1;
        if (!anyPresent && (!available[i] || status[i] != kEntryReady)) return -1;
        return i;
    }
    return -1;
}

// Joins the tests for cost, research level and requirements into the `available` flag. A code
// without a requirement record is never available, although entryStatus may still call it ready,
// so the status alone does not show that an entry can be chosen.
bool BuildingWindow::canAffordEntry(int i) const {
    if (i < 0 || i >= kProductionSlots) return false;
    const ProductionSlot& slot = list.slots[static_cast<size_t>(i)];
    if (!slot.inUse || !holdsCost(slot) || !researchLevelReached(slot.code)) return false;
    const rules::TypeRequirements* record = rules::findPlayerTypeRecord(static_cast<rules::TypeCode>(slot.code));
    return record && requirementsAvailable(*record);
}

// The first state that applies wins: researched, requirement missing, in production, too
// expensive, ready. An entry that is queued and also too expensive therefore shows as in
// production. A research level not yet reached has no status of its own; it just clears
// `available`.
uint8_t BuildingWindow::entryStatus(int i) const {
    if (i < 0 || i >= kProductionSlots) return kEntryReady;
    const ProductionSlot& slot = list.slots[static_cast<size_t>(i)];
    if (!slot.inUse) return kEntryReady;
    const int32_t code = slot.code;
    const char first = letter(code, 0);
    const bool research = first == 'P' || first == 'R';
    if (research && rules::hasUpgrade(localSide(), static_cast<rules::TypeCode>(code))) return kEntryResearched;
    const rules::TypeRequirements* record = rules::findPlayerTypeRecord(static_cast<rules::TypeCode>(code));
    if (record && !requirementsAvailable(*record)) return kEntryRequirementMissing;
    if (mode == kBuildingMode) {
        const world::GameObject* subject = subjectObject();
        // A 'B' code is looked for in the subject's own production and queue, not in those of the
        // side's other buildings.
        if (first == 'B' && subject && subject->kind == world::kBuilding) {
            const auto& building = static_cast<const world::Building&>(*subject);
            if (building.isProducing() && queueHolds(building, code)) return kEntryInProduction;
        }
        // The third letter is free here: both "ATAX" and "ATBX" match.
        const bool hero = first == 'A' && letter(code, 1) == 'T' && letter(code, 3) == 'X';
        // Research and these 'A', 'T' codes are blocked by any producing building of the local
        // side, not just by the window's subject.
        if ((research || hero) && sideProduces(localSide(), code)) return kEntryInProduction;
    }
    if (!holdsCost(slot)) return kEntryTooExpensive;
    return kEntryReady;
}

// Runs through all slots even after a change is found, because both arrays must be stored in full.
// The result lets refresh redraw just when something differs.
bool BuildingWindow::recomputeEntries() {
    bool changed = false;
    for (int i = 0; i < kProductionSlots; ++i) {
        const uint8_t nowAvailable = canAffordEntry(i) ? 1 : 0;
        const uint8_t nowStatus = entryStatus(i);
        changed = changed || nowAvailable != available[i] || nowStatus != status[i];
        available[i] = nowAvailable;
        status[i] = nowStatus;
    }
    return changed;
}

void BuildingWindow::showEntryHelp(int32_t code) {
    // onSetCursor calls this again and again with the same code; leaving early saves the text
    // search, the wrapping and a redraw. Code 0 makes draw leave the help out.
    if (code == helpCode) return;
    helpCode = code;
    codeHelpLines(code, helpName, helpLines);
    invalidate();
}

bool BuildingWindow::overCloseButton(int px, int py) const {
    return overPart(*this, px, py, kCloseX, kCloseY, kCloseSize, kCloseSize);
}

// `i` must be a slot in use, as productionEntryAt returns it; there is no range check here.
void BuildingWindow::chooseEntry(int i, bool shift) {
    const ProductionSlot& slot = list.slots[static_cast<size_t>(i)];
    if (mode == kBuildMode) {
        // The window stays open until the button is released; onButtonUp sees this flag and does
        // the closing.
        closeOnRelease = 1;
        clickSound();
        queueRequest(kRequestPlacement, list.objectId, slot.code);
        setPointerMode(kPointerPlacement, static_cast<uint32_t>(slot.code), 0, 0, 0);
        return;
    }
    clickSound();
    // With shift held, a code starting with 'A' is requested five times, each as its own record.
    // Other codes go out once, shift or not.
    const int times = shift && letter(slot.code, 0) == 'A' ? kShiftedUnits : 1;
    for (int n = 0; n < times; ++n) queueRequest(kRequestUnit, list.objectId, slot.code);
    // Makes the next tick due at once, so the entries are recomputed without waiting out the rest
    // of the second.
    nextRefresh = nowMs();
}

bool BuildingWindow::onMouseMove(const InterfaceEvent& event) {
    hideInfoOverPopup(*this, event);
    // A placement has been chosen and the release will close the window, so leaving it must not
    // close it earlier.
    if (closeOnRelease) return false;
    // Once an entry has been clicked, moving the pointer out of the window closes it. Before any
    // such click the pointer may come and go.
    if (clickedEntry && !contains(event.x, event.y)) {
        closeAndRestorePanel();
        return false;
    }
    // The look is compared before and after, so that moves which do not change the button cause no
    // redraw.
    const uint8_t look = closeButton.look;
    closeButton.hover(overCloseButton(event.x, event.y));
    if (closeButton.look != look) invalidate();
    return false;
}

bool BuildingWindow::onButtonDown(const InterfaceEvent& event) {
    if (dragBoxGuard()) return false;
    // The button is tested before the entries, so a press on it never reaches productionEntryAt.
    if (overCloseButton(event.x, event.y)) return closeButton.press(*this);
    if (!contains(event.x, event.y)) return false;
    closeButton.pressedInside = 1;
    // Passing false limits the hit to entries that are available and ready. A press elsewhere in
    // the window is still consumed.
    const int entry = productionEntryAt(event.x, event.y, false);
    if (entry >= 0) {
        clickedEntry = 1;
        chooseEntry(entry, (event.flags & kShiftFlag) != 0);
        rebuildCard();
    }
    return true;
}

bool BuildingWindow::onButtonUp(const InterfaceEvent& event) {
    // Must come before the other tests: after a placement was chosen, the release closes the
    // window wherever the pointer is.
    if (closeOnRelease) {
        closeButton = CloseButton{};
        closeOnRelease = 0;
        // `mode` is a member, so it is read before closePopup.
        net::playServices().setPanelMode(mode == kBuildMode ? static_cast<int>(kModePick) : selectionKind());
        rebuildCard();
        closePopup();
        return true;
    }
    if (closeButton.release(overCloseButton(event.x, event.y))) {
        closeAndRestorePanel();
        return true;
    }
    closeButton.pressedInside = 0;
    if (contains(event.x, event.y)) {
        invalidate();
        return true;
    }
    return false;
}

// Compares the subject's present code with the one seen at construction. The same code means a
// recompute, and closing if another building has become the registry's first object. A different
// code closes the window, and a building in building mode then gets a new one.
void BuildingWindow::refresh() {
    const world::GameObject* subject = subjectObject();
    const int32_t code = objectCode(subject);
    if (code == subjectCode) {
        if (recomputeEntries()) invalidate();
        if (mode == kBuildMode) return;
        const world::ObjectRegistry* r = registry();
        const world::GameObject* first = r ? r->firstObject() : nullptr;
        // A first object that is missing or not a building leaves the window open here;
        // checkSubject is stricter and closes for any other first object.
        if (first && first->kind == world::kBuilding && first != subject) closePopup();
        return;
    }
    if (mode == kBuildMode || !subject || subject->kind != world::kBuilding) {
        closePopup();
        return;
    }
    // The new list is a local, filled before the popup closes, so nothing after closePopup reads
    // this window's members.
    ProductionList rebuilt;
    buildProductionList(*static_cast<world::Building*>(const_cast<world::GameObject*>(subject)), rebuilt);
    // The old popup has to go first, because constructBuildingWindow answers null when another
    // popup keeps the slot.
    closePopup();
    constructBuildingWindow(rebuilt, kBuildingMode);
    rebuildCard();
}

bool BuildingWindow::onTick(const InterfaceEvent& event) {
    hideInfoOverPopup(*this, event);
    const uint32_t now = nowMs();
    // The signed difference stays right across the clock's wrap. With nextRefresh at 0x100 and now
    // at 0xFFFFFF00 it is -512, so the refresh is not due yet.
    if (static_cast<int32_t>(now - nextRefresh) < 0) return false;
    // Set before refresh, which may close this window. Counting from now rather than from the old
    // due time keeps a late tick from causing several refreshes in a row.
    nextRefresh = now + kRefreshGap;
    refresh();
    return false;
}

bool BuildingWindow::onKey(const InterfaceEvent& event) {
    if (event.control == kKeyEscape) {
        closeAndRestorePanel();
        return true;
    }
    // The mask keeps the argument within the range toupper accepts. The next line then rejects
    // codes outside 1 to 255, since 0x141, for example, would otherwise be taken for 'A'.
    const int key = std::toupper(event.control & 0xFF);
    if (event.control <= 0 || event.control > 0xFF) return false;
    int entry = -1;
    // If two available entries share a hotkey, the lower slot wins.
    for (int i = 0; i < kProductionSlots && entry < 0; ++i)
        if (list.slots[static_cast<size_t>(i)].inUse && available[i] && hotkey[i] &&
            std::toupper(static_cast<unsigned char>(hotkey[i])) == key)
            entry = i;
    if (entry < 0) return false;
    const ProductionSlot& slot = list.slots[static_cast<size_t>(entry)];
    if (mode == kBuildingMode) {
        const bool heroBarred = game::playerBarFlagL(localSide()) != 0;
        // For codes with 'T' as second letter the key is refused, and left unhandled, while the
        // side's bar flag is set or the code is in production.
        if (letter(slot.code, 1) == 'T' && (heroBarred || status[entry] == kEntryInProduction)) return false;
        clickSound();
        queueRequest(kRequestUnit, list.objectId, slot.code);
        nextRefresh = nowMs();
        return true;
    }
    clickSound();
    queueRequest(kRequestPlacement, list.objectId, slot.code);
    setPointerMode(kPointerPlacement, static_cast<uint32_t>(slot.code), 0, 0, 0);
    // A key has no button release to wait for, so the window closes right away. This comes last
    // because `slot` refers into the window's own list.
    closeAndRestorePanel();
    return true;
}

bool BuildingWindow::onSetCursor(const InterfaceEvent& event) {
    const int px = event.relativeX, py = event.relativeY;
    if (!contains(px, py)) {
        showEntryHelp(0);
        return false;
    }
    if (overCloseButton(px, py)) {
        setPopupCursor(2);
        showEntryHelp(0);
        return true;
    }
    // Passing true lets entries that cannot be chosen show their help as well.
    const int entry = productionEntryAt(px, py, true);
    if (entry < 0) {
        setPopupCursor(4);
        showEntryHelp(0);
        return true;
    }
    // Cursor 2 appears under the same condition that lets a click choose the entry.
    setPopupCursor(available[entry] && status[entry] == kEntryReady ? 2 : 4);
    showEntryHelp(list.slots[static_cast<size_t>(entry)].code);
    return true;
}

// Paints from back to front: background, close button, help text, entries with costs and overlays,
// then a last background frame over them all. The help balloon follows once the popup's own
// drawing has ended.
void BuildingWindow::draw(int clipX, int clipY, int clipWidth, int clipHeight) {
    if (!beginPopupDraw(*this, clipX, clipY, clipWidth, clipHeight)) return;
    drawPopupSprite(*this, backgroundAnimation, 0, 0, 0, 0);
    drawPopupSprite(*this, closeButtonAnimation, 0, closeButton.look, kCloseX, kCloseY);
    if (helpCode != 0) {
        drawPopupText(*this, kHelpNameFont, 212, 278, helpName, 0);
        for (int line = 0; line < 3; ++line) drawPopupText(*this, kHelpFont, 222, 299 + 14 * line, helpLines[line], 0);
    }
    gfx::Display* d = display();
    const gfx::GraphicEntry* pictures = d ? d->graphicEntry(kResearchPictureGraphic) : nullptr;
    for (int i = 0; i < kProductionSlots; ++i) {
        const ProductionSlot& slot = list.slots[static_cast<size_t>(i)];
        if (!slot.inUse) continue;
        int cx = 0, cy = 0;
        entryCell(i, cx, cy);
        const int column = baseColumn[i] + (available[i] ? 0 : 1);
        if (mode == kBuildingMode && slot.kind != kProduceUnit) {
            // Pictures lie side by side, so index 3 starts at 270. A negative index gives a
            // negative offset, which the bounds test below turns away.
            const int sx = rules::researchListIndex(static_cast<rules::TypeCode>(slot.code)) * kResearchPictureSize;
            // Columns 0 and 3 mean available and take the upper row; columns 1 and 4 take the row
            // 90 pixels lower.
            const int sy = column == 0 || column == 3 ? 0 : kResearchPictureSize;
            // A picture block beyond the graphic draws nothing.
            if (d && pictures && sx >= 0 && sx + kResearchPictureSize <= pictures->width &&
                sy + kResearchPictureSize <= pictures->height)
                d->blitGraphicKeyed(kResearchPictureGraphic, sx, sy, kResearchPictureSize, kResearchPictureSize, 0,
                                    x + cx, y + cy);
        } else {
            drawFrame(*this, sprite[i], action[i], 0, column, cx, cy,
                      status[i] == kEntryRequirementMissing ? kGreyedMode : -1);
        }
        if (status[i] != kEntryRequirementMissing) {
            // Costs from the bottom up: r2, r3, r1, r0 with their icon rows.
            static constexpr int kOrder[4] = {2, 3, 1, 0};
            static constexpr int kIconRow[4] = {7, 5, 6, 4};
            // Each cost drawn moves the next one up by 21, and a zero cost takes no line. With
            // costs in words 2 and 0 alone, word 2 is at cy + 69 and word 0 at cy + 48.
            int lineY = cy + 69;
            for (int k = 0; k < 4; ++k) {
                const int amount = slot.cost[static_cast<size_t>(kOrder[k])];
                if (amount <= 0) continue;
                drawPopupSprite(*this, resourceIconAnimation, kIconRow[k], 0, cx + 1, lineY);
                char digits[8];
                std::snprintf(digits, sizeof digits, "%d", amount);
                // Digits start 16 to the right of the icon and advance by 8, so "120" is drawn at
                // cx + 17, cx + 25 and cx + 33.
                int digitX = cx + 1 + 16;
                for (const char* c = digits; *c; ++c, digitX += 8)
                    drawPopupSprite(*this, digitAnimation, 0, *c - '0', digitX, lineY + 5);
                lineY -= 21;
            }
        }
        if (status[i] == kEntryResearched) drawPopupSprite(*this, overlayAnimation, 0, 0, cx, cy);
        if (status[i] == kEntryInProduction) drawPopupSprite(*this, overlayAnimation, 0, 2, cx, cy);
    }
    drawFrame(*this, backgroundAnimation, 5, 0, 0, 0, 0, -1);
    endPopupDraw();
    drawHelpBalloon(*this, clipX, clipY, clipWidth, clipHeight);
}

// Closes the window when a living subject is no longer the registry's first object. A vanished
// subject is left to refresh, which notices that the code has changed.
void BuildingWindow::checkSubject() {
    const world::GameObject* subject = subjectObject();
    if (!subject) return;
    const world::ObjectRegistry* r = registry();
    if (!r || r->firstObject() != subject) closePopup();
}

PopupWindow* constructBuildingWindow(const ProductionList& source, int windowMode) {
    auto window = std::make_unique<BuildingWindow>(source, windowMode);
    // The raw pointer is taken before the move empties `window`. openPopup owns the object from
    // then on, and the pointer is just compared with the popup it answers.
    BuildingWindow* made = window.get();
    return openPopup(std::move(window)) == made ? made : nullptr;
}

}  // namespace ui
