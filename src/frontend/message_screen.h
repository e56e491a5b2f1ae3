#pragma once
// Shared front-end dialogs: the message screen (screens 341 and 342, one question each, so a
// message can stand on top of another), the screen shade drawn behind it, and the two-button
// information dialog (screen 26).
#include "ui/interface_event.h"

#include <cstdint>

namespace frontend {

constexpr int kMessageScreen = 341;
constexpr int kSecondMessageScreen = 342;
constexpr int kMessageScreenDepth = 70000;
constexpr int kSecondMessageScreenDepth = 70100;
constexpr int kMessageLeftButton = 376;
constexpr int kMessageRightButton = 377;
constexpr int kMessageCentreButton = 378;
constexpr int kMessageButtonY = 345;
constexpr int kMessageLeftButtonX = 216;
constexpr int kMessageRightButtonX = 403;
constexpr int kMessageCentreButtonX = 309;
constexpr int kMessageTitleLabel = 12086;
constexpr int kMessageLinesLabel = 12085;  // lines 0-2
constexpr int kHiddenButtonTextGroup = 57;

constexpr int kInfoDialogScreen = 26;
constexpr int kInfoDialogDepth = 12000;
constexpr int kInfoTitleLabel = 12012;
constexpr int kInfoLinesLabel = 12033;  // lines 0-3
constexpr int kInfoYesButton = 367;
constexpr int kInfoNoButton = 368;
constexpr int kInfoFont = 5;
constexpr int kInfoLineCount = 4;
constexpr int kInfoLineWidth = 380;

constexpr int kScreenShadeDraw = 21039;
constexpr int kScreenShadeGraphic = 17;

// (answer 0 or 1, the caller's value, 1 when the call comes from the screen's timer tick).
using MessageScreenCallback = void (*)(int answer, int32_t value, int isTick);
// (1 for the first button, 0 for the second).
using InfoDialogCallback = void (*)(int answer);

// Opens screen 342 (useSecondScreen) or 341 modal with the texts given; null or empty texts count
// as absent. Without a first button text no button shows and only the owner's callback can close
// the screen. Returns true.
bool showMessageScreen(const char* title, const char* line1, const char* line2, const char* button1Text,
                       const char* button2Text, MessageScreenCallback resultCallback, int32_t value,
                       bool useSecondScreen, bool keepShade, const char* line3);
void closeMessageScreen(bool useSecondScreen);
// The event callbacks of screens 341 and 342.
int onMessageScreenEvent(ui::InterfaceEvent& event);
int onSecondMessageScreenEvent(ui::InterfaceEvent& event);

// Whether the shade is drawn behind the screens (set at start).
uint8_t& shadeEnabled();
// Draw routine 21039: darkens the whole screen with graphic 17 while the shade is on and the
// LightingEffects option is set.
void drawScreenShade(const ui::CustomDrawRequest& request);

bool showInfoDialog(const char* title, const char* text, InfoDialogCallback resultCallback);
void closeInfoDialog();
int onInfoDialogEvent(ui::InterfaceEvent& event);

}  // namespace frontend
