// Placeholder: the campaign map screen is being built.
#include "campaign/campaign_map_screen.h"

namespace campaign {

CampaignMapView& campaignMapView() {
    static CampaignMapView view;
    return view;
}
LocationMenu& locationMenu() {
    static LocationMenu menu;
    return menu;
}
void openCampaignMap(const char*) {}
void closeCampaignMap() { campaignMapView().open = false; }
bool isCampaignMapOpen() { return campaignMapView().open; }
void refreshCampaignStatus(bool) {}
void setCampaignStatusText(const char*) {}
void centreCampaignMapOn(int) {}
void setCampaignMapInput(bool on) { campaignMapView().inputEnabled = on; }
void enableCampaignMapButtons() {}
void placeHeroMarker() {}
void heroMarkerPosition(int32_t mapX, int32_t mapY, int& x, int& y) {
    x = mapX - campaignMapView().scrollX - kMarkerSize;
    y = mapY - campaignMapView().scrollY - kMarkerSize;
}
int campaignScrollStep() { return 10; }
void openLocationMenu(int, int, int) {}
void closeLocationMenu() {}
void runLocationAction(int) {}
void openCampaignMenu() {}
int actionIcon(const LocationAction&) { return -1; }
int campaignMapEvents(ui::InterfaceEvent&) { return 1; }
int locationMenuEvents(ui::InterfaceEvent&) { return 1; }
int campaignMenuEvents(ui::InterfaceEvent&) { return 1; }
void drawCampaignMap() {}
void drawLocationNames() {}
void drawLocationMenuFrame() {}
void drawLocationMenuIcons() {}
void installCampaignMapScreen() {}

}  // namespace campaign
