// The tutorial texts: a loose file first, then the language folder's table.
#include "ui/tutorial_text.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "core/cfg_reader.h"
#include "core/command_line.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace ui {
namespace {

constexpr const char kLooseTextFolder[] = "Data\\";
constexpr int kTutorialLineBytes = 400;  // 399 characters and the terminator

}  // namespace

bool readTutorialText(const char* name, std::string& out, size_t fileBytes) {
    out.clear();
    if (!name || !platform::isSafeFileName(name)) return false;
    if (std::unique_ptr<platform::Stream> file = platform::Stream::open(std::string(kLooseTextFolder) + name + ".txt", "rb")) {
        // At most fileBytes bytes: the whole file when it is smaller than that.
        const int64_t size = platform::fileSize(std::string(kLooseTextFolder) + name + ".txt");
        const size_t want = size >= 0 && static_cast<uint64_t>(size) < fileBytes ? static_cast<size_t>(size) : fileBytes;
        std::string bytes(want, '\0');
        const size_t got = file->read(bytes.data(), 1, want);
        out.assign(bytes.data(), strnlen(bytes.data(), got));
        return !out.empty();
    }
    std::unique_ptr<platform::Stream> cfg =
        platform::Stream::open(std::string(core::languageSelection().folder) + "Tutorial.cfg", "r");
    if (!cfg) return false;
    const std::string key = std::string("[") + name + "_TEXT]";
    char line[kTutorialLineBytes] = {};
    if (!core::readKeyedLine(cfg.get(), key.c_str(), line, sizeof line, false)) return false;
    out.assign(line, strnlen(line, sizeof line));
    return !out.empty();
}

}  // namespace ui
