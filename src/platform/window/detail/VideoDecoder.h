#pragma once
// window::detail::VideoDecoder: reads the picture of a video file with FFmpeg (libavformat,
// libavcodec, libswscale), one frame at a time, as RGBA.
//
// Contract:
// - Open answers nullptr and says why (a missing or unreadable file, no video stream, no
//   decoder for its codec) without writing to the log (FilmFile.h).
// - Next() decodes the following frame: rgba() holds it (width() x height(), rows from the top)
//   and time() its presentation time in seconds from the start of the stream. It answers false
//   at the end of the stream, or when a packet does not decode (error() says so); the frame
//   held before stays.
// - Rewind() goes back to the start; the next Next() gives the first frame again.
// - length() is the stream's duration in seconds (from the stream, else the container, else
//   the last packet's end); it is above 0 for every file Open accepts.
// - Only files are read (FilmFile.h).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace window::detail {

class VideoDecoder {
 public:
  static std::unique_ptr<VideoDecoder> Open(const std::filesystem::path& file, std::string& error);
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  int width() const { return m_Width; }  // of the frame held (before the first: the stream's)
  int height() const { return m_Height; }
  double length() const;
  double frameRate() const;  // frames a second the stream declares (0 when it declares none)

  bool Next();
  bool Rewind();
  double time() const { return m_Time; }
  const std::vector<std::uint8_t>& rgba() const { return m_Rgba; }
  const std::string& error() const { return m_Error; }

 private:
  struct Impl;
  explicit VideoDecoder(std::unique_ptr<Impl> impl);
  bool Receive();

  std::unique_ptr<Impl> m_Impl;
  std::vector<std::uint8_t> m_Rgba;
  double m_Time = 0.0;
  int m_Width = 0, m_Height = 0;
  std::string m_Error;
};

}  // namespace window::detail
