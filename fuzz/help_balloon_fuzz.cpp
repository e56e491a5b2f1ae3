// The help balloon over arbitrary text: the first byte chooses the language (English or not),
// the rest is the balloon text as a scenario gives it. Attaching, laying out and drawing (without
// a display) keep the text terminated within its field and the lines within their count.
#include "core/command_line.h"
#include "ui/popup_window.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    core::languageSelection().number = static_cast<int16_t>(size > 0 ? data[0] % 3 : 0);
    const std::string text(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
    ui::PopupWindow popup(400, 300, 10, 10);
    ui::attachHelpBalloon(popup, text.c_str());
    if (std::memchr(popup.balloonText, 0, sizeof popup.balloonText) == nullptr) __builtin_trap();
    ui::BalloonLines lines;
    const int count = ui::helpBalloonLines(popup, lines);
    if (count < 0 || count > ui::kBalloonMaxLines) __builtin_trap();
    for (int i = 0; i < count; ++i)
        if (std::memchr(lines[i], 0, sizeof lines[i]) == nullptr) __builtin_trap();
    if (popup.balloonHeight < 8 || popup.balloonWidth < 160) __builtin_trap();
    ui::drawHelpBalloon(popup, -1, -1, -1, -1);
    ui::attachHelpBalloon(popup, text.c_str());  // replacing a shown balloon
    ui::hideHelpBalloon(popup);
    return 0;
}
