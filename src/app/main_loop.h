#pragma once
// The main thread's loop: window messages first, then a frame when the frame timer fired,
// otherwise an idle step and a wait for the next message, frame tick or window timer; the window
// procedure and the interface timer routine.
#include "platform/messages.h"
#include "ui/interface_event.h"

#include <atomic>
#include <cstdint>

namespace app {

struct MainLoopState {
    std::atomic<uint8_t> frameFlag{0};     // set by the frame timer thread
    int32_t worldView = 0;                 // frames draw the world only while it is 1
    int16_t interfaceTicks = 0;            // 0 to 17
    uint8_t hoverCursor = 1;
    uint8_t pressedControl = 0;
    uint8_t leftButtonHeld = 0;
    uint8_t rightButtonHeld = 0;
    uint8_t reactivated = 0;
    int16_t reactivatedCountdown = 0;
    uint8_t redrawPending = 0;
    int16_t redrawCountdown = 0;
    uint8_t autoPaused = 0;
    void (*soundEndHandler)(int sampleId) = nullptr;
};

MainLoopState& mainLoopState();
void resetMainLoopState();

void onFrameTimer(uint32_t timerId, void* context);
void runFrame(uint32_t now);
// The frame's scene step: a scene that is not stopped is ticked between two sound reaps.
void runSceneStep();
void runIdle();
void onInterfaceTimer();
intptr_t mainWindowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
int onFrontEndBackdropEvent(ui::InterfaceEvent& event);
bool updateHoverCursor(const ui::InterfaceEvent& event);
void setHoverCursorEnabled(bool on);
void setWorldViewActive(uint8_t on);
void setSoundEndHandler(void (*routine)(int sampleId));
// A voice ended: the scene's speech, then the installed handler.
void onSoundEnd(int sampleId);

// One pass of the loop: a waiting message, else a due frame, else an idle step and a wait (at
// most one frame period) until there is work. False when the pass took the quit message, whose
// parameter goes to exitCode.
bool runMainLoopOnce(int& exitCode);
// Runs the loop until the quit message; returns its parameter.
int runMainLoop();
// Sets the closing flag, waits 50 ms and posts WM_CLOSE to the main window (the program's close
// routine, installed at start-up).
void requestClose();

}  // namespace app
