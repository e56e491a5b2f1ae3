// The interface definition file and its strings file from arbitrary bytes: the first two bytes
// give the length of the strings file's part (0xFFFF: no strings file), which follows them; the
// rest is the definition file. A successful read has every reference resolved inside its tables.
#include "ui/xci_file.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t asked = static_cast<size_t>(data[0] | data[1] << 8);
    const bool present = asked != 0xFFFF;
    const size_t stringsSize = present ? std::min(asked, size - 2) : 0;
    const uint8_t* strings = data + 2;
    const uint8_t* file = strings + stringsSize;
    const size_t fileSize = size - 2 - stringsSize;
    ui::InterfaceTables tables;
    const ui::ReadResult result = ui::parseInterfaceData(file, fileSize, strings, stringsSize, present, tables);
    if (result.error != 0) {
        if (!tables.controls.empty() || !tables.screens.empty() || tables.textBlock) std::abort();
        return 0;
    }
    size_t sum = 0;
    for (const ui::ControlDef& c : tables.controls) {
        if (c.caption) sum += std::strlen(c.caption);
        if (c.helpText) sum += std::strlen(c.helpText);
        sum += std::strlen(c.labelText);
    }
    for (const ui::ScreenRecord& s : tables.screens) {
        if (s.instances.size() > ui::kMaxPlacements) std::abort();
        for (const ui::ControlInstance& i : s.instances) {
            if (i.def && i.def->id != i.id) std::abort();
            if (i.helpText) sum += std::strlen(i.helpText);
        }
    }
    for (size_t g = 0; g < tables.groups.size(); ++g) {
        if (tables.groups[g].count > ui::kMaxGroupTexts) std::abort();
        for (int i = 0; i < tables.groups[g].count; ++i) {
            const char* text = tables.interfaceString(static_cast<int32_t>(g), i);
            if (!text || std::strlen(text) > 70) std::abort();
            sum += std::strlen(text);
        }
    }
    return sum == static_cast<size_t>(-1);
}
