/*
 * Writes a short film of single-colour frames through FFmpeg: MPEG-4 video and, if asked for, a
 * mono AAC sine tone. WriteClip sets up the container and both encoders, writes the header, then
 * turns each colour into an RGB picture, converts it to YUV and passes it to Encoder::Send, which
 * moves the packets into the file. The order is fixed: streams before the header, frames after it,
 * both encoders drained before the trailer. A failing step ends the work with a message in error.
 */
#include "window/ClipWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <vector>

namespace windowtest {
namespace {

// Owns the FFmpeg objects of one film. Every pointer starts null and the free functions accept
// null, so WriteClip can return at any step and the destructor releases just what was made. The
// streams belong to out and go with it.
struct Encoder {
  AVFormatContext* out = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  AVCodecContext* soundCodec = nullptr;
  AVStream* soundStream = nullptr;
  AVFrame* soundFrame = nullptr;

  ~Encoder() {
    av_frame_free(&soundFrame);
    avcodec_free_context(&soundCodec);
    Close();
  }

  // Sends one frame (nullptr: the end) to an encoder and writes the packets that come out.
  bool Send(AVCodecContext* c, AVStream* s, AVFrame* f, bool oneFramePackets) {
    if (avcodec_send_frame(c, f) < 0) return false;
    // One frame may yield no packet or several, so this reads until the encoder wants more input
    // (EAGAIN) or, after the nullptr frame, has nothing left (EOF).
    while (true) {
      const int got = avcodec_receive_packet(c, packet);
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
      if (got < 0) return false;
      if (oneFramePackets) packet->duration = 1;  // so the film's length counts its last frame too
      // Encoders count in their own time base, the file in the stream's, which
      // avformat_write_header may change. At 25 fps, frame 3 in a stream of 1/12800 s ticks
      // becomes 3 x 512 = 1536.
      av_packet_rescale_ts(packet, c->time_base, s->time_base);
      packet->stream_index = s->index;
      // Takes over the packet's data and leaves the packet blank, so the same one serves the next
      // round and both encoders.
      if (av_interleaved_write_frame(out, packet) < 0) return false;
    }
  }
  bool Send(AVFrame* f) { return Send(codec, stream, f, true); }

  // A mono AAC track of a sine tone (WriteTone writes it).
  bool AddTone(double hz) {
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) return false;
    soundStream = avformat_new_stream(out, nullptr);
    soundCodec = avcodec_alloc_context3(aac);
    soundFrame = av_frame_alloc();
    if (!soundStream || !soundCodec || !soundFrame) return false;
    soundCodec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    soundCodec->sample_rate = 44100;
    av_channel_layout_default(&soundCodec->ch_layout, 1);
    soundCodec->bit_rate = 64000;
    // One tick is one sample, so WriteTone can use the sample index as the pts.
    soundCodec->time_base = {1, 44100};
    if (out->oformat->flags & AVFMT_GLOBALHEADER) soundCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(soundCodec, aac, nullptr) < 0) return false;
    // Has to follow avcodec_open2, which fills in the codec's extra data that the header needs.
    if (avcodec_parameters_from_context(soundStream->codecpar, soundCodec) < 0) return false;
    soundStream->time_base = soundCodec->time_base;
    toneHz = hz;
    return true;
  }
  // Only whole frames are sent, so the tone may run a little past the given length: 1 s is 44100
  // samples, which takes 44 frames of 1024, or 45056 samples.
  bool WriteTone(double seconds) {
    const int size = soundCodec->frame_size > 0 ? soundCodec->frame_size : 1024;
    const auto total = static_cast<std::int64_t>(seconds * 44100.0);
    for (std::int64_t at = 0; at < total; at += size) {
      // Set anew on each pass, because av_frame_unref below clears the fields along with the
      // buffer.
      soundFrame->format = AV_SAMPLE_FMT_FLTP;
      soundFrame->sample_rate = 44100;
      soundFrame->nb_samples = size;
      av_channel_layout_default(&soundFrame->ch_layout, 1);
      if (av_frame_get_buffer(soundFrame, 0) < 0) return false;
      auto* samples = reinterpret_cast<float*>(soundFrame->data[0]);
      // The phase comes from at + i, the position in the whole tone, so the wave runs on without a
      // jump between frames.
      for (int i = 0; i < size; ++i)
        samples[i] = static_cast<float>(0.5 * std::sin(2.0 * 3.14159265358979 * toneHz * static_cast<double>(at + i) / 44100.0));
      soundFrame->pts = at;
      const bool sent = Send(soundCodec, soundStream, soundFrame, false);
      av_frame_unref(soundFrame);
      if (!sent) return false;
    }
    return Send(soundCodec, soundStream, nullptr, false);
  }
  double toneHz = 0.0;
  void Close();
};

void Encoder::Close() {
  sws_freeContext(scaler);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&codec);
  // The file is closed while out still exists, since pb is reached through it; pb is null if the
  // file was never opened.
  if (out && out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
}

}  // namespace

ClipColor FrameColor(int frame) {
  static const ClipColor kColors[] = {{230, 40, 40}, {40, 200, 60}, {40, 70, 230}, {240, 220, 40},
                                      {220, 50, 220}, {40, 220, 220}, {250, 250, 250}, {20, 20, 20}};
  // The eight colours repeat: frame 9 looks like frame 1.
  return kColors[static_cast<std::size_t>(frame) % std::size(kColors)];
}

bool WriteClip(const std::filesystem::path& file, const Clip& clip, std::string& error) {
  Encoder e;
  const auto fail = [&error](const char* what) {
    error = what;
    return false;
  };
  // With no format given, FFmpeg picks the container from the file name's extension.
  if (avformat_alloc_output_context2(&e.out, nullptr, nullptr, file.c_str()) < 0 || !e.out) return fail("no container");
  const AVCodec* mpeg4 = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!mpeg4) return fail("no MPEG-4 encoder");
  e.stream = avformat_new_stream(e.out, nullptr);
  e.codec = avcodec_alloc_context3(mpeg4);
  e.frame = av_frame_alloc();
  e.packet = av_packet_alloc();
  if (!e.stream || !e.codec || !e.frame || !e.packet) return fail("out of memory");
  e.codec->width = clip.width;
  e.codec->height = clip.height;
  // One tick is one frame, so the loop below can use the frame number as the pts.
  e.codec->time_base = {1, clip.fps};
  e.codec->framerate = {clip.fps, 1};
  e.codec->pix_fmt = AV_PIX_FMT_YUV420P;
  e.codec->gop_size = 4;
  e.codec->bit_rate = 800000;
  if (e.out->oformat->flags & AVFMT_GLOBALHEADER) e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(e.codec, mpeg4, nullptr) < 0) return fail("the encoder does not start");
  if (avcodec_parameters_from_context(e.stream->codecpar, e.codec) < 0) return fail("no stream parameters");
  e.stream->time_base = e.codec->time_base;
  if (clip.toneHz > 0.0 && !e.AddTone(clip.toneHz)) return fail("no AAC encoder for the sound");
  if (avio_open(&e.out->pb, file.c_str(), AVIO_FLAG_WRITE) < 0) return fail("cannot create the file");
  if (avformat_write_header(e.out, nullptr) < 0) return fail("cannot write the header");

  e.frame->format = AV_PIX_FMT_YUV420P;
  e.frame->width = clip.width;
  e.frame->height = clip.height;
  if (av_frame_get_buffer(e.frame, 0) < 0) return fail("no frame buffer");
  e.scaler = sws_getContext(clip.width, clip.height, AV_PIX_FMT_RGB24, clip.width, clip.height, AV_PIX_FMT_YUV420P,
                            SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!e.scaler) return fail("no colour conversion");
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(clip.width * clip.height * 3));
  for (int i = 0; i < clip.frames; ++i) {
    const ClipColor c = clip.color ? clip.color(i) : FrameColor(i);
    for (std::size_t p = 0; p < rgb.size(); p += 3) {
      rgb[p] = c.r;
      rgb[p + 1] = c.g;
      rgb[p + 2] = c.b;
    }
    // The encoder may still hold the last picture's buffer; this gives the frame its own copy in
    // that case, so that picture is not overwritten.
    if (av_frame_make_writable(e.frame) < 0) return fail("frame not writable");
    const std::uint8_t* planes[1] = {rgb.data()};
    const int strides[1] = {clip.width * 3};
    sws_scale(e.scaler, planes, strides, 0, clip.height, e.frame->data, e.frame->linesize);
    e.frame->pts = i;
    if (!e.Send(e.frame)) return fail("a frame does not encode");
  }
  if (!e.Send(nullptr)) return fail("the last frames do not encode");
  // The tone lasts as long as the picture: 10 frames at 25 fps give 0.4 s. Without the cast, the
  // integer division would give 0.
  if (e.soundCodec && !e.WriteTone(static_cast<double>(clip.frames) / clip.fps)) return fail("the sound does not encode");
  if (av_write_trailer(e.out) < 0) return fail("cannot finish the file");
  return true;
}

}  // namespace windowtest
