#pragma once
// The in-game view as the shell uses it.
//
// Interim: until the map view is built no game view exists.

namespace view {

class GameView {
public:
    void requestRedraw() { ++redraws_; }
    void updateView() {}
    void renderFrame(int, int, int, int, int) { ++renders_; }
    int redraws() const { return redraws_; }
    int renders() const { return renders_; }

private:
    int redraws_ = 0;
    int renders_ = 0;
};

// The one game view, or null before the first game was created.
GameView*& gameView();

}  // namespace view
