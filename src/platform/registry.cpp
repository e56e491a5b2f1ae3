/*
 * Answers registry calls from an in-memory map of keys and mirrors the HKEY_CURRENT_USER part to a
 * text file. A public call checks its arguments, takes registryLock and picks a hive: the user's
 * through currentUserHive, which loads the file when needed, or for other roots a small one built
 * for that call. A change goes into userHive first, then saveUserHive writes the whole hive out.
 * parseHive and saveUserHive are two halves of one format, so a change to one needs the matching
 * change to the other. Helpers that touch the user state expect the lock to be held.
 */
#include "platform/registry.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"
#include "platform/system_probe.h"

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace platform {
namespace {

// The file of HKEY_CURRENT_USER:
//   ; comment lines and blank lines are skipped
//   [SOFTWARE\Tessarn\Morvanth Valdrekon III\Options]     a key (the keys above it exist too)
//   "GameSpeed"=hex(3):03,00,00,00                        raw bytes of a value of type 1 to 4
//   "Version"=dword:00000009                              REG_DWORD of 4 bytes (little-endian)
//   "MusicINIFile"=sz:"C:\\Music\\Valdrekon3.ini"          REG_SZ: the text and its NUL
//   "Path"=expand_sz:"%TEMP%"                             REG_EXPAND_SZ likewise
// Inside quotes a backslash escapes "\\", "\"" or a byte "\xHH"; bytes below 32, 127 and above
// are always written as "\xHH", so the file is plain ASCII except in key names.
constexpr const char* kFolderName = "morvanth-valdrekon-iii";
constexpr const char* kFileName = "registry.txt";
// The leading semicolon makes parseHive skip this line as a comment when the file is read back.
constexpr const char* kFileHeader = "; Morvanth Valdrekon III settings (HKEY_CURRENT_USER)\n";

// Orders names without regard to case, so two spellings of a name find the same map entry.
// is_transparent lets find take a string_view directly, without building a std::string for each
// lookup.
struct NoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return compareNoCase(a, b) < 0; }
};

// The bytes are kept exactly as given, so the terminating NUL of a text counts towards the size.
// Type 0 is only the state before addValue fills the entry in.
struct Value {
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

// A key does not hold its subkeys: the hive is flat, and a key's place in the tree is told by its
// full path alone.
struct Key {
    std::map<std::string, Value, NoCaseLess> values;  // by name, as first written
};

// Keys by their full path ("" is the root itself).
using Hive = std::map<std::string, Key, NoCaseLess>;

// Guards the three variables below. It is not recursive, so code that already holds it must not
// call a public function that locks it again.
std::mutex registryLock;
bool userLoaded = false;
// The path userHive was loaded from, which is also where saveUserHive writes. currentUserHive
// compares it with the present path to notice a changed config folder.
std::string userFile;
Hive userHive;

// Takes no lock itself, so that both registryFilePath and currentUserHive can call it while
// holding registryLock.
std::string filePathUnlocked() { return configFolder() + "/" + kFolderName + "/" + kFileName; }

// Bytes of 0x80 and above pass here, so key names may hold them. The cast to unsigned at the
// callers matters: as a signed char such a byte would be negative.
bool validNameByte(unsigned char c) { return c >= 0x20 && c != 0x7f; }

// The path with its names checked: no empty name, no control characters, limited lengths.
bool checkPath(std::string_view path) {
    if (path.empty()) return true;
    size_t depth = 0;
    size_t start = 0;
    while (true) {
        const size_t end = path.find('\\', start);
        const std::string_view name = path.substr(start, end == std::string_view::npos ? end : end - start);
        // An empty name arises from a leading, trailing or doubled backslash: "A\" splits into "A"
        // and "", and is refused. Depth counts names, so "A\B" has depth 2.
        if (name.empty() || name.size() > kRegistryMaxNameLength || ++depth > kRegistryMaxDepth) return false;
        for (const char c : name) {
            if (!validNameByte(static_cast<unsigned char>(c))) return false;
        }
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

// Adds the key and the keys above it; false when the hive would grow beyond its limit.
bool addKey(Hive& hive, std::string_view path) {
    // Walks the path from the top: for "A\B\C" it looks up "A", then "A\B", then "A\B\C", adding
    // those not yet there. An empty path has no backslash and so adds just the root entry "".
    size_t cut = 0;
    while (true) {
        const size_t end = path.find('\\', cut);
        const std::string_view prefix = path.substr(0, end);
        if (hive.find(prefix) == hive.end()) {
            // The limit counts every entry, including the root and keys added only because they
            // lie above another. It is tested only before an insertion, so an existing path
            // succeeds even in a full hive.
            if (hive.size() >= kRegistryMaxKeys) return false;
            hive.emplace(std::string(prefix), Key{});
        }
        if (end == std::string_view::npos) return true;
        cut = end + 1;
    }
}

void addValue(Key& key, std::string_view name, uint32_t type, const void* data, uint32_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    auto found = key.values.find(name);
    // An existing entry keeps its name as first spelled; only its type and data are replaced.
    // Callers check the limit on values per key beforehand, as nothing here does.
    if (found == key.values.end()) found = key.values.emplace(std::string(name), Value{}).first;
    found->second.type = type;
    found->second.data.assign(bytes, bytes + size);
}

Hive freshUserHive() {
    Hive hive;
    addKey(hive, "");
    addKey(hive, "SOFTWARE");
    return hive;
}

// ---- reading the file ------------------------------------------------------------------------

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool hexByte(std::string_view text, size_t at, uint8_t& out) {
    // Both digits must lie within the text, so an escape or byte cut off at the end of a line
    // fails instead of reading past it.
    if (at + 2 > text.size()) return false;
    const int high = hexDigit(text[at]);
    const int low = hexDigit(text[at + 1]);
    if (high < 0 || low < 0) return false;
    out = static_cast<uint8_t>(high << 4 | low);
    return true;
}

// A quoted text starting at pos; pos ends after the closing quote.
bool parseQuoted(std::string_view line, size_t& pos, std::string& out) {
    out.clear();
    if (pos >= line.size() || line[pos] != '"') return false;
    ++pos;
    while (pos < line.size()) {
        const char c = line[pos++];
        if (c == '"') return true;
        // The writer escapes these bytes, so a raw one inside quotes marks the line as invalid.
        if (!validNameByte(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80) return false;
        if (c != '\\') {
            out.push_back(c);
        } else if (pos < line.size() && (line[pos] == '\\' || line[pos] == '"')) {
            out.push_back(line[pos++]);
        } else if (pos < line.size() && line[pos] == 'x') {
            uint8_t byte = 0;
            // pos stands on the 'x' here, with the digits at pos + 1 and pos + 2. For "\x0A" the
            // byte 10 is added and pos moves 3 on, past the last digit.
            if (!hexByte(line, pos + 1, byte)) return false;
            out.push_back(static_cast<char>(byte));
            pos += 3;
        } else {
            return false;
        }
        if (out.size() > kRegistryMaxValueSize) return false;
    }
    return false;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The data part of a value line ("sz:...", "dword:...", "hex(N):...").
bool parseData(std::string_view text, uint32_t& type, std::vector<uint8_t>& data) {
    data.clear();
    size_t pos = 0;
    std::string quoted;
    const auto textValue = [&](uint32_t textType, size_t at) {
        pos = at;
        // Nothing may follow the closing quote. The text must be shorter than the value limit, not
        // equal to it, because the NUL added below takes one more byte.
        if (!parseQuoted(text, pos, quoted) || pos != text.size() || quoted.size() >= kRegistryMaxValueSize) return false;
        type = textType;
        data.assign(quoted.begin(), quoted.end());
        data.push_back(0);
        return true;
    };
    if (startsWith(text, "sz:")) return textValue(REG_SZ, 3);
    if (startsWith(text, "expand_sz:")) return textValue(REG_EXPAND_SZ, 10);
    if (startsWith(text, "dword:")) {
        // Six characters of prefix and exactly eight digits, so the number always fits 32 bits.
        if (text.size() != 14) return false;
        uint32_t number = 0;
        for (size_t i = 6; i < 14; ++i) {
            const int digit = hexDigit(text[i]);
            if (digit < 0) return false;
            number = number << 4 | static_cast<uint32_t>(digit);
        }
        type = REG_DWORD;
        // Lowest byte first, whatever the machine's own byte order: "dword:00000009" becomes 09 00
        // 00 00.
        for (int b = 0; b < 4; ++b) data.push_back(static_cast<uint8_t>(number >> (8 * b)));
        return true;
    }
    // The length test comes first so that the characters at 4 to 6 exist. "hex(3):" with nothing
    // after it is valid and gives a value of no bytes.
    if (text.size() < 7 || !startsWith(text, "hex(") || text[5] != ')' || text[6] != ':') return false;
    if (text[4] < '1' || text[4] > '4') return false;
    type = static_cast<uint32_t>(text[4] - '0');
    pos = 7;
    while (pos < text.size()) {
        uint8_t byte = 0;
        if (!hexByte(text, pos, byte) || data.size() >= kRegistryMaxValueSize) return false;
        data.push_back(byte);
        pos += 2;
        if (pos == text.size()) break;
        // Bytes are parted by single commas, and a comma must have another byte after it, so
        // "03,00" is read and "03," is refused.
        if (text[pos] != ',' || pos + 1 == text.size()) return false;
        ++pos;
    }
    return true;
}

// Reads the lines of the file into the hive up to the first one that is not valid.
void parseHive(std::string_view text, Hive& hive) {
    // Points into the map while later keys are added; this holds because std::map does not move
    // its entries on insertion. It stays null until the first key line, so a value before any key
    // ends the reading.
    Key* current = nullptr;
    size_t start = 0;
    std::string name;
    std::vector<uint8_t> data;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Lines ending in CR LF are accepted too, as an editor may have saved the file that way.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            if (line.back() != ']') return;
            // "[]" gives the empty path, the root itself, which is how saveUserHive writes values
            // stored directly under the root.
            const std::string_view path = line.substr(1, line.size() - 2);
            if (!checkPath(path) || !addKey(hive, path)) return;
            current = &hive.find(path)->second;
            continue;
        }
        size_t pos = 0;
        if (!current || !parseQuoted(line, pos, name) || name.size() > kRegistryMaxNameLength) return;
        if (pos >= line.size() || line[pos] != '=') return;
        uint32_t type = 0;
        if (!parseData(line.substr(pos + 1), type, data)) return;
        // Only a new name is held to the limit. A name that appears twice under a key is no error:
        // the later line replaces the earlier one.
        if (current->values.find(name) == current->values.end() && current->values.size() >= kRegistryMaxValuesPerKey) {
            return;
        }
        addValue(*current, name, type, data.data(), static_cast<uint32_t>(data.size()));
    }
}

void loadUserHive(const std::string& file) {
    // The state is complete before the file is opened, so when there is none the fresh hive with
    // its SOFTWARE key stands, and later calls do not try the file again.
    userHive = freshUserHive();
    userFile = file;
    userLoaded = true;
    File handle;
    if (!handle.open(file, Access::Read, Share::Read, Disposition::OpenExisting)) return;
    // Room for the file as large as it is at opening (one byte more shows growth), up to the limit.
    const int64_t fileSize = handle.size();
    const size_t room = fileSize >= 0 && static_cast<uint64_t>(fileSize) < kRegistryMaxFileSize ? static_cast<size_t>(fileSize) + 1
                                                                                               : kRegistryMaxFileSize;
    std::string text(room, '\0');
    size_t got = 0;
    // A read may return fewer bytes than asked for, so it repeats until the buffer is full, the
    // file ends or an error comes.
    while (got < text.size()) {
        const int64_t n = handle.read(text.data() + got, text.size() - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    if (got == kRegistryMaxFileSize) {
        // Only the first part of an oversized file is read; its last line may be cut.
        const size_t lastBreak = text.rfind('\n');
        got = lastBreak == std::string::npos ? 0 : lastBreak + 1;
    }
    text.resize(got);
    parseHive(text, userHive);
}

Hive& currentUserHive() {
    const std::string file = filePathUnlocked();
    // Callers hold registryLock, and must finish with the returned reference before letting it go,
    // as another thread's call may then reload or change the hive.
    if (!userLoaded || file != userFile) loadUserHive(file);
    return userHive;
}

// ---- writing the file ------------------------------------------------------------------------

void appendQuoted(std::string& out, const uint8_t* bytes, size_t size) {
    static const char* const digits = "0123456789ABCDEF";
    out.push_back('"');
    for (size_t i = 0; i < size; ++i) {
        const uint8_t c = bytes[i];
        // Escaping every control byte, line breaks included, keeps a value on one line, which
        // parseHive relies on. A line feed becomes "\x0A" and byte 0xE9 becomes "\xE9".
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c < 0x20 || c >= 0x7f) {
            out += "\\x";
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    out.push_back('"');
}

void appendData(std::string& out, const Value& value) {
    static const char* const digits = "0123456789ABCDEF";
    const std::vector<uint8_t>& d = value.data;
    const bool text = value.type == REG_SZ || value.type == REG_EXPAND_SZ;
    // The quoted form drops the final NUL and the reader puts it back. A text stored without one
    // goes out as bytes instead, so REG_SZ data 61 62 is written "hex(1):61,62" and comes back
    // unchanged.
    if (text && !d.empty() && d.back() == 0) {
        out += value.type == REG_SZ ? "sz:" : "expand_sz:";
        appendQuoted(out, d.data(), d.size() - 1);
        return;
    }
    // A REG_DWORD of another size falls through to "hex(4):", which keeps its exact length.
    if (value.type == REG_DWORD && d.size() == 4) {
        out += "dword:";
        // Highest byte first, the reverse of parseData: 09 00 00 00 is written as 00000009.
        for (int b = 3; b >= 0; --b) {
            out.push_back(digits[d[b] >> 4]);
            out.push_back(digits[d[b] & 15]);
        }
        return;
    }
    out += "hex(";
    // One digit is enough because setRegistryValue and parseData admit only types 1 to 4.
    out.push_back(static_cast<char>('0' + value.type));
    out += "):";
    for (size_t i = 0; i < d.size(); ++i) {
        if (i) out.push_back(',');
        out.push_back(digits[d[i] >> 4]);
        out.push_back(digits[d[i] & 15]);
    }
}

bool saveUserHive() {
    std::string text = kFileHeader;
    for (const auto& [path, key] : userHive) {
        // The root exists in every fresh hive, so it needs a line only when it holds values.
        if (path.empty() && key.values.empty()) continue;
        text += "\n[" + path + "]\n";
        for (const auto& [name, value] : key.values) {
            appendQuoted(text, reinterpret_cast<const uint8_t*>(name.data()), name.size());
            text.push_back('=');
            appendData(text, value);
            text.push_back('\n');
        }
    }
    const std::string config = configFolder();
    // The outer folder comes first because the inner one is made inside it. The results are not
    // looked at here; the outcome reported is that of the file write.
    createFolder(config);
    createFolder(config + "/" + kFolderName);
    return writeFileAtomically(userFile, text.data(), text.size());
}

// ---- the read-only roots ---------------------------------------------------------------------

Hive machineHive() {
    Hive hive;
    constexpr const char* kDirectX = "SOFTWARE\\Microsoft\\DirectX";
    addKey(hive, "");
    addKey(hive, kDirectX);
    std::string version = systemProbe().graphicsVersionText();
    if (!version.empty()) {
        // Cut to the limit for names, 255 characters. The size passed below is one more, so that
        // the NUL at the end of c_str() is stored with the text.
        if (version.size() > kRegistryMaxNameLength) version.resize(kRegistryMaxNameLength);
        addValue(hive.find(kDirectX)->second, "Version", REG_SZ, version.c_str(), static_cast<uint32_t>(version.size() + 1));
    }
    return hive;
}

// The hive of a root for reading (a copy for the read-only roots); null for a bad root.
const Hive* hiveFor(RegistryRoot root, Hive& scratch) {
    // The read-only hives live in the caller's scratch, so the returned pointer is good only as
    // long as scratch is. Null is returned only for roots that isPredefinedRoot refuses, which the
    // callers test first, so they use the pointer unchecked.
    switch (root) {
    case HKEY_CURRENT_USER:
        return &currentUserHive();
    case HKEY_LOCAL_MACHINE:
        scratch = machineHive();
        return &scratch;
    case HKEY_CLASSES_ROOT:
    case HKEY_USERS:
        scratch.clear();
        addKey(scratch, "");
        return &scratch;
    default:
        return nullptr;
    }
}

}  // namespace

// A range test is enough because the four root constants are consecutive numbers.
bool isPredefinedRoot(RegistryRoot root) { return root >= HKEY_CLASSES_ROOT && root <= HKEY_USERS; }

int32_t openRegistryKey(RegistryRoot root, std::string_view path, RegistryAccess access) {
    if (!isPredefinedRoot(root) || !checkPath(path)) return kRegistryInvalidParameter;
    std::lock_guard<std::mutex> hold(registryLock);
    Hive scratch;
    const Hive* hive = hiveFor(root, scratch);
    // Existence is tested before access: asking to write a key that a read-only root does not have
    // gives 2, not 5.
    if (hive->find(path) == hive->end()) return kRegistryNotFound;
    if (access == RegistryAccess::Write && root != HKEY_CURRENT_USER) return kRegistryAccessDenied;
    return kRegistrySuccess;
}

int32_t createRegistryKey(RegistryRoot root, std::string_view path) {
    if (!isPredefinedRoot(root) || !checkPath(path)) return kRegistryInvalidParameter;
    if (root != HKEY_CURRENT_USER) return kRegistryAccessDenied;
    std::lock_guard<std::mutex> hold(registryLock);
    Hive& hive = currentUserHive();
    // An existing key needs no change, so the file is not written again.
    if (hive.find(path) != hive.end()) return kRegistrySuccess;
    if (!addKey(hive, path)) return kRegistryInvalidParameter;
    return saveUserHive() ? kRegistrySuccess : kRegistryIoFailed;
}

int32_t queryRegistryValue(RegistryRoot root, std::string_view path, std::string_view name, uint32_t* type,
                           void* data, uint32_t* size) {
    if (!isPredefinedRoot(root) || !checkPath(path) || (data && !size)) return kRegistryInvalidParameter;
    std::lock_guard<std::mutex> hold(registryLock);
    Hive scratch;
    const Hive* hive = hiveFor(root, scratch);
    const auto key = hive->find(path);
    if (key == hive->end()) return kRegistryNotFound;
    const auto value = key->second.values.find(name);
    if (value == key->second.values.end()) return kRegistryNotFound;
    const uint32_t needed = static_cast<uint32_t>(value->second.data.size());
    // The type is set before the buffer is tested, so a caller whose buffer is too small still
    // learns both type and size.
    if (type) *type = value->second.type;
    if (data) {
        // The room must be taken from *size before the needed size overwrites it. With a 2-byte
        // buffer and a 4-byte REG_DWORD, *size becomes 4 and the result is 234.
        const uint32_t room = *size;
        *size = needed;
        if (room < needed) return kRegistryMoreData;
        if (needed) std::memcpy(data, value->second.data.data(), needed);
    } else if (size) {
        *size = needed;
    }
    return kRegistrySuccess;
}

int32_t setRegistryValue(RegistryRoot root, std::string_view path, std::string_view name, uint32_t type,
                         const void* data, uint32_t size) {
    // Only the length of the value name is checked, not its bytes, since appendQuoted can write
    // any byte. Key names are written unescaped, so checkPath is stricter with them.
    if (!isPredefinedRoot(root) || !checkPath(path) || name.size() > kRegistryMaxNameLength) {
        return kRegistryInvalidParameter;
    }
    // Relies on REG_SZ to REG_DWORD being the consecutive numbers 1 to 4. Null data is accepted
    // only with size 0, which stores an empty value.
    if (type < REG_SZ || type > REG_DWORD || size > kRegistryMaxValueSize || (size && !data)) {
        return kRegistryInvalidParameter;
    }
    if (root != HKEY_CURRENT_USER) return kRegistryAccessDenied;
    std::lock_guard<std::mutex> hold(registryLock);
    Hive& hive = currentUserHive();
    const auto key = hive.find(path);
    if (key == hive.end()) return kRegistryNotFound;
    Key& target = key->second;
    // A key that is full still lets its existing values be replaced; only a new name is refused.
    if (target.values.find(name) == target.values.end() && target.values.size() >= kRegistryMaxValuesPerKey) {
        return kRegistryInvalidParameter;
    }
    addValue(target, name, type, data, size);
    return saveUserHive() ? kRegistrySuccess : kRegistryIoFailed;
}

// Works out the path only: the file is neither read nor created by this call.
std::string registryFilePath() {
    std::lock_guard<std::mutex> hold(registryLock);
    return filePathUnlocked();
}

}  // namespace platform
