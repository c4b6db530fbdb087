/*
 * Decodes a film's picture through FFmpeg: packets come from the container, go into the codec, and
 * come out as frames that a scaler turns into RGBA. Open sets up the chain and settles the length,
 * Next drives it until one frame is out, and Receive converts that frame and notes its time. The
 * decoder's position lives in the shared Impl, along with two flags that track the end of the
 * stream; Rewind must reset the codec and those flags together.
 */
#include "platform/window/detail/VideoDecoder.h"

#include "platform/window/detail/FilmFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace window::detail {

struct VideoDecoder::Impl {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  int stream = -1;
  double timeBase = 0.0;     // seconds per tick of the stream's clock
  std::int64_t start = 0;    // the stream's first tick
  double length = 0.0;
  double frameRate = 0.0;
  bool sentEnd = false;      // the decoder was told the packets ran out
  bool ended = false;        // and gave its last frame

  // Each of these calls accepts a null pointer, so an Impl that Open gave up on halfway is
  // released the same way as a complete one.
  ~Impl() {
    sws_freeContext(scaler);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }

  // Times count from the stream's own first tick: with a start of 900 and 1/90000 second per tick,
  // tick 90900 is second 1.0.
  double Seconds(std::int64_t ticks) const { return static_cast<double>(ticks - start) * timeBase; }

  // The end of the last packet of the stream, for files whose headers give no duration.
  double ScanLength() {
    // Packets come in decoding order, which can differ from the order of showing, so the latest
    // end is kept rather than the last one read. This reads the whole file, then seeks back so
    // that the first Next starts at the beginning.
    double end = 0.0;
    while (av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == stream && packet->pts != AV_NOPTS_VALUE)
        end = std::max(end, Seconds(packet->pts + std::max<std::int64_t>(packet->duration, 0)));
      av_packet_unref(packet);
    }
    av_seek_frame(format, stream, start, AVSEEK_FLAG_BACKWARD);
    return end;
  }
};

// Fills `error` on each refusal; whatever was set up by then goes with the unique_ptr.
std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::filesystem::path& file, std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->format = OpenFilmFile(file, error);
  if (!impl->format) return nullptr;
  const AVCodec* codec = nullptr;
  impl->stream = av_find_best_stream(impl->format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (impl->stream < 0 || !codec) {
    error = impl->stream == AVERROR_DECODER_NOT_FOUND ? "no decoder for its picture" : "it holds no picture";
    return nullptr;
  }
  AVStream* stream = impl->format->streams[impl->stream];
  impl->codec = avcodec_alloc_context3(codec);
  impl->frame = av_frame_alloc();
  impl->packet = av_packet_alloc();
  if (!impl->codec || !impl->frame || !impl->packet) {
    error = "out of memory";
    return nullptr;
  }
  if (const int copied = avcodec_parameters_to_context(impl->codec, stream->codecpar); copied < 0) {
    error = "cannot read its picture's parameters (" + AvError(copied) + ")";
    return nullptr;
  }
  if (const int ready = avcodec_open2(impl->codec, codec, nullptr); ready < 0) {
    error = std::string("cannot start the ") + codec->name + " decoder (" + AvError(ready) + ")";
    return nullptr;
  }
  if (impl->codec->width <= 0 || impl->codec->height <= 0) {
    error = "its picture has no size";
    return nullptr;
  }
  impl->timeBase = av_q2d(stream->time_base);
  impl->start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  const AVRational rate = av_guess_frame_rate(impl->format, stream, nullptr);
  impl->frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
  // The stream's duration is in its own ticks, the container's in AV_TIME_BASE units of a
  // microsecond: 12500000 gives 12.5 seconds. Scanning the file is the slow last resort.
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
    impl->length = static_cast<double>(stream->duration) * impl->timeBase;
  else if (impl->format->duration != AV_NOPTS_VALUE && impl->format->duration > 0)
    impl->length = static_cast<double>(impl->format->duration) / AV_TIME_BASE;
  else
    impl->length = impl->ScanLength();
  // Written as a negation so that a NaN is refused too.
  if (!(impl->length > 0.0)) {
    error = "it has no length";
    return nullptr;
  }
  return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(impl)));
}

VideoDecoder::VideoDecoder(std::unique_ptr<Impl> impl)
    : m_Impl(std::move(impl)), m_Width(m_Impl->codec->width), m_Height(m_Impl->codec->height) {}

VideoDecoder::~VideoDecoder() = default;

double VideoDecoder::length() const { return m_Impl->length; }
double VideoDecoder::frameRate() const { return m_Impl->frameRate; }

// Asks the codec for a frame first and reads another packet only when it wants more input, since
// one packet may yield no frame or several. At the end it answers false without setting an error,
// which is how a caller tells the end from a failure.
bool VideoDecoder::Next() {
  Impl& d = *m_Impl;
  while (!d.ended) {
    const int got = avcodec_receive_frame(d.codec, d.frame);
    if (got == 0) return Receive();
    if (got == AVERROR_EOF) {
      d.ended = true;
      break;
    }
    if (got != AVERROR(EAGAIN)) {
      m_Error = "a frame does not decode (" + AvError(got) + ")";
      return false;
    }
    if (d.sentEnd) {
      d.ended = true;
      break;
    }
    const int read = av_read_frame(d.format, d.packet);
    if (read < 0) {
      // Codecs hold frames back to reorder them, so the loop goes on after the last packet until
      // the codec reports its end. Any failed read counts as the end of the packets.
      avcodec_send_packet(d.codec, nullptr);  // drain the frames the decoder still holds
      d.sentEnd = true;
      continue;
    }
    if (d.packet->stream_index == d.stream) {
      const int sent = avcodec_send_packet(d.codec, d.packet);
      // The codec keeps its own reference to the data, so the packet is released whether or not it
      // was taken.
      av_packet_unref(d.packet);
      if (sent < 0 && sent != AVERROR(EAGAIN)) {
        m_Error = "a packet does not decode (" + AvError(sent) + ")";
        return false;
      }
    } else {
      av_packet_unref(d.packet);
    }
  }
  return false;
}

// Turns the frame the decoder gave into RGBA and notes its time.
bool VideoDecoder::Receive() {
  Impl& d = *m_Impl;
  AVFrame* f = d.frame;
  // FFmpeg's best guess comes first, as some files leave frames without a usable time. With no
  // time at all, the clock moves on by one frame: 0.04 seconds at 25 frames a second.
  const std::int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
  if (pts != AV_NOPTS_VALUE)
    m_Time = d.Seconds(pts);
  else
    m_Time += d.frameRate > 0.0 ? 1.0 / d.frameRate : 0.0;
  // The scaler is reused while size and format stay the same and replaced when the stream changes
  // them midway.
  d.scaler = sws_getCachedContext(d.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                                  f->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!d.scaler) {
    av_frame_unref(f);
    m_Error = "its pixel format cannot be shown";
    return false;
  }
  const auto w = static_cast<std::size_t>(f->width), h = static_cast<std::size_t>(f->height);
  // Rows are packed without padding, four bytes a pixel: 1920 x 1080 takes 8294400 bytes.
  m_Rgba.resize(w * h * 4);
  std::uint8_t* planes[4] = {m_Rgba.data(), nullptr, nullptr, nullptr};
  int strides[4] = {f->width * 4, 0, 0, 0};
  sws_scale(d.scaler, f->data, f->linesize, 0, f->height, planes, strides);
  m_Width = f->width;
  m_Height = f->height;
  av_frame_unref(f);
  return true;
}

bool VideoDecoder::Rewind() {
  Impl& d = *m_Impl;
  const int sought = av_seek_frame(d.format, d.stream, d.start, AVSEEK_FLAG_BACKWARD);
  if (sought < 0) {
    m_Error = "cannot go back to its start (" + AvError(sought) + ")";
    return false;
  }
  // Without the flush the codec could still give frames from before the seek, and one already told
  // of the end would take no more packets. The last picture stays in rgba() until the next frame.
  avcodec_flush_buffers(d.codec);
  d.sentEnd = false;
  d.ended = false;
  m_Time = 0.0;
  return true;
}

}  // namespace window::detail
