/*
 * Turns Windows-style names into names the local file system knows, with ASCII-only case folding
 * that does not depend on the locale. resolvePath walks a path component by component: it asks
 * exists() for the spelling as given and falls back on findNoCase, which compares folder entries
 * through equalsNoCase. The name check and the wildcard match work on text alone, and nothing is
 * kept between calls.
 */
#include "platform/paths.h"

#include <cctype>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// lstat does not follow links, so a link whose target is gone still counts as present.
bool exists(const std::string& path) {
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

// The name in folder that equals component ignoring case; the case-sensitive smallest of
// several such names, so the choice does not depend on the folder's order.
bool findNoCase(const std::string& folder, const std::string& component, std::string& found) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    bool any = false;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        if (equalsNoCase(name, component) && (!any || name < found)) {
            found.assign(name);
            any = true;
        }
    }
    ::closedir(dir);
    return any;
}

}  // namespace

// Bytes are compared unsigned, so those above 0x7F sort after ASCII. When one name is the start of
// the other, the shorter comes first: "Orc" against "orcs" gives -1.
int compareNoCase(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(lowerAscii(a[i]));
        const unsigned char y = static_cast<unsigned char>(lowerAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && compareNoCase(a, b) == 0;
}

std::string resolvePath(std::string_view gamePath) {
    if (gamePath.size() >= 2 && gamePath[1] == ':' && std::isalpha(static_cast<unsigned char>(gamePath[0]))) {
        return {};
    }
    std::string path(gamePath);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    const bool absolute = !path.empty() && path[0] == '/';
    // Components are resolved one by one; "." is dropped and ".." removes the previous
    // component, as the Windows path rules do, before anything touches the disk.
    std::vector<std::string> parts;
    bool resolving = true;  // stop looking once a component is missing
    auto joinParts = [&](size_t count) {
        std::string joined = absolute ? "/" : "";
        for (size_t i = 0; i < count; ++i) {
            if (i) joined += '/';
            joined += parts[i];
        }
        return joined;
    };
    size_t pos = absolute ? 1 : 0;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        std::string component = path.substr(pos, end - pos);
        pos = end + 1;
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            // In a relative path a leading ".." has nothing to remove and is kept, as in
            // "../Maps"; at the root of an absolute path it vanishes.
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!absolute) {
                parts.push_back(component);
            }
            continue;
        }
        if (resolving) {
            const std::string folder = parts.empty() ? (absolute ? "/" : ".") : joinParts(parts.size());
            const std::string candidate = parts.empty() ? (absolute ? "/" + component : component) : folder + "/" + component;
            // The spelling as given wins; the folder is read only when that name is absent.
            if (!exists(candidate)) {
                std::string found;
                if (findNoCase(folder, component, found)) {
                    component = found;
                } else {
                    // From the first missing component on, the rest is taken as written, without
                    // disk look-ups.
                    resolving = false;
                }
            }
        }
        parts.push_back(std::move(component));
    }
    std::string result = joinParts(parts.size());
    // A path that cancels out, such as "Maps\..", and an empty one both become ".".
    if (result.empty()) result = ".";
    // A trailing separator survives, so "Maps\" becomes "Maps/"; the root is not doubled.
    if (!path.empty() && path.back() == '/' && result.back() != '/') result += '/';
    return result;
}

bool isSafeFileName(std::string_view name) {
    if (name.empty()) return false;
    if (name.find("..") != std::string_view::npos) return false;
    for (char c : name) {
        // The cast keeps bytes from 0x80 up, which are negative where char is signed, from
        // counting as control characters.
        if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*" || pattern == "*") return true;
    // Iterative match with backtracking on the last star.
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // The last star takes in one more character and the match restarts behind it. "*.xcr"
            // on "a.b.xcr" fails at "b", so the star grows until it covers "a.b" and the rest
            // fits.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // What is left may only be stars, or ".*" which also matches a name without an extension.
    while (p < pattern.size() && (pattern[p] == '*' || (pattern[p] == '.' && p + 1 < pattern.size() && pattern[p + 1] == '*'))) {
        // "orc.*" on "orc" leaves ".*" over: the dot goes in one round, the star in the next.
        ++p;
    }
    return p == pattern.size();
}

std::string currentFolder() {
    std::vector<char> buffer(4096);
    // Also the way out for a folder name too long for the buffer.
    if (!::getcwd(buffer.data(), buffer.size())) return ".";
    std::string folder(buffer.data());
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace platform
