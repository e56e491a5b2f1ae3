/*
 * Gives a test a directory of its own, removed with its contents when the object ends, and file
 * helpers that take names relative to it. A second class switches the process's working directory
 * for a scope; as that directory is shared by the whole process, nested scopes must end in reverse
 * order.
 */
#include "support/temp_folder.h"

#include "platform/files.h"
#include "platform/paths.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

TempFolder::TempFolder() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the X's in this string in place.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vk-test-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() { platform::removeFolderTree(path_); }

std::string TempFolder::operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

void TempFolder::makeFolder(std::string_view name) const {
    std::string full = path_;
    std::string rest(name);
    size_t pos = 0;
    // Makes one level per pass: "a/b" creates a, then a/b. Levels that already exist just make
    // mkdir fail, which is ignored.
    while (pos <= rest.size()) {
        size_t end = rest.find('/', pos);
        if (end == std::string::npos) end = rest.size();
        full += "/" + rest.substr(pos, end - pos);
        ::mkdir(full.c_str(), 0755);
        pos = end + 1;
    }
}

std::string TempFolder::write(std::string_view name, std::string_view content) const {
    const std::string relative(name);
    const size_t slash = relative.rfind('/');
    // Parent folders come first, since opening a file does not create them.
    if (slash != std::string::npos) makeFolder(relative.substr(0, slash));
    const std::string full = *this / name;
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return full;
}

// A file that cannot be opened reads as empty text.
std::string TempFolder::read(std::string_view name) const {
    std::ifstream in(*this / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ScopedWorkingFolder::ScopedWorkingFolder(const std::string& folder) : previous_(platform::currentFolder()) {
    if (::chdir(folder.c_str()) != 0) throw std::runtime_error("chdir failed");
}

ScopedWorkingFolder::~ScopedWorkingFolder() {
    // A destructor must not throw, so failure is only printed.
    if (::chdir(previous_.c_str()) != 0) std::perror("chdir");
}

}  // namespace testsupport
