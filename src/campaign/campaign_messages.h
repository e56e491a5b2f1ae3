#pragma once
// The smaller windows of the campaign map: the messages of message actions and of choices, the
// four-line notice of the campaign rules, the location information window, the bonus list, the
// attitudes of the races, the hints and the offer of the lowest difficulty.
#include <cstdint>

#include "ui/interface_event.h"

namespace campaign {

// Windows, controls and painters.
constexpr int kNoticeScreen = 381;
constexpr int kLocationInfoScreen = 367;
constexpr int kBonusListScreen = 374;
constexpr int kAttitudesScreen = 364;
constexpr int kHintsScreen = 384;
constexpr int kEasierScreen = 382;
constexpr int kNoticeDepth = 33333, kHintsDepth = 33000, kEasierDepth = 44000;
constexpr int kCloseButton = 374;      // notice, information, bonus list, attitudes
constexpr int kHintsCloseButton = 367;
constexpr int kHintsNextButton = 435;
constexpr int kEasierCloseButton = 310;
constexpr int kEasierLowerButton = 430;
constexpr int kNoticeLines = 12091;    // also the easier offer's lines 0-4
constexpr int kNoticeTitle = 12094;    // also the easier offer's title
constexpr int kBonusTitle = 12093;
constexpr int kAttitudesTitle = 12012;
constexpr int kLocationInfoDraw = 21543;
constexpr int kBonusListDraw = 21553;
constexpr int kAttitudesDraw = 21539;
constexpr int kHintDraw = 21567;
constexpr int kInfoIconGraphic = 738;  // 36x30 cells side by side
constexpr int kMaxInfoIcons = 12;

void showActionMessage(int location, int row);
void showActionChoice(int location, int row);
void showCampaignNotice(const char* const lines[4]);
void openLocationInfo(int location);
void openBonusList();
void openAttitudes();
void openHints();
void offerEasierDifficulty();

// The information window's icons: how many, and the x of icon i.
int locationInfoIconCount();
int locationInfoIconX(int i);

int campaignNoticeEvents(ui::InterfaceEvent& event);
int locationInfoEvents(ui::InterfaceEvent& event);
int bonusListEvents(ui::InterfaceEvent& event);
int attitudesEvents(ui::InterfaceEvent& event);
int hintsEvents(ui::InterfaceEvent& event);
int easierDifficultyEvents(ui::InterfaceEvent& event);

void drawLocationInfo();
void drawBonusList();
void drawAttitudes();
void drawHint();
// Registers the painters and fills the campaign rules' notice and easier-difficulty hooks.
void installCampaignMessageScreens();

}  // namespace campaign
