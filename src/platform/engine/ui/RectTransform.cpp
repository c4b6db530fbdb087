/*
 * Computes rectangles on demand, with nothing cached. Layout() recurses up to the topmost
 * rectangle, which is laid out against the canvas size, and hands back an unscaled rectangle plus
 * a Frame, the offset and scale that map it to canvas units; rect() combines the two and
 * screenRect() applies the canvas scale.
 */
#include "platform/engine/ui/RectTransform.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Canvas.h"

namespace engine {

void RectTransform::Place(glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  anchorMin = anchorMax = pivot = anchor;
  anchoredPosition = position;
  sizeDelta = size;
}

void RectTransform::Stretch(float left, float top, float right, float bottom) {
  anchorMin = {0.0f, 0.0f};
  anchorMax = {1.0f, 1.0f};
  pivot = {0.5f, 0.5f};
  sizeDelta = {-(left + right), -(top + bottom)};
  // Left 10 and right 30 in a 200-wide parent give width 160 and shift -10, so it spans 10 to 170.
  anchoredPosition = {(left - right) * 0.5f, (top - bottom) * 0.5f};
}

RectTransform* RectTransform::parentRect() const {
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (auto* r = t->gameObject().GetComponent<RectTransform>()) return r;
  return nullptr;
}

Canvas* RectTransform::canvas() const { return GetComponentInParent<Canvas>(); }

void RectTransform::Layout(Rect& local, Frame& own) const {
  Rect parent;
  Frame parentFrame;
  if (const RectTransform* p = parentRect()) {
    Rect parentLocal;
    p->Layout(parentLocal, parentFrame);
    parent = parentLocal;
  } else {
    const Canvas* c = canvas();
    parent = Rect{{0.0f, 0.0f}, c ? c->size() : glm::vec2(0.0f)};
  }
  const glm::vec2 aMin = parent.min + anchorMin * parent.size;
  const glm::vec2 aMax = parent.min + anchorMax * parent.size;
  glm::vec2 size = (aMax - aMin) + sizeDelta;
  // Insets larger than the parent would give a negative size; it stops at zero.
  size = glm::max(size, glm::vec2(0.0f));
  const glm::vec2 pivotPoint = aMin + (aMax - aMin) * pivot + anchoredPosition;
  local = Rect{pivotPoint - pivot * size, size};
  // Scale about the pivot, then the parent's own frame.
  const glm::vec3& s3 = transform().localScale();
  const glm::vec2 s{s3.x, s3.y};
  // Keeps the pivot in place: under an unscaled parent, pivot 100 at scale 2 gives origin -100,
  // and 100 * 2 - 100 is 100 again.
  own.origin = parentFrame.origin + pivotPoint * (glm::vec2(1.0f) - s) * parentFrame.scale;
  own.scale = s * parentFrame.scale;
}

Rect RectTransform::rect() const {
  Rect local;
  Frame own;
  Layout(local, own);
  Rect out{own.origin + local.min * own.scale, local.size * own.scale};
  // A negative scale mirrors; keep the rectangle's size positive.
  for (int i = 0; i < 2; ++i) {
    // A start of 50 with size -20 becomes 30 with size 20.
    if (out.size[i] < 0.0f) {
      out.min[i] += out.size[i];
      out.size[i] = -out.size[i];
    }
  }
  return out;
}

Rect RectTransform::screenRect() const {
  const Rect r = rect();
  const Canvas* c = canvas();
  const float k = c ? c->scaleFactor() : 1.0f;
  return Rect{r.min * k, r.size * k};
}

}  // namespace engine
