#pragma once
// Paints a World's canvases with Dear ImGui's draw lists: images and text labels in the
// canvases' draw order (Canvas.h), in their rectangles' screen pixels. Two faces of the text
// font are built once: one with Japanese glyphs for ordinary text and one large Latin face for
// big captions (a countdown). Text is drawn as it stands, never read as markup. An image's
// sprite is a picture file under the content folder (PNG, JPEG, ...), loaded once into a
// texture and tinted by the image's colour; one that does not load is drawn as the plain
// rectangle, and its path logged once. The control the event system has selected gets a light
// ring just outside its target graphic, so keyboard and pad players see the selection.

#include <filesystem>
#include <map>
#include <string>

struct ImFont;
struct ImDrawList;

namespace engine {
class Text;
class World;
}

namespace window::detail {

class CanvasPainter {
 public:
  CanvasPainter(const std::filesystem::path& fontFile, std::filesystem::path contentDir);
  ~CanvasPainter();
  CanvasPainter(const CanvasPainter&) = delete;
  CanvasPainter& operator=(const CanvasPainter&) = delete;
  void Paint(const engine::World& world);
  bool HasSystemFont() const { return m_SystemFont; }

 private:
  ImFont* FontFor(float pixels) const;
  void PaintText(ImDrawList& draw, const engine::Text& text, float scale) const;
  unsigned TextureOf(const std::string& sprite);  // 0: none
  std::filesystem::path m_ContentDir;
  std::map<std::string, unsigned> m_Textures;   // by sprite path; 0 for one that did not load
  ImFont* m_Text = nullptr;
  ImFont* m_Large = nullptr;
  bool m_SystemFont = false;
};

}  // namespace window::detail
