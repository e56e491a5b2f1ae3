// Interim interface system.
#include "ui/interface_manager.h"

#include "gfx/display.h"
#include "platform/files.h"

#include <cstring>

namespace ui {
namespace {

struct FontPair {
    int font;
    int substitute;
};
FontPair substitutions[16];
int substitutionCount = 0;
int16_t helpLevel = 2;

}  // namespace

bool InterfaceManager::openInterface(const char* definitionFile, gfx::Display* display, CustomDrawCallback drawCallback) {
    if (!display) {
        lastError = 6003;
        return false;
    }
    if (!definitionFile || !definitionFile[0] || !platform::fileExists(definitionFile)) {
        lastError = 6004;
        return false;
    }
    display_ = display;
    customDraw_ = drawCallback;
    platform::messageQueue().setTimer(display->mainWindowHandle(), kInterfaceTimerId, kInterfaceTimerPeriodMs);
    return true;
}

void InterfaceManager::closeInterface() {
    if (display_) platform::messageQueue().killTimer(display_->mainWindowHandle(), kInterfaceTimerId);
    display_ = nullptr;
}

void InterfaceManager::setLanguageFolder(const char* folder) {
    std::strncpy(languageFolder_, folder ? folder : "", sizeof languageFolder_ - 1);
    languageFolder_[sizeof languageFolder_ - 1] = '\0';
}

intptr_t InterfaceManager::translateWindowMessage(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == platform::WM_TIMER && wParam == kInterfaceTimerId) {
        if (timerRoutine_) timerRoutine_();
        return 0;
    }
    if (message == platform::WM_MOUSEMOVE && display_) {
        // The software cursor follows the pointer (x in the low word, y in the high word).
        display_->onMouseMoved(static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF));
    }
    return platform::messageQueue().defaultWindowProc(window, message, wParam, lParam);
}

const ControlDefinition* InterfaceManager::controlAtPoint(int, int, int* screenOut) {
    if (screenOut) *screenOut = -1;
    return nullptr;
}

bool InterfaceManager::openBackdrop(int, EventCallback callback) {
    backdrop_ = callback;
    return true;
}

void addFontSubstitution(int font, int substitute) {
    if (substitutionCount >= 16) return;  // a full table ignores the pair
    substitutions[substitutionCount++] = FontPair{font, substitute};
}

int fontSubstitute(int font) {
    for (int i = 0; i < substitutionCount; ++i) {
        if (substitutions[i].font == font) return substitutions[i].substitute;
    }
    return -1;
}

void initOptionTexts() {}

int16_t& helpTextLevel() { return helpLevel; }

}  // namespace ui
