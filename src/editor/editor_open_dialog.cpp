// The open dialog of the editor's file menu and the routine that opens a scenario into the editor.
#include "editor/editor_open_dialog.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/app_globals.h"
#include "core/game_text.h"
#include "core/log_file.h"
#include "core/revision.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "frontend/game_lifecycle.h"
#include "frontend/scenario_file.h"
#include "frontend/scenario_list.h"
#include "game/scenario_header.h"
#include "gfx/display.h"
#include "net/command_executor.h"
#include "net/creation_commands.h"
#include "net/net_session.h"
#include "net/play_services.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "ui/interface_manager.h"
#include "view/game_view.h"
#include "view/minimap.h"
#include "world/building.h"
#include "world/figures/figure_map.h"
#include "world/object_registry.h"
#include "world/path_finder.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace editor {

namespace {

// Key events carry their code in the event's control field, and these values are compared with it
// there.
constexpr int kKeyBackspace = 8;
constexpr int kKeyDelete = 263;
constexpr int kBusyCursorShape = 5;
constexpr int kStateEnabled = 0, kStateDisabled = 3;

ui::InterfaceManager* screens() { return core::appGlobals().interface; }

// The scenario file the delete question was asked for.
std::string& pendingDeletion() {
    // Keeps the path and not the line number, so the answer acts on the file that was asked about
    // whatever the list shows by then.
    static std::string path;
    return path;
}

void setState(int screen, int control, int state) {
    if (ui::InterfaceManager* m = screens()) m->setControlState(screen, control, 0, state);
}

// Gives -1 without an interface manager, which the callers treat like an empty selection.
int selectedLine() {
    ui::InterfaceManager* m = screens();
    return m ? m->listSelection(kOpenScenarioScreen, kScenarioListControl, 0) : -1;
}

void markPreviewDirty() {
    if (gfx::Display* d = core::appGlobals().display) d->invalidateRect(kPreviewX, kPreviewY, kPreviewSide, kPreviewSide);
    if (ui::InterfaceManager* m = screens()) m->redrawControl(kPreviewScreen, kPreviewPictureControl, 0);
}

void closeOpenDialogScreens() {
    closeEditorDialog(kOpenScenarioScreen);
    if (ui::InterfaceManager* m = screens()) {
        m->closeScreen(kOpenScenarioScreen);
        m->closeScreen(kVeilScreen);
        m->closeScreen(kPreviewScreen);
    }
}

// The box that says a scenario could not be opened; nothing follows it.
void reportOpenFailure() {
    // Cleared before the box opens, so that a continuation left from an earlier question cannot
    // run when this box is answered.
    editorState().pendingAction = nullptr;
    confirmEditorDialog(editorString(kOpenDialogStrings, kOpenFailedLine1), editorString(kOpenDialogStrings, kOpenFailedLine2),
                        " ", false);
}

// The widest map the game view of this revision holds.
int widestViewMap() {
    // The limit in tiles is the number of blocks the view holds times the tiles along one block,
    // and the number of blocks depends on the revision.
    const bool earlier = core::revision().id == core::RevisionId::Earlier;
    return (earlier ? view::kViewBlocksEarlier : view::kViewBlocks) * view::kBlockTiles;
}

// Whether the file's header can be opened by the editor: readable, within a scenario's limits, of
// a width the map size table holds and a size the game view holds.
bool headerOpens(const std::string& path) {
    // The tests run from left to right and stop at the first failure, so the sizes are looked at
    // only once the header has been read and found in range. The width must also be in the size
    // table, because the editor keeps the map size as an index into it. The height only has to fit
    // the view.
    platform::File file;
    if (path.empty() ||
        !file.open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting))
        return false;
    game::ScenarioHeader header;
    return frontend::readScenarioHeader(file, header) && frontend::scenarioHeaderInRange(header) &&
           mapSizeIndexOfWidth(header.width) >= 0 && header.width <= widestViewMap() && header.height <= widestViewMap();
}

// The editor as it starts, with no map: the load that failed freed the old one.
void returnToStartState() {
    // The editor's own world data goes before the world itself. The panel is refreshed last
    // because it reads scenarioLoaded, which must be 0 by then for the mode buttons to be
    // disabled.
    freeEditorWorld();
    frontend::freeWorld();
    view::closeMinimap();
    EditorState& state = editorState();
    state.scenarioLoaded = 0;
    state.header = game::ScenarioHeader{};
    state.mapSizeIndex = 0;
    state.namedObjects = 0;
    state.startMarkers.fill(0);
    state.eventMarkers.fill(0);
    refreshEditorPanel();
}

// The creations the reader queued: the local session's commands, then the world's pending lists.
void createQueuedObjects() {
    if (net::NetSession* session = core::appGlobals().session) session->pumpSession(net::executeCommand, 0);
    net::runPendingCreations();
}

void rebuildTerrainClasses() {
    if (world::PathContext* paths = frontend::worldPathContext()) {
        paths->invalidatePathGrid();
        paths->rebuildPathGrid();
    }
}

// Keeps its own copy of the path. Opening clears templatePaths, so a reference into that list
// would dangle. The template flag is read here, before opening resets it.
void openPickedLine() {
    const int line = selectedLine();
    const std::string path = openDialogLinePath(line);
    if (path.empty()) return;
    openScenarioInEditor(path, editorState().templateList == 1);
}

}  // namespace

// Accepts both kinds of slash and cuts at the first dot, not the last: "MAPS\A1.B.SCN" gives "A1".
// A name without a dot is returned whole, and one that starts with a dot gives an empty string.
std::string baseNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

// An empty result is how callers learn that there is no file, so -1, a line past the end and an
// entry without a path all end the same way. Which list the index refers to hangs on templateList,
// which must therefore change together with the lines shown.
std::string openDialogLinePath(int line) {
    const EditorState& state = editorState();
    if (line < 0) return {};
    if (state.templateList == 1) {
        return static_cast<size_t>(line) < state.templatePaths.size() ? state.templatePaths[static_cast<size_t>(line)]
                                                                       : std::string();
    }
    const frontend::ScenarioList& list = frontend::scenarioList();
    if (line >= frontend::scenarioListCount(list)) return {};
    const char* path = list.fileListPath(line);
    return path ? path : std::string();
}

// Switches back from templates to scenarios, even when there is no interface manager to show them.
void fillScenarioLines() {
    EditorState& state = editorState();
    state.templateList = 0;
    state.templatePaths.clear();
    ui::InterfaceManager* m = screens();
    if (!m) return;
    m->clearList(kOpenScenarioScreen, kScenarioListControl, 0);
    const frontend::ScenarioList& list = frontend::scenarioList();
    for (int i = 0; i < frontend::scenarioListCount(list); ++i) {
        const char* title = frontend::scenarioTitle(list, i);
        // An entry without a title still gets an empty line. Skipping it would shift the later
        // lines, and a pick would then open the wrong file.
        m->addListLine(kOpenScenarioScreen, kScenarioListControl, 0, title ? title : "");
    }
}

// The pattern must hold a backslash, since the folder is everything up to and including the last
// one. "\RANDOM\ROCK\MAPS\*.SCN" gives "\RANDOM\ROCK\MAPS\" behind the current folder, and each
// found name is added to that. Folders that match are skipped.
std::vector<std::string> templateFiles(const char* pattern) {
    std::vector<std::string> paths;
    const std::string folder = platform::currentFolder() + std::string(pattern, std::strrchr(pattern, '\\') + 1);
    platform::FolderSearch search;
    platform::FindData found;
    for (bool more = search.first(platform::currentFolder() + pattern, found); more; more = search.next(found)) {
        if (found.attributes & platform::kAttrDirectory) continue;
        paths.push_back(folder + found.name);
    }
    search.close();
    return paths;
}

// The lower case letter is found by adding 32 to the key, so 'W' (87) also matches 119. Another
// key returns before anything changes. A folder without files still counts as listed and leaves
// the list empty.
bool listTemplates(int key) {
    const char* pattern = nullptr;
    for (const TemplateFolder& folder : kTemplateFolderKeys)
        if (key == folder.key || key == folder.key + ('a' - 'A')) pattern = folder.pattern;
    if (!pattern) return false;
    EditorState& state = editorState();
    state.templateList = 1;
    state.templatePaths = templateFiles(pattern);
    if (ui::InterfaceManager* m = screens()) {
        m->clearList(kOpenScenarioScreen, kScenarioListControl, 0);
        // Lines are added in the order of templatePaths, so that a line number is also an index
        // into it.
        for (const std::string& path : state.templatePaths)
            m->addListLine(kOpenScenarioScreen, kScenarioListControl, 0, baseNameOf(path).c_str());
    }
    return true;
}

// Loads the black picture into the slot, reads the file's preview into a separate buffer, and
// copies that buffer over the slot only when needed. Line -1 yields an empty path, so no file is
// opened and the picture stays black.
void showScenarioPreview(int line) {
    gfx::Display* d = core::appGlobals().display;
    if (!d) return;
    // The black picture first: a file without a readable preview leaves it. Where the picture
    // cannot be loaded, the slot gets a plain surface painted black.
    bool black = false;
    if (d->graphicEntry(kPreviewGraphicSlot)) {
        d->setGraphicImageName(kPreviewGraphicSlot, kBlackPreviewPicture);
        black = d->loadGraphic(kPreviewGraphicSlot);
        if (!black) {
            d->setGraphicImageName(kPreviewGraphicSlot, "");
            d->loadGraphic(kPreviewGraphicSlot);
        }
    }
    // Starts out black, so the buffer can also serve to paint the plain surface when there is no
    // preview.
    std::vector<uint16_t> pixels(frontend::kPreviewPixels, 0);
    bool read = false;
    const std::string path = openDialogLinePath(line);
    platform::File file;
    if (!path.empty() &&
        file.open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting))
        read = frontend::readScenarioPreview(file, pixels.data());
    // A read that failed may have filled part of the buffer, so it is blackened again.
    if (!read) pixels.assign(pixels.size(), 0);
    int pitch = 0;
    // With the black picture loaded and no preview read, the slot already shows the right thing
    // and the copy is skipped.
    if ((read || !black) && d->graphicEntry(kPreviewGraphicSlot)) {
        if (uint16_t* target = d->lockGraphic(kPreviewGraphicSlot, nullptr, &pitch)) {
            // Row by row through the slot's pitch.
            const size_t rowBytes = kPreviewSide * sizeof(uint16_t);
            // A row takes 128 * 2 = 256 bytes, but rows in the slot lie one pitch apart. With a
            // pitch of 320, row 2 starts at byte 640, while in the buffer it starts at byte 512. A
            // pitch below 256 is not used as a step; 256 takes its place.
            const size_t step = pitch >= static_cast<int>(rowBytes) ? static_cast<size_t>(pitch) : rowBytes;
            auto* rows = reinterpret_cast<uint8_t*>(target);
            for (int y = 0; y < kPreviewSide; ++y)
                std::memcpy(rows + static_cast<size_t>(y) * step, pixels.data() + static_cast<size_t>(y) * kPreviewSide,
                            rowBytes);
            d->unlockGraphic(kPreviewGraphicSlot);
        }
    }
    markPreviewDirty();
}

// Starts on the scenario list, whatever list was shown last. The dialog must be open before it is
// filled, since filling sets the state of its controls.
void openScenarioDialog() {
    EditorState& state = editorState();
    state.openDialogUp = 1;
    state.templateList = 0;
    state.templatePaths.clear();
    if (ui::InterfaceManager* m = screens()) m->openScreen(kPreviewScreen, kPreviewX, kPreviewY, kPreviewDepth, nullptr);
    openEditorDialog(kOpenScenarioScreen, openScenarioCallback, kFileDialogVeilDepth);
    fillOpenDialog();
}

void fillOpenDialog() {
    // Nothing is picked yet, so there is nothing to open; a pick in the list enables the button.
    setState(kOpenScenarioScreen, kOpenScenarioButton, kStateDisabled);
    setState(kOpenScenarioScreen, kCancelButton, kStateEnabled);
    if (ui::InterfaceManager* m = screens()) m->setListState(kOpenScenarioScreen, kScenarioListControl, 0, kStateEnabled);
    fillScenarioLines();
    showScenarioPreview(-1);
}

// Does nothing while another dialog is up, such as the delete question, so the list cannot be
// changed beneath it. Returns 1 on every path.
int openScenarioCallback(ui::InterfaceEvent& event) {
    EditorState& state = editorState();
    if (state.dialogOpen) return 1;
    switch (event.kind) {
        case ui::kEventListPick: {
            if (event.control != kScenarioListControl) return 1;
            const int line = selectedLine();
            if (line >= 0) setState(kOpenScenarioScreen, kOpenScenarioButton, kStateEnabled);
            // Also called for -1, which puts the black picture back when the pick left no line
            // selected.
            showScenarioPreview(line);
            return 1;
        }
        case ui::kEventListDoublePick:
            if (event.control == kScenarioListControl && !(event.flags & kDoubleClickIgnoredFlag)) openPickedLine();
            return 1;
        case ui::kEventKey: {
            // Template letters are tried first. A new list has no picked line, so the open button
            // and the preview go back to how they are when the dialog opens.
            if (listTemplates(event.control)) {
                setState(kOpenScenarioScreen, kOpenScenarioButton, kStateDisabled);
                showScenarioPreview(-1);
                return 1;
            }
            if (event.control != kKeyDelete && event.control != kKeyBackspace) return 1;
            // Only scenarios are deleted, never the templates.
            const int line = selectedLine();
            if (state.templateList != 0 || line < 0) return 1;
            // The file is fixed before the question is shown. The deletion itself happens later,
            // in the continuation, once the answer is known.
            pendingDeletion() = openDialogLinePath(line);
            if (pendingDeletion().empty()) return 1;
            // Must be set before the question opens, since it is what the answer leads to.
            state.pendingAction = deleteScenarioAfterQuestion;
            confirmEditorDialog(core::gameText(kDeleteQuestionText), " ", " ", true);
            return 1;
        }
        case ui::kEventClick:
            // Leaves the loaded scenario alone and only closes the screens and resets the state of
            // the list.
            if (event.control == kCancelButton) {
                net::playServices().playInterfaceClick();
                closeOpenDialogScreens();
                state.openDialogUp = 0;
                state.templateList = 0;
                state.templatePaths.clear();
            } else if (event.control == kOpenScenarioButton) {
                net::playServices().playInterfaceClick();
                openPickedLine();
            }
            return 1;
        default: return 1;
    }
}

// Takes the path and clears the stored one before looking at the answer, so that a "no" leaves
// nothing behind for a later question. Any answer but 1 deletes nothing.
void deleteScenarioAfterQuestion() {
    const std::string path = pendingDeletion();
    pendingDeletion().clear();
    if (editorState().lastAnswer != 1 || path.empty()) return;
    platform::deleteFile(path);
    // The list is refreshed before its lines are filled again, so that lines and entries still
    // match by index.
    frontend::refreshScenarioList(frontend::scenarioList());
    setState(kOpenScenarioScreen, kOpenScenarioButton, kStateDisabled);
    setState(kOpenScenarioScreen, kCancelButton, kStateEnabled);
    fillScenarioLines();
    showScenarioPreview(-1);
}

// Walks the object list of each side. A unit counts when its name is not empty; a building needs
// the custom stats flag as well as a custom name, so a name without the flag is not counted. Other
// kinds are passed over, and without a registry the result is 0.
int countNamedObjects() {
    const world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry) return 0;
    int count = 0;
    for (int side = 0; side < world::kSideCount; ++side) {
        for (world::GameObject* object = registry->sideList(side); object; object = object->sideNext) {
            if (object->kind == world::kUnit) {
                const auto* unit = static_cast<const world::Unit*>(object);
                if (unit->stats.name[0]) ++count;
            } else if (object->kind == world::kBuilding) {
                const auto* building = static_cast<const world::Building*>(object);
                if (building->stats.customStats && building->stats.customName[0]) ++count;
            }
        }
    }
    return count;
}

// Can fail in two ways. A file refused by the header check leaves the old map in place. A file
// that fails during the load comes too late for that, because the old world is already freed, so
// the editor goes back to its start state. Both close the dialog and show the same message.
bool openScenarioInEditor(const std::string& path, bool isTemplate) {
    EditorState& state = editorState();
    // Nothing is freed before the file is known to hold a header the editor can open; a refused
    // file leaves the editor with the map it held.
    if (!headerOpens(path)) {
        closeOpenDialogScreens();
        state.openDialogUp = 0;
        reportOpenFailure();
        return false;
    }
    // The markers belong to the old map, so they are cleared only once the header check has
    // passed.
    state.eventMarkers.fill(0);
    if (gfx::Display* d = core::appGlobals().display) d->setCursorShape(kBusyCursorShape);
    state.startMarkers.fill(0);
    closeOpenDialogScreens();
    // The figures are released while the old world still exists, ahead of the two calls that free
    // it.
    if (world::FigureMap* figures = world::figureMap()) figures->releaseAllFigures();
    freeEditorWorld();
    frontend::freeWorld();

    // Zero means success; any other value is written to the log as the reason.
    const int8_t loaded = frontend::loadScenarioFile(path, true);
    if (loaded != 0) {
        core::logPrintf(core::startupLog(), "Editor: the scenario \"%s\" could not be opened (%d)", path.c_str(), loaded);
        returnToStartState();
        state.openDialogUp = 0;
        reportOpenFailure();
        return false;
    }
    state.scenarioLoaded = 1;
    // The path grid still describes the earlier terrain until it is rebuilt from the loaded map.
    rebuildTerrainClasses();
    if (view::GameView* view = view::gameView()) view->requestRedraw();
    refreshEditorPanel();
    // The loaded header becomes the editor's, with its game options.
    state.header = game::currentScenarioHeader();
    // Reads from the copied header, so it must follow the line that fills it.
    state.gameOptions = state.header.options;
    // Must run before the named objects are counted below, because the count sees only objects
    // that are already in the side lists.
    createQueuedObjects();
    registerEditorMarkers();
    // The header check accepted only a width found in the size table, so a valid index is expected
    // here.
    state.mapSizeIndex = static_cast<int16_t>(mapSizeIndexOfWidth(state.header.width));
    reopenEditorMinimap();
    // The start position and event markers are placed by the start position and event tools,
    // which come with the sides and events panels.
    if (isTemplate) {
        // The title becomes the file's base name: a template "A1.SCN" is titled "A1". A name that
        // is too long is cut to fit the field and still ends in a zero.
        std::snprintf(state.header.title, sizeof state.header.title, "%s", baseNameOf(path).c_str());
    }
    state.openDialogUp = 0;
    state.templateList = 0;
    // The path is not used after this point, since clearing the list would destroy a string that
    // lives in it.
    state.templatePaths.clear();
    state.namedObjects = countNamedObjects();
    return true;
}

}  // namespace editor
