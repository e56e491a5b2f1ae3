/*
 * Measures text through one replaceable function pointer, held in an atomic so that it can be
 * swapped while other threads measure; null texts are answered first.
 */
#include "core/text_metrics.h"

#include <atomic>
#include <cstring>

namespace core {
namespace {

int fixedWidth(int, const char* text) { return static_cast<int>(std::strlen(text)) * 8; }

std::atomic<TextWidthSource> widthSource{fixedWidth};

}  // namespace

int textWidth(int font, const char* text) {
    if (!text) return -1;
    return widthSource.load()(font, text);
}

void setTextWidthSource(TextWidthSource source) { widthSource.store(source ? source : fixedWidth); }

}  // namespace core
