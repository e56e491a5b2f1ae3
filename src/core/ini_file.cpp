/*
 * Parses a text file of headers and key lines into parallel arrays and answers lookups from
 * memory. The loader splits a line into key and value and appends both to the newest section, so a
 * key and its value share one index. Section names sit in a separate array under the section's
 * number; a lookup walks that array first, then the section's keys. The growable array underneath
 * keeps its strings in raw blocks of the program heap, so it constructs and destroys them by hand.
 */
#include "core/ini_file.h"

#include "core/program_heap.h"
#include "core/xml_reader.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>

namespace core {

// ---- StringArray ---------------------------------------------------------------------------

StringArray::StringArray(StringArray&& other) noexcept
    : elements_(std::exchange(other.elements_, nullptr)),
      count_(std::exchange(other.count_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      growthStep_(other.growthStep_) {}

// The target's own elements are freed before the other block is taken over, hence the self check:
// setSize(0) would otherwise destroy the strings being moved. The source is left with null and
// zeros, so its destructor frees nothing.
StringArray& StringArray::operator=(StringArray&& other) noexcept {
    if (this != &other) {
        setSize(0);
        elements_ = std::exchange(other.elements_, nullptr);
        count_ = std::exchange(other.count_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        growthStep_ = other.growthStep_;
    }
    return *this;
}

bool StringArray::setSize(int32_t n) {
    if (n < 0) return false;
    if (n == 0) {
        for (int32_t i = 0; i < count_; ++i) elements_[i].~HeapString();
        freeObject(elements_);
        elements_ = nullptr;
        count_ = capacity_ = 0;
        return true;
    }
    if (n > capacity_) {
        // The step, but at least an eighth of the capacity: a long array grows geometrically,
        // so filling it takes linear time whatever the step.
        const int32_t step = std::max(growthStep_ > 0 ? growthStep_ : std::clamp(count_ / 8, 4, 1024), capacity_ / 8);
        // Computed in 64 bits so that the sum cannot wrap before the size check. With growth step
        // 4 and capacity 80 the eighth wins: 80 + 10 = 90.
        const int64_t capacity = std::max<int64_t>(int64_t{capacity_} + step, n);
        if (capacity > std::numeric_limits<int32_t>::max() / static_cast<int64_t>(sizeof(HeapString))) return false;
        auto* grown = static_cast<HeapString*>(allocObject(sizeof(HeapString) * static_cast<size_t>(capacity)));
        if (!grown) return false;
        // The old block stays in use until the new one is obtained, so a failed growth leaves the
        // array as it was. Each moved string is also destroyed in the old block, because
        // freeObject runs no destructors.
        for (int32_t i = 0; i < count_; ++i) {
            new (&grown[i]) HeapString(std::move(elements_[i]));
            elements_[i].~HeapString();
        }
        freeObject(elements_);
        elements_ = grown;
        capacity_ = static_cast<int32_t>(capacity);
    }
    for (int32_t i = count_; i < n; ++i) new (&elements_[i]) HeapString();
    for (int32_t i = n; i < count_; ++i) elements_[i].~HeapString();
    count_ = n;
    return true;
}

// The largest int32 index is refused because index + 1 would overflow. Writing past the end fills
// the gap: index 5 in an array of 2 leaves elements 2 to 4 empty.
int32_t StringArray::setStringAt(int32_t index, const char* text) {
    if (index < 0 || (index >= count_ && (index == std::numeric_limits<int32_t>::max() || !setSize(index + 1)))) {
        return -1;
    }
    elements_[index].assignHeapString(text);
    return index;
}

const char* StringArray::stringAt(int32_t index) const {
    return index >= 0 && index < count_ ? elements_[index].c_str() : nullptr;
}

// ---- IniFile -------------------------------------------------------------------------------

namespace {

constexpr int kIniPiece = 255;  // lines are read in pieces of at most 254 characters

bool isSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

}  // namespace

IniFile::IniFile(int32_t growthStep) : growthStep_(growthStep) {}

void IniFile::clear() {
    names_.setSize(0);
    sections_.clear();
    path_.destroyHeapString();
}

bool IniFile::same(const char* a, const char* b) const {
    return caseInsensitive_ ? platform::equalsNoCase(a, b) : std::strcmp(a, b) == 0;
}

bool IniFile::loadIniFile(const char* path, bool caseInsensitive) {
    clear();
    // Nothing is ever written back, so the file is opened for reading only: a read-only
    // installation loads as well.
    std::unique_ptr<platform::Stream> file = path ? platform::Stream::open(path, "r") : nullptr;
    if (!file) return false;
    caseInsensitive_ = caseInsensitive ? 1 : 0;
    path_.assignHeapString(path);
    // Section 0 exists from the start under an empty name, so sections_.back() is valid for keys
    // ahead of the first header.
    sections_.emplace_back(Section{StringArray(growthStep_), StringArray(growthStep_)});
    names_.setStringAt(0, "");
    std::string pendingName;
    char piece[kIniPiece];
    while (file->gets(piece, sizeof piece)) {
        std::string_view line(piece);
        if (line.empty()) continue;
        if (line.back() == '\n') line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // a lone CR at the very end
        while (!line.empty() && isSpaceOrTab(line.front())) line.remove_prefix(1);
        while (!line.empty() && isSpaceOrTab(line.back())) line.remove_suffix(1);
        if (line.empty() || line.starts_with("//")) continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            sections_.emplace_back(Section{StringArray(growthStep_), StringArray(growthStep_)});
            // The name is held back until the section gets a key line. For the lines "[A]", "[A]",
            // "k=1" section 1 keeps an empty name, so a lookup of A passes it by and finds k in
            // section 2.
            pendingName.assign(line.substr(1, line.size() - 2));
            continue;
        }
        // Blanks beside the first '=' are kept: "a = b" gives key "a " and value " b". A line
        // without '=' becomes a key with an empty value.
        const size_t equals = line.find('=');
        const std::string key(line.substr(0, equals));
        const std::string value(equals == std::string_view::npos ? std::string_view() : line.substr(equals + 1));
        Section& section = sections_.back();
        section.keys.addString(key.c_str());
        section.values.addString(value.c_str());
        names_.setStringAt(sectionCount() - 1, pendingName.c_str());
    }
    return true;
}

bool IniFile::loadIniFileHere(const char* name) {
    if (!name) return false;
    return loadIniFile((platform::currentFolder() + "\\" + name).c_str(), true);
}

HeapString IniFile::getIniValue(const char* section, const char* key, const char* defaultValue) const {
    if (section && key) {
        // names_ is shorter than sections_ when the last headers have no keys, so both bounds are
        // tested.
        for (int32_t s = 0; s < names_.count() && s < sectionCount(); ++s) {
            if (!same(names_.stringAt(s), section)) continue;
            const Section& found = sections_[static_cast<size_t>(s)];
            for (int32_t k = found.keys.count() - 1; k >= 0; --k) {
                if (!same(found.keys.stringAt(k), key)) continue;
                const char* value = found.values.stringAt(k);
                // Values are stored whole and cut here: for "5;note" strcspn returns 1, which
                // leaves "5".
                return HeapString(std::string(value, std::strcspn(value, ";")).c_str());
            }
            break;  // only the first section of that name is looked at
        }
    }
    return HeapString(defaultValue);
}

int32_t IniFile::getIniInt(const char* section, const char* key, const char* defaultText) const {
    return leadingInteger(getIniValue(section, key, defaultText).c_str());
}

}  // namespace core
