// The fog-of-war sight pass of a large army on the largest map: 1,200 own viewers of sight
// radius 10 spread over a 512 x 512 map, under fog setting 1 (no line of sight) and 2 (line of
// sight over the heights), each pass followed by the frame's block refresh of a view-sized
// rectangle. Two grounds for setting 2: open land with round hills (heights up to 6, one every
// 32 tiles each way) and a maze of ridges (bands a few tiles wide, heights 0-6, the worst case:
// many tiles stay hidden and are tested again on every pass until the expiry).
//
// - moving: every viewer has just stepped (its recheck square marked, as a stepping unit does),
//   then every viewer confirms what it sees. The viewers stay on their tiles, so the sight
//   memory knows what they see.
// - marching: every viewer steps one tile on (recheck square marked) and confirms what it sees
//   from there; the march goes 32 tiles on and starts again, more places than the sight memory
//   keeps, so every line is walked as for an army that has never been there.
// - standing: the same army again with nothing marked since its last pass (the tiles hidden
//   behind heights still wait for the expiry and are tested again).
// - settled: the same after the expiry (every 160 frames), the state a standing army is in for
//   most of its passes: nothing waits, nothing is tested.
// - standing cycle: a standing army through the game's sight cycle after its last step: eight
//   sight passes, the whole map expired after the eighth (as every 160 frames), frame by frame,
//   each frame timed against the reference frame timed after it. worst_ratio is the highest of
//   the frames' median ratios over the cycles run, worst_frame its place in the cycle (1-8).
//
// The reference, timed batch by batch in the same run: a plain loop that sets the cells of each
// viewer's disc of the same radius in a plain 512 x 512 array. ratio = pass / reference.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "frame_ratio.h"
#include "game/game_setup.h"
#include "platform/clock.h"
#include "view/fog_map.h"
#include "view/game_view.h"

namespace {

constexpr int kMapTiles = 512;
constexpr int kViewers = 1200;
constexpr int kRadius = 10;
constexpr int kRecheckRadius = kRadius + 3;  // what a unit that steps marks around itself
constexpr int kViewTilesWide = 26, kViewTilesHigh = 20;  // an 800 x 456 view and its partial tiles

enum Ground { kHills = 0, kRidges = 1 };

class BenchView : public view::GameView {
public:
    explicit BenchView(Ground ground) : ground_(ground) {}
    int tileHeight(int x, int y) const override {
        if (ground_ == kRidges) return ((x / 6) * 3 + (y / 5) * 5) % 7;
        const int d = std::abs(x % 32 - 16) + std::abs(y % 32 - 16);
        return std::max(0, 6 - d / 2);
    }

private:
    Ground ground_;
};

struct Viewer {
    int x, y;
};

std::vector<Viewer> army() {
    std::vector<Viewer> viewers;
    for (int i = 0; i < kViewers; ++i)
        viewers.push_back({16 + (i * 131) % (kMapTiles - 32), 16 + (i * 197 + i / 40) % (kMapTiles - 32)});
    return viewers;
}

class Scene {
public:
    Scene(int setting, Ground ground) : savedOptions_(game::gameOptions()), view_(ground), viewers_(army()) {
        platform::setClock(&clock_);
        game::gameOptions().fogOfWar = static_cast<int16_t>(setting);
        view_.constructGameView(0, 0, 800, 600, 0, 0, 800, 456, kMapTiles, kMapTiles);
        fog_ = std::make_unique<view::FogMap>();
        fog_->constructFogMap(1, 0, view_);
    }
    ~Scene() {
        fog_.reset();
        game::gameOptions() = savedOptions_;
        platform::setClock(nullptr);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // `step` tiles right of each viewer's own tile (the march).
    void pass(bool moved, int step = 0) {
        if (moved)
            for (const Viewer& v : viewers_) fog_->markSightRecheck(v.x + step, v.y, kRecheckRadius);
        for (const Viewer& v : viewers_) fog_->refreshSight(v.x + step, v.y, kRadius, 0, view::kSightKindCircle, 0);
        fog_->refreshFogOfWarBlocks(viewX_, viewY_, kViewTilesWide, kViewTilesHigh, true);
    }
    void expire() { fog_->expireSightRechecks(0, 0, kMapTiles, kMapTiles); }
    const std::vector<Viewer>& viewers() const { return viewers_; }

private:
    platform::ManualClock clock_{1000};
    game::GameOptions savedOptions_;
    BenchView view_;
    std::unique_ptr<view::FogMap> fog_;
    std::vector<Viewer> viewers_;
    int viewX_ = 200, viewY_ = 200;
};

struct MovingPass {
    Scene& scene;
    void frame() { scene.pass(true); }
};

struct StandingPass {
    Scene& scene;
    void frame() { scene.pass(false); }
};

struct MarchingPass {
    Scene& scene;
    int step = 0;
    void frame() {
        step = (step + 1) % 32;
        scene.pass(true, step - 15);  // the viewers stand 16 tiles or more from the edges
    }
};

// The reference: each viewer's disc set in a plain array.
struct DiscMarks {
    explicit DiscMarks(const std::vector<Viewer>& list) : viewers(list), cells(static_cast<size_t>(kMapTiles) * kMapTiles) {}
    void frame() {
        for (const Viewer& v : viewers)
            for (int dx = -kRadius; dx <= kRadius; ++dx)
                for (int dy = -kRadius; dy <= kRadius; ++dy)
                    if (dx * dx + dy * dy <= kRadius * kRadius)
                        cells[static_cast<size_t>(v.x + dx) * kMapTiles + static_cast<size_t>(v.y + dy)] = 1;
        benchmark::DoNotOptimize(cells.data());
        benchmark::ClobberMemory();
    }
    const std::vector<Viewer>& viewers;
    std::vector<uint8_t> cells;
};

template <typename Pass>
void runPass(benchmark::State& state, const char* label, bool expired = false) {
    Scene scene(static_cast<int>(state.range(0)), static_cast<Ground>(state.range(1)));
    scene.pass(true);  // the army has been seen once
    if (expired) scene.expire();
    Pass ours{scene};
    DiscMarks reference(scene.viewers());
    timeFramesAgainstReference(state, ours, reference, 1, "disc_marks_us", 1e6);
    state.SetLabel(std::string(label) + (state.range(0) < 2 ? "" : state.range(1) == kRidges ? ", ridges" : ", hills"));
}

void BM_SightPassMoving(benchmark::State& state) { runPass<MovingPass>(state, "1,200 viewers stepped, 512 map"); }
void BM_SightPassMarching(benchmark::State& state) {
    runPass<MarchingPass>(state, "1,200 viewers stepped to new tiles, 512 map");
}
void BM_SightPassStanding(benchmark::State& state) { runPass<StandingPass>(state, "1,200 viewers standing, 512 map"); }
void BM_SightPassSettled(benchmark::State& state) {
    runPass<StandingPass>(state, "1,200 viewers standing after the expiry, 512 map", true);
}

constexpr int kCyclePasses = 8;  // sight passes between two expiries

void BM_SightStandingCycle(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Scene scene(static_cast<int>(state.range(0)), static_cast<Ground>(state.range(1)));
    scene.pass(true);  // the army's last step
    DiscMarks reference(scene.viewers());
    std::array<std::vector<double>, kCyclePasses> ratios;
    double oursSeconds = 0, referenceSeconds = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < kCyclePasses; ++frame) {
            const auto start = Clock::now();
            scene.pass(false);
            if (frame == kCyclePasses - 1) scene.expire();
            const auto middle = Clock::now();
            reference.frame();
            const auto end = Clock::now();
            const double ours = std::chrono::duration<double>(middle - start).count();
            const double disc = std::chrono::duration<double>(end - middle).count();
            oursSeconds += ours;
            referenceSeconds += disc;
            ratios[static_cast<size_t>(frame)].push_back(disc > 0 ? ours / disc : 0);
        }
    }
    double worst = 0;
    int worstFrame = 0;
    for (int frame = 0; frame < kCyclePasses; ++frame) {
        std::vector<double>& list = ratios[static_cast<size_t>(frame)];
        if (list.empty()) continue;
        std::nth_element(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() / 2), list.end());
        const double median = list[list.size() / 2];
        if (median > worst) {
            worst = median;
            worstFrame = frame + 1;
        }
    }
    const double frames = static_cast<double>(state.iterations()) * kCyclePasses;
    state.counters["us_per_frame"] = oursSeconds / frames * 1e6;
    state.counters["disc_marks_us"] = referenceSeconds / frames * 1e6;
    state.counters["ratio"] = referenceSeconds > 0 ? oursSeconds / referenceSeconds : 0;
    state.counters["worst_ratio"] = worst;
    state.counters["worst_frame"] = worstFrame;
    state.SetLabel(std::string("1,200 viewers standing, a sight cycle frame by frame, 512 map") +
                   (state.range(0) < 2 ? "" : state.range(1) == kRidges ? ", ridges" : ", hills"));
}

}  // namespace

// Arguments: the fog setting, the ground.
BENCHMARK(BM_SightPassMoving)->Args({1, kHills})->Args({2, kHills})->Args({2, kRidges})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SightPassMarching)->Args({1, kHills})->Args({2, kHills})->Args({2, kRidges})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SightPassStanding)->Args({1, kHills})->Args({2, kHills})->Args({2, kRidges})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SightPassSettled)->Args({1, kHills})->Args({2, kHills})->Args({2, kRidges})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SightStandingCycle)->Args({1, kHills})->Args({2, kHills})->Args({2, kRidges})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
