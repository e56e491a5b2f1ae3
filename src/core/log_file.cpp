/*
 * Writes logs as plain text, reopening the file for each line, and manages the shared start-up
 * log. A formatted message passes through logPrintf into writeLine, which adds indent and newline
 * and appends the result. The header is written first and may hold placeholders for the processor;
 * completeHeader later swaps in the full text, using the byte size remembered from the first
 * writing. The file lock keeps header rewriting and line appending apart when they come from
 * different threads.
 */
#include "core/log_file.h"

#include "core/system_info.h"
#include "core/text_format.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace core {
namespace {

const std::string kSeparator(80, '-');

// The local time of the process clock's wall time, "%H:%M:%S  -  %a, %b %d, %Y".
std::string creationTime() {
    const std::time_t seconds = static_cast<std::time_t>(platform::clock().wallTime().seconds);
    std::tm local{};
    // A failed conversion leaves the zeroed fields in place, so strftime still gets a valid
    // structure.
    if (const std::tm* converted = std::localtime(&seconds)) local = *converted;
    char text[80] = {};
    if (std::strftime(text, sizeof text, "%H:%M:%S  -  %a, %b %d, %Y", &local) == 0) text[0] = '\0';
    return text;
}

// The sum arrives as an int, so it is limited before it is narrowed to 16 bits. Clamping loses the
// excess: 254 + 3 becomes 255, and the next outdent by 3 gives 252, not 254.
int16_t clampIndent(int value) { return static_cast<int16_t>(std::clamp(value, 0, kMaxLogIndent)); }

}  // namespace

// The header is written in the body, when path_ is already set. logFolder creates the folder for a
// disabled log as well.
LogFile::LogFile(const char* name, int16_t indentStep, bool enabled)
    : enabled_(enabled), path_(logFolder() + "\\" + (name ? name : "")), indentStep_(indentStep) {
    if (enabled_) writeLogHeader();
}

std::string LogFile::realPath() const { return platform::resolvePath(path_); }

// The header's text; complete is false when the processor's lines wait for its measurement.
std::string LogFile::headerText(bool& complete) const {
    const SystemInfo info(false);
    complete = info.measured;
    const std::string pending = "(being measured)";
    std::string text = kSeparator + "\n";
    text += "Logfile:    " + realPath() + "\n";
    text += "Created on: " + creationTime_ + "\n";
    text += "CPU Type:   " + (complete ? info.cpuType : pending) + "\n";
    text += "CPU Speed:  " + (complete ? info.cpuSpeed : pending) + "\n";
    text += "CPU MMX:    " + (complete ? std::to_string(info.mmx ? 1 : 0) : pending) + "\n";
    text += "CPU Dual:   " + std::to_string(info.dual ? 1 : 0) + "\n";
    text += "Memory:     " + std::to_string(static_cast<long>(info.memory)) + " Mb\n";
    text += "OS:         " + info.osName + "\n";
    text += "DirectX:    " + info.directXText + "\n";
    return text + kSeparator + "\n";
}

void LogFile::writeLogHeader() {
    std::lock_guard<std::mutex> hold(fileLock_);
    headerWritten_ = headerPending_ = false;
    if (enabled_) {
        // The time is kept in a member so that the completed header shows the moment of the first
        // writing, not that of the completion.
        creationTime_ = creationTime();
        bool complete = true;
        const std::string text = headerText(complete);
        if (auto file = platform::Stream::open(path_, "w")) {
            headerWritten_ = file->write(text.data(), 1, text.size()) == text.size();
            headerPending_ = !complete;
            // completeHeader cuts the old file at this size, so it must be the size of the text
            // just written, placeholders included.
            headerSize_ = text.size();
        }
    }
    currentIndent_ = 0;
}

void LogFile::completeHeader() {
    std::lock_guard<std::mutex> hold(fileLock_);
    if (!headerPending_) return;
    bool complete = true;
    const std::string header = headerText(complete);
    // Without a finished measurement the pending flag stays set, so a later call can try again.
    // Once the flag is cleared below, a failed read or write is not repeated and the placeholders
    // remain.
    if (!complete) return;
    headerPending_ = false;
    std::vector<unsigned char> old;
    if (!platform::readWholeFile(path_, old) || old.size() < headerSize_) return;
    // The lines written meanwhile stay; the whole file is replaced at once.
    std::string text = header;
    // The old header ends at headerSize_: if it took 400 bytes, everything from byte 400 on
    // follows the new header, whatever the new header's length.
    text.append(old.begin() + static_cast<std::ptrdiff_t>(headerSize_), old.end());
    if (platform::writeFileAtomically(path_, text.data(), text.size())) headerSize_ = header.size();
}

void LogFile::writeLine(const char* text) {
    if (!enabled_ || !text) return;
    // The indent goes in front of the text once per call, so further lines inside the same text
    // start at the margin. With indent 3, "abc" becomes three spaces, "abc" and a newline.
    std::string line(static_cast<size_t>(std::max<int>(currentIndent_, 0)), ' ');
    line += text;
    if (autoNewline_ && (line.empty() || line.back() != '\n')) line += '\n';
    std::lock_guard<std::mutex> hold(fileLock_);
    auto file = platform::Stream::open(path_, "a");
    if (!file) return;  // a line that cannot be written is lost silently
    file->write(line.data(), 1, line.size());
}

void LogFile::logControl(int operation) {
    switch (operation) {
    case kLogIndent:
        currentIndent_ = clampIndent(currentIndent_ + indentStep_);
        break;
    case kLogOutdent:
        currentIndent_ = clampIndent(currentIndent_ - indentStep_);
        break;
    case kLogSeparator:
        // The separator takes the current indent like other lines. Its own newline ends the line
        // even with auto-newline off, and writeLine adds no second one.
        logPrintf(*this, "%s\n", kSeparator.c_str());
        break;
    case kLogAutoNewlineOn:
        autoNewline_ = true;
        break;
    case kLogAutoNewlineOff:
        autoNewline_ = false;
        break;
    default:
        break;
    }
}

void logPrintf(LogFile& log, const char* format, ...) {
    if (!log.enabled() || !format) return;
    char text[kMaxLogText + 1];
    va_list args;
    va_start(args, format);
    // A longer result is cut to kMaxLogText characters; the returned length is tested for errors
    // only.
    const int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0) return;  // an encoding error leaves nothing worth writing
    log.writeLine(text);
}

std::string logFolder() {
    std::string documents;
    std::string folder;
    if (platform::getSpecialFolderPath(platform::kFolderPersonal, true, documents)) {
        folder = documents + "\\" + kProductFolderName;
    } else {
        folder = std::string("C:\\My Documents\\") + kProductFolderName;
    }
    platform::createFolder(folder);  // an existing folder is no error; a failure drops the logs
    return folder;
}

bool numberedLogName(const char* format, std::string& out) {
    out.clear();
    if (!format) return false;
    const std::string folder = logFolder() + "\\";
    std::string name;
    for (int i = 0; i < 1000; ++i) {
        name = formatText(format, {i});
        if (!platform::isSafeFileName(name)) return false;
        const std::string path = folder + name;
        // A folder of that name also counts as taken. With files for 0 and 1 present the loop
        // stops at 2. Nothing is created here, so the name is not reserved.
        if (platform::fileSize(path) < 0 && !platform::folderExists(path)) break;
    }
    out = name;
    return true;
}

namespace {
// A static inside the function is built on first use, so the slot is ready even for a call made
// during static initialisation.
std::unique_ptr<LogFile>& startupLogSlot() {
    static std::unique_ptr<LogFile> log;
    return log;
}
}  // namespace

LogFile& startupLog() {
    std::unique_ptr<LogFile>& log = startupLogSlot();
    if (!log) log = std::make_unique<LogFile>("Startup.log", int16_t{3}, true);
    return *log;
}

void completeStartupLogHeader() { startupLog().completeHeader(); }

// The new log is built, header included, before the old one is destroyed. References obtained
// earlier from startupLog are invalid afterwards.
void restartStartupLog() { startupLogSlot() = std::make_unique<LogFile>("Startup.log", int16_t{3}, true); }

}  // namespace core
