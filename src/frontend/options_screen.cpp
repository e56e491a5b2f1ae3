#include "frontend/options_screen.h"

namespace frontend {

void openOptionsScreen() {}
void applyOptions(bool) {}
int optionsScreenEvent(ui::InterfaceEvent&) { return 1; }

}  // namespace frontend
