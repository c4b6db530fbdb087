/*
 * Works out a canvas's scale and the order its graphics are drawn in, and finds the graphics under
 * a screen point. Drawing order is a depth-first walk from each outermost canvas, lowest
 * sortingOrder first; Raycast goes through the same lists backwards, so the frontmost hit comes
 * first.
 */
#include "platform/engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/World.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

namespace engine {
namespace {

// Depth-first, parents first; a nested canvas's objects are walked like any others.
void Collect(const GameObject& object, std::vector<Graphic*>& out) {
  // An inactive object ends the walk here, so its whole subtree is left out.
  if (!object.activeInHierarchy()) return;
  for (Graphic* g : object.GetComponents<Graphic>())
    if (g->isActiveAndEnabled()) out.push_back(g);
  for (const Transform* child : object.transform().children()) Collect(child->gameObject(), out);
}

}  // namespace

float Canvas::scaleFactor() const {
  if (constantScale > 0.0f) return constantScale;
  const ApplicationState& app = world().application();
  const float w = static_cast<float>(app.screenWidth), h = static_cast<float>(app.screenHeight);
  // Written as a negated test so that NaN also gives 1; this keeps zero out of the logarithms and
  // out of the division in size().
  if (!(w > 0.0f && h > 0.0f && referenceResolution.x > 0.0f && referenceResolution.y > 0.0f)) return 1.0f;
  const float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  const float logW = std::log2(w / referenceResolution.x);
  const float logH = std::log2(h / referenceResolution.y);
  // Blending logarithms weighs doubling and halving equally: width ratio 2 and height ratio 0.5 at
  // a match of 0.5 give 1, not 1.25.
  return std::exp2(logW + (logH - logW) * t);
}

glm::vec2 Canvas::size() const {
  const ApplicationState& app = world().application();
  return glm::vec2(static_cast<float>(app.screenWidth), static_cast<float>(app.screenHeight)) / scaleFactor();
}

bool Canvas::isNested() const {
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (t->gameObject().GetComponent<Canvas>()) return true;
  return false;
}

std::vector<Graphic*> Canvas::DrawOrder() const {
  std::vector<Graphic*> out;
  Collect(gameObject(), out);
  return out;
}

std::vector<Canvas*> Canvas::InDrawOrder(const World& world) {
  std::vector<Canvas*> out = world.Each<Canvas>();
  // The outer canvas's walk already reaches a nested canvas's graphics, so listing it too would
  // give them twice.
  std::erase_if(out, [](const Canvas* c) { return c->isNested(); });
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

std::vector<Graphic*> Canvas::Raycast(const World& world, glm::vec2 screenPoint) {
  std::vector<Graphic*> hits;
  const std::vector<Canvas*> canvases = InDrawOrder(world);
  for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
    const std::vector<Graphic*> graphics = (*c)->DrawOrder();
    for (auto g = graphics.rbegin(); g != graphics.rend(); ++g) {
      if (!(*g)->raycastTarget) continue;
      const RectTransform* r = (*g)->rectTransform();
      if (!r || !r->screenRect().Contains(screenPoint)) continue;
      if (!CanvasGroup::BlocksRaycastsAt((*g)->gameObject())) continue;
      hits.push_back(*g);
    }
  }
  return hits;
}

}  // namespace engine
