#pragma once
// Where the media decoders read a container's bytes from: an image in memory or a file on disk,
// with the read and seek callbacks the demuxer's I/O context calls.
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct AVFormatContext;
struct AVIOContext;

namespace platform::media {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Bytes read, or the decoder's end-of-file code.
    virtual int read(uint8_t* to, int size) = 0;
    virtual int64_t seek(int64_t offset, int whence) = 0;
    virtual int64_t size() const = 0;
};

class MemorySource final : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int read(uint8_t* to, int size) override;
    int64_t seek(int64_t offset, int whence) override;
    int64_t size() const override { return static_cast<int64_t>(size_); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Takes the open file and closes it at the end.
class FileSource final : public ByteSource {
public:
    explicit FileSource(std::FILE* file);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    int read(uint8_t* to, int size) override;
    int64_t seek(int64_t offset, int whence) override;
    int64_t size() const override { return size_; }

private:
    std::FILE* file_;
    int64_t size_ = -1;
};

// The I/O context's callbacks; opaque is the ByteSource.
int readPacket(void* opaque, uint8_t* buffer, int size);
int64_t seekPacket(void* opaque, int64_t offset, int whence);

// An I/O context reading the source through a buffer of bufferSize bytes, and a demuxer context
// that reads through it (not opened yet). False when either cannot be made; what was made is left
// in io and format for closeSourceContexts.
bool makeSourceContexts(ByteSource& source, int bufferSize, AVIOContext*& io, AVFormatContext*& format);
// Closes the demuxer (when open) and frees the I/O context with its buffer; both end null.
void closeSourceContexts(AVIOContext*& io, AVFormatContext*& format);

}  // namespace platform::media
