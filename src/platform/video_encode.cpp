// The video encoder the data kit writes its videos with.
//
// The format: an AVI container holding ZMBV pictures (32-bit BGR0, which keeps 24-bit RGB exactly)
// and, when the video has sound, a mono 16-bit PCM track. Debian's FFmpeg both encodes and
// decodes these, also from memory, and ZMBV suits the game's videos: each frame is stored as the
// difference to the previous one in 16 x 16 blocks, deflated, so flat colours and still parts
// cost next to nothing (the 640 x 480 logo of 30 frames is a few kilobytes) and a frame decodes
// with one inflate and an XOR. A key frame every kKeyInterval frames bounds the work of decoding
// from the start.
#include "platform/video_library.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

constexpr int kIoBufferSize = 65536;
constexpr int kKeyInterval = 60;

// The container's bytes, written into the caller's vector (the AVI muxer seeks back to patch
// its headers).
struct VectorSink {
    // Borrowed from the caller of encodeVideo. pos may lie before the end of the vector while
    // headers are being patched.
    std::vector<uint8_t>* out;
    size_t pos = 0;
};

// Overwrites at the current position and grows the vector only when the write passes its end. With
// 1000 bytes stored and pos 4, writing 4 bytes replaces bytes 4 to 7 and the length stays 1000.
int writePacket(void* opaque, uint8_t* buffer, int size) {
    auto* sink = static_cast<VectorSink*>(opaque);
    if (size <= 0) return 0;
    const size_t end = sink->pos + static_cast<size_t>(size);
    if (end > sink->out->size()) sink->out->resize(end);
    std::memcpy(sink->out->data() + sink->pos, buffer, static_cast<size_t>(size));
    sink->pos = end;
    return size;
}

int64_t seekSink(void* opaque, int64_t offset, int whence) {
    auto* sink = static_cast<VectorSink*>(opaque);
    // This is a question about the size, not a move, so it is answered before any origin is looked
    // at and leaves pos alone.
    if (whence & AVSEEK_SIZE) return static_cast<int64_t>(sink->out->size());
    int64_t base = 0;
    whence &= ~AVSEEK_FORCE;
    if (whence == SEEK_CUR) base = static_cast<int64_t>(sink->pos);
    else if (whence == SEEK_END) base = static_cast<int64_t>(sink->out->size());
    else if (whence != SEEK_SET) return -1;
    const int64_t to = base + offset;
    if (to < 0) return -1;
    // A position past the end is accepted; the next write then grows the vector and the gap is
    // filled with zeros.
    sink->pos = static_cast<size_t>(to);
    return to;
}

// Holds everything one encoding needs and serves a single run. The steps return false as soon as
// something fails and leave the cleaning up to the destructor, which copes with members that are
// still null.
class Encoder {
public:
    ~Encoder() {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&video_);
        avcodec_free_context(&audio_);
        // Frees the streams as well, so videoStream_ and audioStream_ are borrowed pointers and
        // are not freed on their own.
        if (format_) avformat_free_context(format_);
        if (io_) {
            // The buffer is freed through the context because FFmpeg may have replaced the one
            // allocated in openContainer, and avio_context_free does not free it.
            av_freep(&io_->buffer);
            avio_context_free(&io_);
        }
    }

    bool run(const VideoEncodeInput& input, std::vector<uint8_t>& out) {
        sink_.out = &out;
        if (!openContainer() || !openVideo(input)) return false;
        if (!input.sound.empty() && !openAudio(input)) return false;
        // Both streams must exist by now, since the header describes them. Writing it may also
        // change a stream's time base, which is why drain converts the timestamps of each packet.
        if (avformat_write_header(format_, nullptr) < 0) return false;
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        if (!packet_ || !frame_) return false;

        // The sound is handed over in pieces of one picture's length, interleaved with the frames.
        const size_t perFrame = std::max<size_t>(1, static_cast<size_t>(input.soundRate / input.framesPerSecond));
        // Counts samples and also serves as the timestamp of the next piece. At 22050 Hz and 12
        // frames a second a piece is 1837 samples, the half sample being dropped by the integer
        // division.
        size_t soundPos = 0;
        for (size_t i = 0; i < input.frames.size(); ++i) {
            if (!encodePicture(input, input.frames[i].rgb, static_cast<int64_t>(i))) return false;
            if (audio_ && soundPos < input.sound.size()) {
                const size_t n = std::min(perFrame, input.sound.size() - soundPos);
                if (!encodeSound(input.sound.data() + soundPos, n, static_cast<int64_t>(soundPos))) return false;
                soundPos += n;
            }
        }
        // Writes what is left after the last picture: sound that outlasts the pictures, or the
        // samples lost to rounding the piece length down.
        while (audio_ && soundPos < input.sound.size()) {
            const size_t n = std::min(perFrame, input.sound.size() - soundPos);
            if (!encodeSound(input.sound.data() + soundPos, n, static_cast<int64_t>(soundPos))) return false;
            soundPos += n;
        }
        // Both encoders must hand over their remaining packets before the trailer closes the
        // container.
        if (!drain(video_, videoStream_, nullptr)) return false;
        if (audio_ && !drain(audio_, audioStream_, nullptr)) return false;
        if (av_write_trailer(format_) < 0) return false;
        // Bytes may still sit in the I/O buffer; they have to reach the vector before it is judged
        // and returned.
        avio_flush(io_);
        return !out.empty();
    }

private:
    bool openContainer() {
        const AVOutputFormat* avi = av_guess_format("avi", nullptr, nullptr);
        if (!avi) return false;
        if (avformat_alloc_output_context2(&format_, avi, nullptr, nullptr) < 0 || !format_) return false;
        auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
        if (!buffer) return false;
        // The context keeps the address of sink_, so the encoder must stay where it is in memory
        // while io_ lives.
        io_ = avio_alloc_context(buffer, kIoBufferSize, 1, &sink_, nullptr, writePacket, seekSink);
        if (!io_) {
            av_free(buffer);
            return false;
        }
        io_->seekable = AVIO_SEEKABLE_NORMAL;
        format_->pb = io_;
        format_->flags |= AVFMT_FLAG_CUSTOM_IO;
        return true;
    }

    bool openVideo(const VideoEncodeInput& input) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_ZMBV);
        if (!codec) return false;
        AVStream* stream = avformat_new_stream(format_, nullptr);
        video_ = avcodec_alloc_context3(codec);
        if (!stream || !video_) return false;
        video_->width = input.width;
        video_->height = input.height;
        video_->pix_fmt = AV_PIX_FMT_BGR0;
        // One tick is one picture, so a picture's index is its timestamp: at 15 frames a second,
        // index 30 falls at 2 seconds.
        video_->time_base = AVRational{1, input.framesPerSecond};
        video_->framerate = AVRational{input.framesPerSecond, 1};
        video_->gop_size = kKeyInterval;
        // Must be set before the encoder opens, as it decides whether the codec's header data goes
        // into the container's header.
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(video_, codec, nullptr) < 0) return false;
        // Copied after opening, because the encoder fills in some of its parameters, such as extra
        // data, only then.
        if (avcodec_parameters_from_context(stream->codecpar, video_) < 0) return false;
        stream->time_base = video_->time_base;
        stream->avg_frame_rate = video_->framerate;
        videoStream_ = stream;
        return true;
    }

    bool openAudio(const VideoEncodeInput& input) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        if (!codec) return false;
        AVStream* stream = avformat_new_stream(format_, nullptr);
        audio_ = avcodec_alloc_context3(codec);
        if (!stream || !audio_) return false;
        audio_->sample_fmt = AV_SAMPLE_FMT_S16;
        audio_->sample_rate = input.soundRate;
        av_channel_layout_default(&audio_->ch_layout, 1);
        // One tick is one sample, matching the sample positions that run passes as timestamps.
        audio_->time_base = AVRational{1, input.soundRate};
        if (avcodec_open2(audio_, codec, nullptr) < 0) return false;
        if (avcodec_parameters_from_context(stream->codecpar, audio_) < 0) return false;
        stream->time_base = audio_->time_base;
        audioStream_ = stream;
        return true;
    }

    bool encodePicture(const VideoEncodeInput& input, const std::vector<uint8_t>& rgb, int64_t index) {
        // Drops the previous picture's buffer and resets the fields, so they are all set again. A
        // new buffer is used each time because the encoder may still hold a reference to the old
        // one.
        av_frame_unref(frame_);
        frame_->format = AV_PIX_FMT_BGR0;
        frame_->width = input.width;
        frame_->height = input.height;
        if (av_frame_get_buffer(frame_, 0) < 0) return false;
        for (int y = 0; y < input.height; ++y) {
            // Source rows are packed, while the frame's rows may be padded. At width 640 the
            // source advances 1920 bytes a row and the frame advances linesize, at least 2560.
            const uint8_t* from = rgb.data() + size_t(y) * size_t(input.width) * 3;
            uint8_t* to = frame_->data[0] + size_t(y) * size_t(frame_->linesize[0]);
            for (int x = 0; x < input.width; ++x, from += 3, to += 4) {
                // The input is red, green, blue; BGR0 stores blue first and an unused fourth byte.
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
                to[3] = 0;
            }
        }
        frame_->pts = index;
        return drain(video_, videoStream_, frame_);
    }

    bool encodeSound(const int16_t* samples, size_t count, int64_t position) {
        av_frame_unref(frame_);
        frame_->format = AV_SAMPLE_FMT_S16;
        frame_->sample_rate = audio_->sample_rate;
        // Counts samples, not bytes; the copy below turns them into bytes for the single channel.
        frame_->nb_samples = static_cast<int>(count);
        if (av_channel_layout_copy(&frame_->ch_layout, &audio_->ch_layout) < 0) return false;
        if (av_frame_get_buffer(frame_, 0) < 0) return false;
        std::memcpy(frame_->data[0], samples, count * sizeof(int16_t));
        frame_->pts = position;
        return drain(audio_, audioStream_, frame_);
    }

    // Sends a frame (null: the end) and writes every packet the encoder has ready.
    bool drain(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
        if (avcodec_send_frame(codec, frame) < 0) return false;
        for (;;) {
            const int got = avcodec_receive_packet(codec, packet_);
            // Either the encoder wants another frame or, after the null frame, it is finished.
            // Emptying it each time means the next send is not turned away for packets still
            // waiting.
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) return false;
            av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
            packet_->stream_index = stream->index;
            // Takes over the packet's data and leaves packet_ blank, ready for the next round. The
            // muxer may hold packets back to order sound and pictures by time.
            if (av_interleaved_write_frame(format_, packet_) < 0) return false;
        }
    }

    VectorSink sink_;
    AVFormatContext* format_ = nullptr;
    AVIOContext* io_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
};

}  // namespace

// Checks the whole input before any encoding: each picture must hold exactly width * height * 3
// bytes, which encodePicture relies on when reading. The sound rate matters only when there is
// sound. On failure out is left empty.
bool encodeVideo(const VideoEncodeInput& input, std::vector<uint8_t>& out) {
    out.clear();
    if (input.width <= 0 || input.height <= 0 || input.width > 65535 || input.height > 65535) return false;
    // A rate of zero has to be refused here, as run divides by it.
    if (input.framesPerSecond <= 0 || input.framesPerSecond > 1000 || input.frames.empty()) return false;
    if (!input.sound.empty() && (input.soundRate < 1000 || input.soundRate > 192000)) return false;
    const size_t frameBytes = size_t(input.width) * size_t(input.height) * 3;
    for (const VideoEncodeFrame& frame : input.frames)
        if (frame.rgb.size() != frameBytes) return false;
    Encoder encoder;
    if (!encoder.run(input, out)) {
        // A run that failed midway may already have written part of a container.
        out.clear();
        return false;
    }
    return true;
}

}  // namespace platform
