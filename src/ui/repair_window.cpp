/*
 * Offers two ways to repair one building, sends the choice as a command and refreshes the options
 * about once a second. refreshRepairOptions sets the two available flags, which the hit test, the
 * keys and draw all rely on. The building is found again by id through subjectBuilding, so draw
 * shows dashes and 0/0 once it has gone. After a choice by mouse the window stays until the
 * release or until the pointer leaves it; a choice by key closes it at once.
 */
#include "ui/repair_window.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/game_text.h"
#include "game/game_rules_state.h"
#include "net/control_authority.h"
#include "net/play_services.h"
#include "platform/clock.h"
#include "rules/research.h"
#include "rules/type_records.h"
#include "ui/command_card.h"
#include "ui/control_panel.h"
#include "ui/ingame_window_parts.h"
#include "ui/key_map.h"
#include "world/building.h"
#include "world/building_services.h"
#include "world/object_registry.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace ui {
namespace {

constexpr int kKeyEscape = 27;
constexpr int kWidth = 450, kHeight = 431;
constexpr WidthPlaces kPlaces = {{1000, 350}, {800, 195}, {550, 95}, {175, 12}};
constexpr int kCloseX = 116, kCloseY = 369, kCloseSize = 30;
constexpr int kOptionLeft = 70, kOptionRight = 345;
constexpr int kNormalTop = 71, kNormalBottom = 192;
constexpr int kFastTop = 206, kFastBottom = 327;
constexpr int kTitleText = 322, kNormalText = 323, kFastText = 324;
constexpr int kTextFont = 5;
constexpr int kFastKeyAction = 0, kNormalKeyAction = 1;
constexpr uint32_t kRefreshGap = 1000;

uint32_t nowMs() { return platform::timeGetTime(); }
int localSide() { return static_cast<int>(net::localSide()); }

// Having exactly the cost is enough: a stock of 50 pays a cost of 50. A side without a stock can
// pay nothing, not even a free repair.
bool holdsAll(const int16_t cost[4]) {
    const int16_t* stock = game::playerResources(localSide());
    if (!stock) return false;
    for (int r = 0; r < 4; ++r)
        if (stock[r] < cost[r]) return false;
    return true;
}

// The dash stands for a value that has no meaning at the moment; the number passed is then
// ignored.
void drawNumber(const PopupWindow& popup, int rx, int ry, int value, bool dash) {
    char text[16];
    if (dash)
        std::snprintf(text, sizeof text, "-");
    else
        std::snprintf(text, sizeof text, "%d", value);
    drawPopupText(popup, kTextFont, rx, ry, text, 0);
}

}  // namespace

// ---- the window

RepairWindow::RepairWindow(world::Building& building) : PopupWindow(kWidth, kHeight, 0, 0) {
    popupKind = kPopupRepair;
    placeByScreenWidth(*this, kPlaces);
    subject = &building;
    subjectId = building.id;
    subjectSide = building.side;
    backgroundAnimation = popupAnimation("EMDR");
    closeButtonAnimation = popupAnimation("EMDC");
    optionAnimation = popupAnimation("EMDF");
    // Must come before refreshRepairOptions, which compares the stock with these prices.
    net::repairCosts(&building, prices);
    refreshRepairOptions();
    nextRefresh = nowMs() + kRefreshGap;
    // Limited to 0, so hit points above the maximum don't count as negative damage.
    missingHitPoints = static_cast<int16_t>(std::max(0, building.maxHitPoints(1) - building.hitPoints()));
    lastDrawnHitPoints = -1;
}

// The stored pointer is only compared, not followed, so it may be stale. Another object now found
// under the same id and side is refused, as is one that is not a building.
world::Building* RepairWindow::subjectBuilding() const {
    world::WorldState* world = world::currentWorld();
    world::GameObject* object = world ? world->registry().findObject(subjectId, subjectSide) : nullptr;
    if (!object || object != subject || object->kind != world::kBuilding) return nullptr;
    return static_cast<world::Building*>(object);
}

bool RepairWindow::refreshRepairOptions() {
    const uint8_t oldNormal = normalAvailable, oldFast = fastAvailable;
    const int16_t oldMissing = missingHitPoints, oldSeen = lastSeenHitPoints;
    world::Building* b = subjectBuilding();
    // Cleared first, so a building that has gone leaves both options unavailable.
    normalAvailable = fastAvailable = 0;
    if (b) {
        const int maximum = b->maxHitPoints(1), current = b->hitPoints();
        // A building at its maximum or already under repair gets no option, whatever the stock. At
        // 180 of 300 hit points it is repairable and 120 are missing.
        const bool repairable = maximum > 0 && !b->repair.active && current != maximum;
        normalAvailable = repairable && holdsAll(prices.normalCost) ? 1 : 0;
        fastAvailable = repairable && holdsAll(prices.fastCost) ? 1 : 0;
        missingHitPoints = static_cast<int16_t>(std::max(0, maximum - current));
        lastSeenHitPoints = static_cast<int16_t>(current);
    }
    // The hit points count as well as the flags, because the caller uses the answer to decide
    // whether to compute the prices again.
    return normalAvailable != oldNormal || fastAvailable != oldFast || missingHitPoints != oldMissing ||
           lastSeenHitPoints != oldSeen;
}

// The left and top edges are outside, the right and bottom ones inside: with the window at x 0, 71
// to 345 hits and 70 misses. An unavailable option gives -1, so it takes neither clicks nor the
// active cursor.
int RepairWindow::repairOptionAt(int px, int py) const {
    const int rx = px - x, ry = py - y;
    if (rx <= kOptionLeft || rx > kOptionRight) return -1;
    if (normalAvailable && ry > kNormalTop && ry <= kNormalBottom) return 0;
    if (fastAvailable && ry > kFastTop && ry <= kFastBottom) return 1;
    return -1;
}

int RepairWindow::repairSecondsLeft() const {
    const world::Building* b = subjectBuilding();
    if (!b || !b->repair.active) return -1;
    // The times are in milliseconds and the division drops the rest: 2999 left shows as 2.
    return (b->repair.end - world::buildingServices().now()) / 1000;
}

bool RepairWindow::overCloseButton(int px, int py) const {
    return overPart(*this, px, py, kCloseX, kCloseY, kCloseSize, kCloseSize);
}

// Changes nothing on the building itself; the choice leaves only as a command. A building that has
// gone sends nothing.
void RepairWindow::sendOption(bool fast) {
    world::Building* b = subjectBuilding();
    if (!b) return;
    const auto payload = net::packStartRepair(net::makeRepairCommand(*b, localSide(), fast));
    world::unitServices().sendCommand(net::kStartRepairCode, payload.data(), static_cast<uint32_t>(payload.size()), true);
}

bool RepairWindow::onMouseMove(const InterfaceEvent& event) {
    hideInfoOverPopup(*this, event);
    // The choice is already sent, so leaving the window before the release closes it too.
    if (chosen && !contains(event.x, event.y)) {
        closeAndRestorePanel();
        return false;
    }
    const uint8_t look = closeButton.look;
    closeButton.hover(overCloseButton(event.x, event.y));
    if (closeButton.look != look) invalidate();
    return false;
}

bool RepairWindow::onButtonDown(const InterfaceEvent& event) {
    if (dragBoxGuard()) return false;
    if (overCloseButton(event.x, event.y)) return closeButton.press(*this);
    if (!contains(event.x, event.y)) return false;
    closeButton.pressedInside = 1;
    const int option = repairOptionAt(event.x, event.y);
    // The command goes out on the press, not on the release.
    if (option >= 0) {
        acted = 1;
        sendOption(option == 1);
        net::playServices().playInterfaceClick();
        // From here on the next release closes the window, wherever it happens.
        chosen = 1;
        if (ControlPanel* panel = controlPanel()) rebuildCommandCard(*panel, true);
    }
    return true;
}

bool RepairWindow::onButtonUp(const InterfaceEvent& event) {
    // Comes before the close button's handling, so a release after a choice is not judged by its
    // position.
    if (chosen) {
        closeAndRestorePanel();
        return true;
    }
    return releaseClosingOnButton(*this, closeButton, overCloseButton(event.x, event.y), event);
}

bool RepairWindow::onTick(const InterfaceEvent& event) {
    hideInfoOverPopup(*this, event);
    const uint32_t now = nowMs();
    // The signed difference stays right when the millisecond clock wraps around.
    if (static_cast<int32_t>(now - nextRefresh) >= 0) {
        nextRefresh = now + kRefreshGap;
        if (refreshRepairOptions()) net::repairCosts(subjectBuilding(), prices);
        // Redrawn even when nothing in the options changed, because the seconds left of a running
        // repair keep counting down.
        invalidate();
    }
    return false;
}

bool RepairWindow::onKey(const InterfaceEvent& event) {
    if (event.control == kKeyEscape) {
        closeAndRestorePanel();
        return true;
    }
    const bool fastKey = event.control == actionKeyCode(kFastKeyAction);
    const bool normalKey = event.control == actionKeyCode(kNormalKeyAction);
    if (!fastKey && !normalKey) return false;
    // If both actions have the same key code, the fast repair wins.
    const bool fast = fastKey;
    // The key of an unavailable option is consumed without effect and the window stays open.
    if (!(fast ? fastAvailable : normalAvailable)) return true;
    sendOption(fast);
    net::playServices().playInterfaceClick();
    closePopup();
    return true;
}

bool RepairWindow::onSetCursor(const InterfaceEvent& event) {
    const int px = event.relativeX, py = event.relativeY;
    if (!contains(px, py)) return false;
    // Uses the hit test of onButtonDown, so an unavailable option does not get the active cursor.
    setPopupCursor(overCloseButton(px, py) || repairOptionAt(px, py) >= 0 ? 2 : 4);
    return true;
}

void RepairWindow::draw(int clipX, int clipY, int clipWidth, int clipHeight) {
    // Keeps a draw that is called from within this one from starting over.
    if (drawing) return;
    if (!beginPopupDraw(*this, clipX, clipY, clipWidth, clipHeight)) return;
    // Set only once drawing has begun; set earlier, the return above would leave it at 1 and block
    // later draws.
    drawing = 1;
    drawPopupSprite(*this, backgroundAnimation, 0, 0, 0, 0);
    drawPopupSprite(*this, closeButtonAnimation, 0, closeButton.look, kCloseX, kCloseY);
    drawPopupText(*this, 1, 218, 27, core::gameText(kTitleText), 1);
    // An unavailable option is still drawn, with its second look.
    drawPopupSprite(*this, optionAnimation, 0, normalAvailable ? 0 : 1, 71, 72);
    drawPopupSprite(*this, optionAnimation, 1, fastAvailable ? 0 : 1, 71, 207);

    world::Building* b = subjectBuilding();
    const int maximum = b ? b->maxHitPoints(1) : 0;
    const int current = b ? b->hitPoints() : 0;
    const bool underRepair = b && b->repair.active;
    // Nothing to offer: under repair, undamaged or without hit points.
    const bool dash = !b || underRepair || current == maximum || maximum <= 0;
    drawPopupText(*this, kTextFont, 214, 77, core::gameText(kNormalText), 0);
    // The costs are not laid out in array order: entries 0 and 3 share the upper row, 1 and 2 the
    // lower. The fast option below does the same.
    drawNumber(*this, 229, 104, prices.normalCost[0], dash);
    drawNumber(*this, 300, 104, prices.normalCost[3], dash);
    drawNumber(*this, 229, 129, prices.normalCost[1], dash);
    drawNumber(*this, 300, 129, prices.normalCost[2], dash);
    drawNumber(*this, 256, 162, prices.normalTime, dash);
    drawPopupText(*this, kTextFont, 214, 212, core::gameText(kFastText), 0);
    drawNumber(*this, 229, 239, prices.fastCost[0], dash);
    drawNumber(*this, 300, 239, prices.fastCost[3], dash);
    drawNumber(*this, 229, 262, prices.fastCost[1], dash);
    drawNumber(*this, 300, 262, prices.fastCost[2], dash);
    drawNumber(*this, 256, 298, prices.fastTime, dash);
    // The reverse of the costs: a number only while a repair runs, so the -1 for no repair is not
    // printed.
    drawNumber(*this, 331, 346, repairSecondsLeft(), !underRepair);
    char hitPoints[32];
    // Two full-length integers with the slash and the terminator need 24 bytes, so 32 are enough.
    std::snprintf(hitPoints, sizeof hitPoints, "%d/%d", current, maximum);
    drawPopupText(*this, kTextFont, 217, 346, hitPoints, 0);
    lastDrawnHitPoints = static_cast<int16_t>(current);
    endPopupDraw();
    drawing = 0;
}

void RepairWindow::checkSubject() {
    world::WorldState* world = world::currentWorld();
    if (!world || !world->registry().findObject(subjectId, localSide())) closeAndRestorePanel();
}

PopupWindow* constructRepairWindow(world::Building& building) {
    auto window = std::make_unique<RepairWindow>(building);
    RepairWindow* made = window.get();
    // The window's ownership has moved to openPopup by now, so the saved pointer serves for the
    // comparison and the answer.
    return openPopup(std::move(window)) == made ? made : nullptr;
}

}  // namespace ui
