// Two machines of one game, the host with sound and the guest without ("NOSOUND"): the figures'
// sounds run on the host alone, yet both worlds and both copies of the shared dice stay alike,
// and the guest's hero still picks up the power-up it walks by.
#include <gtest/gtest.h>

#include <memory>

#include "audio/sound_engine.h"
#include "core/command_line.h"
#include "core/settings.h"
#include "net/item_machines.h"
#include "support/recording_sound_library.h"
#include "world/figures/army_figure.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_sounds.h"

namespace {

using testsupport::WorldMachine;

class TwoMachineSound : public testsupport::ItemMachines {
protected:
    void SetUp() override {
        ItemMachines::SetUp();
        savedPreferences_ = core::preferences();
        core::preferences().unitSpeech = 1;  // the reduced speech rolls for every response
        core::preferences().combatSounds = 1;
        rig_.makeEngine(16);
        // The guest's hero walks the map as an army figure on every machine.
        for (int m = 0; m < machines.size(); ++m) {
            machines.asMachine(machines[m], [&] {
                world::Unit* hero = machines[m].findUnit(testsupport::kGuestHero);
                ASSERT_NE(hero, nullptr);
                hero->stats.hero = 1;
                auto* figure = static_cast<world::ArmyFigure*>(hero->figure);
                figure->init(rules::makeTypeCode("AHSW"), 0, 0, 0, -1);
                figure->attachWorldUnit(*hero);
                figure->placeFigureAtTile(10, 12, hero);
            });
        }
    }
    void TearDown() override {
        core::switches().soundOn = true;
        core::preferences() = savedPreferences_;
        for (int m = 0; m < machines.size(); ++m)
            machines.asMachine(machines[m], [&] { machines[m].figures.releaseAllFigures(); });
        ItemMachines::TearDown();
    }

    // One frame on every machine: the figures, then the sounds with the machine's sound switch.
    void frame() {
        for (int m = 0; m < machines.size(); ++m) {
            machines.asMachine(machines[m], [&] {
                core::switches().soundOn = &machines[m] == &host;
                machines[m].figures.updateFigures();
                world::updateFigureSounds();
            });
        }
        core::switches().soundOn = true;
        machines.pumpAll();
        machines.advance(16);
    }
    world::Figure* heroFigure(WorldMachine& machine) { return machine.findUnit(testsupport::kGuestHero)->figure; }

    testsupport::SoundRig rig_;
    core::Preferences savedPreferences_;
};

TEST_F(TwoMachineSound, AMachineWithoutSoundStaysInStepAndItsHeroTakesThePowerUp) {
    const int32_t chest = hostPile(11, 13);
    datakit::PutItemFields put;
    put.item = datakit::itemSlotOf(4, -1, 14);
    put.holderId = chest;
    send(host, net::kPutItemCode, datakit::putItemPayload(put));
    int16_t before = 0;
    machines.asMachine(guest, [&] { before = game::playerResources(1)[0]; });

    for (int f = 0; f < 200; ++f) {
        // Selections and orders of the hero, deaths and blows near it, on both machines.
        for (int m = 0; m < machines.size(); ++m) {
            machines.asMachine(machines[m], [&] {
                core::switches().soundOn = &machines[m] == &host;
                world::Figure* hero = heroFigure(machines[m]);
                if (f % 7 == 0) world::requestObjectSound(hero, 1, world::kObjectSoundSelect);
                if (f % 11 == 0) world::requestObjectSound(hero, 1, world::kObjectSoundOrder);
                if (f % 13 == 0) world::playDeathSound(2, 10, 12);
                if (f % 17 == 0) world::requestObjectSound(hero, 1, world::kObjectSoundMove);
                if (f % 19 == 0) world::requestObjectSound(hero, 0, -1);
            });
        }
        frame();
    }

    // The power-up went to the guest (405 from its hero): the pile is taken on both machines.
    for (int m = 0; m < machines.size(); ++m) EXPECT_TRUE(pileOn(machines[m], chest)->taken()) << m;
    machines.asMachine(guest, [&] { EXPECT_EQ(game::playerResources(1)[0], before + 500); });
    EXPECT_TRUE(statesAgree());

    // Only the host ran the sound pass; the dice and the worlds agree.
    EXPECT_EQ(host.figures.sounds.readyFrames, 200);
    EXPECT_EQ(guest.figures.sounds.readyFrames, 0);
    EXPECT_EQ(host.sharedDice.getDiceWord0(), guest.sharedDice.getDiceWord0());
    EXPECT_EQ(host.sharedDice.getDiceWord1(), guest.sharedDice.getDiceWord1());
    // The stocks are left out: the chest's 500 is added on the taker's machine alone.
    EXPECT_TRUE(machines.digestsAgree(world::kDigestTiles | world::kDigestVitals));
}

}  // namespace
