#pragma once
// The command log: every game command this machine's executor carried out, each with the frame
// in which it ran and the player id of its sender, and digests of the world taken along the
// way. A machine that replays a log builds the same game from the same set-up and game dice,
// plays no side itself, runs each command at its frame as if it had arrived from the recording
// machine, and compares its own digest with each recorded one.
//
// The file, little-endian: the head "VKCL", the version (u16, 1) and the length of a frame in
// milliseconds (u16); then the records, each a kind byte and the frame (u32):
//   1, a command: the sender's player id (s32), the message length (u16, 2-1024), the message
//      (code and payload);
//   2, a digest: the digest parts (u32, world/world_digest.h), the digest (u64);
//   3, the end, the log's last 13 bytes: the count of records before it (u32) and the CRC-32 of
//      every byte of the file before the CRC (u32).
// Frames never go back. A log without its end (a recording that stopped halfway, a file cut
// short) or whose CRC does not match is refused, and so is a record that breaks the format or
// a command that the code table does not know in that length: nothing of a refused log is run.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/command_executor.h"

namespace platform {
class Stream;
}

namespace net {

constexpr uint16_t kCommandLogVersion = 1;
constexpr uint32_t kCommandLogHeadBytes = 8;
constexpr uint32_t kCommandLogEndBytes = 13;

enum CommandLogRecord : uint8_t { kLogCommand = 1, kLogDigest = 2, kLogEnd = 3 };

struct LoggedCommand {
    uint32_t frame = 0;
    int32_t sender = 0;
    std::vector<uint8_t> message;  // code and payload
};

struct LoggedDigest {
    uint32_t frame = 0;
    uint32_t parts = 0;
    uint64_t digest = 0;
};

struct CommandLog {
    uint16_t frameMs = 0;
    std::vector<LoggedCommand> commands;  // in the order they ran
    std::vector<LoggedDigest> digests;
    uint32_t endFrame = 0;  // the frame of the end record
};

// Watches the executor (command_executor.h) while it is installed and writes the log as it goes.
class CommandLogWriter final : public CommandWatcher {
public:
    CommandLogWriter();
    ~CommandLogWriter();  // stops watching; a log not finished stays without its end
    CommandLogWriter(const CommandLogWriter&) = delete;
    CommandLogWriter& operator=(const CommandLogWriter&) = delete;

    // Creates the file, writes the head and starts watching the executor (false when the file
    // cannot be made; nothing is watched then).
    bool open(std::string_view path, uint16_t frameMs);
    // The frame the commands from now on run in (frames never go back).
    void setFrame(uint32_t frame);
    uint32_t frame() const { return frame_; }
    // One command the executor carried out.
    void commandExecuted(const uint8_t* message, uint32_t length, int32_t sender) override;
    void addDigest(uint32_t parts, uint64_t digest);
    // Stops watching, writes the end and closes the file; false when a write failed.
    bool finish();

    uint32_t commandCount() const { return commands_; }
    uint64_t bytesWritten() const { return bytes_; }

private:
    void put(const std::vector<uint8_t>& bytes);

    std::unique_ptr<platform::Stream> file_;
    uint32_t frame_ = 0;
    uint32_t records_ = 0;
    uint32_t commands_ = 0;
    uint32_t crc_ = 0;
    uint64_t bytes_ = 0;
    bool failed_ = false;
};

// Reads a whole log. Answers an empty text when the log is sound (then `out` holds it), or the
// reason it is refused (then `out` is left empty).
std::string readCommandLog(const std::vector<uint8_t>& bytes, CommandLog& out);
std::string readCommandLogFile(std::string_view path, CommandLog& out);

}  // namespace net
