#pragma once
// Overlay messages: up to twelve short texts drawn over the front-end screens (the main menu's
// hover captions), each centred on a point, fading through the glyph blitter levels 9 to 15
// while its letters move apart, and gone when its duration has passed.
#include "ui/interface_event.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace frontend {

constexpr int kOverlaySlots = 12;
constexpr int kOverlayTextSize = 32;  // with the terminator
constexpr int kOverlayFont = 26;
constexpr int kOverlayDraw = 21563;
constexpr int kOverlayFirstLevel = 9;
constexpr int kOverlayLevelSteps = 6;
constexpr int kOverlayLastLevel = 15;

// What happens when a message arrives with the key of an active one: 0 reuse its slot, 1 keep
// the old message and drop the new one, 2 add the new one as if the key were not in use.
enum OverlayDuplicatePolicy : int16_t { kOverlayReuse = 0, kOverlayKeepOld = 1, kOverlayAddAnother = 2 };

struct OverlaySlot {
    uint8_t active = 0;
    uint8_t justExpired = 0;  // asks for one more full redraw after the text has gone
    int16_t key = 0;
    char text[kOverlayTextSize] = {};
    int32_t x = 0, y = 0;
    int32_t boxLeft = 0, boxTop = 0, boxWidth = 0, boxHeight = 0;
    uint32_t startTime = 0, duration = 0;
    int32_t letterSpread = 0;
    uint8_t blitterLevel = 0;
    int32_t letterSpacing = 0;
};

class OverlayMessages {
public:
    OverlayMessages();

    void clearOverlayMessages();
    // Takes a slot for the text (cut to 31 characters); a message that finds no slot is dropped.
    // Answers the slot taken, -1 when none.
    int addOverlayMessage(int key, const char* text, int x, int y, uint32_t durationMs, int letterSpread);
    // Ages the active messages to the given time of the millisecond clock (which wraps).
    void tickOverlayMessages(uint32_t nowMs);
    // The whole screen is redrawn while a message is shown and once after it has gone.
    void invalidateOverlayMessages();
    void drawOverlayMessages();
    void drawOverlayMessage(int slot);

    const OverlaySlot& slot(int i) const { return slots_[static_cast<std::size_t>(i)]; }
    int activeCount() const;

    int16_t duplicatePolicy = kOverlayAddAnother;
    int32_t font = kOverlayFont;

private:
    std::array<OverlaySlot, kOverlaySlots> slots_{};
};

// The front end's one set of overlay messages.
OverlayMessages& overlayMessages();
// Draw routine 21563.
void drawOverlayMessagesRoutine(const ui::CustomDrawRequest& request);

}  // namespace frontend
