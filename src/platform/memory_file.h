#pragma once
// A file that lives only in memory but has a path that every file function accepts, so that a
// reader which takes only a file name can be given a buffer without anything reaching a disk.
// Each open of the path is a fresh handle on the current contents.
#include <cstddef>
#include <string>

namespace platform {

class MemoryFile {
public:
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool valid() const { return fd_ >= 0; }
    // Replaces the contents; false when the memory file could not be made or written.
    bool assign(const void* data, size_t size);
    // The path to open; empty when the memory file could not be made.
    const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace platform
