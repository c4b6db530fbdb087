#pragma once
// Draws the pictures of a World's playing video players with OpenGL 3.3: each player's file is
// decoded (VideoDecoder) as its time goes on, and the frame due is shown in a texture.
//
// Contract:
// - Update(world), once a frame after the World stepped, brings every active, enabled, playing
//   player's picture to the player's time(): the frames whose presentation time has come are
//   decoded in order and the last of them uploaded, so the film keeps the pace of its own
//   timestamps against the frame clock the player advances. A player whose time went back
//   (it looped, or was played again) starts its file over. What stopped playing, or is gone,
//   is let go with its texture.
// - Draw(mode, ...) draws the pictures of the players in that render mode, each centred and
//   as large as the viewport holds it with its shape kept, without depth or blending.
// - A file the player accepted but that fails here (it changed, or a frame stops decoding)
//   shows its last good frame, and is logged once.

#include "platform/engine/video/VideoPlayer.h"

#include <filesystem>
#include <memory>
#include <unordered_map>

namespace engine {
class World;
}

namespace window::detail {

class VideoDecoder;

class VideoRenderer {
 public:
  VideoRenderer();
  ~VideoRenderer();
  VideoRenderer(const VideoRenderer&) = delete;
  VideoRenderer& operator=(const VideoRenderer&) = delete;

  bool Ok() const { return m_Program != 0; }
  void Update(engine::World& world);
  void Draw(engine::VideoRenderMode mode, int width, int height);

 private:
  struct Screen {
    std::filesystem::path file;
    std::unique_ptr<VideoDecoder> decoder;
    engine::VideoRenderMode mode = engine::VideoRenderMode::CameraNearPlane;
    unsigned texture = 0;
    int textureWidth = 0, textureHeight = 0;
    double shown = -1.0;   // the time of the frame in the texture (-1: none yet)
    double playerTime = 0.0;  // the player's time at the last update
    bool held = false;     // the decoder holds a frame not shown yet, its time still to come
    bool broken = false;   // failed once: keeps its last frame, logged
    bool seen = false;
  };
  void Advance(Screen& screen, const engine::VideoPlayer& player);
  void Upload(Screen& screen);
  void Fail(Screen& screen, const std::string& why);

  unsigned m_Program = 0, m_Vao = 0;
  int m_Rect = -1, m_Picture = -1;
  std::unordered_map<const engine::VideoPlayer*, Screen> m_Screens;
};

}  // namespace window::detail
