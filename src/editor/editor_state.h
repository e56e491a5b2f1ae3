#pragma once
// The scenario editor's state: one record for the whole run, zero before the editor first starts.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/game_setup.h"
#include "game/scenario_header.h"

namespace editor {

// The editor's modes (the value of `EditorState::mode`).
enum EditorModeValue : int16_t {
    kModeTerrain = 0,
    kModeEffects = 1,
    kModeUnits = 2,
    kModeBuildings = 3,
    kModeEvents = 4,
    kModeFeatures = 5,
    kModeGameSettings = 6,
    kModeSides = 7,
    kModeStartPositions = 8,
    kModeFileMenu = 9,
    kModeNone = 10,
    kModeHidden = 11,
    kModeItems = 12,
};
constexpr int kEditorModes = 13;
constexpr int kPlayerSides = 6;
constexpr int kEditorTriggers = 128;
constexpr int kArtifactNames = 16;
constexpr int kArtifactNameBytes = 32;
constexpr int kMarkerCodeRoom = 100;

// The terrain list's open group and sub-group (0: none) and the terrain type picked (-1: none).
struct TerrainListState {
    int16_t openGroup = 0;
    int16_t openSubGroup = 0;
    int16_t selectedTerrain = -1;
};

struct EditorState {
    int16_t mode = 0;
    uint8_t scenarioLoaded = 0;
    int32_t dialogOpen = 0;
    uint8_t inputBlocked = 0;
    int32_t lastAnswer = 0;
    void (*pendingAction)() = nullptr;
    // Held from start-up to leaving; the random-map templates listed in the open dialog.
    bool workBufferHeld = false;
    std::vector<std::string> templatePaths;

    std::array<int32_t, 3> placeDelay = {};
    uint8_t sprayedFeature = 0;
    int32_t featureDrag = 0;
    int32_t placeSoundDelay = 0;
    int16_t placementSide = 0;
    int16_t editedSide = 0;
    uint8_t pickingActionPoint = 0;
    uint8_t mapChanged = 0;
    uint8_t dragCursor = 0;
    int16_t subTool = 0;
    int32_t namedObjects = 0;

    // The markers on the map: a start marker per side and an event marker per trigger (world
    // object ids, 0 none), and the marker codes registered in the map's sprite set.
    std::array<int32_t, kPlayerSides> startMarkers = {};
    std::array<int32_t, kEditorTriggers> eventMarkers = {};
    std::vector<uint32_t> markerCodes;

    // The working copy of the scenario header, its map size index and the game options.
    game::ScenarioHeader header;
    int16_t mapSizeIndex = 0;
    game::GameOptions gameOptions;

    std::array<std::array<char, kArtifactNameBytes>, kArtifactNames> defaultArtifactNames = {};
    int32_t artifactNameCount = 0;

    // The file menu's dialogs.
    uint8_t overwriteFromNew = 0;
    uint8_t randomMapMade = 0;
    int32_t templateList = 0;
    int32_t openDialogUp = 0;

    TerrainListState terrain;
};

constexpr int kMapSizeIndexes = 8;
// Tiles a side of the map of a size index 0-7 (the earlier revision swaps 4 and 5); 0 outside.
int mapSizeTiles(int index);
// The size index of a map width; -1 when the table does not hold it.
int mapSizeIndexOfWidth(int width);

EditorState& editorState();
// Everything back to zero (tests).
void resetEditorState();

// Set while the scenario editor is up (the window procedure asks it: reactivating the window then
// leaves the music stopped).
uint8_t& editorMusicStopped();

}  // namespace editor
