#pragma once
// The command recorder holds the commands that arrive while a world is being created or loaded
// and runs them through the executor, in arrival order, once the world is complete. The codes of
// the exempt list run at once.
#include <cstdint>

namespace net {

class CommandRecorder {
public:
    static constexpr int kSlotCount = 1024;
    static constexpr uint32_t kSlotBytes = 1024;
    static constexpr int kMaxExemptCodes = 32;

    CommandRecorder() = default;
    CommandRecorder(const CommandRecorder&) = delete;
    CommandRecorder& operator=(const CommandRecorder&) = delete;

    // Begins holding; count codes (at most 32) stay exempt. Nothing changes while recording.
    void startCommandRecording(int count, const uint16_t* codes);
    // True when the recorder took the message (the executor must not run it now).
    bool holdCommand(const uint8_t* message, uint32_t length, int32_t sender);
    // Replays everything held, then stops and frees the buffer. Does nothing inside a replay.
    void stopCommandRecording();
    void replayHeldCommands();
    void clearHeldCommands() { heldCount_ = 0; }

    // A harness that starts and stops recording over and over keeps the buffer between stops
    // instead of freeing it each time (the program never asks for this).
    void keepBufferAfterStop(bool keep) { keepBuffer_ = keep; }

    bool recording() const { return recording_; }
    bool replaying() const { return replaying_; }
    int heldCount() const { return heldCount_; }

private:
    bool exempt(uint16_t code) const;

    bool recording_ = false;
    bool replaying_ = false;
    bool keepBuffer_ = false;
    int exemptCount_ = 0;
    uint16_t exemptCodes_[kMaxExemptCodes] = {};
    uint8_t* buffer_ = nullptr;  // kSlotCount slots of kSlotBytes from the program heap, while recording
    uint16_t lengths_[kSlotCount] = {};
    int32_t senders_[kSlotCount] = {};
    int heldCount_ = 0;
};

// The program's recorder.
CommandRecorder& commandRecorder();
void startCommandRecording(int count, const uint16_t* codes);
void stopCommandRecording();

}  // namespace net
