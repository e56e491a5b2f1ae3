/*
 * Implements file access on POSIX calls for paths that first pass through resolvePath, where an
 * empty result means failure. File wraps a descriptor and uses flock for its sharing rules, while
 * Stream wraps a stdio FILE and folds line ends in text mode. The free functions mostly call the
 * system directly; copying and atomic writing fill a temporary file beside the target and move it
 * into place last, so a failure midway leaves the old target as it was. FolderSearch reads and
 * sorts a whole folder up front, then hands out the stored entries one by one.
 */
#include "platform/files.h"

#include "platform/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// ---- File ----------------------------------------------------------------------------------

File::~File() { close(); }

// The source is reset to -1 so that its destructor does not close the descriptor that now belongs
// to this object.
File::File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        // Closes the descriptor held so far, which would otherwise leak and keep its lock.
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool File::open(std::string_view path, Access access, Share share, Disposition disposition) {
    // An object that already holds a file refuses a second open; overwriting fd_ would lose the
    // first descriptor.
    if (isOpen()) return false;
    const std::string real = resolvePath(path);
    if (real.empty()) return false;
    int flags = O_CLOEXEC;
    flags |= access == Access::Read ? O_RDONLY : access == Access::Write ? O_WRONLY : O_RDWR;
    if (disposition != Disposition::OpenExisting) flags |= O_CREAT;
    const int fd = ::open(real.c_str(), flags, 0644);
    if (fd < 0) return false;
    struct stat st{};
    // A folder can be opened read-only like a file, so it has to be turned away here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // The lock kind follows the share mode alone, not the access. flock ties a lock to each
    // separate open, so two handles in the same process conflict just as two processes would, and
    // LOCK_NB turns a conflict into an immediate failure instead of a wait. Closing the descriptor
    // releases the lock.
    const int lockKind = share == Share::None ? LOCK_EX : LOCK_SH;
    if (::flock(fd, lockKind | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // Emptying the file waits until the lock is held. With O_TRUNC in the open call, a file that
    // another handle holds exclusively would lose its contents before the lock was refused.
    if (disposition == Disposition::CreateAlways && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void File::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

int64_t File::seek(int64_t distance, int method) {
    if (fd_ < 0) return -1;
    // A method other than SeekBegin or SeekCurrent counts as SeekEnd.
    const int whence = method == SeekBegin ? SEEK_SET : method == SeekCurrent ? SEEK_CUR : SEEK_END;
    const off_t result = ::lseek(fd_, static_cast<off_t>(distance), whence);
    return result < 0 ? -1 : static_cast<int64_t>(result);
}

// Repeats the system call until count bytes have arrived or the file ends, so a result below count
// means the end or an error after some data. Zero means the end of the file, or a count of zero.
int64_t File::read(void* buffer, size_t count) {
    if (fd_ < 0) return -1;
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(fd_, static_cast<char*>(buffer) + done, count - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            // Bytes already transferred are reported in preference to the error; -1 comes back
            // only when nothing was read.
            return done ? static_cast<int64_t>(done) : -1;
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(done);
}

// Continues after partial writes. Callers detect a failure by comparing the result with count,
// since an error after some bytes returns the smaller number and not -1.
int64_t File::write(const void* buffer, size_t count) {
    if (fd_ < 0) return -1;
    size_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(fd_, static_cast<const char*>(buffer) + done, count - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return done ? static_cast<int64_t>(done) : -1;
        }
        done += static_cast<size_t>(put);
    }
    return static_cast<int64_t>(done);
}

int64_t File::size() const {
    if (fd_ < 0) return -1;
    struct stat st{};
    if (::fstat(fd_, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

// ---- Stream --------------------------------------------------------------------------------

std::unique_ptr<Stream> Stream::open(std::string_view path, const char* mode) {
    if (!mode || !*mode) return nullptr;
    const std::string real = resolvePath(path);
    if (real.empty()) return nullptr;
    struct stat st{};
    // Checked before fopen, which can succeed on a folder in a read mode and fail only at the
    // first read.
    if (::stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return nullptr;
    std::FILE* file = std::fopen(real.c_str(), mode);
    if (!file) return nullptr;
    const bool text = std::strchr(mode, 'b') == nullptr;
    return std::unique_ptr<Stream>(new Stream(file, text));
}

Stream::~Stream() {
    if (file_) std::fclose(file_);
}

// A stream belongs to one thread at a time, so characters are taken without the stdio lock.
int Stream::getc() {
    int c = getc_unlocked(file_);
    // Needs one character of look-ahead: "a\r\nb" reads as a, LF, b, while a CR followed by
    // something else is kept and the other character pushed back. For "\r\r\n" the second CR is
    // pushed back, so the caller gets CR and then LF.
    if (text_ && c == '\r') {
        const int after = getc_unlocked(file_);
        if (after == '\n') return '\n';
        if (after != EOF) std::ungetc(after, file_);
    }
    return c;
}

char* Stream::gets(char* buffer, int size) {
    if (!buffer || size <= 0) return nullptr;
    // Room for the terminator only: returns an empty string without consuming input, so it does
    // not signal the end of the file.
    if (size == 1) {
        buffer[0] = '\0';
        return buffer;
    }
    int n = 0;
    while (n < size - 1) {
        const int c = getc();
        if (c == EOF) break;
        buffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    // Null means that the end came before any character. A last line without an LF is still
    // returned, and the next call gives null.
    return n == 0 ? nullptr : buffer;
}

size_t Stream::read(void* buffer, size_t size, size_t count) {
    if (size == 0 || count == 0) return 0;
    // Binary streams go straight to fread. Text streams are read through getc, so the size counts
    // characters after folding, not bytes in the file.
    if (!text_) return std::fread(buffer, size, count, file_);
    auto* out = static_cast<unsigned char*>(buffer);
    size_t total = size * count;
    size_t got = 0;
    while (got < total) {
        const int c = getc();
        if (c == EOF) break;
        out[got++] = static_cast<unsigned char>(c);
    }
    // Only whole items count: ten characters read with a size of 4 give 2, although all ten were
    // stored and consumed.
    return got / size;
}

size_t Stream::write(const void* buffer, size_t size, size_t count) {
    return std::fwrite(buffer, size, count, file_);
}

int Stream::puts(const char* text) { return std::fputs(text, file_); }

int Stream::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = std::vfprintf(file_, format, args);
    va_end(args);
    return result;
}

int Stream::vprintf(const char* format, va_list args) { return std::vfprintf(file_, format, args); }
int Stream::seek(long offset, int whence) { return std::fseek(file_, offset, whence); }
long Stream::tell() { return std::ftell(file_); }
bool Stream::eof() const { return std::feof(file_) != 0; }
bool Stream::error() const { return std::ferror(file_) != 0; }
int Stream::flush() { return std::fflush(file_); }

// ---- Free functions ------------------------------------------------------------------------

bool readWholeFile(std::string_view path, std::vector<unsigned char>& out) {
    out.clear();
    File file;
    // Takes a shared lock, so reading fails while another handle holds the file with Share::None.
    if (!file.open(path, Access::Read, Share::Read, Disposition::OpenExisting)) return false;
    const int64_t size = file.size();
    if (size < 0) return false;
    out.resize(static_cast<size_t>(size));
    const int64_t got = file.read(out.data(), out.size());
    if (got < 0) return false;
    // Trims the buffer to what arrived, in case the file shrank after its size was taken. Bytes
    // appended in the meantime are not read.
    out.resize(static_cast<size_t>(got));
    return true;
}

bool fileExists(std::string_view path) {
    const std::string real = resolvePath(path);
    if (real.empty()) return false;
    struct stat st{};
    if (::stat(real.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    // Only permissions are asked about and no lock is taken, so a file held with Share::None still
    // counts as existing.
    return ::access(real.c_str(), R_OK) == 0;
}

bool folderExists(std::string_view path) {
    const std::string real = resolvePath(path);
    struct stat st{};
    return !real.empty() && ::stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t fileSize(std::string_view path) {
    const std::string real = resolvePath(path);
    struct stat st{};
    if (real.empty() || ::stat(real.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool deleteFile(std::string_view path) {
    const std::string real = resolvePath(path);
    return !real.empty() && ::unlink(real.c_str()) == 0;
}

bool copyFile(std::string_view from, std::string_view to, bool failIfExists) {
    File source;
    if (!source.open(from, Access::Read, Share::Read, Disposition::OpenExisting)) return false;
    const std::string target = resolvePath(to);
    if (target.empty()) return false;
    // An early exit that saves copying; the link step below settles the case for good.
    if (failIfExists && fileExists(to)) return false;
    std::string temp = target + ".part";
    {
        // The inner scope ends before the file is linked or renamed, so its handle and exclusive
        // lock are gone by then.
        File out;
        if (!out.open(temp, Access::Write, Share::None, Disposition::CreateAlways)) return false;
        char buffer[65536];
        for (;;) {
            const int64_t got = source.read(buffer, sizeof buffer);
            if (got < 0) {
                out.close();
                ::unlink(temp.c_str());
                return false;
            }
            if (got == 0) break;
            // A short write, as on a full disk, counts as a failure and discards the partial copy.
            if (out.write(buffer, static_cast<size_t>(got)) != got) {
                out.close();
                ::unlink(temp.c_str());
                return false;
            }
        }
    }
    if (failIfExists) {
        // link() refuses an existing target, so a file that appeared meanwhile survives.
        const bool ok = ::link(temp.c_str(), target.c_str()) == 0;
        ::unlink(temp.c_str());
        return ok;
    }
    // Here an existing target is meant to be replaced, and rename does that in one step.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool renameFile(std::string_view from, std::string_view to) {
    const std::string a = resolvePath(from);
    const std::string b = resolvePath(to);
    return !a.empty() && !b.empty() && ::rename(a.c_str(), b.c_str()) == 0;
}

bool createFolder(std::string_view path) {
    const std::string real = resolvePath(path);
    if (real.empty()) return false;
    if (::mkdir(real.c_str(), 0755) == 0) return true;
    struct stat st{};
    // errno is tested first because the stat call may overwrite it. The stat then tells an
    // existing folder from a file of the same name, which is a failure.
    return errno == EEXIST && ::stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {
// Works depth first, since rmdir accepts only an empty folder. Results for the children are not
// checked one by one: an entry that could not be removed makes the final rmdir fail, and that
// failure travels up to the caller.
bool removeTreeReal(const std::string& real) {
    struct stat st{};
    // lstat looks at a symbolic link itself, so a link to a folder is unlinked and the folder it
    // points to keeps its contents.
    if (::lstat(real.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) return ::unlink(real.c_str()) == 0;
    if (DIR* dir = ::opendir(real.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            std::string_view name(entry->d_name);
            if (name == "." || name == "..") continue;
            removeTreeReal(real + "/" + entry->d_name);
        }
        ::closedir(dir);
    }
    return ::rmdir(real.c_str()) == 0;
}
}  // namespace

bool removeFolderTree(std::string_view path) {
    const std::string real = resolvePath(path);
    return !real.empty() && removeTreeReal(real);
}

bool writeFileAtomically(std::string_view path, const void* data, size_t size) {
    const std::string target = resolvePath(path);
    if (target.empty()) return false;
    std::string temp = target + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    bool ok = true;
    while (done < size) {
        const ssize_t put = ::write(fd, bytes + done, size - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        done += static_cast<size_t>(put);
    }
    // The data is flushed to disk before the rename, so that after a crash the target name does
    // not refer to contents that were never stored.
    ok = ok && ::fsync(fd) == 0;
    // close stands first in the expression so that it runs even when an earlier step failed.
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), target.c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return false;
}

// ---- FolderSearch --------------------------------------------------------------------------

bool FolderSearch::first(std::string_view pattern, FindData& out) {
    close();
    std::string text(pattern);
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    const size_t slash = text.rfind('/');
    // Splits at the last slash: "saves\*.dat" becomes folder "saves" and mask "*.dat", and a bare
    // "*.dat" searches ".". For a slash at position 0 one character is kept, so "/x" searches "/"
    // and not an empty path.
    const std::string folderPart = slash == std::string::npos ? std::string(".") : text.substr(0, slash ? slash : 1);
    const std::string mask = slash == std::string::npos ? text : text.substr(slash + 1);
    const std::string folder = resolvePath(folderPart);
    if (folder.empty() || mask.empty()) return false;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        // Names must leave room for the terminator in FindData::name, so 259 bytes is the longest
        // accepted.
        if (name == "." || name == ".." || name.size() >= sizeof(FindData::name)) continue;
        if (!wildcardMatch(mask, name)) continue;
        struct stat st{};
        const std::string full = folder + "/" + entry->d_name;
        // stat follows links, so a link whose target is gone is left out of the results.
        if (::stat(full.c_str(), &st) != 0) continue;
        FindData data;
        data.attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrNormal;
        if (!S_ISDIR(st.st_mode) && ::access(full.c_str(), W_OK) != 0) data.attributes |= kAttrReadOnly;
        data.creationTime = st.st_ctime;
        data.accessTime = st.st_atime;
        data.writeTime = st.st_mtime;
        data.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        std::memcpy(data.name, name.data(), name.size());
        data.name[name.size()] = '\0';
        results_.push_back(data);
    }
    ::closedir(dir);
    // readdir gives no useful order. Names equal apart from case are ordered by their bytes,
    // "Save" before "save", so the listing is the same each time.
    std::sort(results_.begin(), results_.end(), [](const FindData& a, const FindData& b) {
        const int order = compareNoCase(a.name, b.name);
        return order != 0 ? order < 0 : std::strcmp(a.name, b.name) < 0;
    });
    active_ = true;
    index_ = 0;
    // The first result goes out through next, which also returns false when nothing matched.
    return next(out);
}

bool FolderSearch::next(FindData& out) {
    if (!active_ || index_ >= results_.size()) return false;
    out = results_[index_++];
    return true;
}

void FolderSearch::close() {
    results_.clear();
    index_ = 0;
    active_ = false;
}

}  // namespace platform
