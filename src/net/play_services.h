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
    // The game's quest switch and its current quest step; the item windows' kept moves for a
    // pile, posted when a quest pile of the local side appears.
    virtual bool questItemsOn() const { return false; }
    virtual int currentQuestStep() const { return -1; }
    virtual void postKeptItemMoves(int32_t /*pileId*/) {}
    // The host refused this machine's take of an item (the item windows put it back).
    virtual void itemTakeRefused(uint16_t /*code*/, int32_t /*holderId*/, int /*slot*/) {}
    // The current hero into the hero archive (the local side's carried items were cleared).
    virtual void storeCurrentHero() {}

    // Trigger actions.

    // Unit abilities and effects.

    // Players, the session and the world state.

    // The start handshake.
};

// The installed services (defaults that do nothing when none is installed); null restores them.
PlayServices& playServices();
void setPlayServices(PlayServices* services);

}  // namespace net
