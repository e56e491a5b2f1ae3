/*
 * Wraps an anonymous memfd and names it through /proc/self/fd, so the path works only inside this
 * process and while the object lives.
 */
#include "platform/memory_file.h"

#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

MemoryFile::MemoryFile() {
    fd_ = ::memfd_create("valdrekon-memory-file", MFD_CLOEXEC);
    if (fd_ >= 0) path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryFile::~MemoryFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool MemoryFile::assign(const void* data, size_t size) {
    // Emptied first, so shorter contents leave no old tail.
    if (fd_ < 0 || ::ftruncate(fd_, 0) != 0) return false;
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        // A write may take less than asked; the loop goes on from there.
        const ssize_t put = ::pwrite(fd_, bytes + done, size - done, static_cast<off_t>(done));
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

}  // namespace platform
