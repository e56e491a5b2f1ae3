#pragma once
// Interim: what the game screen, its mouse schemes and its map actions ask of the parts around
// them: the control panel (its input, refresh, regions, hover box, card and minimap reach the
// game's panel), the popups that open from the map, the scripted scenes (they reach the scene
// player) and the units' speech videos,
// the triggers, leaving the game, the computer players, the host's world tick, the retinue screen
// and the sound distances. Until those parts are built the defaults do nothing (or answer
// "none"). Tests install a recording subclass; each part installs its answers when it is built.
// The defaults are defined with the parts they reach, in campaign/ui_game_screen_service_answers.cpp.
#include <cstdint>

#include "game/game_mode.h"
#include "ui/interface_event.h"

namespace ui {

class GameScreenServices {
public:
    virtual ~GameScreenServices() = default;

    // The control panel strip: its callback (screen 123), its per-tick refresh, marking it all
    // dirty, its pointer handler for moves over it, the hover display of the object under the
    // pointer (wide panels), the panel mode following the selection, the command card rebuilt,
    // the minimap opened and a point of the panel mapped to a map tile (false outside the map).
    // The defaults reach the game's control panel (nothing while none exists).
    virtual int panelCallback(InterfaceEvent& event);
    virtual void refreshControlPanel();
    virtual void markPanelAllDirty();
    virtual bool controlPanelExists() const;
    virtual void panelPointer(const InterfaceEvent& event);
    virtual void setHoverObject(int side, int32_t id);
    virtual void clearHoverObject();
    virtual void setPanelModeFromSelection();
    virtual void rebuildCommandCard();
    virtual void openMinimap();
    virtual bool minimapPointToTile(int x, int y, int& tileX, int& tileY);

    // Windows that open from the map: a building's window (the command card's by default) and the
    // pick list of the selection (opened at the pointer by default), the start window with the victory conditions (true when it has
    // something to show; it is then opened as the popup unless `open` is false), the waiting
    // message of a multiplayer start.
    virtual void openBuildingWindow();
    virtual void openPickList();
    virtual bool showStartWindow(bool open);
    virtual void openWaitingMessage() {}

    // Scripted scenes: whether one runs, the keys it takes, its focus object's per-tick
    // operation (the defaults reach the scene player); the retinue screen being shown.
    virtual bool sceneRunning() const;
    virtual void sceneKey(int32_t code);
    virtual void tickSceneFocus();
    virtual bool retinueScreenShown() const { return game::isRetinueScreenOpen(); }
    // A unit's speech video plays over the panel (its tooltips and temporary pages wait).
    virtual bool speechVideoPlaying() const { return false; }

    // Triggers: their timers every 18 ticks, a key trigger, the first-display availability news.
    // The defaults reach the game's trigger runtime (nothing without one).
    virtual void tickTriggerTimers();
    // The countdown's state to every machine (command 533), every fourth trigger timer run.
    virtual void sendTimerState();
    // The statistics every game second: the stocks of the sides this machine runs and the host's
    // counters and countdown to every machine (commands 530 and 533, in a multiplayer game).
    virtual void statisticsTick();
    virtual void fireKeyTrigger(int key);
    virtual bool triggerSetExists() const;
    // A switch of the trigger runtime set or cleared (a conversation's flag at its end).
    virtual void setTriggerSwitch(int index, bool on);
    virtual void newBuildingAvailable() {}
    virtual void newUnitAvailable() {}

    // Leaving the game: at once as a victory or a defeat (the game-over window passed), or a few
    // frames later with an outcome (1 victory, 0 defeat). The defaults reach the game's end
    // sequences.
    virtual void leaveGameAsVictory();
    virtual void leaveGameAsDefeat();
    virtual void requestLeaveGame(int outcome);

    // The computer players, the host's world tick, the sector graph, the resource deliveries,
    // the figure map's occupant refresh, the sound distance volumes.
    virtual bool computerPlayersExist() const;
    virtual void runComputerPlayers();
    virtual void hostTick() {}
    virtual void ensureSectorGraph() {}
    // The resources' income on the game clock: due income slices of the local player, and every
    // 4 s of game time an income of every side.
    virtual void resourceTick();
    virtual void refreshGridOccupants() {}
    virtual void buildDistanceVolumes();
    // The figures' sounds recomputed after the volume changed (pause).
    virtual void refreshFigureSounds();

    // The game's pause byte (a network player paused the game): the game tick runs nothing.
    virtual bool gamePaused() const { return false; }
    // A side's computer leader: its index into the mercenary table (-1: none).
    virtual int sideLeaderIndex(int /*side*/) const { return -1; }
    // The per-side statistics counters the triggers keep: buildings (game type 4) and units
    // (game type 5), shown by the victory counters.
    virtual int16_t buildingStatistic(int /*side*/) const { return 0; }
    virtual int16_t unitStatistic(int /*side*/) const { return 0; }
    // A game command to every player, guaranteed and run here too. The default sends it through
    // the world's command path (nothing without a session).
    virtual void sendGameCommand(uint16_t code, const uint8_t* payload, uint32_t length);

    // A profile's waits released for an object (the profile-target pick).
    virtual void resolveProfileWaits(int32_t id);
};

// The installed services (defaults that do nothing when none is installed); null restores them.
GameScreenServices& gameScreenServices();
void setGameScreenServices(GameScreenServices* services);

}  // namespace ui
