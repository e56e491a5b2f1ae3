// Critical effects on a unit.
#include "world/unit_critical_effects.h"

#include <algorithm>

#include "platform/clock.h"
#include "rules/hero_record.h"
#include "rules/type_code.h"
#include "world/figures/figure.h"
#include "world/game_services.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_figure.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace world {

namespace {

// Puts critical-hit marks on a unit and takes the lasting ones off again. Fear, rage, the magic
// bonus and the hidden state are kept in the unit's own fields with an end in game time, and
// endTimedStates compares those ends with the time it is given. Slow and stun are instead handed
// to the unit services with their end and are not looked at again here. Turning to stone or
// crystal shares one helper that ends in Unit::unitDies, which also clears fear and rage from a
// dying unit.
constexpr int kFearProfile = 4;
constexpr int32_t kFearStepMs = 1000;
constexpr int kSlowKind = 48;
constexpr int kSlowStrength = 6;
constexpr int32_t kSlowMs = 8000;
constexpr int kSlowTint = 7;
constexpr int kStunKind = 70;
constexpr int kStunStrength = 10;
constexpr int kWoundAction = 19;
constexpr int32_t kRageMs = 120000;
constexpr int kRageCost = 10;
constexpr int kRageResource = 0;
constexpr uint32_t kTurnSoundGapMs = 1000;
constexpr int kCrystalParticles = 24;
constexpr int kCrystalColour = 2;

void redraw(Unit& unit) {
    // A unit without a figure is skipped, so the state setters below can be called on one that has
    // nothing to draw.
    if (UnitFigure* body = unit.unitFigure()) body->refreshFigure();
}

// The end of a unit turned to stone or crystal: its sound (at most once a second), out of play,
// and death at the attacker's hands.
void turnAndDie(Unit& unit, int attackerSide, int32_t attackerId, const char* sound, uint32_t& lastSound,
                bool& soundPlayed) {
    UnitServices& services = unitServices();
    const int local = services.localSide();
    // The sound is for the two sides concerned: a machine whose local side is neither the victim's
    // nor the attacker's stays silent.
    if (unit.side == local || attackerSide == local) {
        const uint32_t now = platform::timeGetTime();
        // The flag lets the first sound through even when the clock itself still reads less than
        // 1000. The subtraction is unsigned, so the gap stays right when the millisecond clock
        // wraps to 0.
        if (!soundPlayed || now - lastSound >= kTurnSoundGapMs) {
            soundPlayed = true;
            lastSound = now;
            services.playSoundAt(sound, unit.tileX(), unit.tileY());
        }
    }
    GameObject* attacker = unit.world().registry().findObject(attackerId, attackerSide);
    unit.killObject(false);
    // A killer that has left the world still names the killing side.
    const int killerSide = attacker ? attacker->side : attackerSide >= 0 && attackerSide <= kNeutralSide ? attackerSide : -1;
    // This must run while the unit's died flag is still clear, because unitDies returns at once
    // when it is set. Both callers test the flag before they come here.
    unit.unitDies(attacker, killerSide);
}


}  // namespace

void startProfileEffect(Unit& unit, int level) {
    struct Stage {
        uint8_t value;
        int32_t ms;
    };
    // Indexed by level, so the range check below has to come before any use. Level 1 started at
    // game time 100000 stores value 5 and ends at 160000.
    static const Stage stages[3] = {{2, 15000}, {5, 60000}, {1, 180000}};
    if (level < 0 || level > 2) return;
    if (unit.stats.hitPoints <= 0) return;
    // A repeat of the same level is dropped whole, so it does not extend the running time either.
    if (unit.profileEffectActive && unit.profileEffectLevel >= level) return;
    UnitServices& services = unitServices();
    if (level == 0) services.showMessage(1177);
    // Has to be read before the active flag is set below, otherwise each fear would look like a
    // raised one.
    const bool fresh = !unit.profileEffectActive;
    const int32_t now = services.now();
    unit.profileEffectActive = 1;
    unit.profileEffectLevel = static_cast<uint8_t>(level);
    unit.profileEffectValue = stages[level].value;
    unit.profileEffectEnd = now + stages[level].ms;
    unit.profileEffectPeriod = kFearStepMs;
    unit.profileEffectNextStep = now + kFearStepMs;
    // Saved on the first fear alone. On a raise the current profile is already the fear profile,
    // and saving that would leave the unit in it after the effect ends.
    if (fresh) unit.savedProfile = unit.profile;
    services.setUnitProfile(unit, kFearProfile);
    // On a raise the lasting "EF04" visual is still on the unit; it is removed once, when fear
    // ends or the unit dies.
    if (!fresh) return;
    services.showUnitEffect(unit, "EF04", true);
    services.showUnitEffect(unit, "EZ50", false);
    services.unitGroundLight(unit, 6);
}

void iceEffect(Unit& unit) {
    if (unit.stats.hitPoints <= 0) return;
    UnitServices& services = unitServices();
    const int32_t end = services.now() + kSlowMs;
    // Read before the new slow is added, so that it tells of the older one.
    const int32_t earlier = services.timedEffectEnd(unit, kSlowKind);
    services.addTimedEffect(unit, kSlowKind, kSlowStrength, end);
    // When an older slow outlasts the new one the tint is left alone, as a new tint would end too
    // early. With an earlier end of 12000 and a new end of 10000 nothing is tinted.
    if (earlier <= end) services.tintUnit(unit, kSlowTint, end);
    services.showUnitEffect(unit, "EZ64", false);
    services.showMessage(1176);
    services.unitSound(unit, "IceCrit.wav");
    services.unitGroundLight(unit, 4);
}

void stunEffect(Unit& unit, int seconds) {
    UnitServices& services = unitServices();
    // The services take an end time, not a length: 3 seconds at game time 5000 gives 8000.
    services.addTimedEffectWithVisual(unit, kStunKind, kStunStrength, services.now() + seconds * 1000, "EZ10");
    services.showMessage(1175);
    services.showUnitEffect(unit, "EZ63", false);
    services.unitSound(unit, "CrushCrit.wav");
}

void manaDrain(Unit& unit, int amount) {
    unit.spendMana(amount);
    UnitServices& services = unitServices();
    services.showUnitEffect(unit, "EZ61", false);
    services.showMessage(1178);
    services.unitSound(unit, "ElectricCrit.wav");
}

void experienceDrain(Unit& unit, int amount) {
    UnitServices& services = unitServices();
    services.showMessage(903);
    if (!unit.isHero()) {
        // A loss larger than what is there stops at 0: 30 less 50 leaves 0.
        unit.stats.experience = std::max(0, unit.stats.experience - amount);
    } else if (unit.side == services.localSide()) {
        // The current hero record belongs to the local player, hence the side test above. The
        // message and the visual appear for other heroes too, though nothing is taken from them
        // here.
        rules::HeroRecord& record = rules::currentHero();
        record.setExperience(std::max(0, record.experience() - amount));
    }
    services.showUnitEffect(unit, "EZ15", false);
}

void armourPenalty(Unit& unit, int amount) {
    UnitServices& services = unitServices();
    services.showMessage(902);
    // Penalties add up: 3 followed by 2 stands at 5.
    unit.armourPenalty = static_cast<int16_t>(unit.armourPenalty + amount);
    services.showUnitEffect(unit, "EZ15", false);
}

void woundEffect(Unit& unit, int strength) {
    UnitServices& services = unitServices();
    services.showMessage(1174);
    // The command runs on every machine, so the request is left to the host; otherwise each
    // machine would ask for the same wound.
    if (isHost()) services.requestUnitEffect(unit, rules::makeTypeCode("EZ62"), kWoundAction, strength);
}

void petrify(Unit& unit, int attackerSide, int32_t attackerId) {
    // Petrifying and crystallizing have their own sound clocks, so one does not silence the other.
    // Each clock is shared by all units, which keeps a mass effect to one sound a second.
    static uint32_t lastSound = 0;
    static bool soundPlayed = false;
    if (unit.died) return;
    unitServices().showUnitEffect(unit, "EZ42", false);
    turnAndDie(unit, attackerSide, attackerId, "Petrify.wav", lastSound, soundPlayed);
}

void crystallize(Unit& unit, int attackerSide, int32_t attackerId) {
    static uint32_t lastSound = 0;
    static bool soundPlayed = false;
    // Tested before the burst, so a repeated command for a dead unit shows nothing.
    if (unit.died) return;
    unitServices().particleBurst(unit, kCrystalParticles, kCrystalColour);
    turnAndDie(unit, attackerSide, attackerId, "Crystallize.wav", lastSound, soundPlayed);
}

bool setRage(Unit& unit, bool on) {
    // This also refuses switching off, so a unit that loses the ability while raging would keep
    // its rage.
    if (!unit.timedStateAble) return false;
    UnitServices& services = unitServices();
    if (!on) {
        if (unit.timedStateOn) services.removeUnitEffect(unit, "EZ38");
        unit.timedStateOn = 0;
        unit.rageEnd = 0;
        return true;
    }
    // Rage already running counts as success, but it is neither paid for again nor made longer.
    if (unit.timedStateOn) return true;
    if (!services.isComputerSide(unit.side)) {
        // Tested before anything changes, so a refusal leaves the unit and the stock as they were.
        // A stock of 9 is refused, and 10 is spent down to 0.
        if (services.resourceStock(unit.side, kRageResource) < kRageCost) return false;
        services.spendResource(unit.side, kRageResource, kRageCost);
    }
    services.showUnitEffect(unit, "EZ38", true);
    unit.timedStateOn = 1;
    unit.rageEnd = services.now() + kRageMs;
    return true;
}

void setMagicBonus(Unit& unit, int32_t value, uint8_t second, uint8_t third, uint8_t fourth) {
    // The value is both the switch and the end time, so 0 cannot be used as an end. Passing zeros
    // throughout, as endTimedStates does, clears the shield fields along with the bonus.
    unit.magicActive = value != 0 ? 1 : 0;
    unit.magicValue = value;
    unit.magicBonus = second;
    unit.shieldActive = third;
    unit.shieldBonus = fourth;
    redraw(unit);
}

void setHidden(Unit& unit, bool flag, int32_t value) {
    unit.concealed = flag ? 1 : 0;
    unit.hiddenValue = value;
    redraw(unit);
}

void endTimedStates(Unit& unit, int32_t now) {
    UnitServices& services = unitServices();
    // A state ends on the tick that equals its end: one ending at 160000 is over at 160000, not a
    // tick later.
    if (unit.profileEffectActive && now - unit.profileEffectEnd >= 0) {
        unit.profileEffectActive = 0;
        unit.profileEffectLevel = 0;
        services.setUnitProfile(unit, unit.savedProfile);
        services.removeUnitEffect(unit, "EF04");
    }
    // Goes through setRage so that the visual, the flag and the end are cleared together.
    if (unit.timedStateOn && now - unit.rageEnd >= 0) setRage(unit, false);
    // The magic bonus and the hidden state hold the game time they end at (a hidden state of 0
    // lasts until it is cleared).
    if (unit.magicValue != 0 && now - unit.magicValue >= 0) setMagicBonus(unit, 0, 0, 0, 0);
    if (unit.concealed && unit.hiddenValue != 0 && now - unit.hiddenValue >= 0) setHidden(unit, false, 0);
}

}  // namespace world
