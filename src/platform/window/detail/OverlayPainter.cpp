/*
 * Lays a window overlay onto ImGui's foreground draw list, above all ImGui windows. The
 * constructor puts two faces into the shared font atlas, so an ImGui context must be current by
 * then. Paint turns anchors (fractions of the window) and sizes (pixels of a 720-high layout) into
 * window pixels, then picks a face by each text's final size. Fill, bars and texts are painted in
 * that order, so later ones cover earlier ones.
 */
#include "platform/window/detail/OverlayPainter.h"

#include "platform/engine/Log.h"

#include <imgui.h>

#include <algorithm>

namespace window::detail {
namespace {

constexpr float kTextPixels = 30.0f;
constexpr float kLargePixels = 96.0f;

ImU32 Packed(const glm::vec4& c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

}  // namespace

OverlayPainter::OverlayPainter(const std::filesystem::path& fontFile) {
  ImGuiIO& io = ImGui::GetIO();
  if (!fontFile.empty()) {
    ImFontConfig config;
    config.FontNo = 0;  // the Japanese face of a Noto CJK collection
    config.OversampleH = 1;
    config.OversampleV = 1;
    m_Text = io.Fonts->AddFontFromFileTTF(fontFile.c_str(), kTextPixels, &config, io.Fonts->GetGlyphRangesJapanese());
    // ImGui keeps the pointer to a glyph range until the atlas is built, so the array must outlive
    // this block; the 0 ends the list.
    static const ImWchar latin[] = {0x0020, 0x00FF, 0};
    m_Large = io.Fonts->AddFontFromFileTTF(fontFile.c_str(), kLargePixels, &config, latin);
  }
  m_SystemFont = m_Text && m_Large;
  if (!m_SystemFont) {
    engine::Log::Warning("Window: no Noto Sans CJK font found (install fonts-noto-cjk or set COUNTERSTEER_FONT); "
                         "text uses the built-in font, without Japanese");
    // One of the two faces may have loaded, so the atlas is emptied and both pointers are set
    // again; neither is left pointing at a cleared font.
    io.Fonts->Clear();
    ImFontConfig config;
    config.SizePixels = kTextPixels;
    m_Text = m_Large = io.Fonts->AddFontDefault(&config);
  }
  io.Fonts->Build();
}

// The switch comes at 45 pixels: text of 40 is stretched from the 30-pixel face, text of 50 is
// shrunk from the 96-pixel one.
ImFont* OverlayPainter::FontFor(float pixels) const { return pixels > kTextPixels * 1.5f ? m_Large : m_Text; }

void OverlayPainter::Paint(const Overlay& overlay, float width, float height) {
  ImDrawList* draw = ImGui::GetForegroundDrawList();
  // Only the height sets the scale: in a window 1080 high it is 1.5, so a bar 200 wide covers 300
  // pixels whatever the window's width.
  const float scale = height / 720.0f;
  if (overlay.fill.a > 0.0f) draw->AddRectFilled({0.0f, 0.0f}, {width, height}, Packed(overlay.fill));
  for (const OverlayBar& bar : overlay.bars) {
    const ImVec2 size(bar.size.x * scale, bar.size.y * scale);
    const ImVec2 lo(bar.anchor.x * width - size.x / 2.0f, bar.anchor.y * height - size.y / 2.0f);
    const ImVec2 hi(lo.x + size.x, lo.y + size.y);
    draw->AddRectFilled(lo, hi, Packed(bar.background), size.y / 2.0f);
    const float filled = std::clamp(bar.value, 0.0f, 1.0f) * size.x;
    if (filled > 0.0f) draw->AddRectFilled(lo, {lo.x + filled, hi.y}, Packed(bar.color), size.y / 2.0f);
  }
  for (const OverlayText& t : overlay.texts) {
    if (t.text.empty()) continue;
    const float pixels = std::max(6.0f, t.size * scale);
    ImFont* font = FontFor(pixels);
    const ImVec2 extent = font->CalcTextSizeA(pixels, 1e9f, 0.0f, t.text.c_str());
    // The pivot is the point of the text that sits on the anchor: 0 its left or top edge, 0.5 its
    // middle, 1 its right or bottom edge.
    const ImVec2 pos(t.anchor.x * width - t.pivot.x * extent.x, t.anchor.y * height - t.pivot.y * extent.y);
    if (t.backdrop.a > 0.0f) {
      const float pad = t.padding * scale;
      draw->AddRectFilled({pos.x - pad, pos.y - pad}, {pos.x + extent.x + pad, pos.y + extent.y + pad},
                          Packed(t.backdrop), 8.0f * scale);
    }
    // A soft shadow keeps light text readable over a bright sky or road.
    const float drop = std::max(1.0f, pixels / 24.0f);
    draw->AddText(font, pixels, {pos.x + drop, pos.y + drop}, Packed({0.0f, 0.0f, 0.0f, 0.6f * t.color.a}), t.text.c_str());
    draw->AddText(font, pixels, pos, Packed(t.color), t.text.c_str());
  }
}

}  // namespace window::detail
