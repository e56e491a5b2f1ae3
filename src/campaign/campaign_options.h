#pragma once
// The campaign options window: difficulty, map scroll speed, the battles' resolution and the dialog
// sounds, and the restart of the campaign from its beginning.
#include <vector>

#include "ui/interface_event.h"

namespace campaign {

constexpr int kCampaignOptionsWindow = 363;
constexpr int kCampaignOptionsX = 80, kCampaignOptionsY = 130;
constexpr int kCampaignOptionsDepth = 11000;

// Controls.
constexpr int kOptionsOkButton = 367;
constexpr int kOptionsCloseButton = 368;
constexpr int kOptionsRestartButton = 403;
constexpr int kOptionValueButton = 381;  // index 0 difficulty, 1 scroll speed, 2 resolution, 3 dialog sounds
constexpr int kOptionRowLabel = 12041;   // index 0-3
constexpr int kOptionsTitleLabel = 12012;
constexpr int kOptionRows = 4;
enum OptionRow { kDifficultyRow = 0, kScrollSpeedRow = 1, kResolutionRow = 2, kDialogSoundsRow = 3 };

// String groups.
constexpr int kNarrowResolutionGroup = 171;  // 0 800, 1 1024
constexpr int kWideResolutionGroup = 254;    // 1 1280, 2 1600
constexpr int kOptionsLabelGroup = 292;      // 0 the restart question's title, 1-4 the rows, 5 off, 6 on
constexpr int kOptionsValueGroup = 293;      // 0-2 the difficulties, 3-5 the scroll speeds

void openCampaignOptions();
int campaignOptionsEvents(ui::InterfaceEvent& event);
// The value buttons' captions from the campaign's options record.
void showCampaignOptions();
// The popup's answer: line of the popup opened on a row's button (a popup handler, the row as its
// first value).
void pickCampaignOption(int line, int row, int, int);
// The battle resolutions (0 800, 1 1024, 2 1280, 3 1600) the display adapter offers, in order.
std::vector<int> availableCampaignResolutions();
// The answer of the restart question: its right button starts the campaign afresh (the question
// asks whether to keep the campaign; the right button reads the negative).
void answerRestartCampaign(int answer, int isTick);
constexpr int kRestartAnswer = 1;

// Registers the window's events and fills the options opener.
void installCampaignOptions();

}  // namespace campaign
