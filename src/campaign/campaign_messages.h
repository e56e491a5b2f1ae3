#pragma once
// The smaller windows of the campaign map: the messages of message actions and of choices, the
// four-line notice of the campaign rules, the location information window, the bonus list, the
// attitudes of the races, the hints and the offer of the lowest difficulty.
#include <cstdint>
#include <string>
#include <vector>

#include "campaign/campaign.h"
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

// The results of the message screen: the message's only button, and the two answers of a choice
// (0 left, 1 right); calls from the screen's timer tick are ignored.
void closeActionMessage(int answer, int isTick);
void answerActionChoice(int answer, int isTick);

// The information window: the location, the listed rows (information, travel and leave rows are
// not listed) with their icons and records, for the hint line of the icon under the mouse.
struct LocationInfoState {
    int16_t location = -1;
    int16_t count = 0;
    int16_t icons[kMaxInfoIcons] = {};
    LocationAction rows[kMaxInfoIcons];
};
const LocationInfoState& locationInfoState();
// The information window's icons: how many, the x of icon i, and the icon under a point (-1).
int locationInfoIconCount();
int locationInfoIconX(int i);
int locationInfoIconAt(int x, int y);

// The hints window: the shown hint, its text and the number of hints the hints file gives.
struct HintState {
    int16_t index = 0;
    int16_t count = 0;
    char text[kParagraphBytes] = {};
};
const HintState& hintState();

// A text as a painter writes it.
struct PaintedText {
    std::string text;
    int font = 0;
    int x = 0, y = 0;
    bool centred = false;
};
// What the painters write, in order.
std::vector<PaintedText> locationInfoTexts();
std::vector<PaintedText> bonusListTexts();
std::vector<PaintedText> attitudesTexts();
std::vector<PaintedText> hintTexts();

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
