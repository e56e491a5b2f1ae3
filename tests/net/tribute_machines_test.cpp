// Tributes between two machines (the host plays side 0, the guest side 1; side 2 is a computer
// side the host runs): a gift travels guaranteed and arrives under loss, a gift to the computer
// side is credited once, by the host, and forged tributes change no stock anywhere.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "net/control_authority.h"
#include "support/world_machines.h"
#include "ui/tribute_window.h"

namespace {

using testsupport::WorldMachine;
using testsupport::WorldMachines;

// The order matters as well as the values: stocks() walks the sides in this sequence and stock()
// finds a value by side number, so the sides must stay 0, 1, 2 without gaps.
constexpr int kHostSide = 0, kGuestSide = 1, kComputerSide = 2;

class TributeMachinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each machine needs stocks of its own here. With shared ones, a credit made by the host
        // would also show up as the guest's.
        machines_.separateGameValues();
        for (int i = 0; i < machines_.size(); ++i) {
            WorldMachine& machine = machines_[i];
            machine.session.controlState().computerSideFlags[kComputerSide] = 1;
            machines_.asMachine(machine, [] {
                for (int side : {kHostSide, kGuestSide, kComputerSide}) {
                    game::playerHeader(side).active = 1;
                    int16_t* stock = game::playerResources(side);
                    stock[0] = stock[1] = stock[2] = stock[3] = 0;
                }
                // The guest can pay for exactly twenty gifts of 50, which the loss test uses up to
                // the last unit.
                game::playerResources(kGuestSide)[3] = 1000;
            });
        }
    }
    // The guest gives through its tribute window.
    void give(int amountChoice, int resourceChoice, int receiver) {
        // The window reads the stocks of whichever machine is current, so it has to be built and
        // used inside asMachine. Amount choice 0 gives 50 and 1 gives 100; resource choice 2 is
        // taken from stock 3.
        machines_.asMachine(machines_.guest(), [&] {
            ui::TributeWindow window;
            window.amountChoice = static_cast<int16_t>(amountChoice);
            window.resourceChoice = static_cast<int16_t>(resourceChoice);
            window.receiver = static_cast<int16_t>(receiver);
            EXPECT_TRUE(window.sendTribute());
        });
    }
    // The four stocks of every side on a machine.
    std::vector<int16_t> stocks(WorldMachine& machine) {
        std::vector<int16_t> out;
        machines_.asMachine(machine, [&] {
            for (int side : {kHostSide, kGuestSide, kComputerSide})
                for (int r = 0; r < 4; ++r) out.push_back(game::playerResources(side)[r]);
        });
        return out;
    }
    // Four values per side, so the guest's stock 3 is at 1 * 4 + 3 = 7 of the twelve.
    int16_t stock(WorldMachine& machine, int side, int r) { return stocks(machine)[static_cast<size_t>(side * 4 + r)]; }

    WorldMachines machines_{2};
};

TEST_F(TributeMachinesTest, EveryGiftArrivesUnderLoss) {
    machines_.setLinkFaults({7, 10, true});
    for (int i = 0; i < 20; ++i) give(0, 2, kHostSide);  // 50 of resource 2: stock 3
    machines_.pumpAll();
    // The faults stay on until the pump has finished, so that repeated sends meet them too.
    machines_.clearLinkFaults();
    EXPECT_EQ(stock(machines_.host(), kHostSide, 3), 1000) << "the host credited all twenty";
    EXPECT_EQ(stock(machines_.guest(), kGuestSide, 3), 0) << "the guest paid at once";
    for (const testsupport::LinkDelivery& d : machines_.deliveryLog()) EXPECT_TRUE(d.guaranteed);
}

TEST_F(TributeMachinesTest, AGiftToTheComputerSideIsCreditedOnceByTheHost) {
    give(1, 2, kComputerSide);
    machines_.pumpAll();
    // A gift credited twice would show 200 here.
    EXPECT_EQ(stock(machines_.host(), kComputerSide, 3), 100);
    EXPECT_EQ(stock(machines_.guest(), kComputerSide, 3), 0) << "the guest does not control it";
    EXPECT_EQ(stock(machines_.guest(), kGuestSide, 3), 900);
}

TEST_F(TributeMachinesTest, ForgedTributesChangeNothing) {
    // All twelve stocks of both machines are kept, so a change to a side or resource that no row
    // names is caught as well.
    const std::vector<int16_t> hostBefore = stocks(machines_.host()), guestBefore = stocks(machines_.guest());
    // In turn: more than the 1000 the guest holds, a gift to the sender itself, a choice of 5, and
    // two receivers that are not among the three active sides.
    const struct {
        int16_t choice, amount, receiver;
    } forged[] = {{2, 7000, kHostSide}, {2, 100, kGuestSide}, {5, 100, kHostSide}, {2, 100, 6}, {2, 100, 3}};
    for (const auto& f : forged) {
        machines_.asMachine(machines_.guest(), [&] {
            // Packing and sending the command directly goes round the window's own checks, which
            // leaves the refusal to the code that handles command 291.
            const std::array<uint8_t, 6> payload = ui::packTribute({f.choice, f.amount, f.receiver});
            machines_.services(machines_.guest()).sendCommand(291, payload.data(), 6, true);
        });
    }
    machines_.pumpAll();
    EXPECT_EQ(stocks(machines_.host()), hostBefore);
    EXPECT_EQ(stocks(machines_.guest()), guestBefore);
}

}  // namespace
