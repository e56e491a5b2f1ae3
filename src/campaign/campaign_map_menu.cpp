// The map screen's two menus: a location's action menu, whose rows start the campaign's dialogs,
// and the campaign menu of the screen's menu button.
#include <algorithm>

#include "campaign/campaign_hooks.h"
#include "campaign/campaign_screen_parts.h"
#include "campaign/campaign_map_parts.h"
#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_messages.h"
#include "campaign/campaign_rules.h"
#include "campaign/campaign_screens.h"
#include "campaign/campaign_travel.h"
#include "core/command_line.h"
#include "core/text_metrics.h"
#include "ui/interface_manager.h"

namespace campaign {
namespace {

constexpr int kStateNormal = 0, kStateDisabled = 3;
constexpr int kLabelFont = 27;
constexpr int kWideLabel = 166;
// The offsets are half the frame widths, about 235 / 2 and 400 / 2, so the menu opens centred
// under the mouse. At the largest narrow x the frame's right edge is at 564 + 235 = 799.
constexpr int kNarrowOffset = 117, kWideOffset = 200, kMenuDrop = 40, kMaxNarrowX = 564;
// kLiftedBottom is kMenuBottom less kMenuFrameHeight, 570 - 68 = 502. Change the three together,
// or a lifted menu will no longer end at the limit it was tested against.
constexpr int kRowHeight = 20, kMenuFrameHeight = 68, kMenuBottom = 570, kLiftedBottom = 502;
constexpr int kInformationText[2] = {313, 5};
constexpr int kLeaveText[2] = {285, 1};
constexpr int kLeaveHint[2] = {327, 1};
// The icon of each action type; -1 none.
constexpr int kTypeIcons[] = {0, 1, 2, 3, 10, 4, 7, 8, -1, 6};
// These take the place of the table's icon for a travel row that is no land route and for a battle
// on a random map.
constexpr int kSeaRouteIcon = 5, kRandomMapIcon = 9;

// The screen and button ids depend on the wide flag, so the flag must keep its value from opening
// to closing; otherwise the close call would name the other screen.
int menuScreen() { return locationMenu().wide ? kWideLocationMenuScreen : kLocationMenuScreen; }
int rowButton() { return locationMenu().wide ? kWideMenuRowButton : kMenuRowButton; }

const char* rowText(const LocationAction& row) {
    if (row.type == kActionInformation) return mapText(kInformationText[0], kInformationText[1]);
    if (row.type == kActionLeave) return mapText(kLeaveText[0], kLeaveText[1]);
    return row.label;
}

bool fixedRow(int type) { return type == kActionInformation || type == kActionLeave; }

// Puts the location's rows on the buttons: the leave row leaves its own button empty and shows on
// the next one. Rows are offered while buttons remain for the information and leave rows after
// them. Answers the widest label.
int layOutRows(LocationMenu& menu, int count) {
    // A single record is reused for all rows, so whatever is needed from a row must be taken
    // before the next getLocationAction overwrites it.
    static LocationAction row;
    std::fill(std::begin(menu.buttonRows), std::end(menu.buttonRows), int16_t{-1});
    std::fill(std::begin(menu.icons), std::end(menu.icons), int8_t{-1});
    // The first pass only counts the buttons to hold back: one for an information row and two for
    // a leave row, its empty button and its own. With one of each, kMenuRows - 3 buttons remain
    // for other rows.
    int reserved = 0;
    for (int r = 0; r < count; ++r) {
        if (!getLocationAction(menu.location, r, row)) continue;
        if (row.type == kActionInformation) reserved += 1;
        if (row.type == kActionLeave) reserved += 2;
    }
    int others = kMenuRows - reserved;
    int button = 0, offered = 0, widest = 0;
    bool pastLeave = false;
    for (int r = 0; r < count && button < kMenuRows; ++r) {
        if (!getLocationAction(menu.location, r, row)) continue;
        // The information and leave rows do not use up the allowance, because the test stops
        // before the decrement. Once it is spent, further ordinary rows are skipped, but the loop
        // goes on so that a later information or leave row still gets its place.
        if (!fixedRow(row.type) && others-- <= 0) continue;
        widest = std::max(widest, core::textWidth(kLabelFont, rowText(row)));
        ++offered;
        if (row.type == kActionLeave) {
            // The leave row goes one button further down, so the last button cannot take it;
            // stopping here keeps the writes below inside the arrays.
            if (button + 1 >= kMenuRows) break;
            // If the leave row comes up at button 3, button 3 keeps its -1 and shows empty, the
            // row goes on button 4 and the next row on 5. leaveRow holds a button number, not the
            // row's number at the location.
            menu.leaveRow = static_cast<int16_t>(button + 1);
            menu.buttonRows[button + 1] = static_cast<int16_t>(r);
            button += 2;
            pastLeave = true;
            continue;
        }
        menu.buttonRows[button] = static_cast<int16_t>(r);
        if (!pastLeave) menu.icons[button] = static_cast<int8_t>(actionIcon(row));
        ++button;
    }
    // Replaces the count of all the location's actions with the rows offered. The empty button
    // before the leave row is not counted.
    menu.rowCount = static_cast<int16_t>(offered);
    return widest;
}

// Needs an interface manager and the menu's screen already open, which openLocationMenu ensures
// before calling. Buttons without a row, such as the gap above the leave row, are blanked and
// disabled.
void fillRowButtons() {
    ui::InterfaceManager* m = screenInterface();
    const LocationMenu& menu = locationMenu();
    static LocationAction row;
    for (int i = 0; i < kMenuRows; ++i) {
        const int r = menu.buttonRows[i];
        const bool shown = r >= 0 && getLocationAction(menu.location, r, row);
        m->setControlText(menuScreen(), rowButton(), i, shown ? rowText(row) : "");
        m->setControlState(menuScreen(), rowButton(), i, shown ? kStateNormal : kStateDisabled);
    }
}

void closeAndReset() {
    closeLocationMenu();
    setCampaignStatusText(nullptr);
}

void chooseRow(int button) {
    playCampaignClick();
    LocationMenu& menu = locationMenu();
    if (button == menu.leaveRow) {
        closeAndReset();
        return;
    }
    setCampaignStatusText(nullptr);
    static LocationAction row;
    const int r = button >= 0 && button < kMenuRows ? menu.buttonRows[button] : -1;
    if (r < 0 || !getLocationAction(menu.location, r, row)) return;
    // The menu is closed before the action runs, so it is gone when the action's dialog opens.
    // Closing leaves the menu record as it is, and runLocationAction still finds the location
    // there.
    closeLocationMenu();
    runLocationAction(r);
}

// An empty text blanks the status line here, while a null would bring back the default one. The
// leave row shows a fixed hint and the others show their action's help.
void hoverRow(const ui::InterfaceEvent& event) {
    const LocationMenu& menu = locationMenu();
    if (event.control != rowButton()) {
        setCampaignStatusText("");
        return;
    }
    if (event.index == menu.leaveRow) {
        setCampaignStatusText(mapText(kLeaveHint[0], kLeaveHint[1]));
        return;
    }
    static LocationAction row;
    const int r = event.index >= 0 && event.index < kMenuRows ? menu.buttonRows[event.index] : -1;
    setCampaignStatusText(r >= 0 && getLocationAction(menu.location, r, row) ? row.help : "");
}

// An opener that has not been filled in is null, and the row then does nothing beyond closing the
// menu.
void openDialog(void (*open)(int, int), int location, int row) {
    if (open) open(location, row);
}

// The campaign menu's buttons: what each opens and its hover text.
struct MenuButton {
    int control;
    int hintGroup, hintIndex;  // 0, 0: the default status line
    void (*open)();
};
void openJournalDialog() {
    if (auto open = campaignDialogOpeners().openJournal) open();
}
void openOptionsDialog() {
    if (auto open = campaignDialogOpeners().openOptions) open();
}
void openEquipmentDialog() {
    if (auto open = campaignDialogOpeners().openEquipment) open();
}
void openHeroSheetDialog() {
    if (auto open = campaignHooks().openHeroSheet) open();
}
void quitCampaign() {
    closeCampaignMap();
    if (auto quit = campaignHooks().quitToMainMenu) quit();
}
// Drives the whole campaign menu: openCampaignMenu enables the controls listed here, and clicks
// and hover texts are looked up here, so a new button needs an entry. The map area has no opener,
// which makes a click beside the buttons just close the menu.
constexpr MenuButton kMenuButtons[] = {
    {kMapAreaControl, 0, 0, nullptr},
    {kBonusListButton, 327, 5, openBonusList},
    {kJournalButton, 327, 4, openJournalDialog},
    {kAttitudesButton, 327, 6, openAttitudes},
    {kOptionsButton, 327, 7, openOptionsDialog},
    {kQuitButton, 314, 5, quitCampaign},
    {kHeroSheetButton, 313, 7, openHeroSheetDialog},
    {kEquipmentButton, 343, 3, openEquipmentDialog},
    {kHintsButton, 344, 3, openHints},
};

const MenuButton* menuButton(int control) {
    for (const MenuButton& b : kMenuButtons)
        if (b.control == control) return &b;
    return nullptr;
}

void closeCampaignMenu() {
    if (ui::InterfaceManager* m = screenInterface()) m->closeScreen(kCampaignMenuScreen);
}

}  // namespace

LocationMenu& locationMenu() {
    static LocationMenu menu;
    return menu;
}

// Answers -1 for a type outside the table, which the painter takes as no icon. The battle's map
// number is checked against the map count before it is used as an index.
int actionIcon(const LocationAction& row) {
    if (row.type < 0 || row.type >= static_cast<int>(std::size(kTypeIcons))) return -1;
    if (row.type == kActionTravel && !isLandRoute(campaignState().currentLocation, row.destination)) return kSeaRouteIcon;
    if (row.type == kActionBattle) {
        const Campaign& c = campaignState();
        const int map = row.battle.map;
        if (map >= 0 && map < std::min<int>(c.mapCount, kMaxMaps) && c.maps[map].random) return kRandomMapIcon;
    }
    return kTypeIcons[row.type];
}

// Language 0 keeps the narrow menu whatever the width. In the others a label of 165 stays narrow
// and one of 166 goes wide.
bool wideLocationMenu(int widestLabel, int language) { return widestLabel >= kWideLabel && language != 0; }

// For a narrow menu of 5 rows with the mouse at (700, 500), x is 583, cut to 564. The y of 460 is
// more than 570 - (100 + 68) = 402, so the menu is lifted to 502 - 100 = 402.
void locationMenuPosition(int rowCount, int mouseX, int mouseY, bool wide, int& x, int& y) {
    x = wide ? std::max(mouseX - kWideOffset, 0) : std::clamp(mouseX - kNarrowOffset, 0, kMaxNarrowX);
    y = std::max(mouseY - kMenuDrop, 0);
    if (kMenuBottom - (rowCount * kRowHeight + kMenuFrameHeight) < y) y = kLiftedBottom - rowCount * kRowHeight;
}

void openLocationMenu(int location, int mouseX, int mouseY) {
    if (!isLocationShown(location)) return;
    setCampaignStatusText("");
    LocationMenu& menu = locationMenu();
    // Starts from a fresh record so that nothing of the previous menu remains. The wide flag must
    // be settled before menuScreen is first asked below, and it depends on the widest label, so
    // the rows are laid out first.
    menu = LocationMenu{};
    menu.location = static_cast<int16_t>(location);
    menu.x = static_cast<int16_t>(mouseX);
    menu.y = static_cast<int16_t>(mouseY);
    const int count = countLocationActions(location);
    menu.rowCount = static_cast<int16_t>(count);
    if (count <= 0) return;
    const int widest = layOutRows(menu, count);
    menu.wide = wideLocationMenu(widest, core::languageSelection().number);
    int x = 0, y = 0;
    locationMenuPosition(menu.rowCount, mouseX, mouseY, menu.wide, x, y);
    menu.x = static_cast<int16_t>(x);
    menu.y = static_cast<int16_t>(y);
    ui::InterfaceManager* m = screenInterface();
    if (!m) return;
    m->openScreen(menuScreen(), x, y, kCampaignDialogDepth, locationMenuEvents);
    m->makeTopScreenModal();
    // The catcher opens at the map's depth and shares the menu's handler. A click on its map area,
    // that is, beside the menu, closes the menu.
    m->openScreen(kMenuCatcherScreen, 0, 0, kCampaignMapDepth, locationMenuEvents);
    m->setControlState(kMenuCatcherScreen, kMapAreaControl, 0, kStateNormal);
    fillRowButtons();
}

void closeLocationMenu() {
    if (ui::InterfaceManager* m = screenInterface()) {
        m->closeScreen(menuScreen());
        m->closeScreen(kMenuCatcherScreen);
    }
}

// Takes the row's number at the location, not a button number, and fetches the action afresh. A
// battle is opened by the action's code while most others get the row. Types without a case, the
// leave row's among them, do nothing.
void runLocationAction(int row) {
    static LocationAction action;
    const int location = locationMenu().location;
    if (!getLocationAction(location, row, action)) return;
    const CampaignDialogOpeners& openers = campaignDialogOpeners();
    switch (action.type) {
        case kActionMessage: showActionMessage(location, row); break;
        case kActionItem: openDialog(openers.openMerchant, location, row); break;
        case kActionMercenary: openDialog(openers.openTavern, location, row); break;
        case kActionBattle: openBattleDialog(location, action.code); break;
        case kActionInformation: openLocationInfo(location); break;
        case kActionTravel: travelToLocation(location, row); break;
        case kActionXp: openDialog(openers.openTraining, location, row); break;
        case kActionRetinue: openDialog(openers.openRecruit, location, row); break;
        case kActionChoice: showActionChoice(location, row); break;
        default: break;
    }
}

int locationMenuEvents(ui::InterfaceEvent& event) {
    switch (event.kind) {
        case ui::kEventClick:
            if (event.control == kMapAreaControl) closeAndReset();
            else if (event.control == rowButton()) chooseRow(event.index);
            return 1;
        case ui::kEventHighlightChanged: hoverRow(event); return 1;
        case ui::kEventKey:
            // In a key event the control field carries the key code.
            if (event.control == kKeyEscape) closeAndReset();
            return 1;
        default: return 1;
    }
}

void openCampaignMenu() {
    setCampaignStatusText("");
    ui::InterfaceManager* m = screenInterface();
    if (!m) return;
    m->openScreen(kCampaignMenuScreen, 0, 0, kCampaignDialogDepth, campaignMenuEvents);
    for (const MenuButton& b : kMenuButtons) m->setControlState(kCampaignMenuScreen, b.control, 0, kStateNormal);
}

int campaignMenuEvents(ui::InterfaceEvent& event) {
    const MenuButton* button = menuButton(event.control);
    switch (event.kind) {
        case ui::kEventClick:
            setCampaignStatusText(nullptr);
            if (!button) return 1;
            playCampaignClick();
            // The menu closes before the opener runs, so a dialog does not open over it and
            // quitting finds it already gone. The button points into the constant table and stays
            // valid after the close.
            closeCampaignMenu();
            if (button->open) button->open();
            return 1;
        case ui::kEventHighlightChanged:
            if (!button) setCampaignStatusText("");
            else setCampaignStatusText(button->hintGroup ? mapText(button->hintGroup, button->hintIndex) : nullptr);
            return 1;
        case ui::kEventKey:
            if (event.control == kKeyEscape) {
                closeCampaignMenu();
                setCampaignStatusText(nullptr);
            }
            return 1;
        default: return 1;
    }
}

}  // namespace campaign
