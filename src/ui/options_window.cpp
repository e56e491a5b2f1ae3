#include "ui/options_window.h"

namespace ui {

void buildOptionTexts() {}
const char* optionLabel(int) { return ""; }
bool constructOptionsWindow() { return false; }

}  // namespace ui
