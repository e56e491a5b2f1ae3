// The per-frame cost of particle effects on the map: 400 pixel bursts of 32 particles, each ticked
// and drawn into a locked 1600 x 1200 16-bit back buffer every frame while the game clock moves on
// 25 ms per frame. A burst that ends starts again at once, so the screen stays as busy as a large
// battle's hits. Beside them 100 effect emitters of 100 particles each release, move, age and draw
// their particles; each particle sprite is drawn here as a 3 x 3 additive block, standing in for
// the sprite drawer's small glow sprite. The bursts and emitters are built here rather than taken
// from the pool, which would thin them by the effect settings and the render load.
//
// Reference, in the same run: plain writes of as many pixels (every burst particle's five points
// and every emitter particle's nine) at scattered positions. Counters: us_per_frame (ours), ref_us_per_frame and
// ratio = ours / reference.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "core/dice.h"
#include "core/game_clock.h"
#include "world/figures/effect_emitter.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/figures/particle_burst.h"
#include "world/figures/particle_paths.h"
#include "world/particle_defs.h"

#include "frame_ratio.h"

namespace {

using namespace world;

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;
constexpr int kBursts = 400;
constexpr int kParticles = 32;
constexpr int kPointsPerParticle = 5;
constexpr int kFramesPerBatch = 50;
constexpr int kEmitters = 100;
constexpr int kEmitterParticles = 100;
constexpr int kPointsPerEmitterParticle = 9;

class BenchServices final : public FigureServices {
public:
    BenchServices() : buffer(static_cast<size_t>(kWidth) * kHeight, 0x2104) {}
    bool viewExists() const override { return true; }
    FigureRect viewTiles() const override { return {0, 0, kWidth / kTileWidth, kHeight / kTileHeight}; }
    FigureRect viewPixels() const override { return {0, 0, kWidth, kHeight}; }
    int mapWidth() const override { return kWidth / kTileWidth; }
    int mapHeight() const override { return kHeight / kTileHeight; }
    uint16_t* lockBackBuffer(int& pitchBytes, int& width, int& height) override {
        pitchBytes = kWidth * 2;
        width = kWidth;
        height = kHeight;
        return buffer.data();
    }
    void unlockBackBuffer() override {}
    bool isRgb555() const override { return false; }
    int findAnimation(rules::TypeCode) const override { return 0; }
    // A glowing particle: a 3 x 3 block added onto the buffer, inside the clip.
    void drawSprite(const SpriteDrawCall& call) override {
        const int left = std::max(call.x - 1, call.clip.x), right = std::min(call.x + 2, call.clip.x + call.clip.width);
        const int top = std::max(call.y - 1, call.clip.y), bottom = std::min(call.y + 2, call.clip.y + call.clip.height);
        const uint16_t glow = static_cast<uint16_t>((call.glowChannels[0] ? 0x0800 : 0) |
                                                    (call.glowChannels[1] ? 0x0040 : 0) | (call.glowChannels[2] ? 1 : 0));
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) buffer[static_cast<size_t>(y) * kWidth + x] |= glow;
    }

    std::vector<uint16_t> buffer;
};

class ParticleScene {
public:
    ParticleScene() : random_(5) {
        setFigureServices(&services_);
        setFigureMap(nullptr);  // ticked and drawn here, not through the figure map
        core::setGameClock(1000);
        core::DiceGenerator dice;
        dice.setDiceState(17, 29);
        initParticlePaths(dice);
        for (int i = 0; i < kBursts; ++i) {
            bursts_.push_back(std::make_unique<ParticleBurst>());
            start(*bursts_.back());
            // Spread the bursts over their lifetime so that the screen is in a steady state.
            for (int32_t& step : bursts_.back()->step) step = 2 * (i % 21);
        }
        addEmitters();
    }
    ~ParticleScene() {
        setFigureServices(nullptr);
        core::resetGameClock();
    }
    ParticleScene(const ParticleScene&) = delete;
    ParticleScene& operator=(const ParticleScene&) = delete;

    void frame() {
        core::setGameClock(core::gameTime() + 25);
        const int32_t now = core::gameTime();
        for (const auto& burst : bursts_) {
            if (!burst->tick(now)) start(*burst);
            burst->draw(nullptr);
        }
        frameEmitters(now);
        benchmark::DoNotOptimize(services_.buffer.data());
        benchmark::ClobberMemory();
    }

private:
    void start(ParticleBurst& burst) {
        BurstArgs args;
        args.x = 120 + static_cast<int>(random_() % (kWidth - 240));
        args.y = 120 + static_cast<int>(random_() % (kHeight - 240));
        args.count = kParticles;
        args.colourFlags = 1 << (random_() % 7);
        static constexpr int kMotions[4][2] = {{1, 1}, {2, 1}, {4, 2}, {1, 8}};
        const auto& pair = kMotions[random_() % 4];
        args.motion = pair[0];
        args.spread = pair[1];
        args.pathSet = static_cast<int>(random_() % 3);
        burst.init();
        burst.initTyped(args);
    }

    // 100 emitters that keep their 100 slots full: ten particles every 50 ms, each living a second.
    void addEmitters() {
        world::ParticleDef def;
        def.maxParticles = kEmitterParticles;
        def.releaseCount = 10;
        def.releaseInterval = 50;
        def.particleLife = 1000;
        def.red = def.green = def.blue = 50;
        def.emitterVarX = def.emitterVarY = 8;
        def.velocityY = -2;
        def.velocityVarX = def.velocityVarY = 2;
        def.forceY = 1;
        for (int i = 0; i < kEmitters; ++i) {
            emitters_.push_back(std::make_unique<EffectEmitter>());
            emitters_.back()->init();
            emitters_.back()->initTyped(100 + static_cast<int>(random_() % (kWidth - 200)),
                                        100 + static_cast<int>(random_() % (kHeight - 200)), def, -1);
        }
    }
    void frameEmitters(int32_t now) {
        for (const auto& emitter : emitters_) {
            emitter->tick(now);
            emitter->draw(nullptr);
        }
    }

    std::mt19937 random_;
    BenchServices services_;
    std::vector<std::unique_ptr<ParticleBurst>> bursts_;
    std::vector<std::unique_ptr<EffectEmitter>> emitters_;
};

// The reference: the same number of pixels written one by one at scattered places.
struct PlainPixels {
    PlainPixels() : buffer(static_cast<size_t>(kWidth) * kHeight, 0x2104) {
        std::mt19937 random(3);
        for (int i = 0; i < kBursts * kParticles * kPointsPerParticle +
                            kEmitters * kEmitterParticles * kPointsPerEmitterParticle;
             ++i)
            offsets.push_back(static_cast<uint32_t>(random() % (static_cast<uint32_t>(kWidth) * kHeight)));
    }
    void frame() {
        uint16_t colour = 0xB000;
        for (const uint32_t offset : offsets) buffer[offset] = colour++;
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    std::vector<uint16_t> buffer;
    std::vector<uint32_t> offsets;
};

void particleEffects(benchmark::State& state) {
    ParticleScene scene;
    PlainPixels plain;
    timeFramesAgainstReference(state, scene, plain, kFramesPerBatch, "ref_us_per_frame", 1e6);
}

}  // namespace

BENCHMARK(particleEffects)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
