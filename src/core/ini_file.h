#pragma once
// Key/value files in the sections-and-keys form ("[SECTION]" headers, "key=value" lines), read
// once and asked for values by section and key; and StringArray, the growable array of heap
// strings that holds their names, keys and values.
#include "core/heap_string.h"

#include <cstdint>
#include <vector>

namespace core {

class StringArray {
public:
    explicit StringArray(int32_t growthStep = 0) : growthStep_(growthStep) {}
    ~StringArray() { setSize(0); }
    StringArray(const StringArray&) = delete;
    StringArray& operator=(const StringArray&) = delete;
    StringArray(StringArray&& other) noexcept;
    StringArray& operator=(StringArray&& other) noexcept;

    // Grows (new elements are empty strings) or shrinks to n elements; 0 frees the array.
    // Growing takes the growth step (automatic: count / 8, 4 to 1024), or an eighth of the
    // capacity when that is more. False when memory runs out.
    bool setSize(int32_t n);
    // Stores a copy of text at index, growing the array as needed (a null text empties the
    // element); the index, or -1 on failure.
    int32_t setStringAt(int32_t index, const char* text);
    int32_t addString(const char* text) { return setStringAt(count_, text); }
    // The element's text ("" for an empty element), or null outside the array.
    const char* stringAt(int32_t index) const;
    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }

private:
    HeapString* elements_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    int32_t growthStep_ = 0;
};

class IniFile {
public:
    explicit IniFile(int32_t growthStep);
    virtual ~IniFile() = default;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Discards what was loaded and reads the file (opened for reading only). False, leaving the
    // object empty, when it cannot be opened.
    bool loadIniFile(const char* path, bool caseInsensitive = true);
    // The same for a file in the working folder.
    bool loadIniFileHere(const char* name);

    // The value of the last key of that name in the first section of that name, up to its first
    // ";"; the default when either is missing.
    HeapString getIniValue(const char* section, const char* key, const char* defaultValue) const;
    int32_t getIniInt(const char* section, const char* key, const char* defaultText) const;

    int32_t sectionCount() const { return static_cast<int32_t>(sections_.size()); }
    const char* iniPath() const { return path_.c_str(); }

private:
    struct Section {
        StringArray keys;
        StringArray values;
    };
    void clear();
    bool same(const char* a, const char* b) const;

    StringArray names_;
    int32_t growthStep_;
    int32_t caseInsensitive_ = 1;
    HeapString path_;
    std::vector<Section> sections_;  // by section number; section 0 holds the keys before any header
};

}  // namespace core
