#pragma once
// engine::RectTransform: where a UI object sits on its canvas, as anchors, pivot, size and
// position in canvas units.
//
// Contract (y grows downwards; (0,0) is the top-left corner, (1,1) the bottom-right):
// - The parent rectangle is that of the nearest RectTransform above the object; with none (the
//   canvas object itself, or a panel hung straight under it) it is the whole canvas,
//   Canvas::size() canvas units from (0,0).
// - anchorMin and anchorMax are fractions of the parent rectangle. Where they are equal the
//   object has the fixed size sizeDelta; where they differ it stretches with the parent, and
//   sizeDelta is added to the stretched size (negative: margins).
// - pivot is a fraction of the object's own rectangle: the point that anchoredPosition places
//   (an offset from the anchors' point at that same fraction) and that scaling turns about.
// - The object's Transform localScale (x, y) scales it and everything below it about its
//   pivot; show and hide animations use it. Rotation is not part of the canvas.
// - rect() is the laid-out rectangle in canvas units, screenRect() in screen pixels
//   (canvas units times Canvas::scaleFactor()). Both are computed on each call from the
//   current values, so nothing needs refreshing after a change.

#include <glm/vec2.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Rect.h"

namespace engine {

class Canvas;

class RectTransform final : public Component {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0.0f, 0.0f};
  glm::vec2 sizeDelta{100.0f, 100.0f};

  // A fixed-size rectangle anchored at one point of the parent (and pivoting there too):
  // Place({0.5f, 1.0f}, {0, -20}, {300, 80}) sits 20 units above the bottom middle.
  void Place(glm::vec2 anchor, glm::vec2 position, glm::vec2 size);
  // Fills the parent, less the margins (left, top, right, bottom) in canvas units.
  void Stretch(float left = 0.0f, float top = 0.0f, float right = 0.0f, float bottom = 0.0f);

  Rect rect() const;
  Rect screenRect() const;
  // The canvas this object is drawn on (the nearest one above it, itself included), or nullptr.
  Canvas* canvas() const;
  // The nearest RectTransform above this one, or nullptr.
  RectTransform* parentRect() const;

 private:
  // Maps a point of this object's parent space (unscaled layout units) to canvas units:
  // canvas = origin + point * scale.
  struct Frame {
    glm::vec2 origin{0.0f};
    glm::vec2 scale{1.0f};
  };
  // This object's rectangle in its parent's layout units, and the frame of its own space.
  void Layout(Rect& local, Frame& own) const;
};

}  // namespace engine
