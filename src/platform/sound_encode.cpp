/*
 * Turns interleaved 16-bit stereo PCM into MP3 bytes through FFmpeg's libavcodec. encodeMp3 opens
 * the encoder in a planar sample format it accepts, then refills a single frame with one slice of
 * the sound after another. Finished packets are drained after each send, so the encoder's output
 * does not pile up and block the next frame. A null frame at the end flushes what is still
 * buffered. The output vector ends up holding the whole stream or, on failure, nothing.
 */
#include "platform/sound_codec.h"

#include <algorithm>
#include <limits>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

namespace platform {

namespace {

// The FFmpeg free calls take the address of a pointer and null it, so the by-value parameter gives
// them a local copy to clear.
struct CodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// The planar sample layout the encoder takes, preferring 16-bit; AV_SAMPLE_FMT_NONE when it
// offers neither 16-bit nor float planes.
AVSampleFormat planarFormat(const AVCodec* codec) {
    const AVSampleFormat* formats = codec->sample_fmts;
    // Without a list the codec does not say what it takes, so it counts as offering neither
    // format.
    if (!formats) return AV_SAMPLE_FMT_NONE;
    bool hasFloat = false;
    // A 16-bit match returns at once while float is only remembered, so 16-bit wins even when
    // float is listed first.
    for (; *formats != AV_SAMPLE_FMT_NONE; ++formats) {
        if (*formats == AV_SAMPLE_FMT_S16P) return AV_SAMPLE_FMT_S16P;
        if (*formats == AV_SAMPLE_FMT_FLTP) hasFloat = true;
    }
    return hasFloat ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_NONE;
}

// Moves every packet the encoder has ready into out; false on an encoder error.
bool drain(AVCodecContext* context, AVPacket* packet, std::vector<uint8_t>& out) {
    for (;;) {
        const int result = avcodec_receive_packet(context, packet);
        // EAGAIN means that the encoder wants more input, EOF that a flush is complete. Both end a
        // drain normally, so the same loop serves between frames and after the last one.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) return false;
        out.insert(out.end(), packet->data, packet->data + packet->size);
        // The bytes have been copied into out, so the packet can drop its data and be filled
        // again.
        av_packet_unref(packet);
    }
}

}  // namespace

bool encodeMp3(const PcmSound& sound, int bitRate, std::vector<uint8_t>& out) {
    out.clear();
    const size_t frames = sound.frames();
    if (frames == 0 || sound.samples.size() % kSoundChannels != 0 || bitRate <= 0) return false;

    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP3);
    if (!codec) return false;
    const AVSampleFormat format = planarFormat(codec);
    if (format == AV_SAMPLE_FMT_NONE) return false;

    std::unique_ptr<AVCodecContext, CodecContextDeleter> context(avcodec_alloc_context3(codec));
    if (!context) return false;
    context->bit_rate = bitRate;
    context->sample_rate = kSoundRate;
    context->sample_fmt = format;
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (av_channel_layout_copy(&context->ch_layout, &stereo) < 0) return false;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) return false;

    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    if (!frame || !packet) return false;
    // An encoder that accepts any frame length reports 0 here; slices of 1152 samples, the length
    // of an MPEG-1 Layer III frame, are then used.
    const int frameSize = context->frame_size > 0 ? context->frame_size : 1152;
    frame->format = format;
    frame->sample_rate = kSoundRate;
    // av_frame_get_buffer sizes the planes from the format, layout and sample count, so these are
    // set before it, with the count at a full slice.
    frame->nb_samples = frameSize;
    if (av_channel_layout_copy(&frame->ch_layout, &context->ch_layout) < 0) return false;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return false;

    bool ok = true;
    for (size_t first = 0; ok && first < frames; first += static_cast<size_t>(frameSize)) {
        // With 3,000 frames and slices of 1152, the counts are 1152, 1152 and 696.
        const int count = static_cast<int>(std::min(frames - first, static_cast<size_t>(frameSize)));
        // The encoder may still hold a reference to the previous slice; this gives the frame a
        // buffer of its own before it is overwritten.
        if (av_frame_make_writable(frame.get()) < 0) {
            ok = false;
            break;
        }
        frame->nb_samples = count;
        frame->pts = static_cast<int64_t>(first);
        const int16_t* source = sound.samples.data() + first * kSoundChannels;
        for (int channel = 0; channel < kSoundChannels; ++channel) {
            if (format == AV_SAMPLE_FMT_S16P) {
                int16_t* plane = reinterpret_cast<int16_t*>(frame->data[channel]);
                for (int i = 0; i < count; ++i) plane[i] = source[i * kSoundChannels + channel];
            } else {
                float* plane = reinterpret_cast<float*>(frame->data[channel]);
                // Dividing by 32768 takes -32768 to exactly -1.0 and 32767 to just under 1.0.
                for (int i = 0; i < count; ++i) plane[i] = static_cast<float>(source[i * kSoundChannels + channel]) / 32768.0f;
            }
        }
        // An encoder that takes only whole frames gets the last one filled with silence.
        if (count < frameSize && !(codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) &&
            !(codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME)) {
            av_samples_set_silence(frame->data, count, frameSize - count, kSoundChannels, format);
            frame->nb_samples = frameSize;
        }
        ok = avcodec_send_frame(context.get(), frame.get()) >= 0 && drain(context.get(), packet.get(), out);
    }
    // Flush what the encoder still holds.
    ok = ok && avcodec_send_frame(context.get(), nullptr) >= 0 && drain(context.get(), packet.get(), out);
    if (!ok || out.empty()) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace platform
