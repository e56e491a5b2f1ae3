#pragma once
// The retinue's side of the start handshake for tests of several machines: machine m (known by
// its session's local player id) chooses flags (m + e) % 2 and entries 100 m + e, and every store
// of a side's choice is recorded per receiving machine.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace testsupport {

struct RecordedRetinueChoice {
    std::array<uint8_t, 8> flags{};
    std::array<uint32_t, 8> entries{};
    int stores = 0;
};

class RetinueChoiceRecorder {
public:
    // Installs the handshake's retinue hooks; the destructor removes them.
    RetinueChoiceRecorder();
    ~RetinueChoiceRecorder();
    RetinueChoiceRecorder(const RetinueChoiceRecorder&) = delete;
    RetinueChoiceRecorder& operator=(const RetinueChoiceRecorder&) = delete;

    void setMachine(int32_t playerId, int machine) { machines_[playerId] = machine; }
    // What the receiving machine stored for the side, if anything.
    std::optional<RecordedRetinueChoice> stored(int receiver, int side) const;

    static std::array<uint8_t, 8> flagsOf(int machine);
    static std::array<uint32_t, 8> entriesOf(int machine);

private:
    static int currentMachine();
    static uint8_t flag(int slot);
    static uint32_t entry(int slot);
    static bool store(int side, const uint8_t* flags, const uint32_t* entries);

    std::map<int32_t, int> machines_;
    std::map<std::pair<int, int>, RecordedRetinueChoice> stored_;
};

}  // namespace testsupport
