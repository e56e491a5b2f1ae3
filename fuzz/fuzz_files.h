#pragma once
// What the targets of file readers share: the input held as a file in memory, and scratch folders
// for the readers that look a file up by name in a folder (a link there leads to the memory file).
#include "platform/memory_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>
#include <string>

namespace fuzzfiles {

// One memory file per use site, given the input; its path is what the reader opens.
inline const std::string& asMemoryFile(platform::MemoryFile& file, const uint8_t* data, size_t size) {
    if (!file.assign(data, size)) std::abort();
    return file.path();
}

// A fresh folder, on the memory file system where there is one, removed at exit.
inline std::filesystem::path scratchFolder(const char* name) {
    std::error_code error;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, error)) base = std::filesystem::temp_directory_path();
    std::random_device random;
    const std::filesystem::path folder = base / (std::string("vk-fuzz-") + name + "-" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    static std::vector<std::filesystem::path> made;
    if (made.empty()) std::atexit([] {
        std::error_code ignored;
        for (const auto& path : made) std::filesystem::remove_all(path, ignored);
    });
    made.push_back(folder);
    return folder;
}

// Makes `at` a link to the memory file, so that opening `at` reads the file's current contents.
inline void linkTo(const platform::MemoryFile& file, const std::filesystem::path& at) {
    std::error_code error;
    std::filesystem::remove(at, error);
    std::filesystem::create_directories(at.parent_path(), error);
    std::filesystem::create_symlink(file.path(), at);
}

}  // namespace fuzzfiles
