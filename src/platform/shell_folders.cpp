/*
 * Picks folder paths by trying an override first, then the environment, then a default; the
 * temporary folder is instead created once and remembered. One mutex guards the overrides and the
 * remembered path. It is not recursive, so homeFolder and temporaryBaseFolder, which run while it
 * is held, must not lock it, and getSpecialFolderPath calls the locking functions without holding
 * it.
 */
#include "platform/shell_folders.h"

#include "platform/files.h"

#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::mutex folderLock;
std::string documentsOverride;
std::string tempOverride;
std::string configOverride;
std::string madeTempFolder;

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/tmp";
}

// Runs from atexit. It is registered after the strings above were constructed, so it runs before
// they are destroyed.
void removeMadeTempFolder() {
    std::lock_guard<std::mutex> hold(folderLock);
    if (!madeTempFolder.empty()) {
        removeFolderTree(madeTempFolder);
        madeTempFolder.clear();
    }
}

// Creates each leading part in turn: "/a/b" gives "/a", then "/a/b". Starting at 1 keeps a leading
// slash from producing an empty prefix. A failed mkdir is accepted when the part is already a
// directory.
bool makeFolders(const std::string& path) {
    if (path.empty()) return false;
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') {
            const std::string prefix = path.substr(0, pos);
            if (::mkdir(prefix.c_str(), 0755) != 0) {
                struct stat st{};
                if (::stat(prefix.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
            }
        }
    }
    return true;
}

}  // namespace

std::string documentsFolder() {
    std::lock_guard<std::mutex> hold(folderLock);
    if (!documentsOverride.empty()) return documentsOverride;
    if (const char* xdg = std::getenv("XDG_DOCUMENTS_DIR"); xdg && *xdg) return xdg;
    return homeFolder() + "/Documents";
}

void setDocumentsFolderOverride(const std::string& path) {
    std::lock_guard<std::mutex> hold(folderLock);
    documentsOverride = path;
}

std::string privateTempFolder() {
    std::lock_guard<std::mutex> hold(folderLock);
    if (!tempOverride.empty()) return tempOverride;
    if (madeTempFolder.empty()) {
        std::string pattern = temporaryBaseFolder() + "/valdrekon-XXXXXX";
        // mkdtemp writes the chosen name over the X's in place. On failure nothing is remembered,
        // so the next call tries again.
        if (::mkdtemp(pattern.data())) {
            madeTempFolder = pattern;
            static bool registered = false;
            if (!registered) {
                registered = true;
                std::atexit(removeMadeTempFolder);
            }
        }
    }
    return madeTempFolder;
}

std::string temporaryBaseFolder() {
    const char* base = std::getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}

void setTempFolderOverride(const std::string& path) {
    std::lock_guard<std::mutex> hold(folderLock);
    tempOverride = path;
}

std::string configFolder() {
    std::lock_guard<std::mutex> hold(folderLock);
    if (!configOverride.empty()) return configOverride;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return xdg;
    return homeFolder() + "/.config";
}

void setConfigFolderOverride(const std::string& path) {
    std::lock_guard<std::mutex> hold(folderLock);
    configOverride = path;
}

// `create` matters only for a path that does not exist yet, and `out` is written only on success.
bool getSpecialFolderPath(int folder, bool create, std::string& out) {
    std::string path;
    if (folder == kFolderPersonal) {
        path = documentsFolder();
    } else if (folder == kFolderTemporary) {
        path = privateTempFolder();
    } else {
        return false;
    }
    if (path.empty()) return false;
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
        if (!create || !makeFolders(path)) return false;
    }
    out = path;
    return true;
}

}  // namespace platform
