#include "frontend/main_menu.h"

#include "audio/music.h"

namespace frontend {
namespace {
int openings = 0;
bool firstVisit = true;
}

void openMainMenu(int, int) {
    ++openings;
    firstVisit = false;
    audio::playMusicTrack(0);
}
int onMainMenuEvent(ui::InterfaceEvent&) { return 1; }
void runMainMenuChoice(int) {}
void enableMainMenuButtons(bool) {}
int mainMenuChoiceOfButton(int) { return 0; }
bool mainMenuCaption(int, int&, int&) { return false; }
bool mainMenuFirstVisitPending() { return firstVisit; }
void resetMainMenuFirstVisit() { firstVisit = true; }
int mainMenuOpenings() { return openings; }

}  // namespace frontend
