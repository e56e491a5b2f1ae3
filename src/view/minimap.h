#pragma once
// The minimap: a 128 x 128-pixel overview of the whole map kept as 16-bit layers in graphic
// slots of the catalogue. The control panel and the scenario editor open it with the map's size
// class and their screen position, ask for the layers they show to be redrawn and copy the
// layers to the screen themselves; the scenario writer stores a thumbnail of it ("SM24").
//
// Layers (128 x 128, 16 bits, in the back buffer's format):
//   94 terrain, 95 view box, 96 units, 97 buildings, 98 feature icons, 105 editor colour
//   markers, 106 hidden-map mask, 107 fog-of-war mask, 108 the blank overlay every overlay starts
//   from (the colour key; kept locked while open), 282 editor marker sprites; 110 and 515 are
//   loaded and unloaded with the minimap for its owners; 632 and 633 are the feature icon strips
//   (10 x 8 and 5 x 5 icons); 430 is the thumbnail's scratch image.
//
// Map scale: tile (x, y) lies at minimap pixel (x * 128 / N, y * 128 / N). The layers that
// sample the map pixel by pixel (terrain and the two masks) show one tile per pixel: see
// `minimapSampledTile`.
//
// Main thread only. Every draw operation answers false while the minimap is closed or when its
// layer cannot be locked (the layer is then left as it was).
#include <cstdint>
#include <memory>

namespace platform {
class File;
}

namespace view {

struct GreyShadeTable;

constexpr int kMinimapSize = 128;
constexpr int kMinimapLayerBytes = kMinimapSize * kMinimapSize * 2;  // 32768
constexpr int kMinimapSizeClasses = 8;

// Graphic slots.
constexpr int kMinimapTerrainSlot = 94;
constexpr int kMinimapViewBoxSlot = 95;
constexpr int kMinimapUnitsSlot = 96;
constexpr int kMinimapBuildingsSlot = 97;
constexpr int kMinimapFeaturesSlot = 98;
constexpr int kMinimapColourMarkersSlot = 105;
constexpr int kMinimapHiddenMapSlot = 106;
constexpr int kMinimapFogOfWarSlot = 107;
constexpr int kMinimapBaseSlot = 108;
constexpr int kMinimapOwnerSlot = 110;
constexpr int kMinimapMarkerSpritesSlot = 282;
constexpr int kMinimapThumbnailSlot = 430;
constexpr int kMinimapOwnerSlot2 = 515;
constexpr int kMinimapLargeIconSlot = 632;  // 10 x 8 icons, numbers 10-20
constexpr int kMinimapSmallIconSlot = 633;  // 5 x 5 icons, numbers 1-8
// The slots opened and closed with the minimap, in their order.
constexpr int kMinimapSlots[] = {94, 95, 97, 96, 98, 105, 106, 107, 108, 110, 282, 515};

// The thumbnail chunk "SM24": tag, length (head included), 128 rows of 128 pixels of 3 bytes
// (blue, green, red), top row first.
constexpr uint32_t kMinimapThumbnailTag = 0x34324D53;  // "SM24" read as a little-endian word
constexpr uint32_t kMinimapThumbnailLength = 8 + kMinimapSize * kMinimapSize * 3;  // 49160

// The colours of the minimap in one pixel format.
struct MinimapColours {
    uint16_t side[7] = {};   // by colour number: red, blue, green, purple, black, yellow, neutral
    uint16_t named[7] = {};  // objects that carry their own name
    uint16_t resource[4] = {};  // resource buildings by the kind they produce
    uint16_t questSite = 0;
    uint16_t viewBox = 0;
    uint16_t unexplored = 0;
    uint16_t transparent = 0;  // the colour key
    uint16_t markerSprite = 0;
};
MinimapColours minimapColours(bool rgb555);

struct MinimapState {
    bool open = false;
    int32_t screenX = 0;
    int32_t screenY = 0;
    int32_t sizeClass = 0;
    int32_t tiles = 0;  // tiles per side N
    int32_t boxWidth = 0;
    int32_t boxHeight = 0;
    uint16_t* basePixels = nullptr;  // slot 108, locked while open
    int32_t basePitch = 0;           // bytes per row of the base layer
    int32_t layerBytes = 0;
    bool rgb555 = false;
    MinimapColours colours;
    // The grey of every colour for the fog-of-war mask (null when it could not be made).
    std::shared_ptr<const GreyShadeTable> greyShades;
};
// The program's minimap.
MinimapState& minimapState();

// Tiles per side of a size class 0-7 (0 outside), in the running revision: 64, 128, 192, 256,
// 384, 320, 448, 512; in the earlier revision classes 4 and 5 are 320 and 384.
int minimapTilesOfClass(int sizeClass);
// The view box (minimap pixels) for a screen width and tiles per side.
void minimapViewBoxSize(int screenWidth, int tiles, int& width, int& height);
// The tile a sampling layer shows at minimap pixel column (or row) p of a map of N tiles a side:
// 64 two pixels per tile, 128 one, 192 two of every three (the third dropped), 256 every second,
// 320 the first and fourth of every five, 384 every third, 512 every fourth; -1 when the layer
// draws nothing for that size (448 tiles).
int minimapSampledTile(int tiles, int p);
// The average colour of a tile in the terrain layer: its 32 x 24 pixels in its terrain type's
// tileset through the first palette, averaged per 5-bit component; 0xFFFF when the tileset
// cannot be loaded or is smaller than the tile's source rectangle.
uint16_t minimapTileColour(int x, int y);

bool openMinimap(int sizeClass, int screenX, int screenY);
bool closeMinimap();
// A tile rectangle of the terrain, or the whole map when any of x, y, width, height is -1;
// nothing (true) when `on` is false.
bool drawMinimapTerrain(bool on, int x, int y, int width, int height);
bool drawMinimapViewBox(int centreX, int centreY);
bool drawMinimapUnits();
bool drawMinimapBuildings(bool skip);
bool drawMinimapFeatureIcons();
bool drawMinimapHiddenMap();
bool drawMinimapFogOfWar();
bool drawMinimapMarkerSprites();
bool drawMinimapColourMarkers();
void markMinimapDirty();
// Writes the "SM24" chunk of the terrain with the feature icons over it. False when the minimap
// is closed, the scratch image cannot be had or a write fails.
bool writeMinimapThumbnail(platform::File& file);

}  // namespace view
