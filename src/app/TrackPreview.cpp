/*
 * Draws a track seen from above into an RGB pixel buffer and writes it as a PNG. The border and
 * waypoint extents fix one scale from track metres to pixels; shapes then pass through View into
 * Canvas, which fills polygons and strokes lines. Painting order matters, since later shapes cover
 * earlier ones: ground, speed zones, objects, borders, route, start slots and finally the finish
 * line. The result is an empty string on success, or an error text.
 */
#include "app/TrackPreview.h"

#include "platform/kit/WaypointCircuit.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

// stb's writer is C written for many compilers; keep its warnings out of ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wpedantic"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace app {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

// Pixels are three bytes each, stored row by row from the top. Line and Fill both write through
// Blend.
class Canvas {
 public:
  Canvas(int width, int height, Rgb fill)
      : m_Width(width), m_Height(height), m_Pixels(static_cast<std::size_t>(width * height) * 3) {
    for (int i = 0; i < width * height; ++i)
      for (int c = 0; c < 3; ++c) m_Pixels[static_cast<std::size_t>(i) * 3 + static_cast<std::size_t>(c)] = fill[static_cast<std::size_t>(c)];
  }

  void Blend(int x, int y, Rgb colour, float alpha = 1.0f) {
    // Clipping here lets Line stamp pixels past the edge without checks of its own.
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return;
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_Width) + static_cast<std::size_t>(x)) * 3;
    for (std::size_t c = 0; c < 3; ++c) {
      // Alpha 1 replaces the old colour, less mixes it in: red 220 at 0.55 over 92 gives 41.4 +
      // 121 = 162.4, stored as 162.
      const float mixed = static_cast<float>(m_Pixels[at + c]) * (1.0f - alpha) + static_cast<float>(colour[c]) * alpha;
      m_Pixels[at + c] = static_cast<std::uint8_t>(std::clamp(mixed, 0.0f, 255.0f));
    }
  }

  // A line of the given width in pixels, stepped a third of a pixel at a time.
  void Line(glm::vec2 a, glm::vec2 b, Rgb colour, float width) {
    const float length = glm::length(b - a);
    // At least one step, so a line of no length still draws a dot and the division below never
    // meets zero.
    const int steps = std::max(1, static_cast<int>(length * 3.0f));
    // Half the stamp's reach: width 1 gives r = 0, a single pixel, while 2 gives r = 1, a 3 by 3
    // square.
    const int r = std::max(0, static_cast<int>(width / 2.0f));
    for (int s = 0; s <= steps; ++s) {
      const glm::vec2 p = a + (b - a) * (static_cast<float>(s) / static_cast<float>(steps));
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
          Blend(static_cast<int>(std::lround(p.x)) + dx, static_cast<int>(std::lround(p.y)) + dy, colour);
    }
  }

  // Even-odd scanline fill of a polygon given in pixels.
  void Fill(const std::vector<glm::vec2>& polygon, Rgb colour, float alpha) {
    if (polygon.size() < 3) return;
    float top = polygon[0].y, bottom = polygon[0].y;
    for (auto p : polygon) {
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
    std::vector<float> xs;
    const int y0 = std::max(0, static_cast<int>(std::floor(top))), y1 = std::min(m_Height - 1, static_cast<int>(std::ceil(bottom)));
    for (int y = y0; y <= y1; ++y) {
      const float cy = static_cast<float>(y) + 0.5f;
      xs.clear();
      for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const glm::vec2 a = polygon[i], b = polygon[j];
        // The edge counts only when its ends lie on different sides of the row's centre. A corner
        // shared by two edges is therefore not counted twice on the way through, and a level edge
        // is skipped, which keeps b.y - a.y from being zero.
        if ((a.y > cy) != (b.y > cy)) xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y));
      }
      std::sort(xs.begin(), xs.end());
      // Sorted crossings pair up as entry and exit, so a concave shape gives several spans in one
      // row and the gaps between them stay unpainted.
      for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
        const int x0 = std::max(0, static_cast<int>(std::lround(xs[k])));
        const int x1 = std::min(m_Width - 1, static_cast<int>(std::lround(xs[k + 1])));
        for (int x = x0; x <= x1; ++x) Blend(x, y, colour, alpha);
      }
    }
  }

  bool Save(const std::filesystem::path& file) const {
    return stbi_write_png(file.string().c_str(), m_Width, m_Height, 3, m_Pixels.data(), m_Width * 3) != 0;
  }

 private:
  int m_Width, m_Height;
  std::vector<std::uint8_t> m_Pixels;
};

// Track metres to picture pixels: fitted with a margin, z up.
struct View {
  // The track's lowest x and y, which land one margin in from the left and bottom edges.
  glm::vec2 min{0.0f};
  float scale = 1.0f;
  float margin = 20.0f;
  int height = 0;
  glm::vec2 operator()(glm::vec2 p) const {
    // Picture rows count downwards, so y is subtracted from the height. With height 440, margin
    // 20, scale 2 and min.y 0, a point at y = 10 lands on row 400.
    return {margin + (p.x - min.x) * scale, static_cast<float>(height) - margin - (p.y - min.y) * scale};
  }
  std::vector<glm::vec2> operator()(const std::vector<glm::vec2>& points) const {
    std::vector<glm::vec2> out;
    out.reserve(points.size());
    for (auto p : points) out.push_back((*this)(p));
    return out;
  }
};

Rgb GroundColour(const std::string& layer) {
  if (layer == "Road") return {92, 92, 96};
  if (layer == "Grass") return {58, 118, 52};
  if (layer == "Gravel") return {176, 156, 112};
  // Other layer names get this dark tone.
  return {40, 46, 40};
}

void Extend(glm::vec2& lo, glm::vec2& hi, glm::vec2 p) {
  lo = glm::min(lo, p);
  hi = glm::max(hi, p);
}

}  // namespace

std::string DrawTrackPreview(const kit::TrackData& track, const std::filesystem::path& png, int longSide) {
  // The box starts inside out, so the first point sets both corners; if lo.x still exceeds hi.x
  // afterwards, there was no point at all.
  glm::vec2 lo(1e30f), hi(-1e30f);
  for (const auto& b : track.Borders)
    for (auto p : b.Points) Extend(lo, hi, p);
  for (auto p : track.Waypoints) Extend(lo, hi, p);
  if (lo.x > hi.x) return "the track has no walls or waypoints to draw";
  // A side of at least one metre keeps the scale's division away from zero when all points
  // coincide.
  const glm::vec2 size = glm::max(hi - lo, glm::vec2(1.0f));
  View view;
  view.min = lo;
  // The longer side decides the scale: a track of 480 by 240 m with longSide 1000 gets (1000 - 40)
  // / 480 = 2 pixels per metre, a picture of 1000 by 520.
  view.scale = (static_cast<float>(longSide) - 2.0f * view.margin) / std::max(size.x, size.y);
  const int width = static_cast<int>(size.x * view.scale + 2.0f * view.margin);
  view.height = static_cast<int>(size.y * view.scale + 2.0f * view.margin);

  Canvas canvas(width, view.height, GroundColour(track.DefaultGroundLayer));
  for (const auto& area : track.GroundAreas) canvas.Fill(view(area.Polygon), GroundColour(area.Layer), 1.0f);
  for (const auto& zone : track.SpeedLimitZones) canvas.Fill(view(zone.Polygon), {220, 40, 40}, 0.55f);
  for (const auto& object : track.Objects)
    canvas.Fill(view(object.Polygon), object.Trigger ? Rgb{240, 150, 30} : Rgb{250, 110, 20}, object.Trigger ? 0.5f : 1.0f);
  for (const auto& b : track.Borders) {
    const auto points = view(b.Points);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) canvas.Line(points[i], points[i + 1], {240, 240, 240}, 2.0f);
    if (b.Closed && points.size() > 2) canvas.Line(points.back(), points.front(), {240, 240, 240}, 2.0f);
  }
  const kit::WaypointCircuit route(track.Waypoints);
  const auto samples = view(route.Samples());
  // The modulo joins the last sample to the first, closing the lap.
  for (std::size_t i = 0; i < samples.size(); ++i)
    canvas.Line(samples[i], samples[(i + 1) % samples.size()], {240, 210, 40}, 1.0f);
  // The route's direction: a short tick every tenth of the lap.
  for (std::size_t k = 0; k < 10 && !route.Empty(); ++k) {
    const auto point = route.GetRoutePoint(route.Length() * static_cast<float>(k) / 10.0f);
    const glm::vec2 at(point.position.x, point.position.z), dir(point.direction.x, point.direction.z);
    const glm::vec2 side(dir.y, -dir.x);
    // Two strokes run from the route point 6 m back and 3 m to either side, forming an arrowhead
    // that points along the route.
    canvas.Line(view(at), view(at - dir * 6.0f - side * 3.0f), {240, 210, 40}, 2.0f);
    canvas.Line(view(at), view(at - dir * 6.0f + side * 3.0f), {240, 210, 40}, 2.0f);
  }
  for (std::size_t i = 0; i < track.StartPositions.size(); ++i) {
    const auto& s = track.StartPositions[i];
    // Degrees to radians. Heading 0 faces up the picture and 90 faces right, because sine feeds x
    // and cosine feeds y.
    const float yaw = s.Heading * 0.017453292f;
    const glm::vec2 dir(std::sin(yaw), std::cos(yaw)), side(dir.y, -dir.x);
    const glm::vec2 f = dir * (track.StartSlot.Length / 2), r = side * (track.StartSlot.Width / 2);
    // The corners go round the rectangle in order; swapping two would cross the outline and leave
    // part of the slot unfilled. The first slot is painted lighter.
    canvas.Fill(view(std::vector<glm::vec2>{s.Position + f + r, s.Position + f - r, s.Position - f - r, s.Position - f + r}),
                i == 0 ? Rgb{120, 190, 255} : Rgb{40, 110, 230}, 1.0f);
  }
  // The finish line in black and white squares of a metre.
  const glm::vec2 a = track.FinishLine.From, b = track.FinishLine.To;
  // The length is cut to whole squares, which then stretch to fit: a line of 8.6 m gets 8 squares
  // of 1.075 m.
  const int squares = std::max(1, static_cast<int>(glm::length(b - a)));
  for (int k = 0; k < squares; ++k) {
    const glm::vec2 p = a + (b - a) * (static_cast<float>(k) / static_cast<float>(squares));
    const glm::vec2 q = a + (b - a) * (static_cast<float>(k + 1) / static_cast<float>(squares));
    canvas.Line(view(p), view(q), k % 2 ? Rgb{10, 10, 10} : Rgb{250, 250, 250}, 3.0f);
  }
  if (!canvas.Save(png)) return png.string() + ": cannot be written";
  return {};
}

}  // namespace app
