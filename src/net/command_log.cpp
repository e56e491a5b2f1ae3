// The command log: writing it while the executor runs, and reading it back with every check.
#include "net/command_log.h"

#include <algorithm>
#include <optional>

#include "net/command_table.h"
#include "net/game_command.h"
#include "platform/block_cipher.h"
#include "platform/byte_io.h"
#include "platform/files.h"

namespace net {
namespace {

// Writes executed commands and world digests to a file and reads such a file back. The writer
// installs itself as the executor's watcher in open, stamps each record with the frame last given
// to setFrame, and sends head and records through put, which keeps a running checksum. finish adds
// the end record and the checksum, without which the reader refuses the file. The reader checks
// head, end and checksum before it walks the records, and hands over the result only when
// everything fits.
constexpr char kMagic[4] = {'V', 'K', 'C', 'L'};
constexpr uint32_t kRecordHeadBytes = 5;  // kind and frame
constexpr uint32_t kCommandFieldBytes = 6;  // sender and message length
constexpr uint32_t kDigestFieldBytes = 12;

// The index counts from 0 and the text from 1, so index 0 at frame 12 reads "record 1 (frame 12)".
std::string recordName(uint32_t index, uint32_t frame) {
    return "record " + std::to_string(index + 1) + " (frame " + std::to_string(frame) + ")";
}

}  // namespace

CommandLogWriter::CommandLogWriter() = default;

// Another watcher may have been installed since open, and that one must stay. Clearing the own
// entry keeps the executor from calling a destroyed object.
CommandLogWriter::~CommandLogWriter() {
    if (commandWatcher() == this) setCommandWatcher(nullptr);
}

bool CommandLogWriter::open(std::string_view path, uint16_t frameMs) {
    file_ = platform::Stream::open(path, "wb");
    if (!file_) return false;
    // The counters and the checksum start afresh, so a writer can be opened again for another log.
    frame_ = records_ = commands_ = crc_ = 0;
    bytes_ = 0;
    failed_ = false;
    std::vector<uint8_t> head;
    platform::ByteWriter out(head);
    out.bytes(kMagic, sizeof kMagic);
    out.u16(kCommandLogVersion);
    out.u16(frameMs);
    put(head);
    // Watching starts only after the head is written, so no command record can come before it.
    setCommandWatcher(this);
    return !failed_;
}

// A smaller frame is ignored: after 10, a call with 7 leaves 10. The reader refuses a log whose
// frames go back.
void CommandLogWriter::setFrame(uint32_t frame) {
    if (frame > frame_) frame_ = frame;
}

// Everything the checksum covers must pass through here. The previous value is fed into the next
// call, so the result equals one CRC over all bytes in a row, which is how the reader computes it.
// A failed write is remembered and reported by finish.
void CommandLogWriter::put(const std::vector<uint8_t>& bytes) {
    if (!file_) return;
    if (file_->write(bytes.data(), 1, bytes.size()) != bytes.size()) failed_ = true;
    crc_ = platform::CRCBlock(bytes.data(), bytes.size(), crc_);
    bytes_ += bytes.size();
}

void CommandLogWriter::commandExecuted(const uint8_t* message, uint32_t length, int32_t sender) {
    // The same length limits are applied on reading, so a message outside them would make the
    // whole log unreadable. The upper limit also keeps the length within its 16-bit field.
    if (!file_ || !message || length < kCommandHeadBytes || length > kMaxCommandBytes) return;
    std::vector<uint8_t> record;
    record.reserve(kRecordHeadBytes + kCommandFieldBytes + length);
    platform::ByteWriter out(record);
    out.u8(kLogCommand);
    out.u32(frame_);
    out.i32(sender);
    out.u16(static_cast<uint16_t>(length));
    out.bytes(message, length);
    put(record);
    ++records_;
    ++commands_;
}

void CommandLogWriter::addDigest(uint32_t parts, uint64_t digest) {
    std::vector<uint8_t> record;
    platform::ByteWriter out(record);
    out.u8(kLogDigest);
    out.u32(frame_);
    out.u32(parts);
    out.u64(digest);
    put(record);
    // Digests count as records but not as commands; the end record gives the sum of both.
    ++records_;
}

bool CommandLogWriter::finish() {
    // Watching stops first, so that no command can be written behind the end record.
    if (commandWatcher() == this) setCommandWatcher(nullptr);
    if (!file_) return false;
    std::vector<uint8_t> end;
    platform::ByteWriter out(end);
    out.u8(kLogEnd);
    out.u32(frame_);
    out.u32(records_);
    put(end);
    std::vector<uint8_t> crc;
    platform::ByteWriter(crc).u32(crc_);
    // The checksum is written directly, not with put, because it must not cover itself. The end
    // record's 9 bytes and these 4 make up kCommandLogEndBytes.
    if (file_->write(crc.data(), 1, crc.size()) != crc.size()) failed_ = true;
    bytes_ += crc.size();
    // Buffered bytes may fail only when they are flushed, so the result is taken before the stream
    // is closed.
    if (file_->flush() != 0) failed_ = true;
    file_.reset();
    return !failed_;
}

std::string readCommandLog(const std::vector<uint8_t>& bytes, CommandLog& out) {
    out = CommandLog{};
    const size_t size = bytes.size();
    if (size < kCommandLogHeadBytes || !std::equal(kMagic, kMagic + 4, bytes.begin()))
        return "this is not a command log";
    platform::ByteReader head(bytes.data(), kCommandLogHeadBytes);
    head.skip(4);
    const uint16_t version = head.u16();
    const uint16_t frameMs = head.u16();
    if (version != kCommandLogVersion)
        return "the command log has version " + std::to_string(version) + "; this game reads version " +
               std::to_string(kCommandLogVersion);
    // For a size below 13 this wraps around, but the size test on the next line comes first and
    // returns before endAt is used as an index.
    const size_t endAt = size - kCommandLogEndBytes;
    if (size < kCommandLogHeadBytes + kCommandLogEndBytes || bytes[endAt] != kLogEnd)
        return "the command log is cut short: it has no end (the recording stopped, or the file lost its tail)";
    platform::ByteReader end(bytes.data() + endAt + 1, kCommandLogEndBytes - 1);
    const uint32_t endFrame = end.u32();
    const uint32_t counted = end.u32();
    const uint32_t crc = end.u32();
    // Only the last 4 bytes are left out, so the checksum also covers the end record's kind, frame
    // and count.
    if (platform::CRCBlock(bytes.data(), size - 4) != crc)
        return "the command log is damaged: its checksum does not match its bytes";
    if (frameMs == 0) return "the command log gives no frame length";

    CommandLog log;
    log.frameMs = frameMs;
    log.endFrame = endFrame;
    size_t at = kCommandLogHeadBytes;
    uint32_t records = 0;
    uint32_t lastFrame = 0;
    while (at < endAt) {
        if (endAt - at < kRecordHeadBytes) return "the command log is damaged: " + recordName(records, lastFrame) + " runs into its end";
        // The reader stops at the end record, so a wrong length inside a record can't make it take
        // bytes from there.
        platform::ByteReader record(bytes.data() + at, endAt - at);
        const uint8_t kind = record.u8();
        const uint32_t frame = record.u32();
        const std::string name = recordName(records, frame);
        // Equal frames are fine, as several commands may run in one frame.
        if (frame < lastFrame)
            return "the command log is damaged: " + name + " goes back from frame " + std::to_string(lastFrame);
        lastFrame = frame;
        if (kind == kLogCommand) {
            LoggedCommand command;
            command.frame = frame;
            command.sender = record.i32();
            const uint16_t length = record.u16();
            // The length is checked against the bytes left before the message is sized and copied.
            if (record.failed() || length < kCommandHeadBytes || length > kMaxCommandBytes || record.remaining() < length)
                return "the command log is damaged: " + name + " holds a command of " + std::to_string(length) +
                       " bytes where it has no room for it";
            command.message.resize(length);
            record.bytes(command.message.data(), length);
            const uint16_t code = commandCode(command.message.data());
            const std::optional<CommandEntry> entry = findCommandEntry(code);
            if (!entry || !payloadLengthMatches(*entry, length - kCommandHeadBytes))
                return "the command log is damaged: " + name + " holds command " + std::to_string(code) + " with " +
                       std::to_string(length - kCommandHeadBytes) + " bytes, which is no command of this game";
            log.commands.push_back(std::move(command));
        } else if (kind == kLogDigest) {
            LoggedDigest digest;
            digest.frame = frame;
            digest.parts = record.u32();
            digest.digest = record.u64();
            if (record.failed()) return "the command log is damaged: " + name + " runs into its end";
            log.digests.push_back(digest);
        } else {
            // An end kind found before the last 13 bytes lands here too.
            return "the command log is damaged: " + name + " is of the unknown kind " + std::to_string(kind);
        }
        // The position is the number of bytes this record used: a command with a 10-byte message
        // moves on by 5 + 6 + 10 = 21. At least the 5 head bytes are read each time, so the loop
        // always advances.
        at += record.position();
        ++records;
    }
    if (records != counted)
        return "the command log is damaged: its end counts " + std::to_string(counted) + " records, it holds " +
               std::to_string(records);
    if (endFrame < lastFrame)
        return "the command log is damaged: it ends at frame " + std::to_string(endFrame) + ", before its last record";
    // The caller's log is filled only now, so a refusal at any point above leaves it empty.
    out = std::move(log);
    return {};
}

std::string readCommandLogFile(std::string_view path, CommandLog& out) {
    // Clears the result here as well, since readCommandLog is not reached when the file can't be
    // read.
    out = CommandLog{};
    std::vector<unsigned char> bytes;
    if (!platform::readWholeFile(path, bytes)) return "the command log cannot be read";
    return readCommandLog(bytes, out);
}

}  // namespace net
