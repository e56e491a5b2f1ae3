// Critical effects on a unit.
#include "world/unit_critical_effects.h"

#include <algorithm>

#include "rules/hero_record.h"
#include "world/unit.h"
#include "world/unit_services.h"

namespace world {

namespace {

constexpr int kFearProfile = 4;
constexpr int32_t kFearStepMs = 1000;
constexpr int kSlowKind = 48;
constexpr int kSlowStrength = 6;
constexpr int32_t kSlowMs = 8000;
constexpr int kStunKind = 70;
constexpr int kStunStrength = 10;

}  // namespace

void startProfileEffect(Unit& unit, int level) {
    struct Stage {
        uint8_t value;
        int32_t ms;
    };
    static const Stage stages[3] = {{2, 15000}, {5, 60000}, {1, 180000}};
    if (level < 0 || level > 2) return;
    if (unit.stats.hitPoints <= 0) return;
    if (unit.profileEffectActive && unit.profileEffectLevel >= level) return;
    UnitServices& services = unitServices();
    if (level == 0) services.showMessage(1177);
    const bool fresh = !unit.profileEffectActive;
    const int32_t now = services.now();
    unit.profileEffectActive = 1;
    unit.profileEffectLevel = static_cast<uint8_t>(level);
    unit.profileEffectValue = stages[level].value;
    unit.profileEffectEnd = now + stages[level].ms;
    unit.profileEffectPeriod = kFearStepMs;
    unit.profileEffectNextStep = now + kFearStepMs;
    if (fresh) unit.savedProfile = unit.profile;
    services.setUnitProfile(unit, kFearProfile);
    if (!fresh) return;
    services.showUnitEffect(unit, "EF04", true);
    services.showUnitEffect(unit, "EZ50", false);
    services.unitGroundLight(unit, 6);
}

void iceEffect(Unit& unit) {
    if (unit.stats.hitPoints <= 0) return;
    UnitServices& services = unitServices();
    services.addTimedEffect(unit, kSlowKind, kSlowStrength, services.now() + kSlowMs);
    services.showUnitEffect(unit, "EZ64", false);
    services.showMessage(1176);
    services.unitSound(unit, "IceCrit.wav");
    services.unitGroundLight(unit, 4);
}

void stunEffect(Unit& unit, int seconds) {
    UnitServices& services = unitServices();
    services.addTimedEffect(unit, kStunKind, kStunStrength, services.now() + seconds * 1000);
    services.showUnitEffect(unit, "EZ10", true);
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
        unit.stats.experience = std::max(0, unit.stats.experience - amount);
    } else if (unit.side == services.localSide()) {
        rules::HeroRecord& record = rules::currentHero();
        record.setExperience(std::max(0, record.experience() - amount));
    }
    services.showUnitEffect(unit, "EZ15", false);
}

void armourPenalty(Unit& unit, int amount) {
    UnitServices& services = unitServices();
    services.showMessage(902);
    unit.armourPenalty = static_cast<int16_t>(unit.armourPenalty + amount);
    services.showUnitEffect(unit, "EZ15", false);
}

}  // namespace world
