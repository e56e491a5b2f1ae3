// Placeholder: the campaign map's smaller windows are being built.
#include "campaign/campaign_messages.h"

namespace campaign {

void showActionMessage(int, int) {}
void showActionChoice(int, int) {}
void showCampaignNotice(const char* const[4]) {}
void openLocationInfo(int) {}
void openBonusList() {}
void openAttitudes() {}
void openHints() {}
void offerEasierDifficulty() {}
int locationInfoIconCount() { return 0; }
int locationInfoIconX(int i) { return 400 + 38 * i; }
int campaignNoticeEvents(ui::InterfaceEvent&) { return 1; }
int locationInfoEvents(ui::InterfaceEvent&) { return 1; }
int bonusListEvents(ui::InterfaceEvent&) { return 1; }
int attitudesEvents(ui::InterfaceEvent&) { return 1; }
int hintsEvents(ui::InterfaceEvent&) { return 1; }
int easierDifficultyEvents(ui::InterfaceEvent&) { return 1; }
void drawLocationInfo() {}
void drawBonusList() {}
void drawAttitudes() {}
void drawHint() {}
void installCampaignMessageScreens() {}

}  // namespace campaign
