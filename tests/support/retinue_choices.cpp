/*
 * Answers the handshake's questions about retinue choices with values computed from a machine
 * number, and records what each machine stores. The hooks are static functions without an object,
 * so they reach the recorder through one shared pointer and learn which machine is asking from the
 * active session. Tests must therefore register player ids with `setMachine` before the handshake
 * runs, and keep one recorder at a time.
 */
#include "support/retinue_choices.h"

#include <algorithm>

#include "net/net_session.h"
#include "net/start_handshake.h"

namespace testsupport {
namespace {
RetinueChoiceRecorder*& activeRecorder() {
    static RetinueChoiceRecorder* recorder = nullptr;
    return recorder;
}
}  // namespace

RetinueChoiceRecorder::RetinueChoiceRecorder() {
    activeRecorder() = this;
    net::retinueChoiceHooks() = {&RetinueChoiceRecorder::flag, &RetinueChoiceRecorder::entry,
                                 &RetinueChoiceRecorder::store};
}

RetinueChoiceRecorder::~RetinueChoiceRecorder() {
    net::retinueChoiceHooks() = {};
    activeRecorder() = nullptr;
}

std::optional<RecordedRetinueChoice> RetinueChoiceRecorder::stored(int receiver, int side) const {
    const auto found = stored_.find({receiver, side});
    if (found == stored_.end()) return std::nullopt;
    return found->second;
}

// Machine 1 gets 1, 0, 1, 0 and so on; neighbouring machines have opposite flags, so a mix-up
// shows.
std::array<uint8_t, 8> RetinueChoiceRecorder::flagsOf(int machine) {
    std::array<uint8_t, 8> flags{};
    for (int e = 0; e < 8; ++e) flags[static_cast<size_t>(e)] = static_cast<uint8_t>((machine + e) % 2);
    return flags;
}

// Machine 2 gets 200 to 207, so an entry tells both its machine and its slot.
std::array<uint32_t, 8> RetinueChoiceRecorder::entriesOf(int machine) {
    std::array<uint32_t, 8> entries{};
    for (int e = 0; e < 8; ++e) entries[static_cast<size_t>(e)] = static_cast<uint32_t>(100 * machine + e);
    return entries;
}

int RetinueChoiceRecorder::currentMachine() {
    const RetinueChoiceRecorder* recorder = activeRecorder();
    const net::NetSession* session = net::activeSession();
    // An unregistered player, like a missing session, counts as machine 0.
    if (!recorder || !session) return 0;
    const auto found = recorder->machines_.find(session->localPlayerId());
    return found == recorder->machines_.end() ? 0 : found->second;
}

// The mask keeps the index within the eight values: slot 9 reads slot 1.
uint8_t RetinueChoiceRecorder::flag(int slot) { return flagsOf(currentMachine())[static_cast<size_t>(slot & 7)]; }
uint32_t RetinueChoiceRecorder::entry(int slot) { return entriesOf(currentMachine())[static_cast<size_t>(slot & 7)]; }

bool RetinueChoiceRecorder::store(int side, const uint8_t* flags, const uint32_t* entries) {
    RetinueChoiceRecorder* recorder = activeRecorder();
    if (!recorder) return false;
    // Creates the record on the first store; later ones overwrite the values and raise `stores`,
    // which reveals repeats. Both arrays must hold eight elements.
    RecordedRetinueChoice& choice = recorder->stored_[{currentMachine(), side}];
    std::copy(flags, flags + 8, choice.flags.begin());
    std::copy(entries, entries + 8, choice.entries.begin());
    ++choice.stores;
    return true;
}

}  // namespace testsupport
