#pragma once
// The production window (popup kind 1): up to nine entries a building can recruit or research,
// or a builder unit can construct, with their pictures and costs. A click or a hotkey on an entry
// that is available turns into a production request for the building (building mode) or starts
// placing the building on the map (build mode). Once a second the window looks at its entries
// again; a building that was upgraded in the meantime gets a new window with its new entries.
#include <cstdint>

#include "ui/building_card_actions.h"
#include "ui/popup_window.h"

namespace world {
class GameObject;
}

namespace ui {

enum BuildingWindowMode : uint8_t {
    kBuildingMode = 0,  // a building's entries; requests go to the building
    kBuildMode = 1,     // the buildings a unit can construct
};

// `entryStatus` values.
enum EntryStatus : uint8_t {
    kEntryReady = 0,
    kEntryResearched = 2,
    kEntryTooExpensive = 3,
    kEntryRequirementMissing = 4,
    kEntryInProduction = 5,
};

constexpr int kHelpTextSize = 100;

class BuildingWindow : public PopupWindow {
public:
    BuildingWindow(const ProductionList& list, int mode);
    ~BuildingWindow() override;

    bool onMouseMove(const InterfaceEvent& event) override;
    bool onButtonDown(const InterfaceEvent& event) override;
    bool onButtonUp(const InterfaceEvent& event) override;
    bool onTick(const InterfaceEvent& event) override;
    bool onKey(const InterfaceEvent& event) override;
    bool onSetCursor(const InterfaceEvent& event) override;
    void draw(int x, int y, int width, int height) override;
    void checkSubject() override;

    // The entry whose cell holds a screen point: with `anyPresent` any present entry, otherwise
    // only an available one of status 0; -1 for none.
    int productionEntryAt(int px, int py, bool anyPresent) const;
    bool canAffordEntry(int i) const;
    uint8_t entryStatus(int i) const;
    void showEntryHelp(int32_t code);
    // The cell of entry i relative to the window.
    static void entryCell(int i, int& cx, int& cy);
    bool overCloseButton(int px, int py) const;
    // The subject (the building, or the unit in build mode) while it still exists.
    world::GameObject* subjectObject() const;

    ProductionList list;
    uint8_t mode = kBuildingMode;
    int32_t subjectCode = 0;
    int16_t subjectSide = 0;
    uint8_t available[kProductionSlots] = {};
    uint8_t status[kProductionSlots] = {};
    char hotkey[kProductionSlots] = {};
    int16_t sprite[kProductionSlots] = {};
    int16_t action[kProductionSlots] = {};
    int16_t baseColumn[kProductionSlots] = {};
    int16_t backgroundAnimation = -1;   // "EMDP"
    int16_t closeButtonAnimation = -1;  // "EMDC"
    int16_t overlayAnimation = -1;      // "EMDT"
    int16_t resourceIconAnimation = -1;  // "ERIX"
    int16_t digitAnimation = -1;        // "ERNX"
    CloseButton closeButton;
    uint8_t clickedEntry = 0;
    uint8_t closeOnRelease = 0;
    int32_t helpCode = 0;
    char helpName[kHelpTextSize] = {};
    char helpLines[3][kHelpTextSize] = {};
    uint32_t nextRefresh = 0;

private:
    void chooseEntry(int i, bool shift);
    void refresh();
    // Recomputes every entry; true when any flag or status changed.
    bool recomputeEntries();
};

// Builds the window on a copy of the list and opens it as the popup; answers it, or null when
// another popup kept the slot.
PopupWindow* constructBuildingWindow(const ProductionList& list, int mode);

// The graphic of the research pictures, 90 x 90 each, side by side.
constexpr int kResearchPictureGraphic = 465;
constexpr int kResearchPictureSize = 90;

}  // namespace ui
