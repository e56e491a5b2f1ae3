#pragma once
// The size of the desktop's full-screen client area, as the window backend reports it.

namespace platform {

struct DesktopSize {
    int width = 0;
    int height = 0;
};

using DesktopSizeSource = DesktopSize (*)();

// Without a window backend the desktop counts as 1024 x 768.
DesktopSize desktopFullScreenSize();
void setDesktopSizeSource(DesktopSizeSource source);  // null restores the default

}  // namespace platform
