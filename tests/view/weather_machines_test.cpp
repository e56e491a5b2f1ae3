// The weather between two machines of one network game: the host's random change reaches both
// with the same weather; a guest's changer stays silent and a 511 a guest sends is dropped
// everywhere, its own machine too.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/game_clock.h"
#include "core/settings.h"
#include "net/player_commands.h"
#include "support/world_machines.h"
#include "view/game_view.h"
#include "view/world_effects.h"
#include "weather_rolls.h"

namespace {

using testsupport::WorldMachine;
using testsupport::WorldMachines;

class WeatherMachines : public ::testing::Test {
protected:
    void SetUp() override {
        core::resetGameClock();
        core::setGameSpeed(3);
        core::advancedOptions().randomWeather = 1;
        for (int m = 0; m < 2; ++m) {
            machines_.asMachine(machines_[m], [&] { effects_[m] = std::make_unique<view::WorldEffects>(view_, false); });
        }
    }
    void TearDown() override {
        view::worldEffects() = nullptr;
        for (auto& e : effects_) e.reset();
        core::advancedOptions().randomWeather = 0;
        core::resetGameClock();
    }

    view::Weather& weatherOf(int m) { return effects_[m]->weather(); }

    // Runs f as machine m with its world effects the running game's.
    void asMachine(int m, const std::function<void()>& f) {
        machines_.asMachine(machines_[m], [&] {
            view::worldEffects() = effects_[m].get();
            f();
        });
    }
    // Delivers every batch and packet, each machine with its own world effects.
    void deliver() {
        for (int round = 0; round < 4; ++round) {
            for (int m = 0; m < 2; ++m)
                asMachine(m, [&] { machines_[m].session.getTransport().batcher().flushBatch(); });
            for (int m = 0; m < 2; ++m) {
                view::worldEffects() = effects_[m].get();
                machines_.pump(machines_[m]);
            }
        }
        view::worldEffects() = nullptr;
    }
    // The random changer of machine m, due now, rolling from a seed that gives outcome D (a
    // heavy storm at night from a dry day).
    void changeAtRandom(int m) {
        weathertest::seedDice(machines_[m].machineDice, weathertest::seedFor(3, true));
        asMachine(m, [&] { weatherOf(m).changeWeatherAtRandom(weatherOf(m).lastChangeTime() + 100000); });
    }

    WorldMachines machines_{2};
    view::GameView view_;
    std::unique_ptr<view::WorldEffects> effects_[2];
};

TEST_F(WeatherMachines, TheHostsRandomChangeGivesBothMachinesTheSameWeather) {
    changeAtRandom(0);
    deliver();
    // The nightfall runs its 52 frames on each machine.
    for (int m = 0; m < 2; ++m)
        for (int i = 0; i < 52; ++i) effects_[m]->dayNight().tickClock();
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        EXPECT_TRUE(weatherOf(m).isPrecipitating());
        EXPECT_TRUE(weatherOf(m).lightningOn());
    }
    EXPECT_EQ(weatherOf(0).currentWeatherKind(), 13);  // a heavy storm (by the strength asked for) at night
    EXPECT_EQ(weatherOf(1).currentWeatherKind(), 13);
    EXPECT_EQ(weatherOf(1).targetDrops(), weatherOf(0).targetDrops());
    EXPECT_EQ(weatherOf(1).dropFloor(), weatherOf(0).dropFloor());
    for (int m = 0; m < 2; ++m) {
        EXPECT_TRUE(effects_[m]->dayNight().isNight());
        EXPECT_EQ(effects_[m]->dayNight().savedPalette(), 3);
    }
}

TEST_F(WeatherMachines, AGuestNeitherChangesTheWeatherNorForcesIt) {
    const int32_t last = weatherOf(1).lastChangeTime();
    changeAtRandom(1);
    EXPECT_EQ(weatherOf(1).lastChangeTime(), last);  // not the host: its changer does nothing
    deliver();

    // A 511 sent by the guest, to everyone and run on its own machine too.
    asMachine(1, [&] {
        const uint8_t payload[2] = {6, 0};
        machines_[1].session.sendCommand(net::kDestinationAll, net::kWeatherCode, payload, 2, net::executeCommand, true,
                                         0, 0, false, true);
    });
    deliver();
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        EXPECT_FALSE(weatherOf(m).isPrecipitating());
        EXPECT_EQ(weatherOf(m).currentWeatherKind(), 0);
    }
}

}  // namespace
