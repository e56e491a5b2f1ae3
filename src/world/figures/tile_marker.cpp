/*
 * Plays short light pulses by walking a figure through a fixed table of sprite frames. initTyped
 * picks a sequence by duration and brightness, turns the colour into a light mode and sets two
 * clocks, one for the next step and one for the end of life. tick then advances the position and
 * copies that table entry into the frame, which draw hands to the sprite service together with the
 * light mode. initTyped has to run first, because until then the sequence is null and the length
 * 0.
 */
#include "world/figures/tile_marker.h"

#include <initializer_list>

#include "core/game_clock.h"
#include "world/figures/view_clip.h"

namespace world {

namespace {

constexpr int kStepMs = 50;
constexpr int kLifePerPositionMs = 150;
constexpr int kLightModes = 7;

// A sequence of 42 bytes: the given frames, then zeros.
struct LightSequence {
    uint8_t frames[kLightSequenceSize] = {};
    constexpr LightSequence(std::initializer_list<int> head, int repeatedFrame = 0, int repeatCount = 0,
                            std::initializer_list<int> tail = {}) {
        int i = 0;
        for (int f : head) frames[i++] = static_cast<uint8_t>(f);
        for (int r = 0; r < repeatCount; ++r) frames[i++] = static_cast<uint8_t>(repeatedFrame);
        for (int f : tail) frames[i++] = static_cast<uint8_t>(f);
    }
};

// Each length must equal the number of frames written in its row of kSequences, since tick ends
// the marker by this number and not by the data. The last sequence, for example, has 3 + 16 + 7 =
// 26 frames.
constexpr int kLengths[3] = {6, 16, 26};

constexpr LightSequence kSequences[3][3] = {
    {LightSequence({1, 1, 1, 1, 0, 0}), LightSequence({3, 3, 3, 2, 1, 0}), LightSequence({6, 6, 6, 5, 3, 1})},
    {LightSequence({0, 1, 2, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 0}),
     LightSequence({0, 2, 4, 4, 3, 4, 3, 4, 3, 4, 3, 4, 3, 2, 1, 0}),
     LightSequence({3, 5, 7, 6, 7, 6, 7, 6, 7, 6, 5, 4, 3, 2, 1, 0})},
    {LightSequence({0, 1}, 2, 22, {1, 0}), LightSequence({2, 3}, 4, 20, {3, 2, 1, 0}),
     LightSequence({4, 5, 6}, 7, 16, {6, 5, 4, 3, 2, 1, 0})},
};

bool validKind(int kind) { return kind >= 0 && kind <= 2; }

}  // namespace

const uint8_t* lightSequence(int durationKind, int brightnessKind) {
    if (!validKind(durationKind) || !validKind(brightnessKind)) return kSequences[0][0].frames;
    return kSequences[durationKind][brightnessKind].frames;
}

int lightSequenceLength(int durationKind) { return validKind(durationKind) ? kLengths[durationKind] : kLengths[0]; }

void TileMarker::initTyped(int colourKind, int brightnessKind, int durationKind, int32_t newSerial) {
    Figure::init(rules::makeTypeCode("ELIT"), 0, 0, 0, newSerial);
    position = 0;
    seen = everSeen = 1;
    animationVariant = 4;
    animation = static_cast<int16_t>(figureServices().findAnimation(rules::makeTypeCode("ELIT")));
    length = static_cast<int16_t>(lightSequenceLength(durationKind));
    sequence = lightSequence(durationKind, brightnessKind);
    lightMode = static_cast<int16_t>(colourKind >= 0 && colourKind < kLightModes ? colourKind + 1 : 2);
    const int32_t now = core::gameTime();
    nextStep = now + kStepMs;
    // At 150 ms per position against a 50 ms step, regular ticks run out of positions first. This
    // limit, 900 ms for length 6, ends a marker whose ticks come late.
    endTime = now + length * kLifePerPositionMs;
}

// Moves on by at most one position per call, however late the call comes; false means the pulse is
// over.
bool TileMarker::tick(int32_t now) {
    if (now <= nextStep) return true;
    ++position;
    nextStep = now + kStepMs;
    frame = sequence && position < kLightSequenceSize ? sequence[position] : 0;
    invalidate();
    return position < length && now <= endTime;
}

void TileMarker::draw(const FigureRect* clip) {
    if (hiddenWithParent) return;
    FigureServices& services = figureServices();
    const FigureRect view = services.viewPixels();
    const FigureRect box = clipWithinView(clip, view);
    const int sx = screenRect.x - view.x, sy = screenRect.y - view.y;
    if (sx >= box.x + box.width || sx + screenRect.width <= box.x || sy >= box.y + box.height ||
        sy + screenRect.height <= box.y)
        return;
    SpriteDrawCall call;
    call.animation = animation;
    call.action = state;
    call.direction = direction;
    call.frame = frame;
    call.x = pixelX - view.x;
    call.y = pixelY - view.y;
    call.clip = box;
    call.mode2 = lightMode;
    services.drawSprite(call);
}

int TileMarker::depth() {
    // An offset of 0 stands for "not computed yet", so a real 0 is stored as 1. Once set it is
    // kept, and the depth then follows pixelY.
    if (depthOffset == 0) {
        const int offset = (tileY + 2) * kTileHeight - pixelY;
        depthOffset = offset == 0 ? 1 : offset;
    }
    return pixelY + depthOffset;
}

}  // namespace world
