#pragma once
// The display manager as the rest of the program uses it.
//
// Interim: until the display subsystem is built, the display opens a headless main window
// (registered with the message queue), keeps the minimised state and records what it is asked;
// nothing is drawn or presented.
#include "platform/messages.h"

#include <atomic>
#include <cstdint>

namespace app {
class ArchiveManager;
}

namespace gfx {

using AfterWindowCallback = int (*)(platform::WindowHandle window);
using PresentCallback = void (*)();

struct DisplayOpenParams {
    const char* catalogue = nullptr;
    int mode = 1;  // 0-4: 640x480, 800x600, 1024x768, 1280x1024, 1600x1200
    app::ArchiveManager* archives = nullptr;
    uint32_t cacheBudget = 0;
    void* instance = nullptr;
    platform::WindowProc windowProc = nullptr;
    const char* icon = nullptr;
    const char* windowClass = nullptr;
    const char* title = nullptr;
    int showCommand = 0;
    int presentPeriodMs = 40;
    bool windowed = false;
    AfterWindowCallback afterWindow = nullptr;
};

class Display {
public:
    std::atomic<uint8_t> minimised{0};  // also read by the frame timer thread
    int32_t lastError = 0;

    bool openDisplay(const DisplayOpenParams& params);
    void closeDisplay();
    void changeDisplayMode(int minimise, int width, int height, int depth, int mode);
    void invalidateScreen();
    void onWindowMoved(int x, int y);
    void setPresentCallback(PresentCallback callback) { presentCallback_ = callback; }
    PresentCallback presentCallback() const { return presentCallback_; }
    void setGammaRamp(int red, int green, int blue, int fadeMs);
    void loadGraphic(int slot);
    void setCursorShape(int shape) { cursorShape_ = shape; }
    int cursorShape() const { return cursorShape_; }
    platform::WindowHandle mainWindowHandle() const { return window_; }
    int gammaLevel() const { return gammaLevel_; }
    int invalidations() const { return invalidations_; }

private:
    platform::WindowHandle window_ = nullptr;
    PresentCallback presentCallback_ = nullptr;
    int cursorShape_ = 4;
    int gammaLevel_ = 65535;
    int invalidations_ = 0;
    char windowTag_ = 0;  // its address is the main window's handle
};

}  // namespace gfx
