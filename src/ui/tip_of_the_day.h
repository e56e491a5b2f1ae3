#pragma once
// The tip of the day: a random tip from the language folder's "TipOfTheDay.xml" in a small
// window (screen 359) whose check box switches the tips off.
#include "ui/interface_event.h"

#include <cstddef>

namespace core {
class DiceGenerator;
}

namespace ui {

constexpr int kTipScreen = 359;
constexpr int kTipDepth = 30000;
constexpr int kTipLine = 12085;  // labels, indices 0-4
constexpr int kTipTitle = 12012;
constexpr int kTipClose = 374;
constexpr int kTipCheck = 396;
constexpr int kTipTitleGroup = 312, kTipTitleIndex = 1;
constexpr int kTipFont = 23;
constexpr int kTipWrapWidth = 280;
constexpr int kTipLineCount = 5;
constexpr int kTipTextLength = 1023;

// Opens the tip window when the "TipOfTheDay" option is on and a tip was picked.
bool showTipOfTheDay();
// Picks a tip from the tips file of the language folder with this machine's own dice.
bool pickTip(char* out, size_t outSize);
// The same from a given file and generator: one die of "number" sides, minus 1, children of
// "Tips" skipped from the first, that child's text. False without the file, the root, a number
// of at least 1, so many children, or a text in the chosen one.
bool pickTipFrom(const char* path, core::DiceGenerator& dice, char* out, size_t outSize);
// The event callback of screen 359.
int onTipEvent(InterfaceEvent& event);

}  // namespace ui
