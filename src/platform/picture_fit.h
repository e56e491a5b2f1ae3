#pragma once
// Where the game's picture lies in its window, and the one mapping from a point of the desktop
// (or of the window) to a point of the game's screen. The picture keeps the display mode's
// proportions: it is scaled to fill the window as far as it can and centred, with black bars
// where the proportions differ. Input and the software cursor both go through this mapping, so
// the cursor is drawn where the pointer is, wherever the window lies and however large it is.
namespace platform {

struct PicturePoint {
    int x = 0;
    int y = 0;
};

struct PictureArea {
    int x = 0, y = 0, width = 0, height = 0;
};

class PictureTransform {
public:
    PictureTransform() = default;
    // The window's client area on the desktop and the display mode's size.
    PictureTransform(const PictureArea& window, int modeWidth, int modeHeight);

    // The picture's rectangle inside the window (window coordinates).
    const PictureArea& picture() const { return picture_; }
    // A desktop point as a point of the game's screen, held inside the mode's size.
    PicturePoint fromDesktop(int x, int y) const;
    // A point of the window (as window events give it).
    PicturePoint fromWindow(int x, int y) const { return fromDesktop(x + window_.x, y + window_.y); }
    // A point of the game's screen on the desktop (the picture pixel's top left corner).
    PicturePoint toDesktop(int x, int y) const;

private:
    PictureArea window_;
    PictureArea picture_;
    int modeWidth_ = 1, modeHeight_ = 1;
};

}  // namespace platform
