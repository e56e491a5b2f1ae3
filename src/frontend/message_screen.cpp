#include "frontend/message_screen.h"

namespace frontend {
namespace {
uint8_t shade = 1;
}

bool showMessageScreen(const char*, const char*, const char*, const char*, const char*, MessageScreenCallback, int32_t,
                       bool, bool, const char*) {
    return true;
}
void closeMessageScreen(bool) { shade = 1; }
int onMessageScreenEvent(ui::InterfaceEvent&) { return 1; }
int onSecondMessageScreenEvent(ui::InterfaceEvent&) { return 1; }
uint8_t& shadeEnabled() { return shade; }
void drawScreenShade(const ui::CustomDrawRequest&) {}
bool showInfoDialog(const char*, const char*, InfoDialogCallback) { return true; }
void closeInfoDialog() {}
int onInfoDialogEvent(ui::InterfaceEvent&) { return 1; }

}  // namespace frontend
