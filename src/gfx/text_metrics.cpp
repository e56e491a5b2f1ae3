/*
 * Sends text width requests through one replaceable function, at first the display's own
 * measuring. The pointer is atomic, so it can be swapped while another thread measures, and null
 * texts are answered before the source is called.
 */
#include "gfx/text_metrics.h"

#include "app/startup.h"
#include "gfx/display.h"

#include <atomic>
#include <cstring>

namespace gfx {
namespace {

int displayWidth(int font, const char* text) {
    Display* display = app::appGlobals().display;
    if (display && display->opened()) return display->textWidth(font, text);
    return static_cast<int>(std::strlen(text)) * 8;
}

std::atomic<TextWidthSource> widthSource{displayWidth};

}  // namespace

int textWidth(int font, const char* text) {
    if (!text) return -1;
    return widthSource.load()(font, text);
}

void setTextWidthSource(TextWidthSource source) { widthSource.store(source ? source : displayWidth); }

}  // namespace gfx
