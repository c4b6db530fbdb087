#pragma once
// A real window for the front-end tests, and what they read back from its pixels. Without a
// display the tests skip with the reason (scripts/test runs them under xvfb-run).

#include "platform/engine/Color.h"
#include "platform/window/FrontEnd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace windowtest {

inline bool HaveDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// Opens a window of the given size, or explains why not (the caller skips or fails).
inline std::unique_ptr<window::FrontEnd> OpenWindow(int width, int height) {
  window::WindowOptions options;
  options.width = width;
  options.height = height;
  options.vsync = false;
  std::string error;
  auto front = window::FrontEnd::Open(options, error);
  if (!front) ADD_FAILURE() << "a display is set but no window opened: " << error;
  return front;
}

#define SKIP_WITHOUT_DISPLAY()                                                                      \
  if (!::windowtest::HaveDisplay())                                                                \
  GTEST_SKIP() << "no display: the window tests run under xvfb-run (scripts/test does that)"

inline std::filesystem::path ShotPath(const std::string& name) {
  std::filesystem::create_directories(COUNTERSTEER_SHOTS_DIR);
  return std::filesystem::path(COUNTERSTEER_SHOTS_DIR) / name;
}

struct Rgb {
  float r, g, b;
};

inline Rgb PixelAt(const window::Pixels& p, int x, int y) {
  const std::uint32_t v = p.At(x, y);
  return {static_cast<float>((v >> 16) & 0xff) / 255.0f, static_cast<float>((v >> 8) & 0xff) / 255.0f,
          static_cast<float>(v & 0xff) / 255.0f};
}

// How far a drawn pixel is from a base colour under some brightness k of the light (the best
// k, which must lie in [kMin, kMax]); a large number when no such k fits.
inline float LitDistance(Rgb drawn, engine::Color base, float kMin = 0.45f, float kMax = 1.5f) {
  const float bb = base.r * base.r + base.g * base.g + base.b * base.b;
  if (bb <= 0.0f) return 1e9f;
  const float k = (drawn.r * base.r + drawn.g * base.g + drawn.b * base.b) / bb;
  if (k < kMin || k > kMax) return 1e9f;
  return std::sqrt((drawn.r - k * base.r) * (drawn.r - k * base.r) + (drawn.g - k * base.g) * (drawn.g - k * base.g) +
                   (drawn.b - k * base.b) * (drawn.b - k * base.b));
}

}  // namespace windowtest
