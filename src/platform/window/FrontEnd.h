#pragma once
// window::FrontEnd: the graphical front end. It opens an SDL2 window with an OpenGL 3.3 core
// context, turns keyboard, mouse and game-controller events into a World's input, draws the
// World's render state (the main camera's view of the mesh renderers, lit by its light), then
// its canvases over it (images and text labels, Canvas.h; Dear ImGui as the 2D and font
// layer), plays its audio sources with OpenAL (AudioPlayer.h, synced on each Render) (Dear ImGui as the 2D and font layer), and saves screenshots.
//
// Contract:
// - Open answers nullptr with a one-line reason when there is no display (no DISPLAY or
//   WAYLAND_DISPLAY, or SDL cannot reach it) or no OpenGL 3.3 context; the caller says how to
//   run headless instead.
// - It holds no game state: each frame the caller steps the World, then calls PollEvents
//   (input for the next frame) and Draw. What it draws is read from the World as it stands.
// - PollEvents answers false once the window was asked to close. Input fed: keys by scan code
//   (letters, digits, arrows, Space, Return, Escape, ...), mouse buttons as Mouse0..2, pad
//   buttons as JoystickButton0.. (A, B, X, Y, LB, RB, Back, Start, LS, RS), the d-pad as the
//   arrows, Start as Escape, A as Submit; the left stick and the triggers as the "Horizontal"
//   and "Vertical" axes (right trigger forward, left trigger back) while they are moved; X
//   and RB as the hand brake ("Jump"). The mouse is the engine's pointer (position in drawable
//   pixels from the top left, wheel steps, leaving the window clears it) and typed text goes
//   to the text input. Losing focus releases everything.
// - Draw renders one frame and shows it. SaveScreenshot, between Render and Present, writes the
//   rendered frame as a PNG (false with the reason logged when it cannot be written).
// - Each Render tells the World's application state the drawable size (Screen::width/height).
// - Playing video players show the frame their time has reached (VideoPlayer.renderMode: in
//   front of the scene or behind it, fitted to the window); the films are decoded once
//   InstallVideoDecoder (VideoDecoding.h) has been called for the game's context.
// - Text uses a CJK font of the system (Noto Sans CJK) when one is found, so Japanese shows;
//   else ImGui's own font, with one log line.

#include <chrono>
#include <cstdint>
#include <vector>
#include <filesystem>
#include <memory>
#include <string>

namespace engine {
class World;
}

namespace window {

class AudioPlayer;

struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool audio = true;  // play the World's audio sources (AudioPlayer.h)
  std::filesystem::path contentDir;  // where images' sprite paths start
  std::string title = "Countersteer";
};

// A frame read back: RGBA, 8 bits each, rows from the top.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  // The pixel at (x, y) from the top left, as 0xRRGGBB.
  std::uint32_t At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return (std::uint32_t{rgba[i]} << 16) | (std::uint32_t{rgba[i + 1]} << 8) | rgba[i + 2];
  }
};

// What the front end itself spent, for the frame benchmark.
struct FrontEndStats {
  long frames = 0;
  double drawSeconds = 0.0;   // CPU time in Draw (scene, canvases, swap)
  double inputSeconds = 0.0;  // CPU time in PollEvents
};

class FrontEnd {
 public:
  static std::unique_ptr<FrontEnd> Open(const WindowOptions& options, std::string& error);
  ~FrontEnd();
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  bool PollEvents(engine::World& world);
  // Draw is Render (the scene, then the canvases, into the hidden buffer) and Present (shows
  // it). Between the two, ReadPixels and SaveScreenshot read what was rendered.
  void Draw(engine::World& world);
  void Render(engine::World& world);
  void Present();
  Pixels ReadPixels() const;
  bool SaveScreenshot(const std::filesystem::path& file) const;

  int width() const;   // drawable size, pixels
  int height() const;
  const FrontEndStats& stats() const { return m_Stats; }
  // The player of the World's audio sources (nullptr when opened without audio).
  AudioPlayer* audio() const;
  const std::string& rendererName() const { return m_RendererName; }
  // The font file text is drawn with; empty when the built-in font stands in.
  const std::filesystem::path& textFont() const { return m_TextFont; }

 private:
  struct Impl;
  explicit FrontEnd(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_Impl;
  FrontEndStats m_Stats;
  std::string m_RendererName;
  std::filesystem::path m_TextFont;
};

// Parses "WxH" (e.g. "1280x720"); false for anything else or sizes outside 160..16384.
bool ParseWindowSize(const std::string& text, int& width, int& height);

}  // namespace window
