#pragma once
// The campaign map screen: an 800x600 view onto the 1200x1200 campaign map with the locations, the
// links between them, the hero's marker and the gold, date and status lines; a location's action
// menu and the campaign menu. Between battles the world campaign is played here.
#include <cstdint>

#include "campaign/campaign.h"
#include "ui/interface_event.h"

namespace campaign {

// Windows.
constexpr int kCampaignMapScreen = 361;
constexpr int kCampaignMenuScreen = 362;
constexpr int kLocationMenuScreen = 365;      // narrow
constexpr int kWideLocationMenuScreen = 385;  // wide
constexpr int kHeroMarkerScreen = 375;
constexpr int kMenuCatcherScreen = 380;
constexpr int kCampaignMapDepth = 10000;
constexpr int kCampaignDialogDepth = 11000;

// Controls.
constexpr int kMapAreaControl = 246;          // map area; also the menus' click catchers
constexpr int kCampaignMenuButton = 397;
constexpr int kMapStatusLabel = 12080;        // index 0 gold, 1 date (centred)
constexpr int kMapStatusLine = 12091;         // the status line (left)
constexpr int kMapBackControl = 21554;        // placed at (0, 0), depth -2
constexpr int kMapDraw = 21535;
constexpr int kLocationNamesDraw = 21555;
constexpr int kMenuRowButton = 404;           // narrow menu rows 0-9
constexpr int kWideMenuRowButton = 436;       // wide menu rows 0-9
constexpr int kMenuFrameDraw = 21540, kWideMenuFrameDraw = 21568;
constexpr int kMenuIconsDraw = 21562, kWideMenuIconsDraw = 21569;
constexpr int kMenuRows = 10;
// Campaign menu buttons.
constexpr int kBonusListButton = 398;
constexpr int kJournalButton = 399;
constexpr int kAttitudesButton = 400;
constexpr int kOptionsButton = 401;
constexpr int kQuitButton = 402;
constexpr int kHeroSheetButton = 424;
constexpr int kEquipmentButton = 433;
constexpr int kHintsButton = 434;

// Graphics.
constexpr int kCampaignMapGraphic = 721;   // 1200x1200
constexpr int kLocationMarkerGraphic = 715;  // three 22x22 cells stacked: standing 0, 1, 2
constexpr int kMenuFrameGraphic = 711;     // 235 wide
constexpr int kWideMenuFrameGraphic = 135;  // 400 wide
constexpr int kMenuIconGraphic = 737;      // 22x15 cells side by side
constexpr int kMapSize = 1200;
constexpr int kViewWidth = 800, kViewHeight = 600;
constexpr int kMaxScrollX = 400, kMaxScrollY = 600;
constexpr int kMarkerSize = 22;
constexpr int kHitDistance = 75;  // a click finds a location this near in x and in y
constexpr int kEdgeRight = 799, kEdgeBottom = 599;

// Key codes the screen answers.
constexpr int kKeyEscape = 27, kKeyUp = 256, kKeyDown = 257, kKeyLeft = 258, kKeyRight = 259, kKeyF1 = 266;

// Screen help pages.
constexpr int kCampaignMapHelp = 7;
constexpr int kCampaignReturnHelp = 4;

// The state of the screen.
struct CampaignMapView {
    bool inputEnabled = false;
    int32_t scrollX = 0;
    int32_t scrollY = 0;
    bool swallowNextClick = false;
    bool open = false;
};
CampaignMapView& campaignMapView();

// The open location action menu. The rows offered are those that have a row button: at a place
// with many actions the information and leave rows keep theirs and the last actions are left out.
struct LocationMenu {
    int16_t rowCount = 0;  // rows offered
    int16_t x = 0, y = 0;
    int16_t location = -1;
    int16_t leaveRow = -1;  // the button that closes the menu
    bool wide = false;
    int16_t buttonRows[kMenuRows] = {};  // the location's row behind each button, -1 none
    int8_t icons[kMenuRows] = {};        // the icon of each button's row, -1 none
};
LocationMenu& locationMenu();

// The screen.
void openCampaignMap(const char* name);
void closeCampaignMap();
bool isCampaignMapOpen();
void refreshCampaignStatus(bool centre);
// Null puts the default text.
void setCampaignStatusText(const char* text);
void centreCampaignMapOn(int location);
void setCampaignMapInput(bool on);
void enableCampaignMapButtons();
// Moves the hero marker (window 375) to the current location less the scroll position.
void placeHeroMarker();
// The marker's window position for a map point (x - scroll x - 22, y - scroll y - 22).
void heroMarkerPosition(int32_t mapX, int32_t mapY, int& x, int& y);
// The scroll step of the scroll speed option: 10 + 8 x speed.
int campaignScrollStep();
// Scrolls the view by the amounts (clamped to the map), moves the hero marker and redraws.
void scrollCampaignMap(int dx, int dy);
// The shown location within reach of a screen point of the view, -1 none.
int campaignMapLocationAt(int mouseX, int mouseY);

// The location menu and the campaign menu.
void openLocationMenu(int location, int mouseX, int mouseY);
void closeLocationMenu();
void runLocationAction(int row);
void openCampaignMenu();
// The icon of a row (-1 for none): the type's, 5 for a sea route, 9 for a random-map battle.
int actionIcon(const LocationAction& row);
// The wide menu is for long labels (166 pixels or more) in any language but the first.
bool wideLocationMenu(int widestLabel, int language);
// The menu's top-left for a number of rows opened at a mouse position.
void locationMenuPosition(int rowCount, int mouseX, int mouseY, bool wide, int& x, int& y);

// Event callbacks.
int campaignMapEvents(ui::InterfaceEvent& event);
int locationMenuEvents(ui::InterfaceEvent& event);
int campaignMenuEvents(ui::InterfaceEvent& event);

// Painters (custom draws 21535, 21555, 21540/21568, 21562/21569).
void drawCampaignMap();
void drawLocationNames();
void drawLocationMenuFrame();
void drawLocationMenuIcons();
void installCampaignMapScreen();

}  // namespace campaign
