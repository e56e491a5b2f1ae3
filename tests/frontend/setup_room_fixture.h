#pragma once
// Several machines' setup rooms in one process, joined by a message queue: what a room sends
// reaches every room (destination 0) or the room of one player id, in order, through each room's
// own handler with the sender's player id. Machine i holds session slot i and player id
// 100 * (i + 1); machine 0 is the host.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "frontend/setup_room.h"

namespace roomtest {

struct SentMessage {
    int32_t from;
    int32_t destination;
    uint16_t code;
    frontend::RoomBytes payload;
};

class RoomNetwork {
public:
    explicit RoomNetwork(int machines, bool singlePlayer = false) {
        for (int i = 0; i < machines; ++i) rooms_.push_back(std::make_unique<frontend::SetupRoom>());
        for (int i = 0; i < machines; ++i) {
            frontend::SetupRoom& room = *rooms_[static_cast<size_t>(i)];
            room.services = servicesOf(i);
            room.enter(i == 0, singlePlayer);
            room.localSlot = i;
        }
        previous_ = frontend::installSetupRoom(nullptr);
    }
    ~RoomNetwork() { frontend::installSetupRoom(previous_); }

    frontend::SetupRoom& room(int machine) { return *rooms_[static_cast<size_t>(machine)]; }
    static int32_t idOf(int machine) { return 100 * (machine + 1); }
    int count() const { return static_cast<int>(rooms_.size()); }

    // Runs one message on one room as if it came from a machine (or any id); the handler's verdict.
    bool deliver(int machine, uint16_t code, const frontend::RoomBytes& payload, int32_t senderId) {
        frontend::SetupRoom* before = frontend::installSetupRoom(&room(machine));
        const bool applied = room(machine).handle(code, payload.data(), static_cast<uint32_t>(payload.size()), senderId);
        if (code == frontend::kLaunchCode && onLaunch) onLaunch(machine);
        frontend::installSetupRoom(before);
        return applied;
    }
    // What a machine sends goes on the queue; pump() delivers it.
    void send(int machine, uint16_t code, const frontend::RoomBytes& payload, int32_t destination = 0) {
        queue_.push_back({idOf(machine), destination, code, payload});
        sent.push_back(queue_.back());
    }
    void pump() {
        for (int guard = 0; !queue_.empty() && guard < 10000; ++guard) {
            const SentMessage message = queue_.front();
            queue_.pop_front();
            for (int i = 0; i < count(); ++i) {
                if (message.destination == 0 || message.destination == idOf(i) || message.from == idOf(i))
                    deliver(i, message.code, message.payload, message.from);
            }
        }
    }
    int sentCount(uint16_t code) const {
        int n = 0;
        for (const SentMessage& m : sent) n += m.code == code;
        return n;
    }

    std::vector<SentMessage> sent;
    std::vector<std::pair<frontend::RoomFlow, int32_t>> flows;
    // The launch (3014, the executor's own code) reaching a machine, with its room installed.
    std::function<void(int machine)> onLaunch;

private:
    frontend::RoomServices servicesOf(int machine) {
        frontend::RoomServices s;
        s.send = [this, machine](int32_t destination, uint16_t code, const frontend::RoomBytes& payload, bool) {
            send(machine, code, payload, destination);
        };
        s.slotOfSender = [this](int32_t sender) {
            for (int i = 0; i < count(); ++i) {
                if (idOf(i) == sender) return i;
            }
            return -1;
        };
        s.senderIsHost = [](int32_t sender) { return sender == idOf(0); };
        s.playerIdBySlot = [this](int slot) { return slot >= 0 && slot < count() ? idOf(slot) : 0; };
        s.sessionSlot = [machine] { return machine; };
        s.sessionPlayerCount = [this] { return count(); };
        s.launchedFromLobby = [] { return false; };
        s.flow = [this](frontend::RoomFlow flow, int32_t number) { flows.emplace_back(flow, number); };
        return s;
    }

    std::vector<std::unique_ptr<frontend::SetupRoom>> rooms_;
    std::deque<SentMessage> queue_;
    frontend::SetupRoom* previous_ = nullptr;
};

}  // namespace roomtest
