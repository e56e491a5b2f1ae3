// Interim game view.
#include "view/game_view.h"

namespace view {

GameView*& gameView() {
    static GameView* view = nullptr;
    return view;
}

}  // namespace view
