#pragma once
// Interim: what the game commands of whole players, heroes, items, triggers and abilities ask of
// the screen and the parts of the game around the world: the popup and the control panel, the
// view overlay's message lines and countdown, the world effects (weather, day and night), the
// view, the minimap, sounds, the trigger logic and the computer players. Until those parts are
// built the defaults do nothing (or answer "none"); tests install a recording subclass, and each
// part installs its answers when it is built.
#include <cstdint>
#include <string>

namespace net {

class PlayServices {
public:
    virtual ~PlayServices() = default;

    // The open popup, the control panel and the sounds (used by several command groups).
    virtual int openPopupKind() const { return -1; }  // -1: no popup is open
    virtual void closePopup() {}
    virtual void rebuildCommandCard() {}
    virtual void resetPanelModeFromSelection() {}
    virtual void redrawPanelRegion(int /*region*/) {}  // -1: the whole panel
    virtual bool controlPanelExists() const { return false; }
    // A text on a side's message line (position kind 1), or the global line (kind 0).
    virtual void showMessageLine(int /*side*/, const std::string& /*text*/, int /*positionKind*/, int /*timeUnits*/,
                                 int /*colour*/) {}
    virtual void playSoundFile(const char* /*fileName*/, int /*volume*/) {}
    virtual void playSoundAt(const char* /*fileName*/, int /*tileX*/, int /*tileY*/) {}
    // Whether a tile lies inside the game view (false without a view).
    virtual bool tileInView(int /*x*/, int /*y*/) const { return false; }
    virtual void requestFullRedraw() {}

    // Hero records and items.

    // Trigger actions.

    // Unit abilities and effects.

    // Players, the session and the world state.
    // The setup room takes a departed player out of its rows.
    virtual void removeSetupRoomPlayer(int /*index*/) {}
    // The weather of the world effects (nothing when they do not exist).
    virtual void applyWeatherKind(int /*kind*/) {}
    // The game timer of the game screen and the countdown of the view overlay.
    virtual bool isGameTimerArmed() const { return false; }
    virtual int gameTimerSeconds() const { return 0; }
    virtual void startCountdown(int /*seconds*/) {}
    virtual bool countdownShown() const { return false; }
    virtual int32_t countdownDuration() const { return 0; }
    virtual int32_t countdownElapsed() const { return 0; }
    virtual void setCountdownDuration(int32_t /*ms*/) {}
    virtual void setCountdownElapsed(int32_t /*ms*/) {}
    // The start window of a multiplayer game: opened as the popup when it has something to show.
    virtual void showStartWindow() {}
    // The game-over window is refreshed when this machine becomes the host after the game is decided.
    virtual void refreshGameOverWindow() {}
    // The computer players: one made for a side (on the host), and all of them made again here.
    virtual void createComputerPlayer(int /*side*/) {}
    virtual void rebuildComputerPlayers() {}

    // The start handshake.
};

// The installed services (defaults that do nothing when none is installed); null restores them.
PlayServices& playServices();
void setPlayServices(PlayServices* services);

}  // namespace net
