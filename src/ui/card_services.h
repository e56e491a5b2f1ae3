#pragma once
// Interim: what the keys and the command card ask of the parts around them that are not built
// yet: the windows that open from a key or a button (spell book, inventory, hero sheet, tribute,
// exchange, object information, pick list) and the control panel's ability buttons; the ability
// routines already reach the spells and the unit abilities. Until those parts are built the
// defaults do nothing (or answer
// "none"); the game menu, the network status, the level-up, the building, the repair and the spell
// book windows already open by default, the save lock, the save, the saved-game header and the
// load reach the saved games, and a spell hotkey starts a cast. Tests install a recording
// subclass; each part installs its answers when it is
// built. The defaults are defined with the parts they reach, in frontend/ui_card_service_answers.cpp.
#include <cstdint>

namespace world {
class GameObject;
class Unit;
class Building;
}  // namespace world

namespace ui {

struct ProductionList;
struct SpellBookRecord;
struct SaveHeader;

// The routines an ability key, an ability button or a building power runs.
enum class AbilityRoutine : uint8_t {
    castSpell01, castSpell03, castSpell04, castSpell06, castSpell14, castSpell15, castSpell18,
    castSpell19, castSpell22, castSpell26, castSpell31, castSpell32, castSpell36, castSpell41,
    castSpell45, castSpell47, castSpell48, castSpell52, castSpell53, castSpell54, castSpell56,
    castSpell57, castSpell58, castSpell73, castSpell75, castSpell79, castSpell80, castSpell85,
    castSpell87, castSpell98, castSpell99, castSpell101, castSpell210, castSpell211,
    summonAABA, summonAKLX, summonAOSX, summonAHLX, summonAFMX, summonRaceUnits, summonAAGX,
    summonAABX, summonAGSP, summonAASX,
    inflictDiseaseAround, grantBonus24Effect, abilityEffectEZ32, abilityEffectEZ11,
    raiseUnitsFromCorpses, scatterEffectMissiles, depleteTargetStock,
    harvestCorpseResources, harvestDebrisResources,
};

class CardServices {
public:
    virtual ~CardServices() = default;

    // ---- the spell and ability routines
    // A routine run by `user` (on itself, or for a summon at its tile with -1) with a power.
    // The spells' routines run as they do in a cast, with the power as the level.
    virtual void runAbility(AbilityRoutine routine, world::GameObject* user, int power);
    // A summon at a tile.
    virtual void runSummon(AbilityRoutine routine, world::GameObject* user, int tileX, int tileY, int power);
    // The hero begins casting one of its spells (a spell hotkey): the casting front, without a
    // spell book.
    virtual void beginCast(world::Unit* hero, int spell, int mode);

    // ---- the control panel's command card
    // The press of an ability button while the card is in ability-button mode.
    virtual void pressAbilityButton(int /*position*/) {}
    // The repair window on a building of the local side, opened as the popup.
    virtual void openRepairWindow(world::Building& building);

    // ---- windows opened by keys and buttons alike
    // The spell book window on a record (the popup; an open one is kept).
    virtual void openSpellBookWindow(const SpellBookRecord& record);
    // The building window on a production list: mode 0 a building's, 1 a unit's options.
    virtual void openBuildingWindowOn(const ProductionList& list, int mode);

    // ---- keys (game_keys)
    // The hero's stored charges of a side: the boost and the heal (the refusal voice without one).
    virtual void useStoredHeroBoost(int /*side*/) {}
    virtual void useStoredHeroHeal(int /*side*/) {}
    // Whether the side's quest record is set (the hero sheet then shows it).
    virtual bool sideQuestRecord(int side) const;
    // The saving of the game: whether the running game forbids it (its save lock), and the save
    // itself (true when it was written).
    virtual bool savingForbidden() const;
    virtual bool saveGame();
    // The header of the current hero's saved game (false when it cannot be read), and its load
    // from within a running game.
    virtual bool readSaveHeader(SaveHeader& header);
    virtual void loadSavedGame();
    // The behaviour profile of the selection (Ctrl+F): the local side's selected units take it, its
    // selected buildings give it to their new units; a profile that waits for a target starts
    // the target pick.
    virtual void setSelectionProfile(int profile);
    // Windows opened as the popup by the keys (an open one is kept): the inventory, the quest
    // window in a mode on the side's quest record, the saved game window (mode 1 loads), the game menu,
    // the options, the tribute and the network status.
    virtual void openInventoryWindow();
    virtual void openHeroSheetWindow(int mode);
    virtual void openSaveWindow(int mode);
    virtual void openGameMenuWindow();
    virtual void openOptionsWindow();
    virtual void openTributeWindow();
    virtual void openNetworkStatusWindow();
    // The settings written and applied once the options window closes (with musicCheck, a
    // changed soundtrack is read again); the default reaches the front end's options.
    virtual void applyOptions(bool musicCheck);

    // ---- control panel input (control_panel_input)
    // The level-up window on the local hero: variant 0 spends attribute points, 1 skill points
    // (the default opens it as the popup).
    virtual void openLevelUpWindow(int variant);
    // The quest window on the local player's quest record.
    virtual void openQuestWindow();

    // ---- unit card (unit_card_actions)
    // The game's all-spells switch: every hero's spell book shows every spell.
    virtual bool allSpellsOn() { return false; }

    // ---- building card (building_card_actions)
    // The object information window on an object, opened as the popup.
    virtual void openObjectInfoWindow(world::GameObject* /*object*/) {}
    // The exchange window with its title (a game text) and its rate in percent, as the popup.
    virtual void openExchangeWindow(int titleText, int rate);
    // The target tests of the building powers: hostile living units within 14 tiles of the
    // building (those with the missile volley's type flag, or any); the ability AI's area count.
    virtual bool abilityTargetsNear(const world::Building& building);
    virtual bool abilityTargetsNearAny(const world::Building& building);
};

// The installed services (defaults that do nothing when none is installed); null restores them.
CardServices& cardServices();
void setCardServices(CardServices* services);

}  // namespace ui
