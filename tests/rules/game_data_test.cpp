#include "audio/sound_sets.h"
#include "core/command_line.h"
#include "datakit/cfg_table_writer.h"
#include "datakit/demo_set.h"
#include "datakit/pack_writer.h"
#include "datakit/sprite_writer.h"
#include "frontend/loading_screen.h"
#include "game_data_fixture.h"
#include "rules/feature_packs.h"
#include "rules/game_data.h"
#include "rules/item_config.h"
#include "rules/type_requirements.h"

namespace {

using namespace rules;
using gamedbtest::GameDataFixture;

// The terrain system's side of the terrain packs: every tile as it is handed over; tiles from
// `refuseFrom` on (when set) are refused.
struct HandedTile {
    std::string archive, name;
    int index = 0;
    bool ownPalette = false;
    int sharedPalette = 0, group = 0, cornerCode = 0;
    std::vector<int16_t> codes;
    bool fit = false, useInFit = false, twelveCodes = false;
};
class RecordingTerrain : public TerrainTypeLoader {
public:
    bool loadTerrainType(const char* archive, const char* name, int index, bool ownPalette, int sharedPalette, int group,
                         int cornerCode, const int16_t* codes, bool fit, bool useInFit, bool twelveCodes) override {
        if (refuseFrom > 0 && index >= refuseFrom) return false;
        tiles.push_back({archive, name, index, ownPalette, sharedPalette, group, cornerCode,
                         std::vector<int16_t>(codes, codes + (twelveCodes ? 12 : 8)), fit, useInFit, twelveCodes});
        return true;
    }
    std::vector<HandedTile> tiles;
    int refuseFrom = 0;
};

class DemoGameData : public GameDataFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(datakit::writeDemoSet(folder_.path()));  // the game data with the units' sprites
        // The world's set with room for every demo sprite, as a machine with memory to spare has.
        gfx::createMainSpriteSet(gfx::kWorldSpriteSlots, 64 << 20);
        for (const char* pattern : {"Assets/Sides", "Assets/Features", "Assets/Effects", "Assets/Terrain"}) {
            for (const char* name : {"Humans.xcr", "Dwarves.xcr", "Neutral.xcr", "Nature.xcr", "Effects1.xcr", "Grassland.xcr"}) {
                if (platform::fileExists(folder_ / (std::string(pattern) + "/" + name))) openArchive(std::string(pattern) + "\\" + name);
            }
        }
    }
};

TEST_F(DemoGameData, LoadsCompletely) {
    game::playerRace(0) = 0;
    frontend::loadingProgressShown().clear();  // writing the demo set loads the game data too
    ASSERT_TRUE(loadGameData());
    EXPECT_EQ(frontend::loadingProgressShown(), (std::vector<int>{30, 40, 50, 60, 70, 80, 90}));

    // Two races of three units, the five creatures, the humans' wagon, the three units of both
    // races the command card acts on, the humans' battle mage and the two races' standard
    // bearers, the seven creatures of random maps, the summoner with its servant, the harvester
    // and the healer of the unit abilities; the heroes after them.
    EXPECT_EQ(armyCount(), 29);
    EXPECT_EQ(heroCount(), 2);
    EXPECT_EQ(typeTables().armyCount, 29);
    // Twelve buildings a race, the neutral lair, trading post, gold mine and quest site, the two
    // race towers, three walls, the guard house, the three walls laid with the mouse, the militia
    // camp, the farm, the gatehouse and the flag.
    EXPECT_EQ(buildingCount(), 58);
    EXPECT_EQ(buildingQuestSite(buildingRowIndex(makeTypeCode("BQST"))), 1);
    EXPECT_EQ(buildingQuestSite(buildingRowIndex(makeTypeCode("BRG1"))), 0);
    EXPECT_EQ(buildingFlag142(buildingRowIndex(makeTypeCode("BLBM"))), 1);
    EXPECT_EQ(buildingRowFlag(buildingRowIndex(makeTypeCode("BMSH"))), 1);
    EXPECT_EQ(buildingRowFlag(buildingRowIndex(makeTypeCode("BLBM"))), 0);
    EXPECT_EQ(typeTables().featureCount, 5);
    EXPECT_EQ(featureEntryCount(), 7);  // heading, five features, blank

    const ArmyType* hero = findUnitType(makeTypeCode("ADHX"));
    ASSERT_NE(hero, nullptr);
    EXPECT_STREQ(hero->name, "Thane");
    EXPECT_EQ(unitTypeIndex(makeTypeCode("ADHX")), -1);
    EXPECT_EQ(unitTypeIndex(makeTypeCode("ANBR")), 7);
    EXPECT_EQ(findUnitType(makeTypeCode("ANWR"))->specialAttack, 1 << 8 | 12);  // a hostile aura of kind 1
    EXPECT_EQ(findUnitType(makeTypeCode("ANSP"))->specialAttack, 5 << 8 | 8);   // a poisoning bite
    EXPECT_EQ(findUnitType(makeTypeCode("AHAR"))->baseStats[kHitPoints], 80);
    EXPECT_EQ(armyMissileFor(makeTypeCode("AHAR"), 0), makeTypeCode("EMA0"));
    EXPECT_EQ(armyManaMax(makeTypeCode("AHHX")), 50);
    EXPECT_TRUE(armyHasRace(armyRowIndex(makeTypeCode("ADFM")), 1));
    EXPECT_FALSE(armyHasRace(armyRowIndex(makeTypeCode("ADFM")), 0));

    const BuildingType* tower = findBuildingType(makeTypeCode("BDTW"));
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(tower->missile, makeTypeCode("EMA0"));
    EXPECT_EQ(buildingRowValue36(buildingRowIndex(makeTypeCode("BHK2"))), 3);
    EXPECT_STREQ(findBuildingType(makeTypeCode("BKD3"))->name, "High Keep");
    EXPECT_EQ(buildingCategory(buildingRowIndex(makeTypeCode("BHMN"))), 1);
    EXPECT_EQ(productionSlotCode(0, makeTypeCode("BHBA"), 1), makeTypeCode("AHAR"));
    EXPECT_EQ(productionSlotLevel(0, makeTypeCode("BHK0"), 1), -1);  // the hero slot
    EXPECT_EQ(producerOf(1, makeTypeCode("ADFM")), makeTypeCode("BDBA"));
    EXPECT_EQ(constructionSlotCode(1, 0, 3), makeTypeCode("BDTW"));

    int16_t costs[4] = {1, 1, 1, 1}, time = 0;
    ASSERT_TRUE(ruleCostValues(makeTypeCode("AHFM"), 0, costs, &time));
    EXPECT_EQ(costs[0], 55);
    EXPECT_EQ(costs[1], 1);  // '-' keeps the value
    EXPECT_EQ(time, 18);

    // Requirements: every army and building code has a record; production rows set the
    // building's requirements.
    const TypeRequirements* barracks = findPlayerTypeRecord(makeTypeCode("BHBA"));
    ASSERT_NE(barracks, nullptr);
    EXPECT_EQ(barracks->required[0][0], makeTypeCode("BHK0"));
    EXPECT_TRUE(isTypeAvailable(3, makeTypeCode("AHFM")));
    EXPECT_FALSE(isTypeAvailable(0, makeTypeCode("BHK1")));

    // Features bound to their rows and animations, missiles and effects registered.
    EXPECT_STREQ(typeTables().features[2].name, "Boulder");
    EXPECT_EQ(findFeaturePackIndex(makeTypeCode("FTR2")), 2);
    EXPECT_EQ(missileTable().count, 2);
    EXPECT_EQ(missileIndex(makeTypeCode("EMS0")), 1);
    const gfx::SpriteSet& sprites = gfx::mainSpriteSet();
    EXPECT_EQ(sprites.slot(3, 2)->code, makeTypeCode("EMS0"));
    EXPECT_EQ(sprites.slot(4, 3)->code, makeTypeCode("EDB0"));
    EXPECT_EQ(sprites.slot(0, 0)->archive, "Humans.xcr");
    EXPECT_EQ(sprites.slot(5, 1)->code, makeTypeCode("IMAP"));

    // Help lines by animation, the local race's sprites preloaded.
    const int archer = sprites.findAnimation(makeTypeCode("AHAR"));
    ASSERT_NE(helpLine(archer, 1), nullptr);
    EXPECT_STREQ(helpLine(archer, 1), "Archer of the Kingdom of Men");
    bool preloadedKeep = false;
    for (const auto& preload : sprites.preloads()) preloadedKeep = preloadedKeep || (preload.code == makeTypeCode("BHK0") && preload.mask == 289);
    EXPECT_TRUE(preloadedKeep);
    EXPECT_EQ(treasureRows().size(), 1u);

    // Help entries of the race, names and terrain.
    EXPECT_GT(loadHelpTexts(0), 10);
    char tooltip[100];
    ASSERT_TRUE(tooltipLine(makeTypeCode("BHBA"), tooltip, sizeof tooltip));
    EXPECT_STREQ(tooltip, "Barracks  ");
    ASSERT_TRUE(loadDisplayNames());
    EXPECT_STREQ(unitTypeDisplayName(29), "Lord");  // the first row after the ordinary types
    EXPECT_STREQ(armyDisplayName(6), "Wolf");
    RecordingTerrain terrain;
    EXPECT_EQ(loadTerrainPacks(&terrain), 11);
    ASSERT_EQ(terrain.tiles.size(), 11u);
    EXPECT_EQ(terrain.tiles[2].codes[11], 2);  // the two-by-two hill: twelve edge codes
    EXPECT_EQ(terrain.tiles[2].cornerCode, 1);  // the pack's group
    EXPECT_TRUE(terrainGroupDefined(1));
    EXPECT_EQ(terrainGroupOf(2), 1);
}

TEST_F(GameDataFixture, WallTowerOptionAndEffectPackLimits) {
    BuildingType& tower = typeTables().buildings[4];
    tower.attackValues.damage = 10;
    tower.attackValues.range = 5;
    tower.baseStats[kCombatValue] = 11;
    tower.baseStats[kHitPoints] = 301;
    boostWallTower(4);
    EXPECT_EQ(tower.attackValues.damage, 30);
    EXPECT_EQ(tower.attackValues.range, 9);
    EXPECT_EQ(tower.baseStats[kCombatValue], 16);
    EXPECT_EQ(tower.baseStats[kHitPoints], 451);
    boostWallTower(-1);  // an absent row changes nothing and does not crash
    boostWallTower(kBuildingTypeRows);

    // 90 missiles and 3 effects: the table keeps the first 84; every running index has a slot
    // in both categories, so no registration spills past its category.
    std::vector<std::pair<std::string, std::string>> items;
    for (int i = 0; i < 90; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "EM%02d", i);
        items.push_back({"Missile", id});
        if (i % 30 == 0) items.push_back({"Effect", "EFX" + std::to_string(i / 30)});
    }
    folder_.write("Assets/Effects/Many.en", datakit::effectPackXml(items));
    folder_.write("Assets/Effects/Broken.en", "<Other/>");
    ASSERT_TRUE(loadEffectPacks());
    EXPECT_EQ(missileTable().count, kMissileCodes);
    EXPECT_EQ(gfx::mainSpriteSet().categoryCount(3), 93);
    EXPECT_EQ(gfx::mainSpriteSet().slot(3, 92)->code, makeTypeCode("EM89"));
    EXPECT_EQ(gfx::mainSpriteSet().slot(4, 1)->code, makeTypeCode("EFX0"));
    EXPECT_EQ(gfx::mainSpriteSet().categoryCount(5), 0);
}

TEST_F(GameDataFixture, FeaturePacksInSortedOrder) {
    rules::FeatureType type;
    type.footprint = datakit::solidFootprint(2, 1);
    auto bytes = datakit::featureTypeBytes(type);
    ASSERT_TRUE(datakit::writeArchive(folder_ / "Assets/Features/Bravo.xcr",
                                      {{"FB01.FEA", bytes}, {"FA01.FEA", bytes}, {"FB01.ANI", datakit::aniHeaderBytes(gfx::AniHeader{})}}));
    ASSERT_TRUE(datakit::writeArchive(folder_ / "Assets/Features/Alpha.xcr", {{"FA01.FEA", bytes}}));
    folder_.write("Assets/Features/Bravo.en", datakit::featurePackXml("bravo", {{"Bush", "FB01", 1, 2, 3}, {"Shrub", "FA01"}}));
    folder_.write("Assets/Features/Alpha.en", datakit::featurePackXml("alpha", {{"A very long feature name here", "FA01", 5, 6, 7}}));
    folder_.write("Assets/Features/Empty.en", "<Nothing/>");
    openArchive("Assets\\Features\\Alpha.xcr");
    openArchive("Assets\\Features\\Bravo.xcr");
    ASSERT_EQ(loadFeatureTable(), 7);
    EXPECT_STREQ(featureEntry(0)->name, "-- ALPHA --");
    EXPECT_STREQ(featureEntry(1)->packFile, "Alpha.xcr");
    EXPECT_STREQ(featureEntry(2)->name, " ");
    EXPECT_STREQ(typeTables().features[0].name, "A very long feature");  // 19 characters
    EXPECT_EQ(typeTables().features[1].code, 0u);  // the record's own code is kept
    EXPECT_EQ(findFeaturePackIndex(makeTypeCode("FA01")), 1);  // the first in list order
    EXPECT_EQ(featureIconOfCode(makeTypeCode("FB01")), 3);
    EXPECT_EQ(gfx::mainSpriteSet().slot(2, 1)->archive, "Bravo.xcr");

    // A feature whose record is missing fails the whole load.
    folder_.write("Assets/Features/Charlie.en", datakit::featurePackXml("c", {{"Ghost", "FZZZ"}}));
    EXPECT_EQ(loadFeatureTable(), 0);
}

TEST_F(GameDataFixture, TerrainPaletteAndGroupLimits) {
    folder_.write("Assets/Terrain/Land.en",
                  datakit::terrainPackXml({{"Group", 4, "Hills"}, {"SubGroup", 300, "Bad"}, {"SubGroup", 7, "Slopes"},
                                           {"Tile", 0, "One", "T1", "Default"}, {"Tile", 0, "Two", "T2", "mine", "1,2,3,4,5,6,7,8", "no", "no", "YES"},
                                           {"Group", -2, "Bad"}}));
    RecordingTerrain terrain;
    EXPECT_EQ(loadTerrainPacks(&terrain), 2);
    ASSERT_EQ(terrain.tiles.size(), 2u);
    // Tile numbers from 1 become type indexes; the subgroup is the type's group, the group its
    // corner code; the pack number names the shared palette set unless the tile has its own.
    const HandedTile& one = terrain.tiles[0];
    EXPECT_EQ(one.archive, "Land.xcr");
    EXPECT_EQ(one.name, "T1");
    EXPECT_EQ(one.index, 1);
    EXPECT_FALSE(one.ownPalette);
    EXPECT_EQ(one.group, 7);
    EXPECT_EQ(one.cornerCode, 4);
    const HandedTile& two = terrain.tiles[1];
    EXPECT_EQ(two.index, 2);
    EXPECT_TRUE(two.ownPalette);
    EXPECT_EQ(two.sharedPalette, 0);
    EXPECT_TRUE(two.twelveCodes);
    EXPECT_EQ(two.codes, (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0}));
    EXPECT_EQ(terrainGroupOf(7), 4);
    EXPECT_FALSE(terrainGroupDefined(300));
    // Fitting's alternative groups: a subgroup's is its group; a group and an unknown number
    // stand for themselves.
    EXPECT_EQ(terrainGroupAlias(7), 4);
    EXPECT_TRUE(terrainGroupUsesAlias(7));
    EXPECT_EQ(terrainGroupAlias(4), 4);
    EXPECT_FALSE(terrainGroupUsesAlias(4));
    EXPECT_EQ(terrainGroupAlias(300), 300);
    EXPECT_FALSE(terrainGroupUsesAlias(55));

    // A refused tile ends the walk; its number is still counted.
    RecordingTerrain refusing;
    refusing.refuseFrom = 1;
    EXPECT_EQ(loadTerrainPacks(&refusing), 1);
    EXPECT_TRUE(refusing.tiles.empty());
    EXPECT_EQ(loadTerrainPacks(nullptr), 2);
    buildTerrainPalette();
    const TerrainPalette& palette = terrainPalette();
    EXPECT_EQ(palette.entries, (std::vector<int16_t>{-4, -5, -6, 0, 1, -7, -699}));
    EXPECT_EQ(palette.groups, (std::vector<int16_t>{-4, -7, -699}));
    EXPECT_EQ(palette.tileNames[1], "  Two");
    EXPECT_EQ(palette.headings[6], " Slopes");
}

}  // namespace
