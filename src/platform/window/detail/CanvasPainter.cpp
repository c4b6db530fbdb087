#include "platform/window/detail/CanvasPainter.h"

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"

#include "platform/window/detail/Gl.h"

#include <imgui.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace window::detail {
namespace {

constexpr float kTextPixels = 30.0f;
constexpr float kLargePixels = 96.0f;

ImU32 Packed(const engine::Color& c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

// Where a block of `size` sits inside `rect` for an alignment: (0, 0.5, 1) across and down.
glm::vec2 AlignmentOf(engine::TextAnchor a) {
  const int i = static_cast<int>(a);
  return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

// The text's lines: its own line breaks, and with a wrap width also breaks at word ends.
std::vector<std::string_view> Lines(const ImFont& font, float pixels, std::string_view text, float wrapWidth) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const char* begin = text.data() + start;
    const char* stop = text.data() + end;
    if (wrapWidth > 0.0f) {
      while (begin < stop) {
        const char* cut = font.CalcWordWrapPositionA(pixels / font.FontSize, begin, stop, wrapWidth);
        if (cut <= begin) cut = begin + 1;  // always take at least one character
        out.emplace_back(begin, static_cast<std::size_t>(cut - begin));
        begin = cut;
        while (begin < stop && *begin == ' ') ++begin;
      }
      if (start == end) out.emplace_back();  // an empty line stays a line
    } else {
      out.emplace_back(begin, static_cast<std::size_t>(stop - begin));
    }
    start = end + 1;
  }
  return out;
}

engine::Color Times(const engine::Color& a, const engine::Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The slider whose look this image is, or nullptr.
const engine::Slider* SliderOf(const engine::Image& image) {
  const auto* slider = image.GetComponent<engine::Slider>();
  return slider && slider->targetGraphic.Get() == &image ? slider : nullptr;
}

// A slider in place of its image: the track in the image's colour, the fill up to the value,
// and a round handle with a thin dark rim so it reads on the fill and on the track alike.
void PaintSlider(ImDrawList& draw, const engine::Slider& slider, const engine::Image& image) {
  const engine::Color drawn = image.drawColor();  // colour x tint x group alpha
  const engine::Color state{image.tint.r, image.tint.g, image.tint.b, drawn.a};
  const engine::Rect track = slider.TrackRect();
  const float round = track.size.y * 0.5f;
  draw.AddRectFilled({track.min.x, track.min.y}, {track.max().x, track.max().y}, Packed(drawn), round);
  const engine::Rect fill = slider.FillRect();
  if (fill.size.x > 0.5f)
    draw.AddRectFilled({fill.min.x, fill.min.y}, {fill.max().x, fill.max().y}, Packed(Times(slider.fillColor, state)), round);
  const engine::Rect handle = slider.HandleRect();
  const ImVec2 centre(handle.center().x, handle.center().y);
  const float radius = handle.size.y * 0.5f;
  draw.AddCircleFilled(centre, radius, Packed(engine::Color{0.0f, 0.0f, 0.0f, 0.45f * drawn.a}), 32);
  draw.AddCircleFilled(centre, std::max(1.0f, radius - std::max(1.5f, radius * 0.12f)), Packed(Times(slider.handleColor, state)),
                       32);
}

// The graphic that shows the event system's selected control, or nullptr when none is selected.
const engine::Graphic* SelectedGraphic(const engine::World& world) {
  for (const engine::EventSystem* events : world.Each<engine::EventSystem>()) {
    if (!events->isActiveAndEnabled()) continue;
    const engine::Selectable* selected = events->selected();
    return selected ? selected->targetGraphic.Get() : nullptr;
  }
  return nullptr;
}

// A ring just outside the selected control, so a player on keys or a pad sees where Enter goes
// whatever the control's own colours are: a light band with a dark rim reads on dark panels,
// on the orange buttons and over a bright scene alike. It fades with the control's window.
void PaintSelectionRing(ImDrawList& draw, const engine::Rect& r, float scale, float alpha) {
  const float band = std::max(2.0f, 4.0f * scale);
  const float gap = std::max(1.0f, 2.0f * scale);
  const float mid = gap + band * 0.5f;
  const ImVec2 lo(r.min.x - mid, r.min.y - mid), hi(r.max().x + mid, r.max().y + mid);
  draw.AddRect({lo.x - band * 0.5f, lo.y - band * 0.5f}, {hi.x + band * 0.5f, hi.y + band * 0.5f},
               Packed(engine::Color{0.0f, 0.0f, 0.0f, 0.6f * alpha}), 0.0f, 0, 1.5f);
  draw.AddRect(lo, hi, Packed(engine::Color{1.0f, 0.97f, 0.9f, alpha}), 0.0f, 0, band);
}

}  // namespace

CanvasPainter::~CanvasPainter() {
  for (auto& [path, texture] : m_Textures)
    if (texture) glDeleteTextures(1, &texture);
}

unsigned CanvasPainter::TextureOf(const std::string& sprite) {
  if (auto it = m_Textures.find(sprite); it != m_Textures.end()) return it->second;
  unsigned& texture = m_Textures[sprite];
  const std::filesystem::path file = m_ContentDir / sprite;
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
  if (!pixels) {
    engine::Log::Warning("Window: the sprite {0} did not load ({1}); its image is drawn as a plain rectangle", file.string(),
                         stbi_failure_reason() ? stbi_failure_reason() : "unknown reason");
    return texture = 0;
  }
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glBindTexture(GL_TEXTURE_2D, 0);
  stbi_image_free(pixels);
  return texture = id;
}

CanvasPainter::CanvasPainter(const std::filesystem::path& fontFile, std::filesystem::path contentDir)
    : m_ContentDir(std::move(contentDir)) {
  ImGuiIO& io = ImGui::GetIO();
  if (!fontFile.empty()) {
    ImFontConfig config;
    config.FontNo = 0;  // the Japanese face of a Noto CJK collection
    config.OversampleH = 1;
    config.OversampleV = 1;
    m_Text = io.Fonts->AddFontFromFileTTF(fontFile.c_str(), kTextPixels, &config, io.Fonts->GetGlyphRangesJapanese());
    static const ImWchar latin[] = {0x0020, 0x00FF, 0};
    m_Large = io.Fonts->AddFontFromFileTTF(fontFile.c_str(), kLargePixels, &config, latin);
  }
  m_SystemFont = m_Text && m_Large;
  if (!m_SystemFont) {
    engine::Log::Warning("Window: no Noto Sans CJK font found (install fonts-noto-cjk or set COUNTERSTEER_FONT); "
                         "text uses the built-in font, without Japanese");
    io.Fonts->Clear();
    ImFontConfig config;
    config.SizePixels = kTextPixels;
    m_Text = m_Large = io.Fonts->AddFontDefault(&config);
  }
  io.Fonts->Build();
}

ImFont* CanvasPainter::FontFor(float pixels) const { return pixels > kTextPixels * 1.5f ? m_Large : m_Text; }

void CanvasPainter::PaintText(ImDrawList& draw, const engine::Text& label, float scale) const {
  const engine::RectTransform* rt = label.rectTransform();
  if (!rt || label.text.empty()) return;
  const engine::Rect rect = rt->screenRect();
  const float pixels = std::max(4.0f, label.fontSize * scale);
  ImFont* font = FontFor(pixels);
  const auto lines = Lines(*font, pixels, label.text, label.wrap ? rect.size.x : 0.0f);
  const float lineHeight = pixels * 1.15f;
  const glm::vec2 align = AlignmentOf(label.alignment);
  float y = rect.min.y + (rect.size.y - lineHeight * static_cast<float>(lines.size())) * align.y;
  const engine::Color drawn = label.drawColor();
  const ImU32 color = Packed(drawn);
  // Light text gets a soft drop shadow, so it stays readable over a bright sky or road.
  const bool shadow = 0.3f * drawn.r + 0.59f * drawn.g + 0.11f * drawn.b > 0.5f;
  const ImU32 shade = Packed(engine::Color{0.0f, 0.0f, 0.0f, 0.55f * drawn.a});
  const float drop = std::max(1.0f, pixels / 28.0f);
  for (std::string_view line : lines) {
    const char* b = line.data();
    const char* e = line.data() + line.size();
    const float width = font->CalcTextSizeA(pixels, 1e9f, 0.0f, b, e).x;
    const ImVec2 pos(rect.min.x + (rect.size.x - width) * align.x, y + (lineHeight - pixels) * 0.5f);
    if (shadow) draw.AddText(font, pixels, {pos.x + drop, pos.y + drop}, shade, b, e);
    draw.AddText(font, pixels, pos, color, b, e);
    if (label.bold) draw.AddText(font, pixels, {pos.x + std::max(1.0f, pixels / 30.0f), pos.y}, color, b, e);
    y += lineHeight;
  }
}

void CanvasPainter::Paint(const engine::World& world) {
  // A sprite's first use loads it; read them all before drawing so no texture changes mid-list.
  for (const engine::Image* image : world.Each<engine::Image>())
    if (!image->sprite.empty()) TextureOf(image->sprite);
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  const engine::Graphic* selected = SelectedGraphic(world);
  for (const engine::Canvas* canvas : engine::Canvas::InDrawOrder(world)) {
    const float scale = canvas->scaleFactor();
    for (const engine::Graphic* graphic : canvas->DrawOrder()) {
      if (const auto* text = dynamic_cast<const engine::Text*>(graphic)) {
        PaintText(*draw, *text, scale);
        continue;
      }
      const auto* image = dynamic_cast<const engine::Image*>(graphic);
      const engine::RectTransform* rt = graphic->rectTransform();
      if (!image || !rt) continue;
      const engine::Color color = image->drawColor();
      if (color.a <= 0.0f) continue;
      const engine::Rect r = rt->screenRect();
      if (graphic == selected) PaintSelectionRing(*draw, r, scale, color.a);
      if (const engine::Slider* slider = SliderOf(*image)) {
        PaintSlider(*draw, *slider, *image);
        continue;
      }
      const float fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
      if (fill <= 0.0f) continue;
      const ImVec2 lo(r.min.x, r.min.y), hi(r.min.x + r.size.x * fill, r.min.y + r.size.y);
      const auto found = image->sprite.empty() ? m_Textures.end() : m_Textures.find(image->sprite);
      if (found != m_Textures.end() && found->second != 0) {
        const auto id = static_cast<std::intptr_t>(found->second);
        draw->AddImage(reinterpret_cast<ImTextureID>(id), lo, hi, {0.0f, 0.0f}, {fill, 1.0f}, Packed(color));
      } else {
        draw->AddRectFilled(lo, hi, Packed(color));
      }
    }
  }
}

}  // namespace window::detail
