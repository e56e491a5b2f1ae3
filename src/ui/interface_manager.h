#pragma once
// The interface system as the shell uses it.
//
// Interim: until the interface system is built, opening the interface checks that the
// definition file exists and starts the 50 ms window timer; timer messages run the timer
// routine, and every other message goes to the default window procedure. There are no
// screens or controls yet.
#include "platform/messages.h"
#include "ui/interface_event.h"

#include <cstdint>

namespace gfx {
class Display;
}

namespace ui {

constexpr uintptr_t kInterfaceTimerId = 1;
constexpr uint32_t kInterfaceTimerPeriodMs = 50;

using InterfaceTimerCallback = void (*)();

struct ControlDefinition {
    int32_t kind = 0;  // 0-3 are button-like controls
    bool enabled = true;
};

class InterfaceManager {
public:
    int32_t lastError = 0;

    bool openInterface(const char* definitionFile, gfx::Display* display, CustomDrawCallback drawCallback);
    void closeInterface();
    void setLanguageFolder(const char* folder);
    void setInterfaceTimerCallback(InterfaceTimerCallback routine) { timerRoutine_ = routine; }
    intptr_t translateWindowMessage(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    // The control under a screen point, or null.
    const ControlDefinition* controlAtPoint(int x, int y, int* screenOut);
    bool openBackdrop(int backdrop, EventCallback callback);
    CustomDrawCallback customDraw() const { return customDraw_; }
    EventCallback backdropCallback() const { return backdrop_; }
    const char* languageFolder() const { return languageFolder_; }

private:
    gfx::Display* display_ = nullptr;
    CustomDrawCallback customDraw_ = nullptr;
    InterfaceTimerCallback timerRoutine_ = nullptr;
    EventCallback backdrop_ = nullptr;
    char languageFolder_[64] = {};
};

void addFontSubstitution(int font, int substitute);
int fontSubstitute(int font);  // -1 when none
void initOptionTexts();
int16_t& helpTextLevel();

}  // namespace ui
