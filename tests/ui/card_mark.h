#pragma once
// A mark on the command card that any rebuild of the card clears: a fixture base for the tests
// that ask whether a handler rebuilt the card.
#include <cstdint>

#include "ui/command_card.h"

namespace testsupport {

struct CardMarks {
    static constexpr int16_t kCardMark = 999;
    static void markCard() { ui::setCardButton(4, nullptr, kCardMark, true); }
    // Whether the mark went since the last ask (and marks the card again).
    static bool cardRebuilt() {
        const bool rebuilt = ui::commandCard().buttons[4].icon != kCardMark;
        markCard();
        return rebuilt;
    }
};

}  // namespace testsupport
