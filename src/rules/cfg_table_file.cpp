/*
 * Reads fixed-column table text: a system archive entry is copied out to a temporary file, and its
 * lines are then picked apart by column. The column readers all go through one bounds check, so a
 * short line yields a default rather than a read past its end. The list reader builds on them and
 * packs rows, gaps and headings into one vector of 16-bit numbers.
 */
#include "rules/cfg_table_file.h"

#include "core/archive_manager.h"
#include "core/user_folders.h"
#include "rules/type_code.h"

#include <cstdio>

#include <cstdlib>
#include <cstring>

namespace rules {

namespace {

constexpr int kLastListHeading = 32766;  // -(32766 + 2) is the lowest 16-bit entry

}  // namespace

bool CfgTempFile::open(const char* entryName) {
    close();
    path_ = core::tempDataFilePath();
    // close() has already emptied stream_, so a failed copy and a failed open both end in the same
    // cleanup below.
    if (core::extractSystemFile(entryName, path_.c_str())) stream_ = platform::Stream::open(path_, "r");
    if (!stream_) {
        platform::deleteFile(path_);
        path_.clear();
        return false;
    }
    return true;
}

void CfgTempFile::close() {
    // The stream goes first, so the file is no longer open when it is deleted.
    stream_.reset();
    if (!path_.empty()) platform::deleteFile(path_);
    path_.clear();
}

const char* cfgFrom(const char* line, int column) {
    // A column equal to the length is refused too, so the result never points at the terminator.
    if (!line || column < 0 || std::strlen(line) <= static_cast<size_t>(column)) return nullptr;
    return line + column;
}

char cfgColumn(const char* line, int column) {
    const char* at = cfgFrom(line, column);
    return at ? *at : '-';
}

void cfgColumnText(const char* line, int column, char* out, size_t size) {
    copyField(out, size, cfgFrom(line, column));
}

int cfgColumnNumber(const char* line, int column) {
    const char* at = cfgFrom(line, column);
    if (!at || *at == '-') return -1;
    long value = std::strtol(at, nullptr, 10);
    return value < -32768 ? -32768 : value > 32767 ? 32767 : static_cast<int>(value);
}

std::vector<int16_t> readTypeList(platform::Stream* file, size_t capacity, int headingCount,
                                  const std::function<int(uint32_t code)>& rowOf) {
    std::vector<int16_t> list;
    auto append = [&](int value) {
        if (list.size() < capacity) list.push_back(static_cast<int16_t>(value));
    };
    forEachCfgRow(file, "[LIST]", [&](const char* line, int) {
        if (line[0] == ' ') {
            char codeText[5];
            cfgColumnText(line, 1, codeText, sizeof codeText);
            const int row = rowOf(makeTypeCode(codeText));
            if (row >= 0) append(row);
            return;
        }
        int heading = 0;
        if (std::sscanf(line, "HEADING %d", &heading) != 1) heading = 0;
        // A heading is held as -(n + 2) in a 16-bit entry: numbers beyond that are ignored too.
        if (heading < 0 || heading >= headingCount || heading > kLastListHeading) return;
        if (!list.empty()) append(-1);
        // Values from -2 down keep headings apart from the -1 gap and from row indexes: heading 3
        // becomes -5.
        append(-(heading + 2));
    });
    return list;
}

void copyField(char* out, size_t size, const char* text) {
    if (size == 0) return;
    size_t length = text ? strnlen(text, size - 1) : 0;
    if (length) std::memcpy(out, text, length);
    std::memset(out + length, 0, size - length);
}

}  // namespace rules
