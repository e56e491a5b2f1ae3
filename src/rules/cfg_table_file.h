#pragma once
// Helpers of the ".cfg" table loaders: a data file of the system archive copied to the
// temporary data file and opened in text mode (closed and deleted again when the object goes),
// and fixed-column reads that treat every column past a line's end as '-'.
#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rules {

class CfgTempFile {
public:
    CfgTempFile() = default;
    ~CfgTempFile() { close(); }
    CfgTempFile(const CfgTempFile&) = delete;
    CfgTempFile& operator=(const CfgTempFile&) = delete;

    // Copies the entry of the system archive and opens the copy; false (the copy deleted)
    // when either fails.
    bool open(const char* entryName);
    void close();
    platform::Stream* stream() const { return stream_.get(); }

private:
    std::unique_ptr<platform::Stream> stream_;
    std::string path_;
};

// The character at a column; '-' past the end of the line.
char cfgColumn(const char* line, int column);
// The text from a column to the end of the line, cut to size - 1 characters; empty past the end.
void cfgColumnText(const char* line, int column, char* out, size_t size);
// The line from a column on, or null past its end.
const char* cfgFrom(const char* line, int column);
// The number at a column ("%d"), -1 when the column holds '-' or lies past the end.
int cfgColumnNumber(const char* line, int column);
// Copies a text into a fixed field, cut and terminated.
void copyField(char* out, size_t size, const char* text);

// Reads a "[LIST]" section into at most `capacity` entries: a row beginning with a blank names
// a row by the code in columns 1-4 (rowOf answers its index or -1; an unknown code adds nothing);
// any other row is "HEADING %d" (0 when it does not parse): a -1 gap unless the list is still
// empty, then -(n + 2). Heading numbers outside 0 to headingCount - 1, or above 32766 (whose
// entry would not fit 16 bits), are ignored.
std::vector<int16_t> readTypeList(platform::Stream* file, size_t capacity, int headingCount,
                                  const std::function<int(uint32_t code)>& rowOf);

// Reads the rows of a section (which must exist and end before the end of the file) until the
// next line beginning with '['; calls row(line, index) for each. False when the section is missing.
template <typename RowFn>
bool forEachCfgRow(platform::Stream* file, const char* header, RowFn row);

}  // namespace rules

#include "core/cfg_reader.h"

namespace rules {

template <typename RowFn>
bool forEachCfgRow(platform::Stream* file, const char* header, RowFn row) {
    if (!core::seekCfgSection(file, header)) return false;
    char line[core::kCfgLineSize];
    for (int index = 0; core::readCfgLine(file, line) && line[0] != '['; ++index) row(static_cast<const char*>(line), index);
    return true;
}

}  // namespace rules
