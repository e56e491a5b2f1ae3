#pragma once
// The header at the start of a saved game (84,040 bytes in the file): what the game was when it
// was saved, and what the load windows show of it, a 242 x 173 thumbnail in 5-6-5 pixels, the
// title and the time of saving.
#include <cstddef>
#include <cstdint>

namespace ui {

constexpr int kThumbnailWidth = 242, kThumbnailHeight = 173;
// The frame laid over a thumbnail, and the picture the load windows show it in.
constexpr int kThumbnailGraphic = 126;
constexpr int kSaveTitleSize = 128, kSaveTimeSize = 130;
constexpr size_t kSaveHeaderSize = 84040;
constexpr size_t kSaveThumbnailOffset = 50, kSaveTitleOffset = 83782, kSaveTimeOffset = 83910;

struct SaveHeader {
    int16_t gameMode = 0;
    int32_t gameClock = 0;             // ms
    int16_t die = 0;                   // 1-32000
    int16_t setupPlayerCount = 0;      // players in the setup room
    int16_t localSide = 0;
    int16_t displayClass = 0;          // 0 800, 1 1024, 2 1280, 3 1600 pixels wide
    int16_t formatValue = 3;
    int16_t viewColumn = 0, viewRow = 0;  // the view centre's tile
    int32_t countdownElapsed = 0;      // ms
    int32_t countdownDuration = 0;     // ms
    int16_t countdownValue = 0;        // the game view's countdown display value
    uint8_t savedMark = 1;
    uint8_t victoryCounters[14] = {};  // the game view's victory counter record as stored
    uint16_t thumbnail[kThumbnailHeight][kThumbnailWidth] = {};
    char title[kSaveTitleSize] = {};
    char time[kSaveTimeSize] = {};
};

}  // namespace ui
