#pragma once
// Plain-text logs. Every line is appended by opening and closing the file, so whatever was
// written before a crash stays on disk. Each log starts with a header describing the machine.
#include <cstdint>
#include <mutex>
#include <string>

#include "core/product.h"

namespace core {

// Longest formatted text of one log line (the newline and indent come on top).
constexpr int kMaxLogText = 4095;
// The current indent never grows past this many spaces.
constexpr int kMaxLogIndent = 255;

enum LogOperation {
    kLogIndent = 1,
    kLogOutdent = 2,
    kLogSeparator = 3,
    kLogAutoNewlineOn = 4,
    kLogAutoNewlineOff = 5,
};

class LogFile {
public:
    // Builds the path in the log folder; an enabled log writes its header at once, which
    // creates or empties the file.
    LogFile(const char* name, int16_t indentStep, bool enabled);
    virtual ~LogFile() = default;  // the file is never held open, so nothing to release
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // 1 indent, 2 outdent, 3 separator line, 4 auto-newline on, 5 auto-newline off;
    // other values do nothing.
    void logControl(int operation);
    // Rewrites the file with the header and sets the indent to 0. A disabled log writes nothing.
    // While the processor is still being measured the header says so; completeHeader then puts
    // the measured lines in, keeping every line written meanwhile.
    void writeLogHeader();
    void completeHeader();
    // Whether the last header reached the file (false when the log folder cannot be written).
    bool headerWritten() const { return headerWritten_; }
    // The file's path on this system.
    std::string realPath() const;

    bool enabled() const { return enabled_; }
    const std::string& path() const { return path_; }
    int16_t indentStep() const { return indentStep_; }
    int16_t currentIndent() const { return currentIndent_; }
    bool autoNewline() const { return autoNewline_; }

    // Appends one line of already formatted text (used by logPrintf).
    void writeLine(const char* text);

private:
    std::string headerText(bool& complete) const;

    std::mutex fileLock_;  // the header may be completed from the measuring thread
    bool enabled_;
    bool headerWritten_ = false;
    bool headerPending_ = false;
    size_t headerSize_ = 0;
    std::string creationTime_;
    std::string path_;
    int16_t indentStep_;
    int16_t currentIndent_ = 0;
    bool autoNewline_ = true;
};

// Appends one formatted line (at most kMaxLogText characters of text) to the log.
void logPrintf(LogFile& log, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The log folder: the documents folder, "\" and the product folder, which is created on every
// request (an existing folder is no error). Without a documents folder it is
// "C:\My Documents\" and the product folder, which names no place on this system, so logs are
// then dropped.
std::string logFolder();

// For i = 0 .. 999 forms the name from the format (one integer conversion) and stops at the
// first name that does not exist in the log folder; when all 1000 exist, the name for 999 is
// used. Stores the bare name in out; false (and out empty) when the format gives no name.
bool numberedLogName(const char* format, std::string& out);

// The program's start-up log "Startup.log" (indent step 3, enabled), created with its header on
// the first call; the program calls it first thing at start.
LogFile& startupLog();
// Puts the measured processor into the start-up log's header (the measurement's end routine).
void completeStartupLogHeader();
// Makes the start-up log anew in the current log folder, header included (for a second start
// within one process, as tests do).
void restartStartupLog();

}  // namespace core
