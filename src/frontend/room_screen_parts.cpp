/*
 * Thin helpers over the interface manager, the string file and the click sound; the real work is a
 * plain scan that puts one value into a text and the joining of menu lines.
 */
#include "frontend/room_screen_parts.h"

#include "core/app_globals.h"
#include "net/play_services.h"

namespace frontend {

ui::InterfaceManager* roomInterface() { return core::appGlobals().interface; }

std::string roomText(int group, int index) { return ui::interfaceStringOrEmpty(group, index); }

std::string fillRoomText(const std::string& format, const std::string& value) {
    std::string out;
    bool filled = false;
    for (size_t i = 0; i < format.size(); ++i) {
        // A percent sign in last place has no follower and is copied as it stands. With the value
        // 7, "%d of %d%%" becomes "7 of %d%".
        if (format[i] == '%' && i + 1 < format.size()) {
            const char next = format[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (!filled && (next == 's' || next == 'd')) {
                out += value;
                filled = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

void openRoomPickMenu(const std::vector<std::string>& lines, ui::PopupMenuHandler handler, int x, int y) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    if (ui::InterfaceManager* m = roomInterface()) m->openPopupMenu(text.c_str(), x, y, handler, 0, 0, 0);
}

void roomClick() { net::playServices().playInterfaceClick(); }

}  // namespace frontend
