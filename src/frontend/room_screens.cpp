// The default answers of the room's screens.
#include "frontend/room_screens.h"

#include <utility>

#include "frontend/create_hero_screen.h"
#include "frontend/main_menu.h"
#include "frontend/setup_room_join.h"

namespace frontend {

void RoomScreens::setHoverCursor(bool) {}
void RoomScreens::showNoSeat() {}
void RoomScreens::showRankingsResult(int) {}
void RoomScreens::closeRoom(SetupRoom& room) {
    // The qualification matters: the class has its own closeSeatRows and closeSetupScreens with
    // empty defaults, and an unqualified name would find those first.
    frontend::closeSeatRows();
    frontend::closeSetupScreens(room);
}
void RoomScreens::leaveRoom(SetupRoom& room) { returnToMainMenu(room); }
void RoomScreens::openMainMenu() { frontend::openMainMenu(0, 0); }
void RoomScreens::openTournamentHero(int points) { openCreateHero(true, points); }

namespace {
RoomScreens*& installed() {
    static RoomScreens* screens = nullptr;
    return screens;
}
}  // namespace

RoomScreens& roomScreens() {
    static RoomScreens defaults;
    RoomScreens* screens = installed();
    return screens ? *screens : defaults;
}

// The pointer is borrowed, so the object must outlive its installation. Null comes back when the
// defaults were in force, and passing that null later restores them.
RoomScreens* installRoomScreens(RoomScreens* screens) { return std::exchange(installed(), screens); }

}  // namespace frontend
