#pragma once
// engine::Rect: an axis-aligned rectangle of the canvas (or of the screen), by its top-left
// corner and its size. y grows downwards, as on the screen.

#include <glm/vec2.hpp>

namespace engine {

struct Rect {
  glm::vec2 min{0.0f};   // top-left corner
  glm::vec2 size{0.0f};  // width, height (never negative once laid out)

  glm::vec2 max() const { return min + size; }
  glm::vec2 center() const { return min + size * 0.5f; }
  // Edges count as inside on the top-left side only, so two rectangles that touch never both
  // hold a point.
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y; }

  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine
