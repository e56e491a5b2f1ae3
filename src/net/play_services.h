#pragma once
// Interim: what the game commands of whole players, heroes, items, triggers and abilities ask of
// the screen and the parts of the game around the world: the popup and the control panel, the
// view overlay's message lines and countdown, the world effects (weather, day and night), the
// view, the minimap, sounds, the trigger logic and the computer players. Until those parts are
// built the defaults do nothing (or answer "none"); the control panel's go to the game's panel,
// the minimap's to the map view's minimap, the message lines', weather's and day and night's to
// the world effects of the running game, the popup's and countdown's to the game view's
// overlays, the victory and defeat sequences to the campaign's, and the trigger logic's to the
// campaign's trigger table and actions. Tests install a recording subclass, and each part
// installs its answers when it is built.
#include <cstdint>
#include <string>

#include "rules/type_code.h"

namespace ui {
struct InterfaceEvent;
}
namespace world {
struct UnitStats;
}

namespace net {

class PlayServices {
public:
    virtual ~PlayServices() = default;

    // The open popup, the control panel and the sounds (used by several command groups).
    virtual int openPopupKind() const;  // -1: no popup is open
    virtual void closePopup();
    // The control panel's (nothing while no game's panel exists): the card rebuilt keeping the
    // pointed button, the card's mode following the selection, the card's mode set (6 picking,
    // 7 formations, ...), a region (-1: the whole panel) to redraw.
    virtual void rebuildCommandCard();
    virtual void resetPanelModeFromSelection();
    virtual void setPanelMode(int mode);
    virtual void redrawPanelRegion(int region);
    virtual bool controlPanelExists() const;
    // The selection changed: what the information area shows and the card's mode both become
    // `mode` (0 nothing, 3 one unit, 4 several objects, 5 a building).
    virtual void setSelectionPanel(int mode);
    // A notice to the control panel: kind 0 an object's state, 1 its activity, 2 the hero's
    // values changed.
    virtual void notifyPanel(int kind, int side, int32_t id);
    // The minimap's alert box at a map tile; with `remember` the tile becomes an event place.
    virtual void flashMinimap(int tileX, int tileY, bool remember);
    // A text on a side's message line (position kind 1), or the global line (kind 0).
    virtual void showMessageLine(int side, const std::string& text, int positionKind, int timeUnits, int colour);
    virtual void playSoundFile(const char* /*fileName*/, int /*volume*/) {}
    virtual void playSoundAt(const char* /*fileName*/, int /*tileX*/, int /*tileY*/) {}
    // Whether a tile lies inside the game view (false without a view).
    virtual bool tileInView(int /*x*/, int /*y*/) const { return false; }
    virtual void requestFullRedraw() {}
    // An announcer event (the announcer's answer: whether it spoke).
    virtual bool announce(int code);

    // Hero records and items.
    // The game's quest switch and its current quest step; the item windows' kept moves for a
    // pile, posted when a quest pile of the local side appears.
    virtual bool questItemsOn() const { return false; }
    virtual int currentQuestStep() const { return -1; }
    virtual void postKeptItemMoves(int32_t /*pileId*/) {}
    // The host refused this machine's take of an item (the item windows put it back).
    virtual void itemTakeRefused(uint16_t code, int32_t holderId, int slot);
    // The current hero into the hero archive (the local side's carried items were cleared).
    virtual void storeCurrentHero() {}
    // A shop's stock entry sold or refused, or holding an item again: an open shop window on
    // that shop shows it.
    virtual void shopEntrySold(int32_t shopId, int entry);
    virtual void shopEntryRestocked(int32_t shopId, int entry, int16_t item);

    // Trigger actions.
    // The game is decided for this machine's player (the campaign's game-over mark).
    virtual void markGameOver();
    // The end of the game for this machine's player (the victory and defeat sequences).
    virtual void startVictory();
    virtual void startDefeat();
    // The trigger logic: the action routine a 453 runs on one player's machine (side, trigger
    // index, action slot: the trigger's sound played), and the routine a 460 runs everywhere
    // (trigger index, action slot, 1: the message window's switch set). The defaults are the
    // trigger actions'.
    virtual void runPlayerTriggerAction(int side, int triggerIndex, int actionSlot);
    virtual void runTriggerCall(int32_t triggerIndex, int32_t actionSlot, int flag);
    // The type of the action in a slot (0-3) of a trigger below the table's in-use count, or -1
    // when there is no such action or it is not in use.
    virtual int triggerActionType(int32_t index, int32_t slot) const;
    // Whether the trigger (below the in-use count) is a key trigger that fires for the side.
    virtual bool isKeyTriggerFor(int32_t index, int side) const;
    // The trigger table: how many triggers it holds, a trigger's fired byte and count, its
    // timer in seconds; and the trigger runtime's switch word. The defaults are the table's and
    // the runtime's (nothing without a runtime).
    virtual int triggerCount() const;
    virtual void setTriggerFired(int index, uint8_t firedByte, int16_t firedCount);
    virtual int32_t triggerTimer(int index) const;
    virtual void setTriggerTimer(int index, int32_t seconds);
    virtual void setTriggerSwitchWord(int16_t word);
    // The countdown on the view overlay: keep its times, then start it (seconds; -1: no switch).
    virtual void stampCountdownTimes();
    virtual void startCountdown(int32_t seconds, int triggerSwitch);
    // The trigger message window opened as the popup: its message name (a bare name, empty
    // when none may be used), the confirm flag, the action slot and the trigger index.
    virtual void openTriggerMessageWindow(const std::string& name, int confirm, int32_t actionSlot,
                                          int32_t triggerIndex);
    // The sound volume of the preferences.
    virtual int soundVolume() const { return 0; }
    // Weather: rain of three strengths, with or without lightning, and one lightning flash.
    virtual void startLightRain();
    virtual void startMediumRain();
    virtual void startHeavyRain();
    virtual void startLightStorm();
    virtual void startMediumStorm();
    virtual void startHeavyStorm();
    virtual void stopPrecipitation();
    virtual void lightningFlash();
    // Whether rain (or snow) falls now.
    virtual bool isPrecipitating() const;
    // Day and night: whether it is day now, whether a fade between them runs, and the two fades
    // with their step length.
    virtual bool isDay() const;
    virtual bool dayNightFading() const;
    virtual void beginDaybreak(int stepLength);
    virtual void beginNightfall(int stepLength);
    // The game view: its centre tile (false without a view), centring it on a tile, updating it
    // and rendering a whole frame.
    virtual bool viewCentre(int& /*x*/, int& /*y*/) const { return false; }
    virtual void centreViewOn(int /*x*/, int /*y*/) {}
    virtual void updateView() {}
    virtual void renderFrame() {}
    // A pause between two steps of a scrolling view (the process clock's sleep).
    virtual void sleep(uint32_t ms);
    // The minimap: its feature icons drawn again, and the whole minimap marked for an update
    // (the map view's minimap; nothing while it is closed).
    virtual void redrawMinimapFeatures();
    virtual void markMinimapForUpdate();

    // Unit abilities and effects.
    // A morphed unit's new id takes the old one's place in the local player's selection groups
    // (the game screen's groups).
    virtual void replaceInSelectionGroups(int32_t oldId, int32_t newId);

    // Players, the session and the world state.
    // The setup room takes a departed player out of its rows.
    virtual void removeSetupRoomPlayer(int index);
    // A side taken out of a game that is starting (the front end's).
    virtual void removePlayer(int side);
    // Everybody is ready: the front end starts play.
    virtual void finishGameStart();
    // Every player is ready: the game screen learns it.
    virtual void markAllPlayersReady();
    // The statistics of an illusion copy of a unit (the start placement's).
    virtual void initIllusionStats(int side, rules::TypeCode code, world::UnitStats& stats);
    // The loading screen's command handlers (4000, 4001) registered with the executor.
    virtual void registerLoadingScreenCommands();
    // The effect command's handler (503) registered with the executor.
    virtual void registerSpellCommands();
    // The weather of the world effects (nothing when they do not exist).
    virtual void applyWeatherKind(int kind);
    // A chat line (command 290) for the world effects' message lines.
    virtual void receiveChatLine(const uint8_t* payload, uint32_t length, int32_t sender);
    // The game timer of the game screen and the countdown of the view overlay.
    virtual bool isGameTimerArmed() const;
    virtual int gameTimerSeconds() const;
    virtual void startCountdown(int seconds);
    virtual bool countdownShown() const;
    virtual int32_t countdownDuration() const;
    virtual int32_t countdownElapsed() const;
    virtual void setCountdownDuration(int32_t ms);
    virtual void setCountdownElapsed(int32_t ms);
    // The start window of a multiplayer game: opened as the popup when it has something to show.
    virtual void showStartWindow();
    // When this machine becomes the host after the game is decided, an open game-over window
    // leaves the game by its picture.
    virtual void refreshGameOverWindow();
    // The computer players: one made for a side (on the host), and all of them made again here.
    virtual void createComputerPlayer(int side);
    virtual void rebuildComputerPlayers();

    // The start handshake.
    // Task switching (the system keys that leave the program) on or off.
    virtual void setTaskSwitching(bool /*on*/) {}
    // The abandon of a half-started game: close the minimap and the game screen (the default
    // closes the minimap); give the video player the display's new surfaces after a mode change;
    // destroy the control panel, the game view, the computer players, the trigger run-time state,
    // the world effects and the fog map; unload the level's sounds.
    virtual void closeGameScreens();
    virtual void displaySurfacesChanged() {}
    virtual void freeGameParts() {}
    virtual void unloadLevelSounds() {}
    // The interface click voice (the default plays it when the sound sets have taken it).
    virtual void playInterfaceClick();
    // The wait dialog and the abandon notice on the program's interface manager (nothing
    // without one): a screen opened with its event handler or closed, a label's alignment and
    // text, a control's picture offset and state; whether an event of a screen is a click on a
    // control; and the main menu opened once the notice is passed.
    virtual void openScreen(int screen, int x, int y, int depth, int (*handler)(ui::InterfaceEvent& event));
    virtual void closeScreen(int screen);
    virtual void setLabelAlignment(int screen, int label, int index, int alignment);
    virtual void setLabelText(int screen, int label, int index, const char* text);
    virtual void setControlPictureOffset(int screen, int control, int index, int x, int y);
    virtual void setControlState(int screen, int control, int index, int state);
    virtual bool isClickOn(const ui::InterfaceEvent& event, int control) const;
    virtual void openMainMenu(int first, int reason);
};

// The installed services (defaults that do nothing when none is installed); null restores them.
PlayServices& playServices();
void setPlayServices(PlayServices* services);

}  // namespace net
