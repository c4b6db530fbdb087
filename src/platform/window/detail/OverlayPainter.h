#pragma once
// Paints a window::Overlay with Dear ImGui's draw lists: the fill, the bars, then the texts
// with their backdrops. Two faces of the text font are built once: one with Japanese glyphs
// for ordinary text and one large Latin face for big captions (the countdown).

#include "platform/window/Overlay.h"

#include <filesystem>

struct ImFont;

namespace window::detail {

class OverlayPainter {
 public:
  explicit OverlayPainter(const std::filesystem::path& fontFile);
  void Paint(const Overlay& overlay, float width, float height);
  bool HasSystemFont() const { return m_SystemFont; }

 private:
  ImFont* FontFor(float pixels) const;
  ImFont* m_Text = nullptr;
  ImFont* m_Large = nullptr;
  bool m_SystemFont = false;
};

}  // namespace window::detail
