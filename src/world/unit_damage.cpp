// Damage, healing and death of units. The host decides every hit-point change and sends it to all
// machines (312 for a blow, 506 for healing, 504 for a life saved, 508 for a creature eaten); each
// machine reacts to the value it accepts, and at 0 the unit dies.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "platform/byte_io.h"
#include "platform/clock.h"
#include "rules/combat_rule.h"
#include "rules/effect_params.h"
#include "rules/type_code.h"
#include "world/experience.h"
#include "world/figures/figure.h"
#include "world/game_services.h"
#include "world/movement_grid.h"
#include "world/object_pool.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_figure.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace world {

using rules::makeTypeCode;

namespace {

// Carries a hit-point change from the blow to the grave. A pending blow or an explosion gives the
// target its new total through setHitPoints, which stores and sends it; takeDamage then reacts to
// the stored value and calls unitDies when none is left. Healing is sent without touching the
// local value. Blows, healing and eating draw their stamps from one counter in the unit, which
// keeps them in a single order. unitDies is guarded by the died flag, and it reads what it needs
// about the unit before it strips the effects and removes it from the grid and the registry.
constexpr uint16_t kHitPointsCode = 312;
constexpr uint16_t kHeroFallenCode = 408;
constexpr uint16_t kLifeSavedCode = 504;
constexpr uint16_t kHealCode = 506;
constexpr uint16_t kRestoreCode = 508;

// Effect kinds looked up with strongestEffect; a result above 0 means the unit has the effect.
constexpr int kSavedLifeEffect = 62;
constexpr int kFallenHeroEffect = 26;

constexpr int kAnnounceUnitAttacked = 1;
constexpr int kAnnounceHeroAttacked = 3;
constexpr int kAnnounceLocalHeroDied = 4;
constexpr int kAnnounceHeroHurt = 5;
constexpr int kAnnounceEnemyHeroDied = 6;
constexpr int kAnnounceAllyHeroDied = 25;

constexpr int32_t kManaOnKillPauseMs = 1000;
// Compared with a roll of 1 to 100, so it is a chance of 19 in 100.
constexpr int kCreatureSpawnChance = 19;
constexpr int kChangeAction = 26;
constexpr int32_t kSpawnEffectMs = 120000;
constexpr int kEatenHealing = 20;
constexpr int kEatenParticles = 12;
constexpr int kKeeperMana = 25;
constexpr int kKeeperExperience = 20;

struct Offset {
    int8_t dx, dy;
};
// The eight neighbours of the centre tile, which is itself in neither ring.
constexpr std::array<Offset, 8> kFirstRing = {{{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};
// The border of the 5 by 5 square without its four corners: 16 tiles less 4 leaves 12.
constexpr std::array<Offset, 12> kSecondRing = {
    {{-1, -2}, {0, -2}, {1, -2}, {2, -1}, {2, 0}, {2, 1}, {1, 2}, {0, 2}, {-1, 2}, {-2, 1}, {-2, 0}, {-2, -1}}};

// Where the effect missiles of a dying summoned unit land, from its tile, with each missile's
// maximum range.
struct ScatterPoint {
    int8_t dx, dy, range;
};
constexpr std::array<ScatterPoint, 10> kScatterPattern = {
    {{-5, 5, 0}, {-3, -11, 1}, {7, 4, 0}, {1, -4, 1}, {-6, 12, 2}, {11, -8, 1}, {1, -12, 0}, {-11, -4, 0}, {2, 8, 1}, {4, -3, 2}}};

// The effect missiles of a dying summoned unit, launched at the points of the pattern on the map.
void scatterEffectMissiles(Unit& unit, bool magic, int x, int y) {
    ObjectPool* pool = unit.world().objectPool();
    if (!pool) return;
    const rules::TypeCode code = makeTypeCode(magic ? "EMTM" : "EMTF");
    rules::TypeCode sprite = 0, impact = 0;
    bool trail = false;
    rules::ParticleParams params;
    rules::missileDisplayParams(code, sprite, trail, params, impact);
    const MovementGrid& grid = unit.world().grid();
    for (const ScatterPoint& p : kScatterPattern) {
        // Points off the map are dropped rather than moved, so a unit near an edge launches fewer
        // than ten missiles. At x = 4 the first point would fall on x = -1.
        if (!grid.inside(x + p.dx, y + p.dy)) continue;
        // The pool may hand back nothing; that point is then passed over and the rest still
        // launch.
        if (Missile* missile = pool->spawnMissileAtTile(sprite, nullptr, x + p.dx, y + p.dy, p.range, code, -1, true, x,
                                                         y, unit.side))
            missile->startFlight();
    }
}

constexpr uint32_t kHerdingSoundGapMs = 1000;
constexpr int kCowReach = 20;

// The played flag tells "never played" from "played at clock 0".
struct SoundGap {
    uint32_t last = 0;
    bool played = false;
};
// Shared by all units on this machine. Cows use the sheep clock too, so a cow and a sheep taken
// within a second give one herding sound.
SoundGap goblinSound, sheepSound;

// A herding sound at a tile, at most once a second of real time.
void playHerdingSound(UnitServices& services, const char* name, SoundGap& gap, int x, int y) {
    const uint32_t now = platform::timeGetTime();
    // Unsigned subtraction keeps the gap right across a wrap of the clock: last 4294967196 and now
    // 200 give 300 ms, which is still too soon.
    if (gap.played && now - gap.last < kHerdingSoundGapMs) return;
    gap.played = true;
    gap.last = now;
    services.playSoundAt(name, x, y);
}

void send(UnitServices& services, uint16_t code, const std::vector<uint8_t>& payload, bool guaranteed) {
    services.sendCommand(code, payload.data(), static_cast<uint32_t>(payload.size()), guaranteed);
}

// False for a unit without a figure, so such a unit matches no code.
bool codeIs(const Unit& unit, const char* code) { return unit.figure && unit.figure->code == makeTypeCode(code); }
bool isCode(const GameObject* object, const char* code) {
    // The kind is tested before the cast; a building or a null object ends here as false.
    return object && object->kind == kUnit && codeIs(static_cast<const Unit&>(*object), code);
}

// The blood colour of a figure's blood kind.
int bloodColour(const Unit& unit) {
    const int kind = unit.figure ? unit.figure->hotSpotThird : 0;
    // Kind 1 gives 64 and kind 2 gives 4. Any other kind, or no figure, gives 2.
    return kind == 1 ? 64 : kind == 2 ? 4 : 2;
}

// The stamp of a hit-point value sent for the unit: the sender's clock, or one past the unit's
// last stamp when the clock has not moved on since, so that every machine takes each of two
// values sent within one millisecond, in order.
uint32_t nextHitPointStamp(UnitServices& services, Unit& unit) {
    const uint32_t clock = services.stampClock();
    // With the last stamp at 5000 and the clock still at 5000 the result is 5001, and a further
    // value in the same millisecond gets 5002. The stamp must be stored here, or the next call
    // would repeat it.
    unit.hpStampSent = stampIsNewer(clock, unit.hpStampSent) ? clock : unit.hpStampSent + 1;
    return unit.hpStampSent;
}

void sendHitPoints(UnitServices& services, Unit& unit, const GameObject* attacker, int damage) {
    // Without an attacker the unit names itself as the source, so the message always holds a valid
    // side and id.
    const GameObject& from = attacker ? *attacker : unit;
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    // The reader depends on this order and these widths, 15 bytes in all. A field changed here
    // must change in the reader as well.
    out.i16(static_cast<int16_t>(unit.id));
    out.u8(static_cast<uint8_t>(unit.side));
    out.u8(static_cast<uint8_t>(from.side));
    out.i16(static_cast<int16_t>(from.id));
    out.i16(unit.stats.hitPoints);
    out.i16(static_cast<int16_t>(std::min(damage, 32767)));  // an overkill never wraps negative
    out.u32(nextHitPointStamp(services, unit));
    out.u8(0);  // only a building reads the no-damage byte
    // Sent without a delivery guarantee. The message holds the new total and not a difference, so
    // a later one makes up for one that was lost.
    send(services, kHitPointsCode, payload, false);
}

}  // namespace

// The hp argument is the new total, not the damage. Reaching 0 here does not kill the unit; that
// is left to takeDamage, which acts on the stored value.
void Unit::setHitPoints(int16_t hp, GameObject* attacker, int) {
    UnitServices& services = unitServices();
    if (side == services.localSide() && services.localInvulnerable()) return;
    // A unit at 0 cannot be brought back or struck again through here, and one inside or embarked
    // is out of reach.
    if (stats.hitPoints <= 0 || inside || embarked) return;
    // Any value that gets this far ends the hiding, even one that does no damage.
    concealed = 0;
    // Taken before the old value is overwritten, and it counts the overkill: from 30 to -12 is 42.
    // A rise gives 0.
    const int damage = std::max(0, stats.hitPoints - hp);
    stats.hitPoints = hp;
    if (hp <= 0) {
        stats.hitPoints = 0;
        // The saved unit is refilled before the hit-point message goes out, so that message
        // carries the full value and not a deadly 0. The damage in it is still that of the blow.
        if (services.strongestEffect(*this, kSavedLifeEffect) > 0) {
            stats.hitPoints = maxHitPoints(1);
            std::vector<uint8_t> payload;
            platform::ByteWriter out(payload);
            out.i16(static_cast<int16_t>(id));
            out.u8(static_cast<uint8_t>(side));
            send(services, kLifeSavedCode, payload, true);
        }
    }
    sendHitPoints(services, *this, attacker, damage);
    if (isHost() && services.bloodOn() && figure && damage > 0) bloodBurst(damage);
    // Every attacker's damage: a computer player keeps a grudge against whoever hurts its side.
    if (attacker) services.noteDamageFromSide(attacker->side, side, damage);
}

void Unit::bloodBurst(int damage) {
    if (!figure || damage <= 0) return;
    // Grows slowly with the blow: 40 damage gives 40 / 8 + 8 = 13 particles, and the smallest
    // wound gives 8.
    unitServices().particleBurst(*this, damage / 8 + 8, bloodColour(*this));
}

// The new hit points are already stored when this runs. The damage steers the reactions alone, and
// life or death is decided by the stored value.
void Unit::takeDamage(GameObject* attacker, int damage) {
    UnitServices& services = unitServices();
    requestTimedStateOnAttack();
    // A blow that does no damage leaves the timed action running.
    if (damage > 0) clearTimedAction();
    if (stats.hitPoints < 0) stats.hitPoints = 0;
    // Left to the host because healUnit sends a command to all machines; each machine healing for
    // itself would multiply the gain. A unit that hurts itself gains nothing.
    if (isHost() && attacker && attacker != this && attacker->kind == kUnit) {
        Unit& striker = static_cast<Unit&>(*attacker);
        if (const int gain = striker.vampirism()) striker.healUnit(gain);
    }
    if (damage > 0) services.notifyPanel(*this);
    if (stats.hitPoints > 0) {
        recentlyHit = 1;
        if (services.controlsUnit(*this)) services.reactToAttack(*this, attacker);
    } else {
        unitDies(attacker, attacker ? attacker->side : -1);
    }
    if (side != services.localSide()) return;
    const int x = tileX(), y = tileY();
    // Announcements are for what the player cannot see, so a tile in view ends the method here.
    if (services.tileInView(x, y, attacker != nullptr)) return;
    int event = 0;
    // Below 50 hit points a hero is announced as hurt whatever the damage: at 49 a blow of 1 is
    // enough. At 50 or more it takes at least 2 damage.
    if (isHero()) event = stats.hitPoints < 50 ? kAnnounceHeroHurt : damage > 1 ? kAnnounceHeroAttacked : 0;
    else if (damage > 1 && attacker && attacker->side != services.localSide()) event = kAnnounceUnitAttacked;
    if (event) services.announce(event, x, y);
}

void Unit::healUnit(int amount) {
    // A full unit sends nothing, which also leaves its stamp untouched.
    if (stats.hitPoints >= stats.maxHitPoints) return;
    UnitServices& services = unitServices();
    const int value = std::min<int>(stats.maxHitPoints, stats.hitPoints + amount);
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(static_cast<int16_t>(id));
    // Hit points and side share 16 bits: the side takes the low four and the hit points the upper
    // twelve, which hold up to 4095. 100 hit points on side 3 give 1603. The local value stays as
    // it is until the command is carried out.
    out.u16(static_cast<uint16_t>((value << 4) | (side & 0xF)));
    out.u32(nextHitPointStamp(services, *this));
    send(services, kHealCode, payload, false);
}

void Unit::setHitPointsShown(int value) {
    const int16_t shown = static_cast<int16_t>(std::min<int>(value, maxHitPoints(1)));
    // Worked out before the value is replaced, and after the cap: 90 raised to 120 with a maximum
    // of 100 shows a change of 10.
    const int change = shown - stats.hitPoints;
    stats.hitPoints = shown;
    if (body_) body_->refreshFigure();
    if (change != 0) unitServices().showHitPointChange(*this, change);
}

void Unit::setPendingBlow(GameObject* target) {
    blowTarget = target;
    // applyPendingBlow passes newHitPoints on as the target's new total, so this 0 is a killing
    // blow unless another value is stored before then.
    newHitPoints = 0;
}

void Unit::applyPendingBlow() {
    if (!isHost() || !blowTarget) return;
    GameObject* target = blowTarget;
    // Cleared before the blow lands, so the same blow cannot be struck twice even if the call
    // leads back here.
    blowTarget = nullptr;
    target->setHitPoints(newHitPoints, this, 1);
}

void Unit::sendCriticals(Unit& target, int crit, int value, int landed) {
    UnitServices& services = unitServices();
    uint16_t code = 0;
    switch (crit) {
        case 1: code = 516; break;
        // Three outcomes: with nothing landed it is 526, with something landed on a target that
        // still has hit points it is 542 as for critical 6, and on a target without any nothing is
        // sent.
        case 3: code = landed <= 0 ? 526 : target.stats.hitPoints > 0 ? 542 : 0; break;
        case 5: code = landed <= 0 ? 532 : 0; break;
        case 6: code = 542; break;
        case 8: code = 545; break;
        case 9: code = 543; break;
        case 11: code = 544; break;
        // Shown on this machine alone; the code stays 0 and no command follows.
        case 10: services.showPiercingCritical(target); break;
        default: break;
    }
    if (code) services.sendCriticalEffect(code, target, value, *this);
}

void Unit::unitDies(GameObject* killer, int killerSide) {
    // A unit dies once, however many commands bring it to 0 (a unit turned to stone was taken out
    // of play just before).
    if (died) return;
    // Set before anything else, so a call that comes back here during the steps below finds the
    // unit already dead.
    died = 1;
    UnitServices& services = unitServices();
    const bool creature = isCreature();
    // Asked now because removeTimedEffects further down strips the effect, while the answer is
    // needed at the very end.
    const bool fallenHeroEffect = services.strongestEffect(*this, kFallenHeroEffect) > 0;
    const bool controlled = services.controlsUnit(*this);
    // Null when a building made the kill or no killer is known. The rewards below depend on this
    // pointer, while the kill credit still gets the killer and its side.
    Unit* killerUnit = killer && killer->kind == kUnit ? static_cast<Unit*>(killer) : nullptr;

    if (stats.name[0] && side == services.localSide()) services.recordRetinueFall(*this, killer);
    stats.hitPoints = 0;
    services.countUnitLost(side, stats.typeIndex);
    clearTimedAction();

    if (figure) {
        if (codeIs(*this, "AHEX")) services.changeHasteCounter(side, -2);
        else if (codeIs(*this, "ABEX")) services.changeHasteCounter(side, -1);
        else if (codeIs(*this, "AASX") || codeIs(*this, "AIGX") || codeIs(*this, "EMF8") || codeIs(*this, "AGSP"))
            deathExplosion(stats.damage, false, true);
    }

    const int x = tileX(), y = tileY();
    // Limited to the machine that controls the unit, so the spawns are not asked for once per
    // machine.
    if (figure && controlled) {
        if (codeIs(*this, "AWKX")) services.spawnUnitsAt(makeTypeCode("AWJX"), 2, side, x, y, 0, 0);
        else if (codeIs(*this, "AKOX")) services.spawnUnitsAt(makeTypeCode("AKKX"), 6, side, x, y, makeTypeCode("EZ08"), 0);
    }
    const bool enemyKiller = killerUnit && killer->side != side && !services.allied(side, killer->side);
    // A creature must roll 19 or less, while any other unit passes without a roll. The roll comes
    // before the test of the killer's code, so it is drawn for other enemy killers as well.
    if (controlled && enemyKiller && (!creature || services.localRoll(1, 100) <= kCreatureSpawnChance) &&
        isCode(killerUnit, "AVIX"))
        services.spawnUnitsAt(makeTypeCode("ACSO"), 1, kNeutralSide, x, y, makeTypeCode("ESSP"), kSpawnEffectMs);
    // Here the killer's controlling machine acts, not the victim's. The footprint is cleared first
    // so that the tile is free when the change is requested; the later clearing still runs for the
    // other cases.
    if (enemyKiller && isCode(killerUnit, "AKLX") && services.controlsUnit(*killerUnit)) {
        clearUnitFootprint();
        services.requestTileEffect(makeTypeCode("ECHE"), kChangeAction, makeTypeCode("BMEG"), x, y);
    }
    if (isSummoned()) {
        // The third letter of the code picks both the first sound and the kind of missile. Without
        // a figure the letter is 0 and the second set is used.
        const char third = figure ? rules::typeCodeLetter(figure->code, 2) : 0;
        const bool light = third == 'A' || third == 'F' || third == 'G' || third == 'K' || third == 'U' || third == 'V';
        services.playSoundAt(light ? "STEZ23.wav" : "STEZ47.wav", x, y);
        services.playSoundAt("STEZ27.wav", x, y);
        scatterEffectMissiles(*this, light, x, y);
    }

    if (selected) deselect();
    if (body_) body_->startDeathAction();
    lifeState = kLifeDead;
    services.refreshArmyLimit(side);

    services.creditKill(*this, killer, killerSide);
    const bool oneSide = killer && killer->side == side;
    if (isHero()) {
        services.markHeroDied(side);
        // The hero's fall is announced when a unit of another side made the kill. A building, an
        // unknown killer or the hero's own side leads to no announcement here.
        const bool creditedKill = killerUnit && !creature && !oneSide;
        if (creditedKill) {
            // A hero of one computer side felled by another is not reported, but one felled by the
            // neutral side is.
            if (!(services.isComputerSide(side) && services.isComputerSide(killer->side) && killer->side != kNeutralSide))
                heroFallen();
            const int local = services.localSide();
            const int event = side == local ? kAnnounceLocalHeroDied
                                            : services.allied(local, side) ? kAnnounceAllyHeroDied : kAnnounceEnemyHeroDied;
            services.announce(event, tileX(), tileY());
            if (side == local) services.eraseLocalHero();
        }
    }

    if (killerUnit) {
        const int gain = killerUnit->manaOnKill();
        const int32_t now = services.now();
        // More than a second of game time must have passed since the killer's last gain, so
        // several kills in one blow pay once. Exactly 1000 ms is still too soon.
        if (gain != 0 && now - killerUnit->manaOnKillAt > kManaOnKillPauseMs) {
            killerUnit->manaOnKillAt = now;
            // A hero draws on the mana of its side, an ordinary unit on its own.
            const int top = killerUnit->isHero() ? services.heroMaxMana(killerUnit->side) : killerUnit->maxMana;
            const int have = killerUnit->isHero() ? services.heroMana(killerUnit->side) : killerUnit->mana;
            // The gain is cut to the room left: 90 of 100 with a gain of 15 adds 10.
            killerUnit->setMana(have + std::min(gain, top - have));
            services.showUnitEffect(*killerUnit, "EMLE", false);
        }
    }

    // The visual goes only if the state was on, and the flags are cleared so that endTimedStates
    // finds nothing left to end on this unit.
    if (profileEffectActive) services.removeUnitEffect(*this, "EF04");
    profileEffectActive = 0;
    if (timedStateOn) services.removeUnitEffect(*this, "EZ38");
    timedStateOn = 0;
    services.removeTimedEffects(*this);

    if (killerUnit) {
        // This killer counts any victim, not just creatures.
        if (isCode(killerUnit, "ASGC")) {
            playHerdingSound(services, "GettingGoblin.wav", goblinSound, x, y);
            ++killerUnit->carriedCount;
        } else if (creature && (killerUnit->kindFlags >> 7 & 1u)) {
            services.playSoundAt("Eating.wav", tileX(), tileY());
            services.particleBurst(*this, kEatenParticles, bloodColour(*this));
        }
        // A test of its own, so it also covers a killer that took the goblin branch above. Nothing
        // is sent when the eater is at full hit points and neither poisoned nor diseased.
        if (creature && (killerUnit->kindFlags >> 7 & 1u) && isHost() &&
            (killerUnit->stats.hitPoints < killerUnit->stats.maxHitPoints || killerUnit->poisoned ||
             killerUnit->diseased)) {
            std::vector<uint8_t> payload;
            platform::ByteWriter out(payload);
            out.i16(static_cast<int16_t>(killerUnit->id));
            out.i32(killerUnit->side);
            // Again a total and not a difference: 90 of 100 with 20 added is sent as 100. The
            // stamp comes from the eater's own counter, which puts this in order with its blows
            // and healing.
            out.i16(static_cast<int16_t>(std::min<int>(killerUnit->stats.maxHitPoints, killerUnit->stats.hitPoints + kEatenHealing)));
            out.u32(nextHitPointStamp(services, *killerUnit));
            send(services, kRestoreCode, payload, true);
        }
        if (codeIs(*this, "ACSO") && isCode(killerUnit, "AVJX")) {
            gainExperience(*killerUnit, kKeeperExperience);
        } else if (codeIs(*this, "ACSO") && (isCode(killerUnit, "AADE") || isCode(killerUnit, "AVGX") || isCode(killerUnit, "AVHX"))) {
            if (killerUnit->isHero()) {
                const int have = services.heroMana(killerUnit->side);
                // Capped at the maximum of the hero's side: 90 of 100 with 25 added stops at 100.
                killerUnit->setMana(std::min(have + kKeeperMana, services.heroMaxMana(killerUnit->side)));
            } else {
                killerUnit->setMana(killerUnit->mana + kKeeperMana);
            }
        }
    }

    // Creatures their herders collect: sheep, and cows that count twice near their herder.
    if (killerUnit && creature &&
        ((codeIs(*this, "ACSH") && (isCode(killerUnit, "AOMX") || isCode(killerUnit, "AJRX"))) ||
         (codeIs(*this, "ACCO") && isCode(killerUnit, "ASCA")))) {
        playHerdingSound(services, "GettingSheep.wav", sheepSound, x, y);
        ++killerUnit->carriedCount;
        // The reach is the larger of the two axis distances: 20 across and 5 down is 20 and counts
        // twice, while 21 across counts once.
        if (codeIs(*this, "ACCO") && std::max(std::abs(killerUnit->tileX() - x), std::abs(killerUnit->tileY() - y)) <= kCowReach) {
            services.playSoundAt("GettingCow.wav", x, y);
            ++killerUnit->carriedCount;
        }
    }

    clearUnitFootprint();
    // Copied before the removal, because the slot message goes out after it.
    const int32_t slot = id;
    world().registry().removeObject(*this);
    // The host alone reports the slot, with -1 in place of the killer's id when there is none.
    if (isHost()) services.sendIdSlotState(slot, killer ? killer->id : -1);

    // Uses the answer taken at the start. A unit that is not a hero can have the effect, and its
    // fall is then sent with -1 as the side.
    if (fallenHeroEffect) heroFallen();
}

void Unit::heroFallen() {
    UnitServices& services = unitServices();
    // unitDies runs on several machines, so the controlling one alone sends the message.
    if (!services.controlsUnit(*this)) return;
    if (isHero() && side == services.localSide()) services.closeHeroPanels();
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(static_cast<int16_t>(isHero() ? side : -1));
    out.i32(tileX());
    out.i32(tileY());
    send(services, kHeroFallenCode, payload, true);
}

void Unit::deathExplosion(int damage, bool noVisual, bool hitOwnSide) {
    UnitServices& services = unitServices();
    if (!noVisual && figure) {
        services.particleBurst(*this, damage / 8 + 8, 2);
        services.particleBurst(*this, damage / 8 + 8, 2);
    }
    // Past this point hit points change, which is the host's business; other machines stop after
    // the visuals.
    if (!isHost()) return;
    MovementGrid& grid = world().grid();
    const int x0 = tileX(), y0 = tileY();
    bool killed = false;
    // An object on several tiles of the rings is struck once, where it is met first.
    std::array<GameObject*, kFirstRing.size() * 2 + kSecondRing.size() * 2> struck{};
    size_t struckCount = 0;
    auto strikeRing = [&](const auto& ring, int ringDamage) {
        for (const Offset& o : ring) {
            for (int layer = 0; layer < 2; ++layer) {
                const GridCell* cell = grid.cellAt(x0 + o.dx, y0 + o.dy, layer);
                GameObject* object = cell ? cell->object : nullptr;
                if (!object || object == this || (object->kind != kUnit && object->kind != kBuilding)) continue;
                if (object->side == side && !hitOwnSide) continue;
                // Objects already at 0 are passed over, so they do not count as killed by this
                // explosion.
                if (object->hitPoints() <= 0 ||
                    std::find(struck.begin(), struck.begin() + static_cast<std::ptrdiff_t>(struckCount), object) !=
                        struck.begin() + static_cast<std::ptrdiff_t>(struckCount))
                    continue;
                struck[struckCount++] = object;
                rules::DefenceTable table{};
                object->defenceTable(table, 1);
                // Armour is applied for each object on its own, against fire damage of this ring's
                // strength.
                const int16_t hurt = rules::damageAfterArmor(static_cast<int16_t>(ringDamage), 2, rules::kFire, table);
                object->setHitPoints(static_cast<int16_t>(object->hitPoints() - hurt), this, 1);
                // Read back rather than worked out, since setHitPoints may ignore the blow or
                // refill a unit whose life is saved.
                killed |= object->hitPoints() <= 0;
            }
        }
    };
    // The inner ring goes first, so an object that reaches into both takes the full damage and not
    // the half. A damage of 41 is 41 here and 20 in the outer ring.
    strikeRing(kFirstRing, damage);
    strikeRing(kSecondRing, damage >> 1);
    if (killed) services.sendTimerState();
}

}  // namespace world
