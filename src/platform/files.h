#pragma once
// Files: Win32-style handles with access, sharing and creation modes; C-style streams whose
// text mode folds CRLF to LF; folder search; copy, delete, rename and folder creation.
// Every path given here is a game path and goes through resolvePath.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Access { Read, Write, ReadWrite };
enum class Share { None, Read };
enum class Disposition { OpenExisting, OpenAlways, CreateAlways };
enum SeekMethod { SeekBegin = 0, SeekCurrent = 1, SeekEnd = 2 };

// A file handle. Sharing is enforced between handles of this program: a handle opened with
// Share::None refuses every other open of the same file until it closes.
class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    bool open(std::string_view path, Access access, Share share, Disposition disposition);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    int64_t seek(int64_t distance, int method);  // new position, -1 on failure
    int64_t read(void* buffer, size_t count);    // bytes read, -1 on failure
    int64_t write(const void* buffer, size_t count);
    int64_t size() const;                        // -1 when closed

private:
    int fd_ = -1;
};

// A buffered stream opened with a C mode string ("r", "rb", "w", "wb", "a", "r+", "w+b" ...).
// Without "b" the stream is in text mode: a CR directly before an LF is dropped on reading.
class Stream {
public:
    static std::unique_ptr<Stream> open(std::string_view path, const char* mode);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    int getc();                              // EOF at the end
    char* gets(char* buffer, int size);      // fgets: up to size-1 characters, through the LF
    size_t read(void* buffer, size_t size, size_t count);
    size_t write(const void* buffer, size_t size, size_t count);
    int puts(const char* text);              // fputs: no newline added
    int printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int vprintf(const char* format, va_list args);
    int seek(long offset, int whence);
    long tell();
    bool eof() const;
    bool error() const;
    int flush();
    bool textMode() const { return text_; }

private:
    Stream(std::FILE* file, bool text) : file_(file), text_(text) {}
    std::FILE* file_;
    bool text_;
};

// Reads a whole file; false when it cannot be opened or read.
bool readWholeFile(std::string_view path, std::vector<unsigned char>& out);

bool fileExists(std::string_view path);           // opens for reading
bool folderExists(std::string_view path);
int64_t fileSize(std::string_view path);          // -1 when missing
bool deleteFile(std::string_view path);
bool copyFile(std::string_view from, std::string_view to, bool failIfExists);
// Replaces `to` with `from` in one step (both in the same folder).
bool renameFile(std::string_view from, std::string_view to);
bool createFolder(std::string_view path);          // an existing folder counts as success
bool removeFolderTree(std::string_view path);
// Writes a file through a temporary file in the same folder, renamed over the old one.
bool writeFileAtomically(std::string_view path, const void* data, size_t size);

// Folder search by a pattern whose last component may hold wildcards. Results come sorted
// without regard to case, folders included; "." and ".." are never listed.
struct FindData {
    uint32_t attributes = 0;  // kAttrDirectory for folders, kAttrNormal otherwise
    int64_t creationTime = 0, accessTime = 0, writeTime = 0;  // seconds since 1970
    uint64_t size = 0;
    char name[260] = {};
};
constexpr uint32_t kAttrNormal = 0x00;
constexpr uint32_t kAttrReadOnly = 0x01;
constexpr uint32_t kAttrDirectory = 0x10;

class FolderSearch {
public:
    // False when the folder cannot be read or nothing matches.
    bool first(std::string_view pattern, FindData& out);
    bool next(FindData& out);
    void close();
    bool active() const { return active_; }

private:
    std::vector<FindData> results_;
    size_t index_ = 0;
    bool active_ = false;
};

}  // namespace platform
