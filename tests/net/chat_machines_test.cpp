// Chat between three machines of one network game (the host plays side 0 allied with side 1,
// side 2 is their enemy): a line typed and sent reaches the message lines of the machines it is
// addressed to and no others, and a line that claims another machine's side is dropped everywhere.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/game_setup.h"
#include "net/command_executor.h"
#include "net/control_authority.h"
#include "net/net_session.h"
#include "net/play_services.h"
#include "net/player_commands.h"
#include "support/world_machines.h"
#include "view/game_view.h"
#include "view/message_lines.h"
#include "view/world_effects.h"
#include "world/game_services.h"

namespace {

using testsupport::WorldMachine;
using testsupport::WorldMachines;

constexpr int kMachines = 3;

// Each machine's world effects; a chat line goes to those of the machine it is run on.
class MachineEffects : public net::PlayServices {
public:
    void receiveChatLine(const uint8_t* payload, uint32_t length, int32_t sender) override {
        const int32_t side = net::localSide();
        if (side >= 0 && side < kMachines) effects[side]->messageLines().receiveChatLine(payload, length, sender);
    }
    std::unique_ptr<view::WorldEffects> effects[kMachines];
};

class ChatMachines : public ::testing::Test {
protected:
    void SetUp() override {
        for (int m = 0; m < kMachines; ++m) {
            views_[m] = std::make_unique<view::GameView>();
            services_.effects[m] = std::make_unique<view::WorldEffects>(*views_[m], false);
        }
        net::setPlayServices(&services_);
        net::currentExecutor() = net::executeCommand;
        const char* names[kMachines] = {"Aldra", "Bern", "Cyne"};
        for (int side = 0; side < kMachines; ++side) {
            game::playerHeader(side).active = 1;
            std::strcpy(game::sideGameState(side).playerName, names[side]);
        }
        world::setAllianceForTest(0, 1, true);
        world::setAllianceForTest(1, 0, true);
    }
    void TearDown() override {
        net::setPlayServices(nullptr);
        world::resetGameServicesForTest();
        game::resetGameSetup();
    }

    view::MessageLines& lines(int machine) { return services_.effects[machine]->messageLines(); }
    void typeAndSend(WorldMachine& machine, const std::string& text, int to) {
        machines_.asMachine(machine, [&] {
            view::MessageLines& l = lines(machine.side);
            for (unsigned char c : text) l.typeChatChar(c);
            l.sendChatLine(to);
        });
        machines_.pumpAll();
    }
    // A 290 sent as it stands by a machine, naming `side` as its sender, to every side.
    void sendRaw(WorldMachine& machine, int16_t side, const char* text) {
        view::ChatLine line;
        std::strcpy(line.text, text);
        line.sender = side;
        std::memset(line.recipients, 1, sizeof line.recipients);
        const std::vector<uint8_t> payload = view::packChatLine(line);
        machines_.asMachine(machine, [&] {
            net::activeSession()->sendCommand(0, net::kChatLineCode, payload.data(), static_cast<uint32_t>(payload.size()),
                                              net::executeCommand, false, 0, 0, false, true);
        });
        machines_.pumpAll();
    }
    // What each machine shows on a side's line ("" when it is not shown); every line is then
    // cleared for the next send.
    std::vector<std::string> shownAndClear(int side) {
        std::vector<std::string> out;
        for (int m = 0; m < kMachines; ++m) {
            const view::MessageLine& line = lines(m).playerLine(side);
            out.push_back(line.shown ? line.text : "");
            lines(m).construct();
        }
        return out;
    }

    WorldMachines machines_{kMachines};
    std::unique_ptr<view::GameView> views_[kMachines];
    MachineEffects services_;
};

TEST_F(ChatMachines, ALineReachesTheMachinesItIsAddressedTo) {
    struct Case {
        const char* what;
        int from, to;
        std::vector<std::string> shown;  // by machine, on the sender's line
    };
    const Case cases[] = {
        {"host to allies", 0, 1, {"Aldra: Hold the ford", "Aldra: Hold the ford", ""}},
        {"host to enemies", 0, 2, {"Aldra: Hold the ford", "", "Aldra: Hold the ford"}},
        {"enemy to all", 2, 0, {"Cyne: Hold the ford", "Cyne: Hold the ford", "Cyne: Hold the ford"}},
        {"guest to allies", 1, 1, {"Bern: Hold the ford", "Bern: Hold the ford", ""}},
    };
    for (const Case& c : cases) {
        typeAndSend(machines_[c.from], "Hold the ford", c.to);
        EXPECT_EQ(shownAndClear(c.from), c.shown) << c.what;
    }
}

TEST_F(ChatMachines, ALineInAnotherMachinesNameIsDroppedEverywhere) {
    struct Case {
        const char* what;
        int from;
        int16_t side;
        bool shown;
    };
    const Case cases[] = {
        {"guest 2 as itself", 2, 2, true},
        {"guest 2 as guest 1", 2, 1, false},
        {"guest 1 as the host", 1, 0, false},
        {"guest 1 as side 9", 1, 9, false},
        {"the host relays for guest 2", 0, 2, true},
    };
    for (const Case& c : cases) {
        sendRaw(machines_[c.from], c.side, "Surrender");
        if (c.side < 0 || c.side >= kMachines) {
            for (int m = 0; m < kMachines; ++m)
                for (int side = 0; side < 6; ++side) EXPECT_FALSE(lines(m).playerLine(side).shown) << c.what;
            continue;
        }
        const std::string name = game::sideGameState(c.side).playerName;
        const std::string want = c.shown ? name + ": Surrender" : "";
        EXPECT_EQ(shownAndClear(c.side), std::vector<std::string>(kMachines, want)) << c.what;
    }
}

}  // namespace
