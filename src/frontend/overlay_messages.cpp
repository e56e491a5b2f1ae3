/*
 * Keeps a fixed set of timed text messages that change glyph level and spread their letters as
 * they age. A message is added to a slot, tickOverlayMessages works out its look from the clock or
 * expires it, invalidateOverlayMessages requests the redraw, and the draw routine paints the
 * active slots. Ticking should come before invalidating, so that an expired message gets the one
 * redraw that removes it. The font system's spacing and blitter are shared with other text, so
 * they are reset after use.
 */
#include "frontend/overlay_messages.h"

#include "core/app_globals.h"
#include "gfx/display.h"
#include "gfx/font_system.h"
#include "platform/clock.h"

#include <cstdio>

namespace frontend {
namespace {

gfx::Display* display() { return core::appGlobals().display; }

gfx::FontSystem* fonts() {
    gfx::Display* d = display();
    return d ? d->fontSystem() : core::appGlobals().fonts;
}

}  // namespace

OverlayMessages::OverlayMessages() { clearOverlayMessages(); }

void OverlayMessages::clearOverlayMessages() { slots_.fill(OverlaySlot{}); }

int OverlayMessages::addOverlayMessage(int key, const char* text, int x, int y, uint32_t durationMs, int letterSpread) {
    int chosen = -1;
    for (int i = 0; i < kOverlaySlots; ++i) {
        const OverlaySlot& s = slots_[static_cast<size_t>(i)];
        // Only active messages count as duplicates. Under a policy that neither keeps the old one
        // nor reuses its slot, the search finds nothing and the message gets a slot of its own.
        if (!s.active || s.key != key) continue;
        if (duplicatePolicy == kOverlayKeepOld) return -1;
        if (duplicatePolicy == kOverlayReuse) {
            chosen = i;
            break;
        }
    }
    // Takes the lowest free slot, unless a duplicate's slot is already chosen. With none free the
    // message is dropped and -1 returned.
    for (int i = 0; chosen < 0 && i < kOverlaySlots; ++i) {
        if (!slots_[static_cast<size_t>(i)].active) chosen = i;
    }
    if (chosen < 0) return -1;
    OverlaySlot& s = slots_[static_cast<size_t>(chosen)];
    s.active = 1;
    s.blitterLevel = kOverlayFirstLevel;
    s.duration = durationMs;
    s.startTime = platform::timeGetTime();
    s.letterSpacing = 0;
    s.letterSpread = letterSpread;
    s.x = x;
    s.y = y;
    // Stored in 16 bits, so a key must fit that range to be matched later.
    s.key = static_cast<int16_t>(key);
    s.justExpired = 0;
    // Null becomes an empty text, and a long one is cut to the buffer.
    std::snprintf(s.text, sizeof s.text, "%s", text ? text : "");
    int width = 0, height = 0;
    if (gfx::Display* d = display()) {
        gfx::FontSystem* f = fonts();
        // Measured at the full spread, which the spacing reaches only at the end of the message's
        // life.
        const int previous = f ? f->setLetterSpacing(letterSpread) : 0;
        width = d->textWidth(font, s.text);
        height = d->textBlockHeight(font, s.text);
        if (f) f->setLetterSpacing(previous);
        if (width < 0) width = 0;
        if (height < 0) height = 0;
    }
    // Two pixels of margin on each side: x 320 and width 100 give left 268 and width 104.
    s.boxLeft = x - width / 2 - 2;
    s.boxTop = y - 2;
    s.boxWidth = width + 4;
    s.boxHeight = height + 4;
    if (gfx::Display* d = display()) d->invalidateScreen();
    return chosen;
}

void OverlayMessages::tickOverlayMessages(uint32_t nowMs) {
    for (OverlaySlot& s : slots_) {
        if (!s.active) continue;
        // Elapsed time as the difference on the wrapping clock, so that a message started just
        // before the wrap still ages (and one "from the future" counts as just started).
        const int32_t elapsed = static_cast<int32_t>(nowMs - s.startTime);
        // Tested before the divisions below: a duration of 0 expires here and never becomes a
        // divisor.
        if (elapsed >= 0 && static_cast<uint32_t>(elapsed) >= s.duration) {
            s.active = 0;
            s.justExpired = 1;
            continue;
        }
        const int64_t e = elapsed < 0 ? 0 : elapsed;
        const int64_t d = s.duration;  // above e, so above 0
        int64_t level = e * kOverlayLevelSteps / d + kOverlayFirstLevel;
        if (level < 0) level = 0;
        if (level > kOverlayLastLevel) level = kOverlayLastLevel;
        s.blitterLevel = static_cast<uint8_t>(level);
        // Grows from 0 towards the spread: 10 at 500 of 2000 ms gives 2. The 64-bit product cannot
        // overflow.
        s.letterSpacing = static_cast<int32_t>(static_cast<int64_t>(s.letterSpread) * e / d);
    }
}

void OverlayMessages::invalidateOverlayMessages() {
    for (OverlaySlot& s : slots_) {
        // A just expired slot passes once; clearing the flag stops further redraws for it.
        if (!s.active && !s.justExpired) continue;
        if (gfx::Display* d = display()) d->invalidateScreen();
        s.justExpired = 0;
    }
}

void OverlayMessages::drawOverlayMessage(int slot) {
    if (slot < 0 || slot >= kOverlaySlots) return;
    const OverlaySlot& s = slots_[static_cast<size_t>(slot)];
    gfx::Display* d = display();
    gfx::FontSystem* f = fonts();
    if (!s.active || !d) return;
    if (f) {
        f->setLetterSpacing(s.letterSpacing);
        f->selectGlyphBlitter(s.blitterLevel);
    }
    d->drawTextCentred(font, s.x, s.y, s.text);
    if (f) {
        f->setLetterSpacing(0);
        f->selectGlyphBlitter(0);
    }
}

void OverlayMessages::drawOverlayMessages() {
    for (int i = 0; i < kOverlaySlots; ++i) drawOverlayMessage(i);
}

int OverlayMessages::activeCount() const {
    int n = 0;
    for (const OverlaySlot& s : slots_) n += s.active ? 1 : 0;
    return n;
}

OverlayMessages& overlayMessages() {
    static OverlayMessages messages;
    return messages;
}

void drawOverlayMessagesRoutine(const ui::CustomDrawRequest&) { overlayMessages().drawOverlayMessages(); }

}  // namespace frontend
