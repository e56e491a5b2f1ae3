#pragma once
// A unit: the game object of kind 0, every soldier, creature and hero on the map. It carries its
// statistics block, its order queue and the action it is carrying out (`current`), its
// regeneration, mana, poison and disease timers, and the strike it is about to land.
//
// Who calls what:
// - The object pool spawns units (`init`); the creation command then calls `initStats` with the
//   block from `initUnitStats` (unit_stats.h). The pool calls `release`.
// - The per-side tick calls `tick` once a second; the registry's selection calls the selection
//   operations; the figure map calls `runPendingWaits` twice per figure update, and between the
//   two the aura pass (aura_pass.h), which runs the aura and inspiration countdowns.
// - The army figure attaches itself with `attachFigure` (see unit_figure.h), calls `stepOrders`
//   with its animation state when a step or an action has played out, and `engage` when a blow
//   lands. The unit drives the figure through the UnitFigure calls and sends its steps as game
//   commands (310 move step, 311 attack step, 261 tile action step; unit_commands.h).
// - Player input, group orders, the computer player and spells give orders through
//   `orderMoveTo`, `orderTarget`, `orderPatrol`, `orderCast`, `orderVisitSite`, `orderTrade`.
// Everything the unit needs from outside the world (time, dice, timed effects, hero values,
// paths, commands) comes through UnitServices (unit_services.h).
#include <cstdint>
#include <string_view>

#include "world/game_object.h"
#include "world/net_step.h"
#include "world/path_mover.h"
#include "world/record_list.h"
#include "world/spell_target.h"
#include "world/timed_effects.h"
#include "world/unit_stats.h"

namespace rules {
struct ArmyType;
struct Combatant;
struct DefenceTable;
}

namespace world {

class PathFinder;
class UnitFigure;

// Order types.
enum OrderType : int16_t {
    kOrderNone = 0,
    kOrderWait = 1,
    kOrderHold = 2,
    kOrderPatrol = 3,
    kOrderMove = 4,
    kOrderBuild = 5,
    kOrderStrike = 6,
    kOrderConvert = 7,
    kOrderReserved = 8,
    kOrderCast = 9,
    kOrderMerge = 10,
    kOrderVisit = 11,
    kOrderConvertAfter = 12,
    kOrderService = 13,
    kOrderGarrison = 14,
    kOrderPickUp = 15,
    kOrderApproach = 16,
    kOrderUnload = 17,
    kOrderRepair = 18,
    kOrderTrade = 19,
};

// Placement of a new order in the queue.
enum OrderPlacement : int { kPlaceReplace = 0, kPlaceFront = 1, kPlaceAppend = 2 };

constexpr int kMaxUnitLevel = 19;
constexpr int kRetinueSlots = 8;  // a hero's retinue units

class Unit : public GameObject, public PathMover {
public:
    explicit Unit(WorldState& world) : GameObject(world) {}

    // The unit is its path finder's mover.
    GameObject& object() override { return *this; }
    const rules::ArmyType* type() const override { return armyType(); }
    PackedTile currentTile() const override { return packTile(tileX(), tileY()); }
    int attackRange() const override { return stats.range; }
    bool isCreatureType() const override { return isCreature(); }
    // The path finder's movement sound requests go to the figure.
    void requestObjectSound(int event, int value) override;
    bool computerControlled() const override;
    bool blocksFor(int side) const override;

    // Id -1 takes the side's next free id, -2 makes an unregistered unit (id -1), any other id
    // must lie in 0-13999. False when no id can be had; the unit is then not in play.
    bool init(int16_t side, Figure* figure, int32_t id);
    // The rest of the initialisation, after the pool's spawn ran `init`: the statistics block, the
    // retinue flag and slot (a slot outside 0-7 is none, -1), the type found by the figure's code
    // and what follows from it.
    void initStats(const UnitStats& stats, uint8_t retinueFlag, int16_t retinueSlot);
    void release() override;
    // The figure attaches itself; it is given the sight radius of the unit's sight class.
    void attachFigure(UnitFigure* body);
    UnitFigure* unitFigure() const { return body_; }

    // Selection.
    bool selectAlone(bool withSound) override;
    bool toggleSelect(bool withSound) override;
    bool selectInRect(int x0, int y0, int x1, int y1) override;
    bool deselect() override;
    bool moveTo(int x, int y, int flag) override;

    // Per-second tick.
    bool tick(int32_t now) override;
    // The unit's part of its side's income: a few unit types yield a resource.
    void income(int32_t* yield, int32_t* limits, bool apply, int multiplier, const uint8_t* fullFlags) override;

    // Into a building or carrier and out again: the footprint and the figure's attached visuals
    // go and come with the unit; coming out at (-1, -1) stays on the current tile.
    void comeOut(int x, int y) override;
    void goInside() override;

    // Footprint in the movement grid.
    void markFootprint(int flag) override;
    void clearUnitFootprint();

    // Hit points.
    int16_t hitPoints() const override { return stats.hitPoints; }
    void setHitPoints(int16_t hp) override { stats.hitPoints = hp < 0 ? int16_t{0} : hp; }
    // A blow or an effect sets the hit points on the host: the value is stored and sent to every
    // machine (312); a life saved by a kind-62 effect is reported (504).
    void setHitPoints(int16_t hp, GameObject* attacker, int flag) override;
    // Every machine reacts to a hit-point change the host sent; at 0 the unit dies.
    void takeDamage(GameObject* attacker, int damage);
    // Sends the healed value (at most the maximum) to every machine (506); nothing at full health.
    void healUnit(int amount);
    // Sets the hit points directly (at most the maximum) and shows the change over the unit.
    void setHitPointsShown(int value);
    // Death, once per unit: killer null for none, killerSide -1 for none.
    void unitDies(GameObject* killer, int killerSide);
    // A hero's (or a unit carrying the fallen-hero effect's) fall, told to every machine (408).
    void heroFallen();
    // Fire damage to the two rings of tiles around the unit, on the host.
    void deathExplosion(int damage, bool noVisual, bool hitOwnSide);
    // The hit particles alone, for machines that play a blow the host decided.
    void bloodBurst(int damage);
    // The blow the unit lands next: its target, the target's hit points after it, and its landing.
    void setPendingBlow(GameObject* target);
    void setPendingHitPoints(int16_t value) { newHitPoints = value; }
    void applyPendingBlow();
    // The critical effect of a blow that brought the target to `landed` hit points.
    void sendCriticals(Unit& target, int crit, int value, int landed);
    int16_t maxHitPoints(int mode) const override;
    bool alliedWith(int side) const override;
    bool isDead() const { return lifeState == kLifeDead; }

    // Strikes.
    bool engage(GameObject* target) override;
    bool hit(GameObject* target, int damage, int critKind, int value) override;
    // The strike of the current step when the figure's attack reaches its blow: kind 2 a normal
    // shot, 7 a special shot.
    void shoot(int kind) override;

    // Mana.
    bool hasMana(int n) const;
    void spendMana(int n);
    void setMana(int n);
    int manaBar() const;

    // Regeneration: ms per point (0: none) and the per-second steps.
    int32_t lifeRegenInterval() const;
    int32_t manaRegenInterval() const;
    void lifeRegenStep(int32_t now);
    void manaRegenStep(int32_t now);

    void setPoisoned(bool on);
    void setDiseased(bool on);
    bool canBePoisoned() const;
    bool canBeDiseased() const;

    // Leaving play: killed (with or without recording the retinue death) or given up by its side.
    void killObject(bool recordDeath);
    void leaveSide() override;

    // Derived values (mode 0 the bare stats value, 1 with all modifiers, 2 above the type's).
    int combatValue(int mode) const;
    int moveSpeed(int mode) const;
    int stepSpeed() const;
    int attackRate() const;
    int spellPower() const;
    void attackRecord(int16_t* out, int mode) const override;
    void armourRecord(int16_t* out, int mode) const override;
    void defenceTable(rules::DefenceTable& table, int mode) const override;
    int resistanceValue(int mode) const;
    int deathblowChance() const;
    int experienceAbsorb() const;
    int vampirism() const;
    int manaOnKill() const;
    bool arrowProof() const;
    int carryCapacity() const;
    int carrierKind() const;
    int heroHaste() const;
    int heroDiscount() const;
    bool hasGainedRange() const;
    int sightRange() const;
    int16_t sight(int extra) const override;
    int64_t spellDuration(int durationKind, int n) const override;
    // The unit as the combat rule sees it at the moment of a blow.
    void fillCombatant(rules::Combatant& out) const;
    int heroHasteHalf() const { return heroHaste() / 2; }  // army places a living hero adds
    // The side's hero record's level in a spell school 0-15 for a hero, 10 for other units.
    int sideHeroTableValue(int school) const;
    bool isHero() const { return stats.hero != 0; }
    bool isSummoned() const { return summoned != 0; }
    bool isIllusion() const { return illusion != 0; }
    bool isCreature() const;
    const rules::ArmyType* armyType() const;
    int16_t tileX() const;
    int16_t tileY() const;

    // Orders.
    bool orderMoveTo(int x, int y, int groupSpeed, int interruptMode, bool urgent, int placement, bool remember = false,
                     int rememberX = -1, int rememberY = -1);
    bool orderTarget(GameObject* target, int groupSpeed, int interruptMode, bool urgent, int placement,
                     bool remember = false, int rememberX = -1, int rememberY = -1);
    // n legs of a patrol through the points (x, y pairs); the queue is replaced.
    bool orderPatrol(const int16_t* points, int n);
    // Conversion of the enemy and neutral buildings around the unit: mode 0 replaces the queue,
    // 1 appends a conversion for afterwards, 2 puts it in front.
    bool startUnitConversion(int mode);
    // A cast of a spell at a level (0 or below: the cast failed) at a target (`queueCastOrder`):
    // false for a unit inside a building or transport; a cast of the spell already under way
    // stands. The local player's unit speaks its cast line; a busy unit's action ends and its
    // order waits behind the cast. When the figure's special action strikes, the spell is carried
    // out (`shoot`).
    bool orderCast(int32_t spell, int32_t level, const SpellTarget& target);
    bool orderVisitSite(GameObject* target, int placement);
    bool orderTrade(GameObject* target, int placement);
    bool runOrders();
    bool stepOrders(int figureState);
    // Network steps: slot 0 the step playing, 1 the step waiting behind it.
    void setNetStep(int slot, const PendingNetStep& step);
    bool isOrderDone(const Order& order);
    bool startOrder();
    bool continueOrder();
    bool executeUnitAction();
    void finishOrder(Order& order);
    void waitSteps(int n);
    // Ends a running timed action (a conversion, order types 7 and 12) without its effect; false
    // when none runs at the head of the queue.
    bool clearTimedAction();
    // The remembered automatic target is forgotten.
    void forgetAutoTarget();
    // Every order ends and the queue is emptied; the unit stands idle and forgets its automatic
    // target.
    void dropOrders();

    // Builders offer the buildings of their side's construction lists (build_options.h).
    int16_t buildOptions(int flags, BuildOption* list, bool send) override;
    // Sounds: the movement sound kind of the type (0 for heroes); the attack sound's class and its
    // variant against the remembered target (5 for a finished building, 3 for one still showing
    // its construction, the struck sound of a unit's type).
    int16_t unitSoundKind() const;
    int attackSoundIndex() const;
    int attackSoundKind() const;
    // The type's display name; heroes answer one fixed text.
    std::string_view unitName() const;
    // Group formation kind and facing, as the group orders set them.
    void setFormation(int formationKind) { formation = static_cast<uint8_t>(formationKind); }
    void setFacing(int direction) { facing = static_cast<uint8_t>(direction); }

    UnitStats stats;
    int16_t typeIndex = 0;
    RecordList orders;
    Order current;  // the action being carried out; `current.type` is the action state
    uint8_t formation = 1;
    uint8_t facing = 0;
    int32_t partnerIds[4] = {};
    uint8_t merged = 0;
    int16_t profile = 0;
    // The behaviour profile's state: the type of the last action carried out (-1 none), the
    // patrol's corner 0-3, whether the unit waits for a target to be picked, the picked target's
    // id and the last target of an action (-1 none).
    int16_t lastAction = -1;
    int16_t patrolCorner = 0;
    uint8_t waitingForTarget = 0;
    int32_t pickedTargetId = -1;
    int32_t lastTargetId = -1;
    PathFinder* path = nullptr;  // not owned: the head order's path
    GameObject* attackTarget = nullptr;
    GameObject* engageTarget = nullptr;
    int16_t damagePending = 0;
    uint8_t critKind = 0;
    uint8_t critValue = 0;
    uint8_t strikePending = 0;
    int16_t newHitPoints = 0;
    int32_t lifeRegenAt = 0;
    int32_t manaRegenAt = 0;
    uint8_t conversionActive = 0;
    int16_t conversionRadius = 0;
    int32_t conversionStart = 0;
    int32_t conversionEnd = 0;
    uint8_t castState = 0;
    uint8_t castStarting = 0;
    int32_t castSpell = 0;
    int32_t castValue = 0;  // the cast's level
    SpellTarget castTarget;
    uint8_t poisoned = 0;
    int32_t poisonEnd = 0;
    uint8_t diseased = 0;
    int32_t diseaseEnd = 0;
    int16_t diseaseSeverity = 0;
    uint8_t poisonImmune = 0;
    uint8_t diseaseImmune = 0;
    uint8_t autoTargetSide = 255;
    int32_t autoTargetId = -1;
    uint8_t autoTargetFound = 0;
    uint8_t autoTargetFlag = 0;
    uint8_t returned = 0;
    uint32_t armyFlags = 0;
    uint32_t kindFlags = 0;
    uint8_t spellHeld = 0;
    int32_t spellHolderId = 0;
    uint8_t garrisoned = 0;
    uint8_t auraSource = 0;
    uint8_t visited = 0;
    uint8_t traded = 0;
    // A unit of a hero's retinue: the flag, and the retinue slot it came from (0-7; -1 for none,
    // as for the recruits bought with the retinue).
    uint8_t retinueFlag = 0;
    int16_t retinueSlot = -1;
    uint8_t concealed = 0;
    uint8_t summoned = 0;
    uint8_t illusion = 0;  // an illusion copy (created under the illusion name)
    int32_t lifetimeEnd = 0;
    int16_t mana = 0;
    int16_t maxMana = 0;
    int16_t importance = 0;
    // Aura state (the aura pass): the countdown that ends `stats.condition`, the inspiration with
    // its level and countdown (0 while a hero stands near), and the disease counter.
    uint8_t auraTimer = 0;
    uint8_t inspired = 0;
    uint8_t inspireLevel = 0;
    int16_t inspireTimer = 0;
    int16_t diseaseCounter = 0;
    // The condition block that the condition state command carries: byte 1 the fear value,
    // byte 2 the diseased state, byte 8 the poisoned state.
    uint8_t conditionBlock[16] = {};
    int16_t homeX = -1;
    int16_t homeY = -1;
    int16_t rangeValue = 8;
    // Values the unit conditions and timed states set (armour penalty, shield and magic bonus
    // bytes with their flags, the fixed-attack flag) and the creature a herder carries.
    int16_t armourPenalty = 0;
    uint8_t shieldActive = 0;
    uint8_t shieldBonus = 0;
    uint8_t magicActive = 0;
    uint8_t magicBonus = 0;
    uint8_t fixedAttack = 0;
    rules::TypeCode carriedCreature = 0;
    int16_t size = 1;  // selection size value of the unit's statistics (1, 2 or 4)
    // The switchable timed state (shown with the effect "EZ38"): whether the unit can take it and
    // whether it is on. The ability request (read and cleared by the computer player) and the
    // pending timed-state mark are set together by `requestTimedStateOnAttack`.
    uint8_t timedStateAble = 0;
    uint8_t timedStateOn = 0;
    uint8_t abilityRequest = 0;
    uint8_t timedStatePending = 0;
    // A carrier's load: the ids of the units aboard, and whether this unit is aboard one.
    int32_t carriedIds[8] = {};
    uint8_t carriedCount = 0;
    uint8_t embarked = 0;
    // The fear effect on the behaviour profile: whether it runs, its level 0-2 and value, the
    // profile it replaced, its step period, next step and end (game time).
    uint8_t profileEffectActive = 0;
    uint8_t profileEffectLevel = 0;
    uint8_t profileEffectValue = 0;
    int16_t savedProfile = 0;
    int32_t profileEffectPeriod = 0;
    int32_t profileEffectNextStep = 0;
    int32_t profileEffectEnd = 0;
    // When the timed state switched on by `setRage` ends (game time).
    int32_t rageEnd = 0;
    // Whether the unit's current network step is playing.
    uint8_t stepRunning = 0;
    // Whether the unit converts enemy buildings (the type's ability).
    uint8_t converting = 0;
    // The recently-hit byte, the target of the pending blow, and the time of the last mana gained
    // by a kill.
    uint8_t recentlyHit = 0;
    GameObject* blowTarget = nullptr;
    int32_t manaOnKillAt = 0;
    // Whether `unitDies` has run for the unit (it runs once, however it is reached).
    uint8_t died = 0;
    // The value of the magic bonus state and of the hidden state.
    int32_t magicValue = 0;
    int32_t hiddenValue = 0;
    // While not 0, the game time at which the hero's spell casting rests no more, and when the
    // rest began; the figure draws its progress, the per-second tick ends it.
    int32_t castCooldownEnd = 0;
    int32_t castCooldownStart = 0;

    // On the host, a computer player's unit that can take its timed state while it is off asks
    // for it when it starts an attack and its side holds "PDRU".
    void requestTimedStateOnAttack();

    // The unit's timed effects (timed_effects.h): empty at creation, cleared at death and when the
    // unit leaves play.
    TimedEffectList timedEffects;

    // Saved record: "SDAA", the timed effects, the order queue (unit_record.h).
    bool save(platform::ByteWriter& out) const override;
    // The step playing and the one behind it, on machines that do not control the unit.
    PendingNetStep pendingStep;
    PendingNetStep nextStep;
    // Sender's clock of the last hit-point value, step and condition state taken from the network;
    // 0 is none yet (as after loading), when the next one is taken whatever its stamp.
    uint32_t hpStamp = 0;
    uint32_t stepStamp = 0;
    uint32_t conditionStamp = 0;
    // The stamp of the last hit-point value this machine sent for the unit.
    uint32_t hpStampSent = 0;

private:
    // Order engine helpers.
    bool completeHead();
    void replanPatrolHead();
    bool failHead();
    bool startPathStep(Order& order, bool fresh);
    bool followTowards(Order& order, int noneWait, int ownWait, bool strikeBlocker, int blockedWait);
    bool startStrike(Order& order, bool starting);
    bool startNear(Order& order, int nearRange);
    void setActionTile(int16_t type, int x, int y, GameObject* target);
    void clearHeldSpell();
    void cancelSound();
    void endWaitAndStep();
    void abandonAction(bool quiet);
    bool placeOrder(const Order& order, int placement, bool urgent, bool sameMoveRule);
    bool playNextNetStep();

    UnitFigure* body_ = nullptr;
};

// Advances the waits of every unit of the world: a unit whose count reaches 0 steps its orders.
// The figure map calls this twice in every figure update.
void runPendingWaits(WorldState& world);

// The selection-size value of a unit (1, 2 or 4) for the registry.
inline int16_t unitSelectionSize(const Unit& unit) { return unit.size; }

}  // namespace world
