#pragma once
// Paints the 2D layers with Dear ImGui's draw lists: a World's canvases (images and text
// labels, in the canvas's draw order, in their rectangles' screen pixels), then a
// window::Overlay (the fill, the bars, the texts with their backdrops). Two faces of the text
// font are built once: one with Japanese glyphs for ordinary text and one large Latin face for
// big captions (the countdown). Text is drawn as it stands, never read as markup.

#include "platform/window/Overlay.h"

#include <filesystem>

struct ImFont;
struct ImDrawList;

namespace engine {
class Text;
class World;
}

namespace window::detail {

class OverlayPainter {
 public:
  explicit OverlayPainter(const std::filesystem::path& fontFile);
  void Paint(const Overlay& overlay, float width, float height);
  void PaintCanvases(const engine::World& world);
  bool HasSystemFont() const { return m_SystemFont; }

 private:
  ImFont* FontFor(float pixels) const;
  void PaintText(ImDrawList& draw, const engine::Text& text, float scale) const;
  ImFont* m_Text = nullptr;
  ImFont* m_Large = nullptr;
  bool m_SystemFont = false;
};

}  // namespace window::detail
