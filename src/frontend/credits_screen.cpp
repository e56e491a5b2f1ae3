#include "frontend/credits_screen.h"

namespace frontend {

void openCreditsScreen() {}
void loadCredits() {}
void closeCreditsScreen() {}
int creditsEvent(ui::InterfaceEvent&) { return 0; }
void drawCredits() {}
void drawScrollingText() {}
void registerCreditsDraws() {}

}  // namespace frontend
