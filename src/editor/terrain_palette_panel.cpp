// The terrain panel: the palette shown as a list of groups, sub-groups and tiles that open and
// close, the picture and block size of the picked terrain, and the fill and smooth buttons.
#include "editor/terrain_palette_panel.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "editor/editor_state.h"
#include "gfx/display.h"
#include "net/play_services.h"
#include "rules/feature_packs.h"
#include "ui/interface_manager.h"
#include "view/game_view.h"
#include "view/minimap.h"
#include "view/placement_cursor.h"
#include "view/view_overlays.h"

namespace editor {
namespace {

constexpr int kRightButtonFlag = 2;
// Headings are numbered from -4 downwards, groups and sub-groups alike; tiles are 0 and above. An
// entry between the two makes no line.
constexpr int16_t kFirstGroupId = -4;

ui::InterfaceManager* panelInterface() { return core::appGlobals().interface; }

// Groups and sub-groups share one number range, so being in palette.groups is what tells them
// apart. Slots after the end mark are not looked at.
bool isTopGroup(const rules::TerrainPalette& palette, int16_t id) {
    for (int16_t group : palette.groups) {
        if (group == rules::kPaletteEnd) break;
        if (group == id) return true;
    }
    return false;
}

// What a visible line of the list shows: the palette entry and where it stands in the palette.
struct PaletteLine {
    enum Kind { Group, SubGroup, Tile } kind = Group;
    int16_t entry = 0;
    // Counted in the palette and not in the list, so it stays the same as groups open and close;
    // terrainListLine relies on this.
    size_t position = 0;
};

// The lines of the list with a group and a sub-group open (0: none): every group; the sub-groups
// of the open group; the tiles of the open sub-group of the open group.
std::vector<PaletteLine> visibleLines(int openGroup, int openSubGroup) {
    const rules::TerrainPalette& palette = rules::terrainPalette();
    std::vector<PaletteLine> lines;
    // Take the entries -4, -5, 0, 1, -6, 2 with -4 a group and -5 and -6 its sub-groups. With -4
    // and -5 open the lines are -4, -5, 0, 1, -6: the heading -6 ends -5, so tile 2 is left out.
    // With 0 as the open group no heading matches and only -4 shows.
    bool groupOpen = false, subGroupOpen = false;
    for (size_t i = 0; i < palette.entries.size(); ++i) {
        const int16_t entry = palette.entries[i];
        if (entry == rules::kPaletteEnd) break;
        if (entry >= 0) {
            if (groupOpen && subGroupOpen) lines.push_back({PaletteLine::Tile, entry, i});
        } else if (entry <= kFirstGroupId) {
            if (isTopGroup(palette, entry)) {
                groupOpen = entry == openGroup;
                subGroupOpen = false;
                lines.push_back({PaletteLine::Group, entry, i});
            } else {
                subGroupOpen = groupOpen && entry == openSubGroup;
                if (groupOpen) lines.push_back({PaletteLine::SubGroup, entry, i});
            }
        }
    }
    return lines;
}

std::string headingOf(int16_t id) {
    const rules::TerrainPalette& palette = rules::terrainPalette();
    // Heading -4 is at slot 4. An id past the table, or a positive one, which wraps to a huge
    // slot, gives an empty heading.
    const size_t slot = static_cast<size_t>(-static_cast<int>(id));
    return slot < palette.headings.size() ? palette.headings[slot] : std::string();
}

std::string lineText(const PaletteLine& line, int openGroup, int openSubGroup) {
    const rules::TerrainPalette& palette = rules::terrainPalette();
    char text[700];
    switch (line.kind) {
        case PaletteLine::Group:
            std::snprintf(text, sizeof text, "%c %s", line.entry == openGroup ? '-' : '*', headingOf(line.entry).c_str());
            break;
        case PaletteLine::SubGroup:
            std::snprintf(text, sizeof text, "   %c %s", line.entry == openSubGroup ? '-' : '*', headingOf(line.entry).c_str());
            break;
        case PaletteLine::Tile: {
            const size_t tile = static_cast<size_t>(line.entry);
            std::snprintf(text, sizeof text, "      %s", tile < palette.tileNames.size() ? palette.tileNames[tile].c_str() : "");
            break;
        }
    }
    return text;
}

// The picture and the block size label of a terrain type, or of no terrain for a negative index.
void showTerrainPicture(int index) {
    ui::InterfaceManager* m = panelInterface();
    gfx::Display* d = core::appGlobals().display;
    const view::GameView* v = view::gameView();
    // Stays null without a view too, and the panel then shows the no-terrain picture and size
    // entry.
    const view::TerrainType* type = index >= 0 && v ? v->terrain().type(index) : nullptr;
    int sizeEntry = kNoTerrainSizeEntry;
    if (type) {
        // The code holds four characters, lowest byte first: 0x64636261 gives abcdi.bmp, ten bytes
        // with the closing zero.
        char name[16];
        const uint32_t code = type->code;
        std::snprintf(name, sizeof name, "%c%c%c%ci.bmp", static_cast<char>(code & 0xFF), static_cast<char>(code >> 8 & 0xFF),
                      static_cast<char>(code >> 16 & 0xFF), static_cast<char>(code >> 24 & 0xFF));
        if (d) {
            d->setGraphicImageName(kTerrainPictureGraphic, name);
            d->setGraphicArchiveName(kTerrainPictureGraphic, v->terrain().archiveOf(index).c_str());
        }
        sizeEntry = type->sizeKind;
    } else if (d) {
        d->setGraphicImageName(kTerrainPictureGraphic, kNoTerrainPicture);
    }
    if (!m) return;
    m->redrawScreen(kTerrainPanelScreen);
    m->setLabelText(kTerrainPanelScreen, kTerrainSizeText, 0, ui::interfaceStringOrEmpty(kTerrainSizeGroup, sizeEntry));
}

void pickTerrain(int index) {
    // The brush and the fill button read this value, and -1 stops them both.
    editorState().terrain.selectedTerrain = static_cast<int16_t>(index);
    showTerrainPicture(index);
}

void pickListLine() {
    ui::InterfaceManager* m = panelInterface();
    if (!m) return;
    TerrainListState& list = editorState().terrain;
    // The list was filled from this same open state, so a selected line number is also an index
    // here. The local copy keeps the picked line valid while fillTerrainList changes the state and
    // refills the list.
    const std::vector<PaletteLine> lines = visibleLines(list.openGroup, list.openSubGroup);
    const int picked = m->listSelection(kTerrainPanelScreen, kTerrainList, 0);
    if (picked < 0 || static_cast<size_t>(picked) >= lines.size()) {
        pickTerrain(-1);
        return;
    }
    const PaletteLine& line = lines[static_cast<size_t>(picked)];
    switch (line.kind) {
        case PaletteLine::Group:
            // Another group closes the open one and its sub-group.
            fillTerrainList(line.entry == list.openGroup ? 0 : line.entry, 0, picked);
            pickTerrain(-1);
            break;
        case PaletteLine::SubGroup:
            // A second pick of the open sub-group passes 0 and closes it; its group stays open.
            fillTerrainList(list.openGroup, line.entry == list.openSubGroup ? 0 : line.entry, picked);
            pickTerrain(-1);
            break;
        case PaletteLine::Tile: pickTerrain(paletteTerrainIndex(line.entry)); break;
    }
}

void redrawWholeMinimapTerrain() { view::drawMinimapTerrain(true, -1, -1, -1, -1); }

}  // namespace

// Palette entry 0 is terrain type 1, so type 0 cannot be picked from the list.
int paletteTerrainIndex(int entry) { return entry + 1; }

void reloadTerrainPalette() {
    if (editorState().dialogOpen == 1) return;
    rules::buildTerrainPalette();
}

void fillTerrainPanel() {
    ui::InterfaceManager* m = panelInterface();
    TerrainListState& list = editorState().terrain;
    if (m) {
        m->setListState(kTerrainPanelScreen, kTerrainList, 0, 0);
        m->setSliderState(kTerrainPanelScreen, kTerrainListSlider, 0, 0);
    }
    fillTerrainList(list.openGroup, list.openSubGroup, -1);
    if (m) m->selectListLine(kTerrainPanelScreen, kTerrainList, 0, 0);
    const rules::TerrainPalette& palette = rules::terrainPalette();
    const int16_t first = palette.entries.empty() ? rules::kPaletteEnd : palette.entries.front();
    // A palette that is empty or begins with a heading leaves no terrain picked.
    pickTerrain(first >= 0 ? paletteTerrainIndex(first) : -1);
    if (view::GameView* v = view::gameView()) {
        v->overlays().cursor().setPlacementCursor(false, 0, 0, 0, nullptr);
        v->terrain().setTileGrid(true);
    }
}

int terrainListLine(int openGroup, int openSubGroup, int line) {
    const TerrainListState& list = editorState().terrain;
    // Reads the open state still stored, so the call has to come before that state is changed.
    const std::vector<PaletteLine> before = visibleLines(list.openGroup, list.openSubGroup);
    if (line < 0 || static_cast<size_t>(line) >= before.size()) return -1;
    const size_t position = before[static_cast<size_t>(line)].position;
    // The line itself, or when it is hidden now the nearest line above it.
    int found = -1;
    const std::vector<PaletteLine> after = visibleLines(openGroup, openSubGroup);
    for (size_t i = 0; i < after.size() && after[i].position <= position; ++i) found = static_cast<int>(i);
    return found;
}

void fillTerrainList(int openGroup, int openSubGroup, int keepLine) {
    ui::InterfaceManager* m = panelInterface();
    TerrainListState& list = editorState().terrain;
    // Worked out before the two fields below are overwritten, since terrainListLine compares the
    // old state with the new.
    const int newLine = keepLine >= 0 ? terrainListLine(openGroup, openSubGroup, keepLine) : -1;
    list.openGroup = static_cast<int16_t>(openGroup);
    list.openSubGroup = static_cast<int16_t>(openSubGroup);
    if (!m) return;
    // Read before the list is cleared and put back after the refill, so the list keeps its place.
    const int firstShown = m->listScrollOffset(kTerrainPanelScreen, kTerrainList, 0);
    m->clearList(kTerrainPanelScreen, kTerrainList, 0);
    for (const PaletteLine& line : visibleLines(openGroup, openSubGroup))
        m->addListLine(kTerrainPanelScreen, kTerrainList, 0, lineText(line, openGroup, openSubGroup).c_str());
    m->setListScrollOffset(kTerrainPanelScreen, kTerrainList, 0, firstShown);
    if (newLine >= 0) m->selectListLine(kTerrainPanelScreen, kTerrainList, 0, newLine);
}

int terrainPanelCallback(ui::InterfaceEvent& event) {
    EditorState& state = editorState();
    // With a dialog open the event is reported as taken and nothing happens; 0 is returned for
    // events this panel has no use for.
    if (state.dialogOpen == 1) return 1;
    const bool listPick = event.kind == ui::kEventListPick || event.kind == ui::kEventListDoublePick;
    if (listPick && event.control == kTerrainList && !(event.flags & kRightButtonFlag)) {
        pickListLine();
        return 1;
    }
    if (event.kind != ui::kEventClick) return 0;
    view::GameView* v = view::gameView();
    if (event.control == kTerrainFillButton) {
        net::playServices().playInterfaceClick();
        if (state.terrain.selectedTerrain >= 0) fillMapWithTerrain(state.terrain.selectedTerrain);
        return 1;
    }
    if (event.control == kTerrainSmoothButton) {
        net::playServices().playInterfaceClick();
        if (v) {
            v->terrain().smoothMapBlocks();
            // Smoothing works on the whole map, so no smaller rectangle would do.
            redrawWholeMinimapTerrain();
        }
        return 1;
    }
    return 0;
}

void fillMapWithTerrain(int terrainIndex) {
    view::GameView* v = view::gameView();
    if (!v || terrainIndex < 0) return;
    int across = 1, down = 1;
    view::mapBlockSpan(v->terrain().terrainSizeKind(terrainIndex), across, down);
    // One step is the full size of the picked block, so neighbours neither overlap nor leave gaps:
    // a span of 2 by 1 moves two blocks across and one down. A last block may start inside the map
    // and reach over its edge.
    const int stepX = across * view::kBlockTiles, stepY = down * view::kBlockTiles;
    for (int y = 0; y < v->mapHeight(); y += stepY)
        for (int x = 0; x < v->mapWidth(); x += stepX) v->terrain().setMapBlock(x, y, terrainIndex);
    // Drawn once after the last block, where the brush redraws a rectangle at each stroke.
    redrawWholeMinimapTerrain();
}

}  // namespace editor
