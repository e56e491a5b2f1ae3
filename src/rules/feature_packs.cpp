/*
 * Reads feature and terrain descriptions from XML pack files and builds the tables that list them.
 * Features become one list with a heading row before each pack and a blank row after it, and are
 * then registered with the sprite set under a separate running number. Terrain packs go through
 * one shared walk, used once to load tiles and fill the group table and once to build the palette.
 * The results are kept in file-wide variables that each load clears and refills, so pointers to
 * feature entries don't outlive the next load.
 */
#include "rules/feature_packs.h"

#include "core/command_line.h"
#include "core/file_helpers.h"
#include "core/xml_reader.h"
#include "gfx/sprite_set.h"
#include "platform/paths.h"
#include "rules/cfg_table_file.h"
#include "rules/type_records.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace rules {

namespace {

// Holds headings and blanks as well as features, so a row index here is not the feature's number
// in the type tables.
std::vector<FeatureEntry> features;

// A type is defined when it appears as a group, while a subgroup is recorded without being
// defined. That keeps a subgroup apart from a group that really exists.
struct TerrainGroup {
    uint8_t defined = 0;
    uint8_t recorded = 0;  // named as a group or a subgroup
    int16_t group = 0;
};
TerrainGroup groupTable[kTerrainGroupTypes];
TerrainPalette palette;

bool validGroupType(int type) { return type >= 0 && type < kTerrainGroupTypes; }

struct PackFile {
    std::string fileName;
    std::string archive;  // base name + ".xcr"
};

// The search calls take no handle, so the whole list is gathered and the search closed before a
// caller starts opening packs.
std::vector<PackFile> packFiles(const char* folder) {
    char pattern[300];
    std::snprintf(pattern, sizeof pattern, "%s*.%s", folder, core::languageSelection().code);
    std::vector<PackFile> files;
    for (const char* name = core::findFirstFile(pattern); name; name = core::findNextFile()) {
        std::string file = name;
        const size_t dot = file.rfind('.');
        // The name is cut at its last dot, so "a.b.xx" gives "a.b.xcr"; a name without a dot just
        // gets the ending added.
        files.push_back({file, (dot == std::string::npos ? file : file.substr(0, dot)) + ".xcr"});
    }
    core::findClose();
    return files;
}

bool loadPack(core::XmlReader& reader, const char* folder, const PackFile& pack) {
    const std::string path = std::string(folder) + pack.fileName;
    return reader.setXmlFile(path.c_str()) && reader.loadXmlFile();
}

// The null test comes first because a node may have no name to compare.
bool isNamed(const core::XmlNode* node, const char* name) { return node->name && platform::equalsNoCase(node->name, name); }

bool addFeatureEntry(const FeatureEntry& entry) {
    if (features.size() >= kFeatureEntries) return false;
    features.push_back(entry);
    return true;
}

bool attributeIsYes(core::XmlReader& reader, core::XmlNode* node, const char* name) {
    const char* value = reader.getXmlAttribute(node, name);
    return value && platform::equalsNoCase(value, "yes");
}

// Walks the terrain packs' children in order: group, subgroup and tile with the current group
// and subgroup (which carry over from one pack to the next).
template <typename GroupFn, typename SubGroupFn, typename TileFn>
void walkTerrain(GroupFn onGroup, SubGroupFn onSubGroup, TileFn onTile) {
    // Counts the files in search order. It advances even when a pack fails to load, so a pack's
    // number matches its place in the file list.
    int pack = 0;
    for (const PackFile& file : packFiles("Assets\\Terrain\\")) {
        core::XmlReader reader;
        if (loadPack(reader, "Assets\\Terrain\\", file)) {
            if (core::XmlNode* terrain = reader.findXmlElement("Terrain")) {
                for (core::XmlNode* child = reader.firstXmlChild(terrain); child; child = reader.nextXmlChild()) {
                    if (isNamed(child, "Group")) onGroup(reader, child);
                    else if (isNamed(child, "SubGroup")) onSubGroup(reader, child);
                    else if (isNamed(child, "Tile") && !onTile(reader, child, file, pack)) return;
                }
            }
        }
        ++pack;
    }
}

}  // namespace

// Works in two stages: the packs are read into the list first, because the sprite set is told the
// number of features before the first one is registered. Packs that can't be loaded or have no
// Features element are skipped.
int loadFeatureTable() {
    features.clear();
    TypeTables& tables = typeTables();
    tables.featureCount = 0;
    for (const PackFile& file : packFiles("Assets\\Features\\")) {
        core::XmlReader reader;
        if (!loadPack(reader, "Assets\\Features\\", file)) continue;
        core::XmlNode* pack = reader.findXmlElement("Features");
        if (!pack) continue;
        FeatureEntry heading;
        std::string packName = reader.getXmlAttribute(pack, "name") ? reader.getXmlAttribute(pack, "name") : "";
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which accented letters can have.
        for (char& c : packName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::snprintf(heading.name, sizeof heading.name, "-- %s --", packName.c_str());
        copyField(heading.packFile, sizeof heading.packFile, file.archive.c_str());
        addFeatureEntry(heading);
        for (core::XmlNode* child = reader.firstXmlChild(pack); child; child = reader.nextXmlChild()) {
            if (!isNamed(child, "Feature")) continue;
            FeatureEntry entry;
            copyField(entry.name, sizeof entry.name, reader.getXmlAttribute(child, "name"));
            copyField(entry.idText, sizeof entry.idText, reader.getXmlAttribute(child, "id"));
            // The code is made from the stored id text, so the id must be copied first.
            entry.code = makeTypeCode(entry.idText);
            entry.isFeature = 1;
            entry.delay = reader.getXmlAttributeInt(child, "delay");
            entry.firstFrame = reader.getXmlAttributeInt(child, "frame1");
            entry.icon = static_cast<int16_t>(reader.getXmlAttributeInt(child, "icon"));
            copyField(entry.packFile, sizeof entry.packFile, file.archive.c_str());
            // A feature that finds the list full isn't counted, so featureCount equals the number
            // of feature rows the second stage will go through.
            if (addFeatureEntry(entry)) ++tables.featureCount;
        }
        FeatureEntry blank;
        copyField(blank.name, sizeof blank.name, " ");
        addFeatureEntry(blank);
    }
    gfx::SpriteSet& sprites = gfx::mainSpriteSet();
    sprites.addAnimationCount(2, tables.featureCount);
    // Numbers the features alone. With a heading in row 0 and features in rows 1 and 2, those two
    // get numbers 0 and 1.
    int n = 0;
    for (const FeatureEntry& entry : features) {
        if (!entry.isFeature) continue;
        // A record that fails to load ends the function with 0, though the rows gathered so far
        // stay in the list.
        if (!loadFeatureRecord(n, entry.idText, entry.packFile)) return 0;
        sprites.registerAnimation(2, n, entry.code, entry.packFile);
        char name[20];
        copyField(name, sizeof name, entry.name);
        // Written after loadFeatureRecord, so the name from the pack is the one that stays. The
        // 20-byte buffer above limits its length.
        copyField(tables.features[n].name, sizeof tables.features[n].name, name);
        ++n;
    }
    return featureEntryCount();
}

const FeatureEntry* featureEntry(int index) {
    return index >= 0 && index < featureEntryCount() ? &features[static_cast<size_t>(index)] : nullptr;
}
int featureEntryCount() { return static_cast<int>(features.size()); }
TypeCode featureEntryCode(int index) { const FeatureEntry* e = featureEntry(index); return e ? e->code : 0; }
int32_t featureEntryDelay(int index) { const FeatureEntry* e = featureEntry(index); return e ? e->delay : 0; }
int32_t featureEntryFirstFrame(int index) { const FeatureEntry* e = featureEntry(index); return e ? e->firstFrame : 0; }
bool featureEntryIsFeature(int index) { const FeatureEntry* e = featureEntry(index); return e && e->isFeature; }

// Returns the row for featureEntry(), not the feature's running number. If two packs use the same
// code, the earlier one is found.
int findFeaturePackIndex(TypeCode code) {
    for (size_t i = 0; i < features.size(); ++i) {
        if (features[i].code == code) return static_cast<int>(i);
    }
    return -1;
}

int16_t featureIconOfCode(TypeCode code) {
    const int index = findFeaturePackIndex(code);
    // An unknown code answers 0, which callers can't tell from an entry whose icon is 0.
    return index >= 0 ? features[static_cast<size_t>(index)].icon : 0;
}

void clearTerrainGroups() {
    for (TerrainGroup& group : groupTable) group = TerrainGroup{};
}
// A group belongs to itself. If the type was a subgroup before, its old parent is overwritten.
void markTerrainGroup(int type) {
    if (!validGroupType(type)) return;
    groupTable[type].defined = 1;
    groupTable[type].recorded = 1;
    groupTable[type].group = static_cast<int16_t>(type);
}
// The defined flag is left as it was, so a type that is both group and subgroup stays defined but
// now points to the other group.
void setTerrainGroupOf(int subgroupType, int group) {
    if (!validGroupType(subgroupType)) return;
    groupTable[subgroupType].group = static_cast<int16_t>(group);
    groupTable[subgroupType].recorded = 1;
}
bool terrainGroupDefined(int type) { return validGroupType(type) && groupTable[type].defined; }
int terrainGroupOf(int type) { return validGroupType(type) ? groupTable[type].group : 0; }
// An unrecorded or invalid type answers itself, where terrainGroupOf answers 0 for both. With
// subgroup 7 inside group 3, the alias of 7 is 3 and terrainGroupUsesAlias(7) is true, while 3
// maps to itself.
int terrainGroupAlias(int group) {
    return validGroupType(group) && groupTable[group].recorded ? groupTable[group].group : group;
}
bool terrainGroupUsesAlias(int group) { return terrainGroupAlias(group) != group; }

// Returns the number of tiles seen. With a null loader the tiles are just counted, but the group
// table is still rebuilt.
int loadTerrainPacks(TerrainTypeLoader* terrain) {
    clearTerrainGroups();
    int tileNumber = 0, group = 0, subgroup = 0;
    walkTerrain(
        [&](core::XmlReader& reader, core::XmlNode* node) {
            const int type = reader.getXmlAttributeInt(node, "type");
            // The group current before this element stays in force, so the tiles that follow are
            // given to it.
            if (!validGroupType(type)) return;  // type numbers outside the group table are ignored
            group = type;
            markTerrainGroup(type);
        },
        [&](core::XmlReader& reader, core::XmlNode* node) {
            const int type = reader.getXmlAttributeInt(node, "type");
            if (!validGroupType(type)) return;
            subgroup = type;
            setTerrainGroupOf(type, group);
        },
        [&](core::XmlReader& reader, core::XmlNode* node, const PackFile& file, int pack) {
            const char* id = reader.getXmlAttribute(node, "id");
            const char* paletteName = reader.getXmlAttribute(node, "palette");
            // Any palette value other than "default" means the tile has its own, and so does a
            // missing attribute.
            const bool ownPalette = !(paletteName && platform::equalsNoCase(paletteName, "default"));
            const bool smooth = attributeIsYes(reader, node, "smooth");
            const bool useInSmooth = attributeIsYes(reader, node, "useinsmooth");
            const bool big = attributeIsYes(reader, node, "big");
            // Starting from zeros matters: sscanf stops at the first number it can't read and
            // leaves the rest at 0. Big tiles give up to 12 numbers, others up to 8.
            int edge[12] = {};
            if (const char* text = reader.getXmlAttribute(node, "edge")) {
                if (big) {
                    std::sscanf(text, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", &edge[0], &edge[1], &edge[2], &edge[3], &edge[4],
                                &edge[5], &edge[6], &edge[7], &edge[8], &edge[9], &edge[10], &edge[11]);
                } else {
                    std::sscanf(text, "%d,%d,%d,%d,%d,%d,%d,%d", &edge[0], &edge[1], &edge[2], &edge[3], &edge[4], &edge[5],
                                &edge[6], &edge[7]);
                }
            }
            int16_t codes[12];
            for (int i = 0; i < 12; ++i) codes[i] = static_cast<int16_t>(edge[i]);
            // Counted before the load, so numbers start at 1 and a tile whose load stops the walk
            // is included in the result.
            ++tileNumber;
            if (!terrain) return true;
            // The pack number is passed on for tiles with the default palette; tiles with their
            // own get 0. A false answer from the loader stops the walk.
            return terrain->loadTerrainType(file.archive.c_str(), id ? id : "", tileNumber, ownPalette, ownPalette ? 0 : pack,
                                            subgroup, group, codes, smooth, useInSmooth, big);
        });
    return tileNumber;
}

// Flattens all packs into one list of numbers in display order. A negative entry -n is heading n,
// and an entry of 0 or more is an index into tileNames. Groups are listed a second time on their
// own.
int buildTerrainPalette() {
    palette = TerrainPalette{};
    // The empty headings take up slots 0 to 3, so the first real one is slot 4 and is entered as
    // -4. Slot 0 couldn't be used, since its negative would read as tile 0.
    palette.headings.assign(4, std::string());
    auto addEntry = [&](int16_t value) {
        // One place is held back so that the end mark pushed below still fits.
        if (palette.entries.size() < kPaletteEntries - 1) palette.entries.push_back(value);
    };
    auto addHeading = [&](const std::string& text) -> int {
        // A full heading list answers -1, which can't be mistaken for a slot, and the callers then
        // leave the heading out.
        if (palette.headings.size() >= kPaletteHeadings) return -1;
        palette.headings.push_back(text.substr(0, 199));
        return static_cast<int>(palette.headings.size()) - 1;
    };
    walkTerrain(
        [&](core::XmlReader& reader, core::XmlNode* node) {
            const char* name = reader.getXmlAttribute(node, "name");
            const int slot = addHeading(name ? name : "");
            if (slot < 0) return;
            addEntry(static_cast<int16_t>(-slot));
            palette.groups.push_back(static_cast<int16_t>(-slot));
        },
        [&](core::XmlReader& reader, core::XmlNode* node) {
            const char* name = reader.getXmlAttribute(node, "name");
            // One leading space for subgroups and two for tiles indent the names under their
            // group.
            const int slot = addHeading(std::string(" ") + (name ? name : ""));
            if (slot >= 0) addEntry(static_cast<int16_t>(-slot));
        },
        [&](core::XmlReader& reader, core::XmlNode* node, const PackFile&, int) {
            const char* name = reader.getXmlAttribute(node, "name");
            // The index is taken before the name is added, so these two lines must keep their
            // order. The name is stored even when the entry list is full.
            addEntry(static_cast<int16_t>(palette.tileNames.size()));
            palette.tileNames.push_back((std::string("  ") + (name ? name : "")).substr(0, 599));
            return true;
        });
    // Both lists are closed with the same mark, so a reader can stop there without knowing their
    // lengths.
    palette.entries.push_back(kPaletteEnd);
    palette.groups.push_back(kPaletteEnd);
    return 0;
}

const TerrainPalette& terrainPalette() { return palette; }

}  // namespace rules
