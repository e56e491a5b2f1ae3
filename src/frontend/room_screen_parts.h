#pragma once
// What the setup room's screens share: their texts from the interface string file, a value put
// into such a text, the pick menus at the pointer and the click.
#include <string>
#include <vector>

#include "ui/interface_manager.h"

namespace frontend {

ui::InterfaceManager* roomInterface();
// An interface string; empty when the file has none.
std::string roomText(int group, int index);
// A text of the interface file used as a format: its first "%s" or "%d" becomes the value and "%%"
// a percent sign; anything else stays as written (the text comes from a data file, so it is never
// handed to printf).
std::string fillRoomText(const std::string& format, const std::string& value);
// A pick menu of these lines at (x, y); the handler gets the chosen line.
void openRoomPickMenu(const std::vector<std::string>& lines, ui::PopupMenuHandler handler, int x, int y);
void roomClick();

}  // namespace frontend
