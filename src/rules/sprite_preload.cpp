/*
 * Requests animations from the main sprite set in two stages, giving each request a mask that says
 * which part of the animation is wanted. The small helpers turn a list, a race or a setting into
 * single requests, and each returns false at the first refusal, which ends the stage at once with
 * false. The order of requests therefore decides what goes without when memory runs out. The
 * second stage leaves out the local player's race because the first one asks for it.
 */
#include "rules/sprite_preload.h"

#include "core/app_globals.h"
#include "game/game_mode.h"
#include "game/game_rules_state.h"
#include "gfx/display.h"
#include "gfx/sprite_set.h"
#include "rules/army_config.h"
#include "rules/building_config.h"
#include "rules/hero_sprite_source.h"
#include "rules/side_heroes.h"
#include "rules/type_code.h"

#include <initializer_list>
#include <vector>

namespace rules {

namespace {

bool preload(const char* code, int mask) { return gfx::mainSpriteSet().preloadAnimation(makeTypeCode(code), mask); }

bool preloadAll(std::initializer_list<const char*> codes, int mask) {
    for (const char* code : codes) {
        if (!preload(code, mask)) return false;
    }
    return true;
}

// Walks the whole army table because a row may belong to several races. A race without rows makes
// no request and counts as success.
bool preloadArmiesOf(int race) {
    for (int row = 0; row < armyCount(); ++row) {
        if (armyHasRace(row, race) && !gfx::mainSpriteSet().preloadAnimation(armyCode(row), kPreloadUnit)) return false;
    }
    return true;
}

bool preloadBuildingsOf(int race) {
    for (int row = 0; row < buildingCount(); ++row) {
        if (buildingHasRace(row, race) && !gfx::mainSpriteSet().preloadAnimation(buildingCode(row), kPreloadBuilding)) return false;
    }
    return true;
}

// Settings 0, 3 and 9 to 11 share one sprite. Settings without a case, such as 12 and 13, give
// null, which the caller takes as no hero to load and not as a failure.
const char* heroSpriteOfSetting(int setting) {
    switch (setting) {
    case 0: case 3: case 9: case 10: case 11: return "AHHX";
    case 1: return "ADHX";
    case 2: return "AUHX";
    case 4: return "ABHX";
    case 5: return "AOHX";
    case 6: return "AEHX";
    case 7: return "AWHX";
    case 8: return "AKHX";
    case 14: return "ARHX";
    default: return nullptr;
    }
}

// Outer index is the school number less one, inner index the spell's number within the school, so
// the order of entries matters and repeated codes are intended. The lists differ in length: the
// fifth has 5 spells, the third 9.
const std::vector<std::vector<const char*>>& schoolEffects() {
    static const std::vector<std::vector<const char*>> schools = {
        {"EZ11", "EZ20", "EZ21", "EZ22", "EZ11", "EZ19", "EZ23", "EZ11", "EZ24", "EZ20"},
        {"EZ08", "EZ08", "EZ19", "EZ05", "EZ08", "EZ26", "EZ27", "EZ27", "EZ07", "EZ08"},
        {"EZ30", "EF04", "EZ28", "EZ06", "EZ33", "EZ30", "EZ32", "EZ14", "EZ32"},
        {"EZ14", "EZ15", "EZ16", "EZ17", "EZ18", "EZ18", "EZ09", "EZ18", "EZ19", "EZ14"},
        {"EZ39", "EZ35", "EZ20", "EZ35", "EZ35"},
        {"EZ34", "EZ36", "EZ37", "EZ34", "EZ34", "EZ34", "EZ34", "EZ34", "EZ37", "EZ35"},
        {"EZ00", "EZ00", "EZ19", "EZ00", "EZ34", "EZ34", "EZ00", "EZ08", "EZ00", "EZ00"},
        {"EZ20", "EZ20", "EZ39", "EZ00", "EZ20", "EZ35", "EZ40", "EZ34"},
        {"EZ20", "EZ20", "EZ39", "EZ00", "EZ20", "EZ35", "EZ40", "EZ34"},
        {"EZ20", "EZ20", "EZ39", "EZ00", "EZ20", "EZ35", "EZ40", "EZ34"},
    };
    return schools;
}

}  // namespace

bool preloadLocalSprites() {
    // The display may be absent; its graphics are then skipped and the sprites are still
    // requested.
    if (gfx::Display* display = core::appGlobals().display) {
        for (int slot : {102, 321, 392}) display->loadGraphic(slot);
    }
    if (const char* hero = heroSpriteOfSetting(localHeroRaceSetting())) {
        if (!preload(hero, kPreloadHero)) return false;
    }
    if (!preloadAll({"IDLG", "IMAP", "EMS0", "EMS1", "EMS2", "EMS3", "EMS4", "EMS5", "EDTH", "EDT1", "EDT2", "EDB0", "EDB1",
                     "EDB2", "ERIX", "ERNX", "EMDI", "EF01", "EF02", "EF03", "EZ12", "EZ57", "EMX0", "EMX1", "EMA0"},
                    kPreloadFirstAction)) {
        return false;
    }
    const int race = game::playerRace(game::rulesLocalPlayer());
    return preloadArmiesOf(race) && preloadBuildingsOf(race);
}

bool preloadGameSprites() {
    gfx::SpriteSet& sprites = gfx::mainSpriteSet();
    if (game::gameMode() == game::kMultiplayer && !preload("EMDV", kPreloadFirstAction)) return false;
    // Figures already on the map come before the other players' full rosters, so they have first
    // call on the memory.
    for (const MapFigure& figure : mapFigures()) {
        const int mask = figure.kind == FigureKind::Army       ? kPreloadUnit
                         : figure.kind == FigureKind::Building ? kPreloadBuilding
                                                                      : kPreloadFirstAction;
        if (!sprites.preloadAnimation(figure.animationCode, mask)) return false;
    }
    const int local = game::rulesLocalPlayer();
    // Two passes over the players: every other active player's units are requested before any of
    // their buildings. Merging the loops would let one player's buildings use up memory that
    // another's units need.
    for (int player = 0; player < 7; ++player) {
        if (player != local && game::playerActive(player) && !preloadArmiesOf(game::playerRace(player))) return false;
    }
    for (int player = 0; player < 7; ++player) {
        if (player != local && game::playerActive(player) && !preloadBuildingsOf(game::playerRace(player))) return false;
    }
    const auto& schools = schoolEffects();
    for (int school = 1; school <= 10; ++school) {
        // A school level of zero or less skips the school without asking about its spells.
        if (localHeroSchoolLevel(school) <= 0) continue;
        const auto& effects = schools[static_cast<size_t>(school - 1)];
        for (size_t spell = 0; spell < effects.size(); ++spell) {
            // Only spells the hero already knows are requested; school 2, spell 3 gives the entry
            // EZ05.
            if (localHeroKnowsSpell(school, static_cast<int>(spell)) && !preload(effects[spell], kPreloadFirstAction)) return false;
        }
    }
    if (game::gameMode() == game::kTutorial && !preload("EMDQ", kPreloadFirstAction)) return false;
    return preloadAll({"EMDP", "EMDG", "EMDS", "EMDD", "EMDR", "EZDW", "EMX1", "EMX0", "EF01", "EF02", "EF03", "EX01", "EX02",
                       "EMD4"},
                      kPreloadFirstAction);
}

}  // namespace rules
