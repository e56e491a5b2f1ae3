// A guest's cost of following a fight: the stream of move steps, attack steps and hit points
// (310-312) that the host sent during a battle of waves (the demo battle, and every 10 s four
// more soldiers a side marching at each other), recorded once, then run through a guest's
// executor (the table check, the id guard, the handlers and the world they change), against
// reading the same payloads alone. Each frame replays the whole stream into the guest's world as
// it stood when the battle began, every wave in place (rebuilt outside the timing).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "battle_scripts.h"
#include "demo_set_fixture.h"
#include "gfx/frame_rate.h"
#include "net/command_executor.h"
#include "net/game_command.h"
#include "platform/byte_io.h"
#include "support/world_machines.h"
#include "world/game_services.h"
#include "world/unit_net_steps.h"

namespace {

using testsupport::WorldMachines;

struct Recorded {
    std::vector<std::vector<uint8_t>> messages;  // code and payload
    int32_t sender = 0;
};

constexpr int kWaves = 20;
constexpr int32_t kWaveMs = 10000;

testsupport::BattleScript wavesBattle() {
    testsupport::BattleScript script = testsupport::demoBattle();
    for (int wave = 0; wave < kWaves; ++wave) {
        const int32_t at = 2000 + wave * kWaveMs;
        const int32_t hostIds = 100 + wave * 4, guestIds = 2100 + wave * 4;
        script.push_back({at, testsupport::kEveryMachine, "a wave takes the field", [=](testsupport::BattleWorld& f) {
                              for (int i = 0; i < 4; ++i) {
                                  f.placeUnit(hostIds + i, 0, i % 2 ? "AHAR" : "AHFM", 2, 4 + 4 * i);
                                  f.placeUnit(guestIds + i, 1, i % 2 ? "ADAR" : "ADFM", 29, 4 + 4 * i);
                              }
                          }});
        script.push_back({at + 100, 0, "the host's wave marches", [=](testsupport::BattleWorld& f) {
                              for (int i = 0; i < 4; ++i) f.orderMove(hostIds + i, 15, 4 + 4 * i);
                          }});
        script.push_back({at + 100, 1, "the guest's wave marches", [=](testsupport::BattleWorld& f) {
                              for (int i = 0; i < 4; ++i) f.orderMove(guestIds + i, 16, 4 + 4 * i);
                          }});
    }
    return script;
}

// The battle between two machines of this process; what the host sent of 310-312.
Recorded recordFight(WorldMachines& machines) {
    {
        testsupport::InProcessBattle battle(machines);
        battle.run(wavesBattle(), 2000 + kWaves * kWaveMs + 20000);
    }
    Recorded out;
    out.sender = machines.host().playerId;
    for (const testsupport::SentCommand& c : machines.services(machines.host()).sent) {
        if (c.code < 310 || c.code > 312) continue;
        std::vector<uint8_t> message{static_cast<uint8_t>(c.code), static_cast<uint8_t>(c.code >> 8)};
        message.insert(message.end(), c.payload.begin(), c.payload.end());
        out.messages.push_back(std::move(message));
    }
    return out;
}

// The guest's world at the battle's start, with every wave already placed.
class GuestReplay {
public:
    GuestReplay(WorldMachines& machines, const Recorded& stream) : machines_(machines), stream_(stream) {}
    ~GuestReplay() { clear(); }

    void reset() {
        WorldMachine& guest = machines_.guest();
        machines_.asMachine(guest, [&] {
            field_.reset();
            guest.world.destroyObjectPool();
            guest.figures.initFigureMap(64);
            guest.world.startNewGame();
            field_ = std::make_unique<testsupport::BattleWorld>(guest.world, guest.figures, testsupport::kBattleWidth,
                                                                testsupport::kBattleHeight);
            guest.pathContext = field_->paths();
            // Every soldier of the battle, the later waves too, so that each command finds its unit;
            // no machine's orders (slot -2 is nobody's).
            size_t next = 0;
            testsupport::runDueSteps(wavesBattle(), next, -2, std::numeric_limits<int32_t>::max(), *field_);
        });
    }
    void frame() {
        WorldMachine& guest = machines_.guest();
        machines_.asMachine(guest, [&] {
            for (const std::vector<uint8_t>& m : stream_.messages)
                net::executeCommand(m.data(), static_cast<uint32_t>(m.size()), stream_.sender);
        });
    }

private:
    using WorldMachine = testsupport::WorldMachine;
    void clear() {
        machines_.asMachine(machines_.guest(), [&] { field_.reset(); });
        machines_.guest().pathContext = nullptr;
    }
    WorldMachines& machines_;
    const Recorded& stream_;
    std::unique_ptr<testsupport::BattleWorld> field_;
};

// Reading every payload field by field, as the handlers' decoders do, and nothing else.
class DecodeOnly {
public:
    explicit DecodeOnly(const Recorded& stream) : stream_(stream) {}
    void frame() {
        int64_t sum = 0;
        for (const std::vector<uint8_t>& m : stream_.messages) {
            const uint8_t* payload = m.data() + net::kCommandHeadBytes;
            const uint16_t code = net::commandCode(m.data());
            if (code == 310) {
                const world::MoveStepCommand step = world::unpackMoveStep(payload);
                sum += step.unitId + step.tileX + step.tileY + step.speed;
            } else if (code == 311) {
                const world::AttackStep step = world::unpackAttackStep(payload);
                sum += step.attackerId + step.targetId + step.damage + step.targetX;
            } else {
                platform::ByteReader in(payload, m.size() - net::kCommandHeadBytes);
                while (in.remaining() >= 2) sum += in.i16();
            }
        }
        benchmark::DoNotOptimize(sum);
    }

private:
    const Recorded& stream_;
};

void BM_GuestFollowsAFight(benchmark::State& state) {
    world::resetGameServicesForTest();
    gfx::setSlownessCounter(0);
    testsupport::DemoSetGame demo;
    if (!demo.load()) {
        state.SkipWithError("the demo set did not load");
        return;
    }
    {
        WorldMachines machines(2);
        const Recorded stream = recordFight(machines);
        GuestReplay replay(machines, stream);
        DecodeOnly decode(stream);
        using Clock = std::chrono::steady_clock;
        double oursSeconds = 0, referenceSeconds = 0;
        int64_t frames = 0;
        for (auto _ : state) {
            state.PauseTiming();
            replay.reset();
            state.ResumeTiming();
            const auto start = Clock::now();
            replay.frame();
            const auto middle = Clock::now();
            decode.frame();
            const auto end = Clock::now();
            oursSeconds += std::chrono::duration<double>(middle - start).count();
            referenceSeconds += std::chrono::duration<double>(end - middle).count();
            ++frames;
        }
        const double commands = static_cast<double>(stream.messages.size()) * static_cast<double>(frames);
        state.counters["commands"] = static_cast<double>(stream.messages.size());
        state.counters["ns_per_command"] = commands > 0 ? oursSeconds / commands * 1e9 : 0;
        state.counters["decode_ns_per_command"] = commands > 0 ? referenceSeconds / commands * 1e9 : 0;
        state.counters["ratio"] = referenceSeconds > 0 ? oursSeconds / referenceSeconds : 0;
    }
    demo.unload();
    world::resetGameServicesForTest();
}
BENCHMARK(BM_GuestFollowsAFight)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
