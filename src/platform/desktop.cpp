/*
 * Answers the desktop size by calling the function held in an atomic pointer, which is never null:
 * the setter swaps null for the default.
 */
#include "platform/desktop.h"

#include <atomic>

namespace platform {
namespace {

DesktopSize headlessDesktop() { return DesktopSize{1024, 768}; }

std::atomic<DesktopSizeSource> source{headlessDesktop};

}  // namespace

DesktopSize desktopFullScreenSize() { return source.load()(); }

void setDesktopSizeSource(DesktopSizeSource replacement) { source.store(replacement ? replacement : headlessDesktop); }

}  // namespace platform
