#pragma once
// What units ask of the rest of the program: the game clock and dice, who controls a side, timed
// effects and hero values, the paths their orders follow, the game commands they send and the
// control panel they tell of changes. One replaceable service object answers; tests install
// their own with `setUnitServices`.
#include <cstdint>
#include <optional>

#include "rules/type_code.h"
#include "world/movement_grid.h"
#include "world/spell_target.h"

namespace world {

class GameObject;
class PathFinder;
class Unit;

class UnitServices {
public:
    virtual ~UnitServices() = default;

    // Game time in milliseconds.
    virtual int32_t now();
    // Count dice of `sides` sides from the shared game dice.
    virtual int roll(int count, int sides);
    // The same from this machine's own generator: for choices made on one machine only (the
    // machine giving an order, or the host) whose result other machines learn from a command.
    virtual int localRoll(int count, int sides);
    // Whether this machine runs the unit's orders and path finding.
    virtual bool controlsUnit(const Unit& unit);
    virtual bool isComputerSide(int side);
    virtual int localSide();
    // Strength of the strongest timed effect of a bonus kind on the object; 0 when none.
    virtual int strongestEffect(const GameObject& object, int kind);
    // The side's bonus sum of a kind (its hero's items and effects).
    virtual int bonusSum(int side, int kind);
    // The side's hero attribute bonus of a kind (mode 1).
    virtual int heroAttributeBonus(int side, int kind);
    // The side's hero's scaled skill value (0 without a living hero).
    virtual int heroSkill(int side, int code);
    // The sight value of the side's hero record.
    virtual int heroSight(int side);
    virtual bool sideOwnsBuilding(int side, rules::TypeCode code);
    // Any side in play holds the research.
    virtual bool anySideHolds(rules::TypeCode code);
    // A hero's mana lives in its side's hero record.
    virtual int heroMana(int side);
    virtual int heroMaxMana(int side);
    virtual void setHeroMana(int side, int mana);
    // The unit's answer to a condition kind (5 poison, 6 disease, 1-4 the hostile auras): bit 0
    // immune, bit 1 resists better (+5), bit 2 worse (-5), bit 3 without resistance.
    virtual int conditionResistance(const Unit& unit, int kind);
    // Timed effects advance to the game time; the unit's retinue death is recorded.
    virtual void expireTimedEffects(Unit& unit, int32_t now);
    // Every timed effect on the unit ends (the unit leaves play).
    virtual void removeTimedEffects(Unit& unit);
    // A retinue unit of the local side fell: its slot of the current hero's retinue records the
    // fall and its killer (null for none).
    virtual void recordRetinueFall(Unit& unit, const GameObject* killer);
    // The hero class of the side's hero record.
    virtual int heroClass(int side);
    // The game's message window is open (regeneration of some units pauses).
    virtual bool messageWindowOpen();
    virtual bool manaOption();
    virtual bool footStepsOn();
    // Conversion: whether the unit converts, with its time in seconds and radius in tiles; up to
    // `max` convertible enemy or neutral buildings within a radius of a tile (their ids); the
    // conversion of the buildings around a tile when a conversion ends.
    virtual bool conversionParams(const Unit& unit, int& seconds, int& radius);
    virtual int findConvertibleBuildings(int side, int x, int y, int radius, int32_t* ids, int max);
    virtual void convertBuildingsAround(int side, int x, int y, int radius);
    // The same for the resource producers among them alone.
    virtual void convertProducersAround(int side, int x, int y, int radius);
    // A game text in the local player's message line.
    virtual void showMessage(int textNumber);
    // A timed effect of a bonus kind and strength on the unit, ending at a game time.
    virtual void addTimedEffect(Unit& unit, int kind, int strength, int32_t end);
    // The same with a looping visual attached to the unit's figure that ends with the effect.
    virtual void addTimedEffectWithVisual(Unit& unit, int kind, int strength, int32_t end, const char* visual);
    // The unit's behaviour profile changes (with the picked target a waiting profile takes, -1
    // none).
    virtual void setUnitProfile(Unit& unit, int profile, int32_t target = -1);
    // Marks on the unit's figure: an effect played at the unit, or attached to the figure until it
    // is removed; a ground light of a radius in tiles; a sound at the unit's tile when it lies in
    // the view.
    virtual void showUnitEffect(Unit& unit, const char* effect, bool attach);
    virtual void removeUnitEffect(Unit& unit, const char* effect);
    virtual void unitGroundLight(Unit& unit, int radius);
    virtual void unitSound(Unit& unit, const char* file);
    virtual void setHeroMaxMana(int side, int maxMana);

    // A game command to all players, executed locally too.
    virtual void sendCommand(uint16_t code, const uint8_t* payload, uint32_t length, bool guaranteed);
    // Whether the sender of a received command may act for the side.
    virtual bool senderControlsSide(int32_t sender, int side);
    // A request to the host alone (guaranteed, executed locally too).
    virtual void sendCommandToHost(uint16_t code, const uint8_t* payload, uint32_t length);
    // Whether a received command may act on the id: true only when it is alive here; otherwise
    // the id repair with the host starts.
    virtual bool checkUnitSync(int32_t id);
    // The selection changed: the selection panel shows `mode` (0 nothing, 3 one unit, 4 several).
    virtual void setSelectionPanel(int mode);
    // A sound file played for the local player at the effects volume, and an announcement alone.
    virtual void playSoundFile(const char* file);
    virtual void announceEvent(int event);
    // A spell's base mana cost from the spell table (0 for a number outside it).
    virtual int spellBaseManaCost(int spell);
    // The control panel is told that the unit changed.
    virtual void notifyPanel(const Unit& unit);

    // Paths. `planPath` makes a path object (program heap, freed with world::freePath) for the
    // unit from one tile to another, searched at once; null when no path exists or memory runs
    // out. `nextPathTile`: nullopt when the move is over, kNoTile when `blocker` is in the way,
    // the unit's own tile to wait.
    virtual PathFinder* planPath(Unit& unit, int fromX, int fromY, int toX, int toY, GameObject* target);
    virtual std::optional<PackedTile> nextPathTile(Unit& unit, PathFinder& path, GameObject*& blocker);
    virtual void retargetPath(PathFinder& path, int x, int y);
    // Chebyshev distance from the unit to the nearest occupied cell of the target's footprint;
    // 1000 when no cell is found.
    virtual int targetDistance(const Unit& unit, const GameObject& target);
    virtual int16_t objectTileX(const GameObject& object);
    virtual int16_t objectTileY(const GameObject& object);

    // What the target search asks of the game: whether a game runs (the game screen plays), the
    // game mode and the game options' type, the alliance table, the local player's fog and
    // sight, a tower's held target, the mark that ends the local player's attacks on a building,
    // whether the side's hero record makes its hero heal on creatures, and the flight level.
    // A tower's held target is the building's own; until the game options carry them, no building
    // carries the mark, no hero heals on creatures and the flight level is 2 (flight on).
    virtual bool gameRunning();
    virtual int gameMode();
    virtual int gameType();
    virtual bool allied(int side, int otherSide);
    virtual bool fogOfWarOn();
    virtual bool visibleToLocalPlayer(int x, int y);
    virtual GameObject* heldTowerTarget(const GameObject& building);
    virtual bool attacksEnded(const GameObject& building);
    virtual bool heroHealsOnCreatures(int side);
    virtual int flightLevel();

    // Damage, healing and death. The sender's millisecond clock that stamps hit-point commands;
    // the game's blood option; the local invulnerability flag; a particle burst on the unit's
    // figure; a computer side's grudge; a unit's reaction to an attacker (its behaviour profile
    // and its own answer); whether a tile lies inside the view (optionally without its left edge)
    // and an announcement with its minimap flash.
    virtual uint32_t stampClock();
    virtual bool bloodOn();
    virtual bool localInvulnerable();
    virtual void particleBurst(const Unit& unit, int particles, int colour);
    virtual void noteDamageFromSide(int attackerSide, int victimSide, int damage);
    virtual void reactToAttack(Unit& unit, GameObject* attacker);
    virtual bool tileInView(int x, int y, bool leftEdgeCounts);
    virtual void announce(int event, int x, int y);
    // A critical effect of a blow travels to every machine as its own command (516, 526, 527,
    // 532, 542, 543, 544, 545), with the payload of the unit conditions; a piercing critical is
    // shown on this machine only.
    virtual void sendCriticalEffect(uint16_t code, Unit& target, int value, Unit& attacker);
    virtual void showPiercingCritical(Unit& target);
    // New units of a type for a side at a tile, with an effect for a time (0: none), created on
    // every machine (250); a sound played at a tile.
    virtual void spawnUnitsAt(rules::TypeCode code, int count, int side, int x, int y, rules::TypeCode effect,
                              int32_t effectMs);
    virtual void playSoundAt(const char* name, int x, int y);
    // An effect with its action and type asked of the host at a tile (503).
    virtual void requestTileEffect(rules::TypeCode effect, int action, rules::TypeCode code, int x, int y);
    // The signed change of hit points shown over the unit (game text 1181, style 1, 1000 ms).
    virtual void showHitPointChange(const Unit& unit, int change);
    // What a death changes outside the unit: its side's statistics, army limit and haste counter;
    // the kill credit with quests and statistics; the side's hero-died byte; the local hero's
    // panels and its archive entry; the id's death told to every machine (322, with the killer's
    // id or -1); the score and timers.
    virtual void countUnitLost(int side, int typeIndex);
    virtual void refreshArmyLimit(int side);
    virtual void changeHasteCounter(int side, int delta);
    virtual void creditKill(Unit& victim, GameObject* killer, int killerSide);
    virtual void markHeroDied(int side);
    virtual void closeHeroPanels();
    virtual void eraseLocalHero();
    virtual void sendIdSlotState(int32_t id, int32_t killerId);
    virtual void sendTimerState();
    // An effect with its action and strength asked of the host for the unit (503).
    virtual void requestUnitEffect(Unit& unit, rules::TypeCode effect, int action, int strength);
    // A spell is carried out (`executeSpell`): a spell id and level (0 or below: the cast failed)
    // for the caster at a target, paying its mana or not.
    virtual void executeSpell(Unit& caster, int spell, int level, const SpellTarget& target, bool payMana);
    // The hero's casting rests no more: game text 1211 over it with a particle burst above it.
    virtual void showCastReady(Unit& unit);
    // A line of the local player's hero (`playHeroVoice`): 0 its cast line, 1 short of mana.
    virtual void heroVoice(int which);
    // A side's stock of one of its four resources, and a payment from it.
    virtual int resourceStock(int side, int resource);
    virtual void spendResource(int side, int resource, int amount);
    // The latest end (game time) of the timed effects of a bonus kind on the unit; 0 when none.
    virtual int32_t timedEffectEnd(const Unit& unit, int kind);
    // The unit's figure is drawn with a flash palette until a game time.
    virtual void tintUnit(Unit& unit, int palette, int32_t end);
};

// The path search tables the default services plan with (the game's; none until it is made).
class PathContext;
PathContext* unitPathContext();
void setUnitPathContext(PathContext* context);

UnitServices& unitServices();
// Installs a replacement (null restores the default); the caller keeps ownership.
void setUnitServices(UnitServices* services);

}  // namespace world
