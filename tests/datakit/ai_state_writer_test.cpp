// The writer of computer players' state sequences: its sequences load into players whose option
// tables are empty, in either revision, with the lists reversed; its damaged ones are refused.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ai/computer_player.h"
#include "ai/computer_player_set.h"
#include "ai/computer_player_state.h"
#include "core/revision.h"
#include "datakit/ai_state_writer.h"
#include "game/game_setup.h"
#include "platform/byte_io.h"

namespace {

TEST(AiStateWriter, SequencesLoadInEitherRevisionAndDamagedOnesAreRefused) {
    datakit::AiStatePlayer player;
    player.side = 2;
    player.counters[20] = 1;
    player.roster = {{100, 0x41, -1}, {200, 0x42, 7}};
    player.requests = {{0, 200, 0x43, 1, 0, {3, 4, 5, 6}}};
    player.personalityPath = "ai\\x.aix";
    for (const bool earlier : {false, true}) {
        // Names the revision in a failure message, as both passes run the same checks.
        SCOPED_TRACE(earlier);
        core::setRevision(earlier ? core::RevisionId::Earlier : core::RevisionId::Current);
        game::resetGameSetup();
        // The slot is set up before createComputerPlayers runs, since the player of side 2 is
        // fetched from the set and dereferenced right after it.
        game::playerHeader(2).active = 1;
        game::playerHeader(2).race = 0;
        game::setComputerSlot(2, true);
        ai::ComputerPlayerSet set;
        set.createComputerPlayers();
        ai::ComputerPlayer& p = *set.player(2);
        // Creating the player may fill these tables; they are emptied so that the load is tested
        // without any options.
        for (auto& o : p.planner().unitOptions) o = {};
        for (auto& o : p.planner().buildingOptions) o = {};
        for (auto& o : p.planner().researchOptions) o = {};

        datakit::AiStatePlayer damaged = player;
        // The copy differs from the good player in this one field, so the refusal can only come
        // from the step value 4.
        damaged.requests[0].step = 4;
        const std::vector<uint8_t> bad = datakit::aiStateBytes({damaged}, earlier);
        platform::ByteReader refused(bad.data(), bad.size());
        EXPECT_FALSE(ai::loadComputerPlayers(&set, refused, {32, 32}));
        // A refused sequence must leave no roster entries behind, as the same player takes the
        // good load next.
        EXPECT_TRUE(p.roster.empty());

        const std::vector<uint8_t> bytes = datakit::aiStateBytes({player}, earlier);
        platform::ByteReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(ai::loadComputerPlayers(&set, in, {32, 32}));
        // The reader must stop exactly at the end; a shorter or longer read would mean that writer
        // and loader disagree on the layout.
        EXPECT_EQ(in.position(), bytes.size());
        ASSERT_EQ(p.roster.size(), 2u);
        // The roster was written as 100, 200 and comes back reversed, so 200 is now first. Its
        // request is a pointer to the very object at the head of the player's request list.
        EXPECT_EQ(p.roster[0].id, 200);
        EXPECT_EQ(p.roster[0].request, p.requests.head());
        EXPECT_EQ(p.keepConstruction, 1);
        EXPECT_EQ(p.planner().personalityPath, "ai\\x.aix");
        game::setComputerSlot(2, false);
    }
    // The revision and the game setup are global state, so they are put back for the tests that
    // follow.
    core::setRevision(core::RevisionId::Current);
    game::resetGameSetup();
}

}  // namespace
