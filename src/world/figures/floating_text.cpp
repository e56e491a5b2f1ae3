/*
 * Runs the short messages that rise above a figure. Starting one copies its words, places it over
 * its owner and enters it in the figure map's list; ticks then lift and fade it, and the first
 * tick at or past its end time takes it out again. All texts share one memory of the last start,
 * which moves a text begun too close to that one lower and later. The start time may lie ahead,
 * and until then a text neither moves nor draws.
 */
#include "world/figures/floating_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/game_clock.h"
#include "world/figures/figure_base.h"
#include "world/figures/figure_map.h"

namespace world {

namespace {

// The start, x and y of the last text started, shared by all texts.
struct StackingMemory {
    bool any = false;
    int32_t start = 0;
    int32_t x = 0;
    int32_t y = 0;
} stacking;

}  // namespace

void resetFloatingTextStacking() { stacking = {}; }

int floatingTextFont(int kind) {
    switch (kind) {
    case 1: return 38;
    case 2: return 39;
    case 3: return 40;
    case 4: return 41;
    default: return 37;
    }
}

FloatingText::~FloatingText() {
    if (FigureMap* map = figureMap()) map->removeFloatingText(this);
}

void FloatingText::startFloatingText(const char* message, int kind, int32_t startTime, int extraMs) {
    active = 1;
    const size_t length = message ? std::min(std::strlen(message), sizeof text - 1) : 0;
    if (length) std::memcpy(text, message, length);
    text[length] = 0;
    font = floatingTextFont(kind);
    x = owner ? owner->pixelX - owner->hotSpotX : 0;
    y = startY = owner ? owner->pixelY - owner->hotSpotY - 40 : 0;
    fade = 0;
    start = startTime;
    // The memory holds the shifted values, so a burst forms a staircase. After a text at time 1000
    // and y 200, one at 1100 and y 210 gets y 230 and start 1350, and a third at 1200 and y 205
    // gets y 260 and start 1600. x is not compared.
    if (stacking.any && std::abs(start - stacking.start) < 300 && std::abs(y - stacking.y) < 40) {
        y = startY = stacking.y + 30;
        start += 250;
    }
    end = start + extraMs + kFloatingTextLife;
    stacking = {true, start, x, y};
    if (FigureMap* map = figureMap()) map->addFloatingText(this);
}

void FloatingText::startFloatingTextNow(const char* message, int kind, int extraMs) {
    startFloatingText(message, kind, core::gameTime(), extraMs);
}

void FloatingText::tickFloatingText(int32_t now) {
    if (now < start) return;
    if (now < end) {
        const int32_t life = end - start > 0 ? end - start : 1;
        // The text climbs 25 pixels over its life, while fade runs from 0 towards 15 over the last
        // 1500 ms only.
        y = startY + (start - now) * 25 / life;
        fade = now >= end - kFloatingTextLife ? (now - end + kFloatingTextLife) * 15 / kFloatingTextLife : 0;
        invalidateFloatingText();
        return;
    }
    invalidateFloatingText();
    active = 0;
    if (FigureMap* map = figureMap()) map->removeFloatingText(this);
}

void FloatingText::invalidateFloatingText() {
    FigureServices& services = figureServices();
    if (core::gameTime() < start || !services.viewExists()) return;
    const FigureRect view = services.viewPixels();
    services.addDirtyRect(x - 75 - view.x, y - view.y, 150, 40);
}

void FloatingText::drawFloatingText(const FigureRect* clip) {
    FigureServices& services = figureServices();
    if (core::gameTime() < start) return;
    const FigureRect view = services.viewPixels();
    services.setClipBox(clip ? *clip : FigureRect{0, 0, view.width, view.height});
    if (fade > 0) services.selectGlyphBlitter(fade);
    services.drawTextCentred(font, text, x - view.x, y - view.y);
    if (fade > 0) services.selectGlyphBlitter(0);
}

}  // namespace world
