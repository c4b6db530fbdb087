/*
 * Shows the films of a world's video players as textured rectangles. Update matches one screen to
 * each playing player, and Advance decodes that screen's film up to the player's time, handing
 * each due frame to Upload. Draw then paints the textures of one render mode, so Update has to run
 * before it for a frame to be current. The player's clock leads throughout; the decoder only
 * follows it. All of this needs the OpenGL context current.
 */
#include "platform/window/detail/VideoRenderer.h"

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/window/detail/Gl.h"
#include "platform/window/detail/ShaderProgram.h"
#include "platform/window/detail/VideoDecoder.h"

#include <algorithm>

namespace window::detail {
namespace {

// A quad from four vertex ids over the rectangle uRect (x0, y0, x1, y1 in clip space); the
// picture's rows run from the top.
const char* kVertex = R"(#version 330 core
uniform vec4 uRect;
out vec2 vUv;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
  vUv = vec2(corner.x, 1.0 - corner.y);
  gl_Position = vec4(mix(uRect.xy, uRect.zw, corner), 0.0, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uPicture;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uPicture, vUv).rgb, 1.0); }
)";

// At most this many frames are decoded in one update: a film far behind its time (after a
// long stall) catches up over the next updates instead of holding one frame up.
constexpr int kMostFramesPerUpdate = 240;

}  // namespace

// The quad has no vertex buffers, but a core profile context still refuses to draw without a
// vertex array bound, so an empty one is kept.
VideoRenderer::VideoRenderer() {
  m_Program = BuildProgram(kVertex, kFragment, "video");
  if (!m_Program) return;
  m_Rect = glGetUniformLocation(m_Program, "uRect");
  m_Picture = glGetUniformLocation(m_Program, "uPicture");
  glGenVertexArrays(1, &m_Vao);
}

VideoRenderer::~VideoRenderer() {
  for (auto& [player, screen] : m_Screens)
    if (screen.texture) glDeleteTextures(1, &screen.texture);
  if (m_Vao) glDeleteVertexArrays(1, &m_Vao);
  if (m_Program) glDeleteProgram(m_Program);
}

// Marks the screens of active, playing players and drops the rest with their decoders and
// textures. A player that stops and plays again therefore opens its file anew. The map's player
// pointers serve as keys; only players just found in the world are read.
void VideoRenderer::Update(engine::World& world) {
  for (auto& [player, screen] : m_Screens) screen.seen = false;
  for (const engine::VideoPlayer* player : world.FindObjectsOfType<engine::VideoPlayer>()) {
    if (!player->isActiveAndEnabled() || !player->isPlaying()) continue;
    Screen& screen = m_Screens[player];
    screen.seen = true;
    screen.mode = player->renderMode;
    const std::filesystem::path file = player->ResolvedPath();
    if (screen.file != file) {
      // The texture must go before the screen is overwritten, or its name would be lost. Starting
      // from a fresh screen also gives the new file a chance after the old one failed.
      if (screen.texture) glDeleteTextures(1, &screen.texture);
      screen = Screen{};
      screen.seen = true;
      screen.mode = player->renderMode;
      screen.file = file;
    }
    if (!screen.broken) Advance(screen, *player);
  }
  for (auto it = m_Screens.begin(); it != m_Screens.end();) {
    if (it->second.seen) {
      ++it;
      continue;
    }
    if (it->second.texture) glDeleteTextures(1, &it->second.texture);
    it = m_Screens.erase(it);
  }
}

// Decodes until the next frame lies in the future, and keeps that frame as held for a later
// update. At 25 frames a second and a time of 0.10, the frames at 0.00, 0.04 and 0.08 are uploaded
// in turn and the one at 0.12 waits.
void VideoRenderer::Advance(Screen& screen, const engine::VideoPlayer& player) {
  if (!screen.decoder) {
    std::string why;
    screen.decoder = VideoDecoder::Open(screen.file, why);
    if (!screen.decoder) return Fail(screen, why);
  }
  VideoDecoder& decoder = *screen.decoder;
  const double now = player.time();
  // Time running backwards is the only sign of a restart; the small margin keeps rounding from
  // looking like one.
  if (now + 1e-6 < screen.playerTime) {
    // The film started over: from its first frame again.
    if (!decoder.Rewind()) return Fail(screen, decoder.error());
    // A negative value means nothing has been shown since the start, so the next frame goes up
    // without waiting for its time.
    screen.shown = -1.0;
    screen.held = false;
  }
  screen.playerTime = now;
  for (int decoded = 0; decoded < kMostFramesPerUpdate; ++decoded) {
    if (!screen.held) {
      if (!decoder.Next()) {
        if (!decoder.error().empty()) Fail(screen, decoder.error());
        return;  // the end of the stream: the last frame stays until the player stops
      }
      screen.held = true;
    }
    // The first frame shows at once; later ones once their time has come.
    if (screen.shown >= 0.0 && decoder.time() > now + 1e-6) return;
    Upload(screen);
    // Kept at 0 or above, so that a frame with a negative time is not mistaken for the mark that
    // nothing was shown.
    screen.shown = std::max(0.0, decoder.time());
    screen.held = false;
  }
}

void VideoRenderer::Upload(Screen& screen) {
  const VideoDecoder& decoder = *screen.decoder;
  if (!screen.texture) {
    glGenTextures(1, &screen.texture);
    glBindTexture(GL_TEXTURE_2D, screen.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  } else {
    glBindTexture(GL_TEXTURE_2D, screen.texture);
  }
  // The decoder's rows are packed tightly; this replaces whatever row alignment other code left in
  // the context.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Storage is allocated for the first frame and when the picture's size changes; otherwise the
  // pixels are replaced in place, which is cheaper.
  if (decoder.width() != screen.textureWidth || decoder.height() != screen.textureHeight) {
    screen.textureWidth = decoder.width();
    screen.textureHeight = decoder.height();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, screen.textureWidth, screen.textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 decoder.rgba().data());
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, screen.textureWidth, screen.textureHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                    decoder.rgba().data());
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Update skips a broken screen, so the warning comes once, and the last uploaded picture stays up
// until the player stops or changes its file.
void VideoRenderer::Fail(Screen& screen, const std::string& why) {
  screen.broken = true;
  engine::Log::Warning("Video {0} stops showing: {1}", screen.file.string(), why);
}

// Paints every screen of this mode, stretched to fit with its shape kept. State is touched only
// once there is something to draw; depth testing, blending and culling are then left off.
void VideoRenderer::Draw(engine::VideoRenderMode mode, int width, int height) {
  if (!m_Program || width <= 0 || height <= 0) return;
  bool started = false;
  for (const auto& [player, screen] : m_Screens) {
    if (screen.mode != mode || !screen.texture || screen.textureWidth <= 0 || screen.textureHeight <= 0) continue;
    if (!started) {
      glViewport(0, 0, width, height);
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_BLEND);
      glDisable(GL_CULL_FACE);
      glUseProgram(m_Program);
      glUniform1i(m_Picture, 0);
      glActiveTexture(GL_TEXTURE0);
      glBindVertexArray(m_Vao);
      started = true;
    }
    // Fit: the picture's shape against the viewport's.
    const double picture = static_cast<double>(screen.textureWidth) / screen.textureHeight;
    // A 1920 x 1080 picture (1.78) in a 1600 x 1200 view (1.33) gets sx = 1 and sy = 0.75. The
    // bands above and below are not painted, so what was drawn there before shows.
    const double view = static_cast<double>(width) / height;
    const float sx = picture > view ? 1.0f : static_cast<float>(picture / view);
    const float sy = picture > view ? static_cast<float>(view / picture) : 1.0f;
    glUniform4f(m_Rect, -sx, -sy, sx, sy);
    glBindTexture(GL_TEXTURE_2D, screen.texture);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  if (!started) return;
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace window::detail
