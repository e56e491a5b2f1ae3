/*
 * Runs the campaign map window: opening and closing it, scrolling, the status lines, the hero
 * marker and the events. One shared view record holds the scroll position and the input flags, and
 * the map's painters read the same record. Keys, the screen edges and centring on a location all
 * scroll through setScroll, which limits the position, moves the marker and asks for a redraw. A
 * click is turned back into map coordinates to find a location, whose menu then opens. The
 * campaign must be loaded before the status lines and the marker are refreshed, because both read
 * its state.
 */
#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_screen_parts.h"

#include <algorithm>
#include <string>

#include "campaign/campaign_data.h"
#include "campaign/campaign_map_parts.h"
#include "campaign/campaign_messages.h"
#include "campaign/campaign_rules.h"
#include "campaign/campaign_screens.h"
#include "core/app_globals.h"
#include "core/text_format.h"
#include "gfx/display.h"
#include "rules/army_config.h"
#include "ui/interface_manager.h"
#include "ui/screen_help.h"

namespace campaign {
namespace {

constexpr int kStatusGroup = 313;  // 1 date, 2 gold, 3 and 4 the default status line
constexpr int kStateNormal = 0;
constexpr int kLeftAligned = 0, kCentred = 1;
constexpr int kMarkerStartX = 1000, kMarkerStartY = 1000;
constexpr int kViewMargin = 4096;

// Null when the current location lies outside the list; callers must test for it, and then the
// marker is not moved and the map is not centred.
const CampaignLocation* currentLocationRecord() {
    const Campaign& c = campaignState();
    const int l = c.currentLocation;
    return l >= 0 && l < std::min<int>(c.locationCount, kMaxLocations) ? &c.locations[l] : nullptr;
}

void setLine(int id, int index, const char* text, int alignment) {
    ui::InterfaceManager* m = screenInterface();
    if (!m) return;
    m->setLabelAlignment(kCampaignMapScreen, id, index, alignment);
    m->setLabelText(kCampaignMapScreen, id, index, text);
}

void redrawMap() {
    if (ui::InterfaceManager* m = screenInterface()) m->redrawScreen(kCampaignMapScreen);
}

// Takes 64-bit values so that sums and differences of extreme coordinates reach the clamp without
// overflowing. The hero marker is a screen of its own and does not scroll with the map, so it has
// to be moved after each change.
void setScroll(int64_t x, int64_t y) {
    CampaignMapView& v = campaignMapView();
    v.scrollX = static_cast<int32_t>(std::clamp<int64_t>(x, 0, kMaxScrollX));
    v.scrollY = static_cast<int32_t>(std::clamp<int64_t>(y, 0, kMaxScrollY));
    placeHeroMarker();
    redrawMap();
}

void openJournal() {
    if (auto open = campaignDialogOpeners().openJournal) open();
}

void mapKey(int code) {
    const int step = campaignScrollStep();
    switch (code) {
        case 'J':
        case 'j':
            playCampaignClick();
            openJournal();
            break;
        case kKeyRight: scrollCampaignMap(step, 0); break;
        case kKeyLeft: scrollCampaignMap(-step, 0); break;
        case kKeyDown: scrollCampaignMap(0, step); break;
        case kKeyUp: scrollCampaignMap(0, -step); break;
        case kKeyF1: ui::showScreenHelp(kCampaignMapHelp, true); break;
        default: break;
    }
}

// Scrolls only when the mouse is exactly on a border pixel. The axes are handled apart, so a
// corner scrolls diagonally, and when neither border is touched nothing is called, which spares a
// redraw on each tick.
void edgeScroll(int mouseX, int mouseY) {
    const int step = campaignScrollStep();
    int dx = 0, dy = 0;
    if (mouseX == kEdgeRight) dx = step;
    if (mouseX == 0) dx = -step;
    if (mouseY == kEdgeBottom) dy = step;
    if (mouseY == 0) dy = -step;
    if (dx != 0 || dy != 0) scrollCampaignMap(dx, dy);
}

}  // namespace

// --- what the map's files share -------------------------------------------------------------

const char* mapText(int group, int index) { return ui::interfaceStringOrEmpty(group, index); }
int viewCoordinate(int32_t mapCoordinate, int32_t scroll) {
    // The difference is taken in 64 bits before the clamp. A location at 5000 with the map
    // scrolled to 100 would be at 4900 and is held at 4096.
    return static_cast<int>(std::clamp<int64_t>(int64_t{mapCoordinate} - scroll, -kViewMargin, kViewMargin));
}

// --- the screen ------------------------------------------------------------------------------

CampaignMapView& campaignMapView() {
    static CampaignMapView view;
    return view;
}

void openCampaignMap(const char* name) {
    ui::InterfaceManager* m = screenInterface();
    gfx::Display* d = screenDisplay();
    // Paired with endFullUpdate below, with the loading and the first placing of things in
    // between; an early return added there would leave the update unfinished.
    if (d) d->beginFullUpdate();
    CampaignMapView& v = campaignMapView();
    v.inputEnabled = true;
    v.scrollX = v.scrollY = 0;
    v.swallowNextClick = false;
    if (d) {
        d->loadGraphic(kCampaignMapGraphic);
        d->loadGraphic(kLocationMarkerGraphic);
    }
    if (m) {
        m->openScreen(kHeroMarkerScreen, kMarkerStartX, kMarkerStartY, kCampaignMapDepth, nullptr);
        m->openScreen(kCampaignMapScreen, 0, 0, kCampaignMapDepth, campaignMapEvents);
        m->placeControl(kCampaignMapScreen, kMapBackControl, 0, 0, 0, -2);
    }
    setCampaignName(name ? name : "");
    loadCampaign(true);
    enableCampaignMapButtons();
    refreshCampaignStatus(true);
    placeHeroMarker();
    rules::loadArmyTable();
    if (d) d->endFullUpdate();
    ui::showScreenHelp(kCampaignMapHelp, false);
    // Set last, so isCampaignMapOpen does not turn true during a first opening until the campaign
    // is loaded and the screens are set up.
    v.open = true;
}

void closeCampaignMap() {
    if (ui::InterfaceManager* m = screenInterface()) {
        m->closeScreen(kCampaignMapScreen);
        m->closeScreen(kHeroMarkerScreen);
    }
    campaignMapView().open = false;
}

bool isCampaignMapOpen() { return campaignMapView().open; }

void refreshCampaignStatus(bool centre) {
    char line[256];
    core::formatText(line, sizeof line, mapText(kStatusGroup, 1), {campaignYear(), campaignDayOfYear()});
    setLine(kMapStatusLabel, 1, line, kCentred);
    core::formatText(line, sizeof line, mapText(kStatusGroup, 2), {campaignState().crowns});
    setLine(kMapStatusLabel, 0, line, kCentred);
    setCampaignStatusText(nullptr);
    if (centre && currentLocationRecord()) centreCampaignMapOn(campaignState().currentLocation);
}

// Null and empty differ: null restores the default line, joined from two interface strings, while
// an empty text leaves the line blank.
void setCampaignStatusText(const char* text) {
    if (text) {
        setLine(kMapStatusLine, 0, text, kLeftAligned);
        return;
    }
    const std::string standard = std::string(mapText(kStatusGroup, 3)) + mapText(kStatusGroup, 4);
    setLine(kMapStatusLine, 0, standard.c_str(), kLeftAligned);
}

void centreCampaignMapOn(int location) {
    const Campaign& c = campaignState();
    if (location < 0 || location >= std::min<int>(c.locationCount, kMaxLocations)) return;
    const CampaignLocation& l = c.locations[location];
    // Puts the location in the middle of the view. Near the map's edge setScroll limits the
    // result, so the location then sits off centre.
    setScroll(int64_t{l.x} - kViewWidth / 2, int64_t{l.y} - kViewHeight / 2);
}

// Switches off clicks on the map area, keys and edge scrolling. The campaign menu button and the
// right mouse button keep working.
void setCampaignMapInput(bool on) { campaignMapView().inputEnabled = on; }

void enableCampaignMapButtons() {
    ui::InterfaceManager* m = screenInterface();
    if (!m) return;
    m->setControlState(kCampaignMapScreen, kCampaignMenuButton, 0, kStateNormal);
    m->setControlState(kCampaignMapScreen, kMapAreaControl, 0, kStateNormal);
}

void placeHeroMarker() {
    const CampaignLocation* l = currentLocationRecord();
    ui::InterfaceManager* m = screenInterface();
    if (!l || !m) return;
    int x = 0, y = 0;
    heroMarkerPosition(l->x, l->y, x, y);
    m->moveScreen(kHeroMarkerScreen, x, y);
}

// Places the marker one marker size up and to the left of the location's own marker, so the two
// meet at a corner.
void heroMarkerPosition(int32_t mapX, int32_t mapY, int& x, int& y) {
    x = viewCoordinate(mapX, campaignMapView().scrollX) - kMarkerSize;
    y = viewCoordinate(mapY, campaignMapView().scrollY) - kMarkerSize;
}

// Gives 10, 18 or 26 pixels for speed 0, 1 or 2; other values are clamped to that range.
int campaignScrollStep() { return 10 + 8 * std::clamp<int>(campaignState().options.scrollSpeed, 0, 2); }

void scrollCampaignMap(int dx, int dy) {
    const CampaignMapView& v = campaignMapView();
    setScroll(int64_t{v.scrollX} + dx, int64_t{v.scrollY} + dy);
}

// Adding the scroll position undoes what viewCoordinate subtracts when the markers are drawn. A
// negative answer means that there is no location there.
int campaignMapLocationAt(int mouseX, int mouseY) {
    const CampaignMapView& v = campaignMapView();
    return findLocationAt(mouseX + v.scrollX, mouseY + v.scrollY, kHitDistance, true);
}

int campaignMapEvents(ui::InterfaceEvent& event) {
    CampaignMapView& v = campaignMapView();
    switch (event.kind) {
        case ui::kEventClick:
            // A right press on a location sets this flag, and the next click event is dropped
            // whatever control it is for. The flag is cleared at once, so just one click is lost.
            if (v.swallowNextClick) {
                v.swallowNextClick = false;
                return 1;
            }
            if (event.control == kMapAreaControl && v.inputEnabled) {
                const int location = campaignMapLocationAt(event.x, event.y);
                // The menu gets the mouse position in the view, not the map coordinates used to
                // find the location.
                if (location >= 0) openLocationMenu(location, event.x, event.y);
            } else if (event.control == kCampaignMenuButton) {
                playCampaignClick();
                openCampaignMenu();
            }
            return 1;
        case ui::kEventKey:
            if (v.inputEnabled) mapKey(event.control);
            return 1;
        case ui::kEventTick:
            if (v.inputEnabled) edgeScroll(event.x, event.y);
            return 1;
        case ui::kEventRightDown: {
            const int location = campaignMapLocationAt(event.x, event.y);
            if (location >= 0) {
                v.swallowNextClick = true;
                openLocationInfo(location);
            }
            return 1;
        }
        default: return 1;
    }
}

}  // namespace campaign
