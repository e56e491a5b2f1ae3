/*
 * Fills the rule tables and registers animations before play, reporting progress to the loading
 * services between the steps. The loading sequence clears the type counts, loads armies and
 * buildings, applies the optional wall-tower boost, then goes on to features, items, effects,
 * decals and sounds. The effect packs are walked twice, once to count and once to register, and
 * the second walk also collects the missile codes. Those codes sit in one shared table, which the
 * lookup searches and the read and write pair moves to and from a saved game.
 */
#include "rules/game_data.h"

#include "core/app_globals.h"
#include "core/file_helpers.h"
#include "core/xml_reader.h"
#include "game/game_mode.h"
#include "game/game_rules_state.h"
#include "gfx/decals.h"
#include "gfx/display.h"
#include "gfx/sprite_set.h"
#include "platform/paths.h"
#include "rules/army_config.h"
#include "rules/building_config.h"
#include "rules/feature_packs.h"
#include "rules/game_data_services.h"
#include "rules/help_texts.h"
#include "rules/item_config.h"
#include "rules/sprite_preload.h"
#include "rules/type_records.h"
#include "rules/type_requirements.h"

#include <string>
#include <vector>

namespace rules {

namespace {

MissileTable missiles;

constexpr const char* kWallTowers[] = {"BWTC", "BWTD", "BWTU", "BWTB", "BWTR", "BWTO", "BWTM", "BWTW", "BWTK", "BWTF",
                                       "BWTA", "BWTV", "BWTH", "BWTG", "BWTL", "BWTE", "BWTJ", "BWTQ", "BWTZ", "BWTI"};

// Gathers all names and ends the search before a pack is opened. The names have no folder, which
// forEachEffect puts in front.
std::vector<std::string> effectPackFiles() {
    std::vector<std::string> files;
    for (const char* name = core::findFirstFile("Assets\\Effects\\*.en"); name; name = core::findNextFile()) files.emplace_back(name);
    core::findClose();
    return files;
}

// Calls fn(reader, child, archive) for each child of each effect pack's "Effects" element.
template <typename Fn>
void forEachEffect(Fn fn) {
    for (const std::string& file : effectPackFiles()) {
        core::XmlReader reader;
        const std::string path = "Assets\\Effects\\" + file;
        if (!reader.setXmlFile(path.c_str()) || !reader.loadXmlFile()) continue;
        core::XmlNode* effects = reader.findXmlElement("Effects");
        if (!effects) continue;
        const size_t dot = file.rfind('.');
        // Only the last extension is swapped: "a.b.en" gives the archive "a.b.xcr". A name without
        // a dot just gets ".xcr" added.
        const std::string archive = (dot == std::string::npos ? file : file.substr(0, dot)) + ".xcr";
        for (core::XmlNode* child = reader.firstXmlChild(effects); child; child = reader.nextXmlChild()) fn(reader, child, archive);
    }
}

bool named(const core::XmlNode* node, const char* name) { return node->name && platform::equalsNoCase(node->name, name); }

// Saturates instead of wrapping: 36000 becomes 32767, where a bare cast would give -29536.
int16_t clampShort(int value) { return static_cast<int16_t>(value > 32767 ? 32767 : value < -32768 ? -32768 : value); }

}  // namespace

MissileTable& missileTable() { return missiles; }

// Searches only the used slots; if a code was stored twice, the first slot is returned.
int missileIndex(TypeCode code) {
    for (int i = 0; i < missiles.count; ++i) {
        if (missiles.codes[i] == code) return i;
    }
    return -1;
}

void writeMissileTable(platform::ByteWriter& out, const MissileTable& table) {
    out.u16(table.count);
    // Writes all 84 slots whatever the count, so the table takes 2 + 4 * 84 = 338 bytes each time.
    for (TypeCode code : table.codes) out.u32(code);
}

bool readMissileTable(platform::ByteReader& in, MissileTable& table) {
    table.count = in.u16();
    for (TypeCode& code : table.codes) code = in.u32();
    // A larger count would send missileIndex past the end of the array. Setting it to zero leaves
    // a failed table empty to lookups, even though codes may have been filled in.
    if (!in.ok() || table.count > kMissileCodes) {
        table.count = 0;
        return false;
    }
    return true;
}

bool loadEffectPacks() {
    int missileCount = 0, effectCount = 0;
    forEachEffect([&](core::XmlReader&, core::XmlNode* child, const std::string&) {
        if (named(child, "Missile")) ++missileCount;
        else if (named(child, "Effect")) ++effectCount;
    });
    missiles = MissileTable{};
    // Both kinds share one running index, so each category gets a slot for every index used.
    gfx::SpriteSet& sprites = gfx::mainSpriteSet();
    sprites.addAnimationCount(3, missileCount + effectCount);
    sprites.addAnimationCount(4, missileCount + effectCount);
    // The index runs across both kinds and all packs: missile, effect, missile puts the missiles
    // at 0 and 2 of category 3 and the effect at 1 of category 4. Both walks must accept the same
    // elements, or the index would outgrow the slots added above.
    int index = 0;
    forEachEffect([&](core::XmlReader& reader, core::XmlNode* child, const std::string& archive) {
        const bool missile = named(child, "Missile");
        if (!missile && !named(child, "Effect")) return;
        const TypeCode code = makeTypeCode(reader.getXmlAttribute(child, "id"));
        if (missile) {
            // A missile beyond the 84th still gets its animation, but its code is not stored.
            if (missiles.count < kMissileCodes) missiles.codes[missiles.count++] = code;
            sprites.registerAnimation(3, index, code, archive.c_str());
        } else {
            sprites.registerAnimation(4, index, code, archive.c_str());
        }
        ++index;
    });
    return true;
}

// Changes the loaded record in place, so a second call on the same values would boost them again.
// A row outside the table is ignored.
void boostWallTower(int buildingRow) {
    if (buildingRow < 0 || buildingRow >= kBuildingTypeRows) return;
    BuildingType& type = typeTables().buildings[buildingRow];
    type.attackValues.damage = clampShort(type.attackValues.damage * 3);
    type.attackValues.range = clampShort(type.attackValues.range + 4);
    // Multiplying before dividing keeps the half: 25 becomes 75, then 37.
    type.baseStats[kCombatValue] = clampShort(type.baseStats[kCombatValue] * 3 / 2);
    type.baseStats[kHitPoints] = clampShort(type.baseStats[kHitPoints] * 3 / 2);
    type.baseStats[kSpeed] = clampShort(type.baseStats[kSpeed] + 1);
}

bool loadGameData() {
    gfx::Display* display = core::appGlobals().display;
    if (display) display->loadGraphic(102);
    TypeTables& tables = typeTables();
    tables.featureCount = tables.armyCount = tables.buildingCount = 0;
    GameDataServices& services = gameDataServices();

    services.setLoadingProgress(30);
    loadArmyTable();
    services.setLoadingProgress(40);
    loadBuildingTable();
    buildTypeRequirements();
    loadHelpLines();
    // The boost has to follow loadBuildingTable, as it scales the values in the building records.
    if (game::gameOptionByte(35)) {
        for (const char* tower : kWallTowers) boostWallTower(buildingRowIndex(makeTypeCode(tower)));
    }
    services.setLoadingProgress(50);
    loadFeatureTable();
    loadItemConfigTables();
    services.setLoadingProgress(60);
    loadEffectPacks();

    services.loadParticleDefs();
    // The ground decal tables are made anew at every game start or load, then the kinds registered.
    gfx::groundDecals().initDecals(128, 2048);
    gfx::groundDecals().registerDecalKinds(gfx::mainSpriteSet());
    gfx::SpriteSet& sprites = gfx::mainSpriteSet();
    sprites.addAnimationCount(5, 2);
    sprites.registerAnimation(5, 0, makeTypeCode("IDLG"), "Effects1.xcr");
    sprites.registerAnimation(5, 1, makeTypeCode("IMAP"), "Effects1.xcr");

    services.setLoadingProgress(70);
    // Unit sounds are included, and a reload is forced in every mode except multiplayer.
    services.loadLevelSounds(false, game::gameMode() != game::kMultiplayer);
    services.setLoadingProgress(80);
    preloadLocalSprites();
    services.setLoadingProgress(90);
    return true;
}

}  // namespace rules
