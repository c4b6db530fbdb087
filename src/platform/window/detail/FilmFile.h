#pragma once
// Opening a film file with FFmpeg, shared by the picture (VideoDecoder) and the sound
// (FilmSound): the path goes to FFmpeg's "file" protocol alone, so a name never reaches the
// network or another protocol, and FFmpeg's own log stays silent (the callers write the one
// line a film that cannot play is worth).

extern "C" {
#include <libavformat/avformat.h>
}

#include <filesystem>
#include <string>

namespace window::detail {

// The file's container with its streams read, or nullptr and why.
AVFormatContext* OpenFilmFile(const std::filesystem::path& file, std::string& error);

// FFmpeg's text for an error code.
std::string AvError(int code);

}  // namespace window::detail
