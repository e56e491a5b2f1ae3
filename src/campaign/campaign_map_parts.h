#pragma once
// What the map screen's files share: the program's interface and display, texts of the interface
// strings, the click sound and positions of the map turned into view positions.
#include <cstdint>

namespace gfx {
class Display;
}
namespace ui {
class InterfaceManager;
}

namespace campaign {

ui::InterfaceManager* mapInterface();
gfx::Display* mapDisplay();
const char* mapText(int group, int index);
void playMapClick();
// A map coordinate less the scroll position, kept within a few view widths so that no position
// from a file can overflow the arithmetic of the painters.
int viewCoordinate(int32_t mapCoordinate, int32_t scroll);

}  // namespace campaign
