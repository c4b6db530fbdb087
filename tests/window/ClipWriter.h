#pragma once
// Writes small films for the video tests with FFmpeg's own MPEG-4 encoder: every frame one flat
// colour, so a test can tell which frame is showing from any pixel of it; with toneHz set, a
// sound track too (a sine tone in mono AAC, as long as the picture).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace windowtest {

struct ClipColor {
  std::uint8_t r, g, b;
};

struct Clip {
  int width = 96;
  int height = 64;
  int frames = 12;
  int fps = 12;
  std::function<ClipColor(int frame)> color;
  double toneHz = 0.0;  // 0: no sound track
};

// False with the reason when the file cannot be written.
bool WriteClip(const std::filesystem::path& file, const Clip& clip, std::string& error);

// Frame i of the test films: bright, far-apart colours that survive the encoder.
ClipColor FrameColor(int frame);

}  // namespace windowtest
