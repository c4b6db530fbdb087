#pragma once
// Paints a World's canvases with Dear ImGui's draw lists: images and text labels in the
// canvases' draw order (Canvas.h), in their rectangles' screen pixels. Two faces of the text
// font are built once: one with Japanese glyphs for ordinary text and one large Latin face for
// big captions (a countdown). Text is drawn as it stands, never read as markup.

#include <filesystem>

struct ImFont;
struct ImDrawList;

namespace engine {
class Text;
class World;
}

namespace window::detail {

class CanvasPainter {
 public:
  explicit CanvasPainter(const std::filesystem::path& fontFile);
  void Paint(const engine::World& world);
  bool HasSystemFont() const { return m_SystemFont; }

 private:
  ImFont* FontFor(float pixels) const;
  void PaintText(ImDrawList& draw, const engine::Text& text, float scale) const;
  ImFont* m_Text = nullptr;
  ImFont* m_Large = nullptr;
  bool m_SystemFont = false;
};

}  // namespace window::detail
