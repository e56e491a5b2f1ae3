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

namespace core {
namespace {

const std::string kSeparator(80, '-');

// The local time of the process clock's wall time, "%H:%M:%S  -  %a, %b %d, %Y".
std::string creationTime() {
    const std::time_t seconds = static_cast<std::time_t>(platform::clock().wallTime().seconds);
    std::tm local{};
    if (const std::tm* converted = std::localtime(&seconds)) local = *converted;
    char text[80] = {};
    if (std::strftime(text, sizeof text, "%H:%M:%S  -  %a, %b %d, %Y", &local) == 0) text[0] = '\0';
    return text;
}

int16_t clampIndent(int value) { return static_cast<int16_t>(std::clamp(value, 0, kMaxLogIndent)); }

}  // namespace

LogFile::LogFile(const char* name, int16_t indentStep, bool enabled)
    : enabled_(enabled), path_(logFolder() + "\\" + (name ? name : "")), indentStep_(indentStep) {
    if (enabled_) writeLogHeader();
}

void LogFile::writeLogHeader() {
    if (enabled_) {
        if (auto file = platform::Stream::open(path_, "w")) {
            const SystemInfo info;
            file->printf("%s\n", kSeparator.c_str());
            file->printf("Logfile:    %s\n", path_.c_str());
            file->printf("Created on: %s\n", creationTime().c_str());
            file->printf("CPU Type:   %s\n", info.cpuType.c_str());
            file->printf("CPU Speed:  %s\n", info.cpuSpeed.c_str());
            file->printf("CPU MMX:    %d\n", info.mmx ? 1 : 0);
            file->printf("CPU Dual:   %d\n", info.dual ? 1 : 0);
            file->printf("Memory:     %ld Mb\n", static_cast<long>(info.memory));
            file->printf("OS:         %s\n", info.osName.c_str());
            file->printf("DirectX:    %s\n", info.directXText.c_str());
            file->printf("%s\n", kSeparator.c_str());
        }
    }
    currentIndent_ = 0;
}

void LogFile::writeLine(const char* text) {
    if (!enabled_ || !text) return;
    std::string line(static_cast<size_t>(std::max<int>(currentIndent_, 0)), ' ');
    line += text;
    if (autoNewline_ && (line.empty() || line.back() != '\n')) line += '\n';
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
        if (platform::fileSize(path) < 0 && !platform::folderExists(path)) break;
    }
    out = name;
    return true;
}

namespace {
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

void restartStartupLog() { startupLogSlot() = std::make_unique<LogFile>("Startup.log", int16_t{3}, true); }

}  // namespace core
