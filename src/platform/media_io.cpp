/*
 * Feeds FFmpeg's demuxer from a ByteSource: makeSourceContexts ties the source to an I/O context,
 * whose callbacks cast the opaque pointer back and pass reads and seeks on. The source is only
 * pointed to, so it must outlive the I/O context, and closeSourceContexts is due even after a
 * failed make.
 */
#include "platform/media_io.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/mem.h>
#include <libavutil/error.h>
}

#include <algorithm>
#include <cstring>

namespace platform::media {

int MemorySource::read(uint8_t* to, int size) {
    // FFmpeg expects an error code at the end, not a count of 0.
    if (size <= 0 || pos_ >= size_) return AVERROR_EOF;
    const size_t n = std::min(static_cast<size_t>(size), size_ - pos_);
    std::memcpy(to, data_ + pos_, n);
    pos_ += n;
    return static_cast<int>(n);
}

int64_t MemorySource::seek(int64_t offset, int whence) {
    int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<int64_t>(pos_);
    else if (whence == SEEK_END) base = static_cast<int64_t>(size_);
    else if (whence != SEEK_SET) return -1;
    const int64_t to = base + offset;
    // The position just past the last byte is allowed; a read there reports the end. In 100 bytes,
    // SEEK_END with -10 gives 90.
    if (to < 0 || to > static_cast<int64_t>(size_)) return -1;
    pos_ = static_cast<size_t>(to);
    return to;
}

FileSource::FileSource(std::FILE* file) : file_(file) {
    if (std::fseek(file_, 0, SEEK_END) == 0) size_ = std::ftell(file_);
    std::fseek(file_, 0, SEEK_SET);
}

FileSource::~FileSource() { std::fclose(file_); }

int FileSource::read(uint8_t* to, int size) {
    if (size <= 0) return AVERROR_EOF;
    const size_t n = std::fread(to, 1, static_cast<size_t>(size), file_);
    return n == 0 ? AVERROR_EOF : static_cast<int>(n);
}

int64_t FileSource::seek(int64_t offset, int whence) {
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
    if (std::fseek(file_, static_cast<long>(offset), whence) != 0) return -1;
    return std::ftell(file_);
}

int readPacket(void* opaque, uint8_t* buffer, int size) { return static_cast<ByteSource*>(opaque)->read(buffer, size); }

int64_t seekPacket(void* opaque, int64_t offset, int whence) {
    auto* source = static_cast<ByteSource*>(opaque);
    // A size query moves nothing. The force bit is stripped below because the sources compare
    // whence with the plain values.
    if (whence & AVSEEK_SIZE) return source->size();
    return source->seek(offset, whence & ~AVSEEK_FORCE);
}

bool makeSourceContexts(ByteSource& source, int bufferSize, AVIOContext*& io, AVFormatContext*& format) {
    auto* buffer = static_cast<uint8_t*>(av_malloc(static_cast<size_t>(bufferSize)));
    if (!buffer) return false;
    io = avio_alloc_context(buffer, bufferSize, 0, &source, readPacket, nullptr, seekPacket);
    if (!io) {
        // The buffer belongs to the I/O context only once that exists.
        av_free(buffer);
        return false;
    }
    format = avformat_alloc_context();
    if (!format) return false;
    format->pb = io;
    // Tells avformat_close_input to leave pb alone, so closeSourceContexts frees it separately.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    return true;
}

void closeSourceContexts(AVIOContext*& io, AVFormatContext*& format) {
    if (format) avformat_close_input(&format);
    if (io) {
        // FFmpeg may have replaced the buffer since it was handed over, so the context's current
        // one is freed, and before the context that points to it.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
}

}  // namespace platform::media
