// The computer players' saved state on arbitrary bytes: the first byte's low bit selects the
// earlier revision, the rest is the sequence read into a set with a player on every slot. A
// refused sequence leaves every player as it was; one that loads writes back to bytes that a
// second set loads, and loading those once more gives the first bytes again.
#include "ai/computer_player.h"
#include "ai/computer_player_set.h"
#include "ai/computer_player_state.h"
#include "core/revision.h"
#include "game/game_setup.h"
#include "platform/byte_io.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr ai::StateMapSize kMap{64, 48};

std::unique_ptr<ai::ComputerPlayerSet> makeSet() {
    for (int side = 0; side < 7; ++side) {
        game::PlayerHeader& h = game::playerHeader(side);
        h.active = 1;
        h.race = 0;
        h.aiLevel = 3;
        game::setComputerSlot(side, true);
    }
    auto set = std::make_unique<ai::ComputerPlayerSet>();
    set->createComputerPlayers();
    return set;
}

std::vector<uint8_t> bytesOf(const ai::ComputerPlayerSet& set) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    ai::writeComputerPlayers(&set, out);
    return bytes;
}

bool load(ai::ComputerPlayerSet& set, const uint8_t* data, size_t size) {
    platform::ByteReader in(data, size);
    return ai::loadComputerPlayers(&set, in, kMap);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    core::setRevision((data[0] & 1) ? core::RevisionId::Earlier : core::RevisionId::Current);
    const auto set = makeSet();
    const std::vector<uint8_t> before = bytesOf(*set);
    if (!load(*set, data + 1, size - 1)) {
        if (bytesOf(*set) != before) __builtin_trap();
        return 0;
    }
    for (int slot = 0; slot < 7; ++slot) {
        const ai::ComputerPlayer& player = *set->player(slot);
        for (const ai::RosterEntry& e : player.roster) {
            if (e.id < -1 || e.id >= 14000 || e.groupSlot < -1 || e.groupSlot > 99) __builtin_trap();
            // A request link names a request of the player's own list.
            if (e.request && !player.requests.contains(e.request)) __builtin_trap();
        }
    }
    const std::vector<uint8_t> once = bytesOf(*set);
    const auto second = makeSet();
    if (!load(*second, once.data(), once.size())) __builtin_trap();
    const std::vector<uint8_t> twice = bytesOf(*second);
    const auto third = makeSet();
    if (!load(*third, twice.data(), twice.size()) || bytesOf(*third) != once) __builtin_trap();
    return 0;
}
