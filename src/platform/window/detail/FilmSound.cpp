/*
 * Decodes a film's best audio track in one call: packets go to the decoder, its frames to the
 * resampler, and the result onto the end of one sample vector. Reading stops at the end of the
 * file or once the length limit is reached. Each early return goes through Silent, while Decoding
 * frees whatever had been allocated by then.
 */
#include "platform/window/detail/FilmSound.h"

#include "platform/window/detail/FilmFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace window::detail {
namespace {

// What one decoding needs, freed together.
struct Decoding {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwrContext* resampler = nullptr;
  // FFmpeg's free functions accept pointers that are still null, so this works from any early
  // return.
  ~Decoding() {
    swr_free(&resampler);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
};

// By default the track exists but cannot be played; callers pass false when no track was found or
// the file did not open.
FilmSound Silent(std::string why, bool hasTrack = true) {
  FilmSound none;
  none.why = std::move(why);
  none.hasTrack = hasTrack;
  return none;
}

}  // namespace

FilmSound DecodeFilmSound(const std::filesystem::path& file, int sampleRate, double mostSeconds) {
  Decoding d;
  std::string error;
  d.format = OpenFilmFile(file, error);
  if (!d.format) return Silent(error, false);
  const AVCodec* codec = nullptr;
  const int stream = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (stream == AVERROR_STREAM_NOT_FOUND) return Silent("it has no sound", false);
  if (stream < 0 || !codec) return Silent("no decoder for its sound");
  d.codec = avcodec_alloc_context3(codec);
  d.frame = av_frame_alloc();
  d.packet = av_packet_alloc();
  if (!d.codec || !d.frame || !d.packet) return Silent("out of memory");
  if (avcodec_parameters_to_context(d.codec, d.format->streams[stream]->codecpar) < 0 ||
      avcodec_open2(d.codec, codec, nullptr) < 0)
    return Silent("its sound's decoder does not start");
  if (d.codec->ch_layout.nb_channels < 1 || d.codec->sample_rate <= 0) return Silent("its sound has no channels");

  FilmSound sound;
  sound.hasTrack = true;
  sound.channels = d.codec->ch_layout.nb_channels >= 2 ? 2 : 1;
  sound.sampleRate = sampleRate;
  AVChannelLayout out{};
  av_channel_layout_default(&out, sound.channels);
  if (swr_alloc_set_opts2(&d.resampler, &out, AV_SAMPLE_FMT_S16, sampleRate, &d.codec->ch_layout, d.codec->sample_fmt,
                          d.codec->sample_rate, 0, nullptr) < 0 ||
      swr_init(d.resampler) < 0)
    return Silent("its sound cannot be resampled");

  // Counted in single samples, not frames: 600 s at 48000 Hz in stereo is 57,600,000. Being a
  // multiple of the channels, it never cuts a frame in two.
  const auto most = static_cast<std::size_t>(mostSeconds * sampleRate) * static_cast<std::size_t>(sound.channels);
  // Resamples what the decoder gave (nullptr: what the resampler still holds) onto the end.
  const auto append = [&](const AVFrame* f) {
    // An upper bound per channel, including what the resampler holds back. The vector grows by it,
    // then shrinks to what was made: in stereo, room 1100 and made 1024 add 2200 values, then keep
    // 2048.
    const int room = swr_get_out_samples(d.resampler, f ? f->nb_samples : 0);
    if (room <= 0) return;
    const std::size_t at = sound.samples.size();
    sound.samples.resize(at + static_cast<std::size_t>(room) * static_cast<std::size_t>(sound.channels));
    std::uint8_t* target = reinterpret_cast<std::uint8_t*>(sound.samples.data() + at);
    const int made = swr_convert(d.resampler, &target, room, f ? const_cast<const std::uint8_t**>(f->extended_data) : nullptr,
                                 f ? f->nb_samples : 0);
    sound.samples.resize(at + static_cast<std::size_t>(std::max(made, 0)) * static_cast<std::size_t>(sound.channels));
  };
  const auto drain = [&]() {
    // Takes frames until the decoder wants more input or has ended, which leaves it ready for the
    // next packet.
    while (avcodec_receive_frame(d.codec, d.frame) == 0) {
      append(d.frame);
      av_frame_unref(d.frame);
    }
  };
  while (sound.samples.size() < most && av_read_frame(d.format, d.packet) >= 0) {
    if (d.packet->stream_index == stream) avcodec_send_packet(d.codec, d.packet);  // a bad packet is skipped
    av_packet_unref(d.packet);
    drain();
  }
  // The null packet makes the decoder give up its delayed frames; only after them may the
  // resampler's remainder follow, or the tail would be out of order.
  if (sound.samples.size() < most) {
    avcodec_send_packet(d.codec, nullptr);
    drain();
    append(nullptr);
  }
  // The loop checks the limit between packets, so the last one can overshoot it.
  if (sound.samples.size() > most) {
    sound.samples.resize(most);
    sound.truncated = true;
  }
  if (sound.samples.empty()) return Silent("its sound does not decode");
  return sound;
}

}  // namespace window::detail
