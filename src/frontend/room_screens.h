#pragma once
// What the room's sequences ask of the setup room's screens: the setup screen, its seat rows, its
// boxes and messages, and the way back to the main menu. The room's flows change state and send
// messages; where they would open, fill or close a screen they call the installed `RoomScreens`.
// The screens themselves are built apart; the defaults do nothing but the ways out of the room
// (the room closed, the main menu opened) and the tournament hero's create-hero screen. Tests
// install one that records what was asked.
#include <cstdint>

namespace frontend {

class SetupRoom;

// The questions a guest is asked about the chosen scenario.
enum class ScenarioQuestion { Missing, Different };
// The boxes the room shows while it waits.
enum class RoomBox { Creating, Connecting };
// The messages that end a stay in the room.
enum class RoomMessage { RoomClosed, SentAway };

class RoomScreens {
public:
    virtual ~RoomScreens() = default;
    // The hover cursor off while a launch is under way, on again when it runs.
    virtual void setHoverCursor(bool on);
    // The no-seat message (answered by leaving for the main menu); the room's waiting screen closes.
    virtual void showNoSeat();
    // The global-rankings result of a vote: 0 all on, 1 all off, 2 mixed.
    virtual void showRankingsResult(int result);
    // The seat rows and the room's screens close as the game starts.
    virtual void closeRoom(SetupRoom& room);
    // The create-hero screen for a tournament hero of that many points; it launches the game
    // when the hero is made.
    virtual void openTournamentHero(int points);
    // The host's Confirm button of the highlighted scenario.
    virtual void showConfirmButton(SetupRoom&, bool /*shown*/) {}
    // The download question about the chosen scenario; the answer comes back through
    // answerScenarioQuestion (setup_room_transfer.h).
    virtual void askForScenario(SetupRoom&, ScenarioQuestion) {}
    // The wait box with the busy cursor while the room waits for the scenario.
    virtual void showWaitBox(SetupRoom&, bool /*shown*/) {}
    // Closes the seat rows and the room's screens, resets the transport and opens the main menu.
    virtual void leaveRoom(SetupRoom& room);
    // The scenario list (and the filter buttons' states) changed: show it again.
    virtual void scenarioListChanged(SetupRoom&) {}
    // The random map's options window; its buttons shown on the host only.
    virtual void openRandomMapOptions(SetupRoom&, bool /*buttonsShown*/) {}
    // A scenario was applied: its line ("" when not listed), preview and seat rows.
    virtual void scenarioApplied(SetupRoom&, const char* /*line*/) {}
    // The setup screen opened (the room's first picture) and filled for a host or a guest.
    virtual void openSetupScreen() {}
    virtual void fillForHost() {}
    virtual void fillForGuest() {}
    // The interface voices reset and the interface and screen sounds loaded again.
    virtual void reloadSounds() {}
    virtual void showBox(RoomBox) {}
    virtual void closeBox() {}
    virtual void focusChat() {}
    // The seat rows below the player count usable, those above it closed.
    virtual void showSeatRows(int /*playerCount*/) {}
    virtual void closePickMenu() {}
    virtual void closeSeatRows() {}
    virtual void closeSetupScreens() {}
    virtual void showMessage(RoomMessage) {}
    virtual void openMainMenu();
};

// The installed screens (the defaults when none is installed; null puts the defaults back);
// answers the screens installed before.
RoomScreens& roomScreens();
RoomScreens* installRoomScreens(RoomScreens* screens);

}  // namespace frontend
