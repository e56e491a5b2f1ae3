#pragma once
// What buildings ask of the rest of the program: the game clock and dice, who is host and who
// plays which side, the game commands they send, the statistics, quests, announcer, minimap,
// control panel, effects and the preferences they read. One replaceable service object answers;
// tests install their own with `setBuildingServices`.
//
// Interim: the default answers a local one-player game on the host: the game clock and dice of
// the unit services, commands executed at once where a handler exists here, the control panel's
// notices, selection page and minimap alert through the play services, the statistics and the
// home position of the campaign's counters, and no announcer, quests, shop window or effects.
// Lairs, shops and conversion marker groups go to the current world's lists.
#include <cstdint>

#include "rules/type_code.h"

namespace world {

class Building;
class GameObject;
class Unit;
struct ProductionOption;

// Game commands a building sends.
enum BuildingCommand : uint16_t {
    kCmdCreateUnit = 250,
    kCmdResearchDone = 251,
    kCmdUpgradeBuilding = 252,
    kCmdConvertAround = 260,
    kCmdConstructionLeave = 272,
    kCmdConstructionComplete = 273,
    kCmdAttackStep = 311,
    kCmdHitPoints = 312,
    kCmdIdSlotState = 322,
    kCmdSideChange = 323,
    kCmdEjectGarrison = 523,
    kCmdResourceStock = 531,
    kCmdConversionWarning = 541,
    kCmdBuildingDestroyed = 600,
};

class BuildingServices {
public:
    virtual ~BuildingServices() = default;

    // Time, dice and the session.
    virtual int32_t now();
    virtual int roll(int count, int sides);          // shared game dice
    virtual int localRoll(int count, int sides);     // this machine's own generator
    virtual uint32_t stampClock();                   // the sender's clock for hit-point stamps
    virtual bool isHost();
    virtual bool multiplayer();                      // at least two players in the session
    virtual int localSide();
    virtual bool controlsSide(int side);
    virtual bool isComputerSide(int side);
    virtual int difficulty(int side);
    virtual int race(int side);
    virtual int gameMode();                          // 2 campaign, tutorial as the game names it
    virtual bool tutorial();
    virtual int gameType();
    virtual bool loadingSave();
    virtual bool allied(int side, int otherSide);
    virtual bool playMode();                         // a game is played (not the editor)

    // Game commands: to all players (executed locally too), or to the host alone.
    virtual void sendCommand(uint16_t code, const uint8_t* payload, uint32_t length, bool guaranteed);
    virtual void sendCommandToHost(uint16_t code, const uint8_t* payload, uint32_t length);
    // The hit points of a building under construction told to every machine.
    virtual void sendConstructionHitPoints(int32_t id);

    // Preferences: blood, effects, ambient animation, the effects volume.
    virtual bool bloodOn();
    virtual bool effectsOn();
    virtual bool ambientAnimationOn();

    // The side's state: resources, research, hero, army.
    virtual int resource(int side, int resource);
    virtual void addResources(int side, const int16_t amounts[4]);
    virtual void spendResources(int side, const int16_t amounts[4]);
    virtual bool holdsResearch(int side, rules::TypeCode code);
    virtual bool heroAlive(int side);
    virtual int heroSkillTotal(int side, int skill);          // slot level plus items
    virtual int heroEffectStrength(int side, int kind);       // strongest timed effect on the hero
    virtual void gainExperience(GameObject& unit, int amount);
    virtual void gainHeroExperience(int side, int amount, const GameObject* except);
    virtual void refreshArmyLimit(int side);
    virtual int armyRoom(int side);                           // army limit minus army size
    virtual bool hasArmyRoom(int side, int size);
    virtual void reserveArmy(int side, int size);
    virtual bool heroInPlay(int side);
    virtual bool typeAvailable(int side, rules::TypeCode code);
    virtual void enableType(int side, rules::TypeCode code);
    virtual void disableType(int side, rules::TypeCode code);

    // Statistics, quests, the computer player.
    virtual void countBuildingStatistic(int typeRow, int event, int side, int otherSide, bool producesResources);
    virtual void countQuestProgress(int event, int side, const Building& building);
    virtual void noteDamageFromSide(int attackerSide, int victimSide, int damage);
    virtual void incrementSpecialCount(rules::TypeCode code);   // "BPSP" buildings of the game
    virtual void decrementSpecialCount(rules::TypeCode code);

    // Lairs and shops: the current world's activity and stock lists.
    virtual void lairAttacked(int32_t id);
    virtual void lairDestroyed(int32_t id);
    virtual void shopAttacked(int32_t id, int attackerSide);
    virtual void shopClosed(int32_t id);
    // The shop window (popup kind 20) and the popup that is open (-1: none). Default: the game
    // view's popup slot; the window opens for the local side's unit only.
    virtual int openPopupKind();
    virtual void closePopup();
    virtual void openShopWindow(Unit& unit, Building& shop);
    virtual void rebuildCommandCard();

    // The registry's id slots: the id of a destroyed building is dead from a game time on, and
    // every machine is told so (322, with the killer's id or -1).
    virtual void markIdGone(int32_t id, int32_t now);
    virtual void sendIdSlotState(int32_t id, int32_t killerId);

    // The screens: control panel, selection panel values, messages, announcer, minimap, view.
    virtual void notifyPanel(int kind, int side, int32_t id);
    virtual void setPanelValues();
    virtual void showMessage(int textNumber, char kind);
    virtual void announce(int event, int x, int y);
    // The minimap flashes at a tile; with `record` the tile becomes the last alert position (the
    // jump-to-event key's), which `nearLastAlert` compares with (within 20 tiles on both axes).
    virtual void flashMinimapAt(int x, int y, bool record);
    virtual bool nearLastAlert(int x, int y);
    // The side's home tile: its start tile, later the tile of its highest-ranked main building.
    // False while none is known (the game statistics keep it).
    virtual bool homePosition(int side, int& x, int& y);
    // Whether a tile lies inside the view widened by `margin` tiles on each side.
    virtual bool tileInView(int x, int y, int margin);
    virtual void closeInventoryPopup();

    // Sounds and effects.
    virtual void playBankSound(int sound, int volume);
    virtual void playSoundFile(const char* name, int x, int y);
    virtual void objectSound(const GameObject& object, int sound, int kind);
    virtual void particleBurst(const Building& building, int particles, int colour, int tileX, int tileY);
    virtual void spawnEffect(rules::TypeCode code, int x, int y);
    virtual void removalEffect(Building& building);
    // Units of a code asked of the host for a side at a tile, with an effect placed there (250).
    virtual void requestUnits(int side, rules::TypeCode code, int count, int x, int y, rules::TypeCode effect);

    // Conversion marker groups of the local player (the owner's world keeps them).
    virtual void addMarkerGroup(const Building& owner, const int32_t* ids, const int16_t* sides, int count,
                                int x, int y, int radius);

    // Units a building finds or frees.
    virtual bool findFreeTileNear(int x, int y, int& outX, int& outY);
    virtual int findConvertibleBuildings(int side, int x, int y, int radius, int32_t* ids, int max);
    virtual void convertBuildingsAround(int side, int x, int y, int radius);
    virtual GameObject* findTowerTarget(Building& building, int x0, int y0, int x1, int y1);
    virtual void dropDistantReferences(GameObject& object);

    // Production: the nine options of the building's production row for a side (the command
    // card's; the default prices the row from the game data), and the new-unit experience of the
    // side's bonus record (none: the game setup keeps no bonus records yet).
    virtual void productionOptions(const Building& building, int side, ProductionOption* options);
    virtual int newUnitExperience(int side);

private:
    bool alerted_ = false;
    int alertX_ = 0;
    int alertY_ = 0;
};

BuildingServices& buildingServices();
// Installs a replacement (null restores the default); the caller keeps ownership.
void setBuildingServices(BuildingServices* services);

}  // namespace world
