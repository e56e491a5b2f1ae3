// Holding commands while a world is built, and replaying them.
#include "net/command_recorder.h"

#include <algorithm>
#include <cstring>

#include "core/program_heap.h"
#include "net/command_executor.h"
#include "net/game_command.h"

namespace net {

// Keeps copies of commands in fixed-size slots while recording is on and runs them in arrival
// order when it stops. executeCommand offers each command to holdCommand; true means it was kept,
// false that the executor runs it now. Stopping sends the held commands through executeCommand
// again, with replaying_ set so that they are not held a second time. A start during a recording
// changes nothing, and without a buffer recording stays off.
void CommandRecorder::startCommandRecording(int count, const uint16_t* codes) {
    if (recording_) return;
    exemptCount_ = codes ? std::clamp(count, 0, kMaxExemptCodes) : 0;
    std::copy(codes, codes + exemptCount_, exemptCodes_);
    if (!buffer_) buffer_ = static_cast<uint8_t*>(core::heapAlloc(static_cast<size_t>(kSlotCount) * kSlotBytes));
    if (!buffer_) return;
    heldCount_ = 0;
    recording_ = true;
}

bool CommandRecorder::exempt(uint16_t code) const {
    return std::find(exemptCodes_, exemptCodes_ + exemptCount_, code) != exemptCodes_ + exemptCount_;
}

bool CommandRecorder::holdCommand(const uint8_t* message, uint32_t length, int32_t sender) {
    if (!recording_ || replaying_ || !buffer_) return false;
    if (length < kCommandHeadBytes || length > kSlotBytes || exempt(commandCode(message))) return false;
    if (heldCount_ >= kSlotCount) return false;
    std::memcpy(buffer_ + static_cast<size_t>(heldCount_) * kSlotBytes, message, length);
    lengths_[heldCount_] = static_cast<uint16_t>(length);
    senders_[heldCount_] = sender;
    ++heldCount_;
    return true;
}

void CommandRecorder::replayHeldCommands() {
    replaying_ = true;
    // heldCount_ can't grow during this loop, because commands sent by a handler are refused by
    // holdCommand and run at once.
    for (int i = 0; i < heldCount_; ++i) {
        executeCommand(buffer_ + static_cast<size_t>(i) * kSlotBytes, lengths_[i], senders_[i]);
    }
    replaying_ = false;
}

void CommandRecorder::stopCommandRecording() {
    // A handler run by the replay may call this again. Going on would free the buffer that the
    // replayed messages still point into.
    if (replaying_) return;
    if (recording_) replayHeldCommands();
    clearHeldCommands();
    recording_ = false;
    if (keepBuffer_) return;
    core::freeObject(buffer_);
    buffer_ = nullptr;
}

CommandRecorder& commandRecorder() {
    static CommandRecorder recorder;
    return recorder;
}

void startCommandRecording(int count, const uint16_t* codes) { commandRecorder().startCommandRecording(count, codes); }

void stopCommandRecording() { commandRecorder().stopCommandRecording(); }

}  // namespace net
