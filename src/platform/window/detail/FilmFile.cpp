/*
 * Opens a film's container for the decoders and turns FFmpeg's failures into readable text; the
 * caller owns the returned context and must close it.
 */
#include "platform/window/detail/FilmFile.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <mutex>

namespace window::detail {

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

AVFormatContext* OpenFilmFile(const std::filesystem::path& file, std::string& error) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
  AVFormatContext* format = nullptr;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const int opened = avformat_open_input(&format, file.c_str(), nullptr, &options);
  // FFmpeg leaves the options it did not use in the dictionary, so it is freed on success and
  // failure alike.
  av_dict_free(&options);
  if (opened < 0) {
    error = "cannot open it as a video (" + AvError(opened) + ")";
    return nullptr;
  }
  if (const int found = avformat_find_stream_info(format, nullptr); found < 0) {
    error = "cannot read its streams (" + AvError(found) + ")";
    // A failed open frees the context itself; from here on it must be closed.
    avformat_close_input(&format);
    return nullptr;
  }
  return format;
}

}  // namespace window::detail
