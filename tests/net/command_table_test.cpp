// The code table: lengths by revision and the decided lengths.
#include "net/command_table.h"

#include <gtest/gtest.h>

#include "core/revision.h"

namespace {

// Checks the command table from two sides: the payload lengths it accepts under each revision, and
// the consistency of its entries. The running revision is global state that findCommandEntry or
// the length check consults, so a test that switches it holds a RevisionGuard, which puts Current
// back even when an assertion leaves the test early.
struct RevisionGuard {
    ~RevisionGuard() { core::setRevision(core::RevisionId::Current); }
};

TEST(CommandTable, LengthsOfTheRunningRevision) {
    RevisionGuard guard;
    struct Case {
        uint16_t code;
        uint32_t current;
        uint32_t earlier;
    };
    const Case cases[] = {{300, 345, 337}, {459, 45, 45}, {509, 10, 10}, {510, 10, 10}, {3021, 1010, 1010},
                          {253, 157, 157}, {3014, 0, 0}};
    for (const Case& c : cases) {
        core::setRevision(core::RevisionId::Current);
        ASSERT_TRUE(net::findCommandEntry(c.code)) << c.code;
        EXPECT_TRUE(net::payloadLengthMatches(*net::findCommandEntry(c.code), c.current)) << c.code;
        core::setRevision(core::RevisionId::Earlier);
        EXPECT_TRUE(net::payloadLengthMatches(*net::findCommandEntry(c.code), c.earlier)) << c.code;
        // The current length must fail under the earlier revision exactly when the two differ: for
        // code 300, 345 is refused where 337 is expected, while for 459 the same 45 still passes.
        EXPECT_EQ(c.current == c.earlier, net::payloadLengthMatches(*net::findCommandEntry(c.code), c.current))
            << c.code;
    }
}

TEST(CommandTable, CodeTableIsCompleteAndBounded) {
    for (uint16_t code : {2, 4, 515, 1000, 5003}) EXPECT_FALSE(net::findCommandEntry(code)) << code;
    const net::CommandEntry hostStart = *net::findCommandEntry(8);
    EXPECT_TRUE(net::payloadLengthMatches(hostStart, 0));
    EXPECT_TRUE(net::payloadLengthMatches(hostStart, 4));
    EXPECT_FALSE(net::payloadLengthMatches(hostStart, 12));
    for (int i = 0; i < net::commandTableSize(); ++i) {
        const net::CommandEntry entry = *net::findCommandEntry(net::commandCodeAt(i));
        EXPECT_LE(entry.length, 1022) << entry.code;
        // Position and code must map to each other both ways. A code listed twice would fail here,
        // since one index cannot equal both positions.
        EXPECT_EQ(net::commandIndexOf(entry.code), i);
        if (entry.rule == net::SenderRule::Controller) {
            EXPECT_NE(entry.actor, net::ActorField::None) << entry.code;
            const uint32_t width = entry.actor == net::ActorField::SideByte                                ? 1
                                   : entry.actor == net::ActorField::SideWord || entry.actor == net::ActorField::PlayerWord ? 2
                                                                                                                          : 4;
            // The field that names the acting side or object must lie wholly inside the payload,
            // or reading it would run past the end. A four-byte field at offset 1, for example,
            // needs a length of at least 5.
            EXPECT_LE(entry.actorOffset + width, entry.length) << entry.code;
        }
    }
}

}  // namespace
