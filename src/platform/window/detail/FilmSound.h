#pragma once
// The sound track of a film, decoded whole with FFmpeg (libavcodec, libswresample) into 16-bit
// samples at the rate the mixer asks, mono or stereo as the track is (more channels are mixed
// down to stereo), for the window's audio player to play beside the picture.
//
// Contract:
// - A file without a sound track, or whose track does not decode, gives no sound (channels 0)
//   and `why` says so; nothing is logged here.
// - At most `mostSeconds` of the track are kept (a longer one is cut there, truncated true).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace window::detail {

struct FilmSound {
  int channels = 0;  // 0: no sound
  int sampleRate = 0;
  std::vector<std::int16_t> samples;  // interleaved
  bool truncated = false;
  bool hasTrack = false;  // the file has a sound track (which may still not decode)
  std::string why;        // when there is no sound
};

FilmSound DecodeFilmSound(const std::filesystem::path& file, int sampleRate, double mostSeconds = 600.0);

}  // namespace window::detail
