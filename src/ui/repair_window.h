#pragma once
// The repair window (popup kind 3): the two ways of repairing a damaged building of the local
// side, a normal repair and a fast one at double price, with their costs and times, the
// building's hit points and the seconds left of a repair under way. A choice goes out as command
// 274 to every machine.
//
// The price of a repair is a rule every machine computes alike: the receivers of 274 compute it
// again from the hit points the command restores, its fast flag, the building's type and the
// side's "PMAS", and drop a command whose costs or time differ (net/repair_prices.h).
#include <cstdint>

#include "net/building_life_records.h"
#include "net/repair_prices.h"
#include "ui/popup_window.h"

namespace world {
class Building;
}

namespace ui {

class RepairWindow : public PopupWindow {
public:
    explicit RepairWindow(world::Building& subject);

    bool onMouseMove(const InterfaceEvent& event) override;
    bool onButtonDown(const InterfaceEvent& event) override;
    bool onButtonUp(const InterfaceEvent& event) override;
    bool onTick(const InterfaceEvent& event) override;
    bool onKey(const InterfaceEvent& event) override;
    bool onSetCursor(const InterfaceEvent& event) override;
    void draw(int x, int y, int width, int height) override;
    void checkSubject() override;

    // Recomputes both available flags; true when they, the missing or the current hit points
    // changed since the last look.
    bool refreshRepairOptions();
    // 0 normal, 1 fast over an available option at a screen point, else -1.
    int repairOptionAt(int px, int py) const;
    bool overCloseButton(int px, int py) const;
    // Seconds left of the subject's repair under way; -1 when none runs.
    int repairSecondsLeft() const;
    // The subject when it still exists for its side.
    world::Building* subjectBuilding() const;

    world::Building* subject = nullptr;
    int32_t subjectId = 0;
    int16_t subjectSide = 0;
    int16_t backgroundAnimation = -1;   // "EMDR"
    int16_t closeButtonAnimation = -1;  // "EMDC"
    int16_t optionAnimation = -1;       // "EMDF"
    net::RepairPrices prices;
    int16_t missingHitPoints = 0;
    int16_t lastDrawnHitPoints = -1;
    int16_t lastSeenHitPoints = -1;
    uint8_t normalAvailable = 0;
    uint8_t fastAvailable = 0;
    CloseButton closeButton;
    uint8_t chosen = 0;
    uint8_t acted = 0;
    uint8_t drawing = 0;
    uint32_t nextRefresh = 0;

private:
    void sendOption(bool fast);
};

// Builds the window for a building and opens it as the popup; answers it, or null when another
// popup kept the slot.
PopupWindow* constructRepairWindow(world::Building& building);

}  // namespace ui
