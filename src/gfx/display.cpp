// Interim display: a headless main window and the state the shell reads.
#include "gfx/display.h"

namespace gfx {

bool Display::openDisplay(const DisplayOpenParams& params) {
    if (params.mode < 0 || params.mode > 4) {
        lastError = 5001;
        return false;
    }
    window_ = &windowTag_;
    platform::messageQueue().registerWindow(window_, params.windowProc);
    if (params.afterWindow && params.afterWindow(window_) != 0) {
        platform::messageQueue().unregisterWindow(window_);
        window_ = nullptr;
        return false;
    }
    return true;
}

void Display::closeDisplay() {
    if (window_) platform::messageQueue().unregisterWindow(window_);
    window_ = nullptr;
    presentCallback_ = nullptr;
}

void Display::changeDisplayMode(int minimise, int, int, int, int) {
    if (minimise == 1) minimised = 1;
    if (minimise == 0) minimised = 0;
}

void Display::invalidateScreen() { ++invalidations_; }
void Display::onWindowMoved(int, int) {}
void Display::setGammaRamp(int red, int, int, int) { gammaLevel_ = red; }
void Display::loadGraphic(int) {}

}  // namespace gfx
