#pragma once
// The hall of the fallen (screens 252 and 340 over the retinue screen): the hero's ten fallen
// units with their levels and battles, and the picture and resting place of the one under the
// pointer.
#include "ui/interface_event.h"

namespace frontend {

constexpr int kHallScreen = 252;
constexpr int kHallSecondScreen = 340;
constexpr int kHallDepth = 3000;
constexpr int kHallBack = 75;
constexpr int kFallenEntryButton = 218;
constexpr int kHallNothingButton = 219;
constexpr int kFallenNameLabel = 12079;
constexpr int kFallenValueLabel = 12080;
constexpr int kHallTitleLabel = 12081;
constexpr int kFallenNumberLabel = 12083;
constexpr int kSelectedNameLabel = 12015;
constexpr int kSelectedPlaceLabel = 12013;
constexpr int kFallenEntryDraw = 21293;
constexpr int kSelectedFallenDraw = 21295;
constexpr int kHallGraphic = 403;
constexpr int kHallTextGroup = 280;
constexpr int kHallCacheRaise = 4000000;

void openHallOfFallen();
bool isHallOfFallenOpen();
// The entry under the pointer, -1 none.
int selectedFallen();
void selectFallen(int entry);
int onHallOfFallenEvent(ui::InterfaceEvent& event);
void drawFallenEntry(int entry);
void drawSelectedFallen();

}  // namespace frontend
