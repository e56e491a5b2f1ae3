/*
 * Runs timed sprite animations that loop or play once, and saves and reloads the looping ones
 * attached to another figure. initTyped picks the animation, frame time and end time from the type
 * code; animatedEffectTick then advances one frame whenever its time has passed. An effect given
 * an emitter by setEmitter also starts particle bursts and ground lights from that tick while it
 * is seen. The child chunks are written oldest first, each emitter chunk straight after its
 * effect, and the reader depends on that order.
 */
#include "world/figures/animated_effect.h"

#include <algorithm>
#include <vector>

#include "core/dice.h"
#include "core/game_clock.h"
#include "world/figures/figure_map.h"
#include "world/figures/particle_burst.h"
#include "world/figures/view_clip.h"
#include "world/object_pool.h"
#include "world/save_chunk.h"
#include "world/world_state.h"

namespace world {

namespace {

constexpr uint32_t kChildEffectTag = chunkTag("SDIE");
constexpr uint32_t kEmitterTag = chunkTag("SEMC");
constexpr int kDummyFrames = 16;
constexpr int kSmokeStaggerMs = 300;
constexpr int kEmitViewMargin = 4;

// Which of three successive smoke effects "EX02" starts next (0, 300 or 600 ms late).
int smokeStagger = 0;

bool codeIs(rules::TypeCode code, const char* text) { return code == rules::makeTypeCode(text); }

bool codeIsAny(rules::TypeCode code, std::initializer_list<const char*> texts) {
    return std::any_of(texts.begin(), texts.end(), [code](const char* text) { return codeIs(code, text); });
}

int frameIntervalFor(rules::TypeCode code) {
    if (codeIsAny(code, {"EDB0", "EDB1", "EDB2", "EDT1", "EDT2", "EDTH"})) return 10000;
    if (codeIsAny(code, {"EX01", "EX02", "EX03", "EX04"})) return 120;
    // Only what this machine draws depends on it: its own dice, never the shared game dice.
    if (codeIsAny(code, {"EZ11", "EZ32", "EZ09"})) return 40 + core::rollMachineDice(3, 10, 0);
    return 50;
}

// The tile lies within the view widened by a margin of tiles on every side.
bool tileNearView(int x, int y, int margin) {
    // Without a view nothing is near it. The far edges are exclusive: with view.x 10, width 20 and
    // margin 4, x from 6 to 33 passes.
    const FigureServices& services = figureServices();
    if (!services.viewExists()) return false;
    const FigureRect view = services.viewTiles();
    return x >= view.x - margin && x < view.x + view.width + margin && y >= view.y - margin &&
           y < view.y + view.height + margin;
}

// A saved pixel coordinate lies on the map (within the 16-bit pixel range when the map size is
// not known).
bool pixelOnMap(int32_t value, int tiles, int tileSize) {
    const int32_t limit = tiles > 0 ? tiles * tileSize : 32768;
    return value >= 0 && value < limit;
}

}  // namespace

void resetSmokeStagger() { smokeStagger = 0; }

// Unpacks the flat array by position, so the indices must match the order of
// rules::ParticleParams: v[1] to v[9] become burst[0] to burst[8]. Ranges are left to setEmitter.
EffectEmitterParams emitterParamsFrom(const rules::ParticleParams& params) {
    const int16_t* v = params.values;
    EffectEmitterParams e;
    e.count = v[0];
    std::copy(v + 1, v + 10, e.burst);
    e.interval = v[10];
    e.offsetX = v[11];
    e.offsetY = v[12];
    e.tileOffsetX = v[13];
    e.tileOffsetY = v[14];
    e.groundLight = params.bytes[0];
    std::copy(params.bytes + 1, params.bytes + 4, e.lightValues);
    return e;
}

EffectEmitterParams checkedEmitterParams(const EffectEmitterParams& params) {
    EffectEmitterParams e = params;
    int16_t& pathSet = e.burst[kBurstPathSetIndex];
    int16_t& size = e.burst[kBurstSizeIndex];
    if (pathSet < 0 || pathSet > 2) pathSet = 0;
    if (size < 0 || size > 3) size = 0;
    return e;
}

// ---- the effect

void AnimatedEffect::clearEffectValues() {
    animated = 0;
    frameCount = 0;
    nextFrame = 0;
    endTime = 0;
    playOnce = 0;
    fullBright = 0;
    dummy = 0;
    hasEmitter = 0;
    emitter = {};
    // emitStep raises the counter before comparing it, so a start at 1000 lets the first step emit
    // at once for intervals up to 1001.
    emitterCounter = 1000;
    frameInterval = 50;
}

void AnimatedEffect::init(rules::TypeCode newCode, int newState, int newDirection, int newFrame, int32_t newSerial) {
    Figure::init(newCode, newState, newDirection, newFrame, newSerial);
    clearEffectValues();
}

// init comes first because it clears the emitter, frame count and times that are filled in below.
// An emitter must therefore be given after this call, not before.
void AnimatedEffect::initTyped(rules::TypeCode newCode, int newState, int newDirection, int newFrame, int newPlayOnce,
                               int32_t newSerial) {
    init(newCode, newState, newDirection, newFrame, newSerial);
    FigureServices& services = figureServices();
    dummy = codeIs(newCode, "EDUM") ? 1 : 0;
    emitterCounter = 1000;
    hasEmitter = 0;
    animationVariant = 4;
    animation = static_cast<int16_t>(services.findAnimation(newCode));
    frameInterval = frameIntervalFor(newCode);
    const int32_t now = core::gameTime();
    // Three EX02 effects started together hold their first frame 0, 300 and 600 ms past now, and
    // the fourth starts at 0 again.
    if (codeIs(newCode, "EX02")) {
        nextFrame = now + kSmokeStaggerMs * smokeStagger;
        smokeStagger = (smokeStagger + 1) % 3;
    } else {
        nextFrame = now + frameInterval;
    }
    // A dummy draws nothing, but its 16 frames keep the tick running so that it can drive an
    // emitter.
    if (dummy) {
        animated = 1;
        frameCount = kDummyFrames;
    } else {
        frameCount = static_cast<int16_t>(std::clamp(services.actionInfo(animation, 0).frames, 0, 0x7fff));
        animated = frameCount > 1 ? 1 : 0;
    }
    fullBright = 0;
    playOnce = newPlayOnce ? 1 : 0;
    // Three times the nominal length: 10 frames at 50 ms give 1500 ms. The tick tests this limit
    // for play-once effects alone, so a loop may run past it.
    endTime = now + frameCount * frameInterval * 3;
}

void AnimatedEffect::setEmitter(const EffectEmitterParams& params) {
    emitter = checkedEmitterParams(params);
    hasEmitter = 1;
}

// Counts the effect's frame steps: with an interval of 5, the fifth call after an emission emits
// again. An interval of 0 or less emits on each call.
void AnimatedEffect::emitStep() {
    ++emitterCounter;
    if (emitterCounter < emitter.interval) return;
    // The counter restarts before the view test, so an effect far from the view loses this
    // emission and waits a whole interval for the next.
    emitterCounter = 0;
    if (!tileNearView(tileX, tileY, kEmitViewMargin)) return;
    const int lightX = tileX + emitter.tileOffsetX, lightY = tileY + emitter.tileOffsetY;
    ObjectPool* pool = objectPool();
    if (emitter.count > 0 && pool) {
        const int16_t* b = emitter.burst;
        BurstArgs args;
        args.x = pixelX + emitter.offsetX;
        args.y = pixelY + emitter.offsetY;
        args.count = emitter.count;
        args.colourFlags = b[0];
        args.motion = b[1];
        args.spread = b[2];
        args.spriteDirection = b[3];
        args.pathSet = b[kBurstPathSetIndex];
        args.frameMode = b[5];
        args.fadeMode = b[6];
        args.repeats = b[7];
        args.sizeIndex = b[kBurstSizeIndex];
        if (ParticleBurst* burst = pool->createEffectObject(args.count, args.repeats)) {
            burst->initTyped(args);
            if (emitter.tileOffsetX != 0 || emitter.tileOffsetY != 0) burst->moveFigureTo(lightX, lightY);
        }
    }
    if (emitter.groundLight)
        figureServices().spawnGroundLight(lightX, lightY, emitter.lightValues[0], emitter.lightValues[1],
                                          emitter.lightValues[2]);
}

// False means the effect is over. The time test is strict: at now == nextFrame nothing changes
// yet.
bool AnimatedEffect::animatedEffectTick(int32_t now) {
    if (!animated || now <= nextFrame) return true;
    if (hasEmitter && seen && !hiddenWithParent) emitStep();
    // Timed from now and not from the old nextFrame, so a late update advances one frame and does
    // not catch up on lost time.
    nextFrame = now + frameInterval;
    if (playOnce) {
        // A frame given beyond the count ends the effect as the last one does.
        ++frame;
        if (frame >= frameCount || now > endTime) {
            invalidate();
            return false;
        }
    } else {
        frame = (frame + 1) % frameCount;
    }
    invalidate();
    return true;
}

void AnimatedEffect::orphan() {
    if (playOnce) return;
    playOnce = 1;
    // The end time of a long-running loop lies behind it: give the current cycle its time (with
    // the same slack as a new effect has), so that it ends with the cycle and not at once.
    if (animated) {
        // At frame 7 of 10 with 50 ms frames the rest is 3 * 50 * 3 = 450 ms. A frame at or beyond
        // the count still gets the time of one.
        const int32_t rest = std::max(frameCount - frame, 1) * frameInterval * 3;
        endTime = std::max(endTime, core::gameTime() + rest);
    }
}

void AnimatedEffect::draw(const FigureRect* clip) {
    FigureServices& services = figureServices();
    if (hiddenWithParent || dummy || animation < 0) return;
    if (services.fogOfWar() && !seen) return;
    const FigureRect view = services.viewPixels();
    SpriteDrawCall call;
    call.animation = animation;
    call.action = state;
    call.direction = direction;
    call.frame = frame;
    call.palette = fullBright ? 0 : flashPalette;
    call.x = pixelX - view.x;
    call.y = pixelY - view.y;
    call.clip = clipWithinView(clip, view);
    services.drawSprite(call);
}

void AnimatedEffect::invalidate() {
    if (!dummy) Figure::invalidate();
}

// The first call fixes the offset so that the depth is the lower edge of the effect's tile; later
// calls add it to pixelY, so the depth follows pixel movement. 0 marks the offset as not yet set,
// hence a computed 0 is stored as 1.
int AnimatedEffect::depth() {
    if (depthOffset == 0) {
        depthOffset = (tileY * kTileHeight + kTileHeight) - pixelY;
        if (depthOffset == 0) depthOffset = 1;
    }
    return pixelY + depthOffset;
}

// ---- save chunks

void writeChildEffectRecord(platform::ByteWriter& out, const ChildEffectRecord& record) {
    // Four 4-byte values, one byte and three of padding make 20 bytes; the size in the head counts
    // the 8 bytes of the head too, giving 28.
    writeChunkHead(out, kChildEffectTag, kChildEffectChunkSize);
    out.i32(record.pixelX);
    out.i32(record.pixelY);
    out.u32(record.code);
    out.i32(record.serial);
    out.u8(record.fullBright);
    out.zeros(3);
}

// Decodes into a local record and copies it out after the checks, so the caller's record is
// unchanged on failure, though the reader may have moved on.
bool readChildEffectRecord(platform::ByteReader& in, ChildEffectRecord& record) {
    SaveChunk head;
    if (!readChunkHead(in, head) || head.tag != kChildEffectTag || head.size != kChildEffectChunkSize) return false;
    ChildEffectRecord r;
    r.pixelX = in.i32();
    r.pixelY = in.i32();
    r.code = in.u32();
    r.serial = in.i32();
    r.fullBright = in.u8();
    in.skip(3);
    const FigureServices& services = figureServices();
    if (!in.ok() || r.code == 0 || !pixelOnMap(r.pixelX, services.mapWidth(), kTileWidth) ||
        !pixelOnMap(r.pixelY, services.mapHeight(), kTileHeight))
        return false;
    record = r;
    return true;
}

void writeEmitterRecord(platform::ByteWriter& out, const EffectEmitterParams& p) {
    writeChunkHead(out, kEmitterTag, kEmitterChunkSize);
    out.i16(p.count);
    for (int16_t value : p.burst) out.i16(value);
    out.i16(p.interval);
    out.i16(p.offsetX);
    out.i16(p.offsetY);
    out.i16(p.tileOffsetX);
    out.i16(p.tileOffsetY);
    out.u8(p.groundLight);
    for (uint8_t value : p.lightValues) out.u8(value);
}

bool readEmitterRecord(platform::ByteReader& in, EffectEmitterParams& params) {
    SaveChunk head;
    if (!readChunkHead(in, head) || head.tag != kEmitterTag || head.size != kEmitterChunkSize) return false;
    EffectEmitterParams p;
    p.count = in.i16();
    for (int16_t& value : p.burst) value = in.i16();
    p.interval = in.i16();
    p.offsetX = in.i16();
    p.offsetY = in.i16();
    p.tileOffsetX = in.i16();
    p.tileOffsetY = in.i16();
    p.groundLight = in.u8();
    for (uint8_t& value : p.lightValues) value = in.u8();
    if (!in.ok()) return false;
    params = p;
    return true;
}

bool writeChildEffectChunks(const Figure& parent, platform::ByteWriter& out) {
    std::vector<const AnimatedEffect*> children;
    for (const Figure* child = parent.firstChild; child; child = child->nextSibling) {
        if (child->type != kAnimatedEffect) continue;
        const auto* effect = static_cast<const AnimatedEffect*>(child);
        // Play-once children are left out of the save and are gone after a load.
        if (!effect->playOnce) children.push_back(effect);
    }
    // The list holds the newest child first; a load pushes each at the front again.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const AnimatedEffect& effect = **it;
        writeChildEffectRecord(out, {effect.pixelX, effect.pixelY, effect.code, effect.serial, effect.fullBright});
        if (effect.hasEmitter) writeEmitterRecord(out, effect.emitter);
    }
    return true;
}

bool readChildEffectChunks(platform::ByteReader& in, Figure* parent) {
    AnimatedEffect* last = nullptr;
    while (in.remaining() >= kChunkHeadSize) {
        // The tag is read from a copy of the reader, so a chunk of another kind stays whole for
        // whoever reads next. Fewer bytes than a head end the loop with true.
        platform::ByteReader peek = in;
        const uint32_t tag = peek.u32();
        if (tag == kChildEffectTag) {
            ChildEffectRecord record;
            if (!readChildEffectRecord(in, record)) return false;
            ObjectPool* pool = objectPool();
            last = pool ? pool->spawnAnimatedEffect() : nullptr;
            // The record is already consumed. With last null, an emitter chunk that follows it is
            // read and dropped.
            if (!last) continue;
            last->initTyped(record.code, 0, 0, 0, 0, record.serial);
            if (record.fullBright) last->fullBright = 1;
            last->placeAt(record.pixelX, record.pixelY, nullptr);
            if (parent) parent->addChildFigure(last);
        } else if (tag == kEmitterTag) {
            EffectEmitterParams params;
            if (!readEmitterRecord(in, params)) return false;
            if (last) last->setEmitter(params);
            // One emitter belongs to one effect: a second SEMC in a row finds no effect and is
            // skipped.
            last = nullptr;
        } else {
            break;
        }
    }
    return true;
}

}  // namespace world
