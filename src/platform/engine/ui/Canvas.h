#pragma once
// engine::Canvas: the root of a tree of UI objects, drawn over the camera's view.
//
// Contract:
// - A canvas lays out in canvas units, scaled to the screen (Screen::width/height pixels) so
//   that a layout made for referenceResolution fits any screen: scaleFactor() =
//   (screen / reference) blended between width (matchWidthOrHeight 0) and height (1) on a log
//   scale, as designers expect; size() = screen / scaleFactor(). A scale set explicitly with
//   constantScale > 0 is used instead.
// - Drawing: canvases go back to front by sortingOrder, then creation order (InDrawOrder);
//   within a canvas the graphics go depth-first through the active objects below it, a parent
//   before its children, siblings in order (DrawOrder). A canvas inside another canvas is part
//   of the outer one. A front end draws exactly this list; nothing else is on the canvas.
// - Hits: Raycast(screen point) gives the graphics under the point, topmost first: reverse draw
//   order, canvases with higher sortingOrder first, only enabled graphics with raycastTarget,
//   and nothing below a CanvasGroup with blocksRaycasts off.

#include <glm/vec2.hpp>

#include <vector>

#include "platform/engine/Component.h"

namespace engine {

class Graphic;
class World;

class Canvas final : public Component {
 public:
  glm::vec2 referenceResolution{1920.0f, 1080.0f};
  float matchWidthOrHeight = 0.5f;
  float constantScale = 0.0f;
  int sortingOrder = 0;

  float scaleFactor() const;
  glm::vec2 size() const;
  // Screen pixels to canvas units and back.
  glm::vec2 ScreenToCanvas(glm::vec2 pixels) const { return pixels / scaleFactor(); }
  glm::vec2 CanvasToScreen(glm::vec2 units) const { return units * scaleFactor(); }

  // True when this canvas has another canvas above it (and so draws as part of that one).
  bool isNested() const;
  std::vector<Graphic*> DrawOrder() const;

  // The live top-level canvases of a world, back to front.
  static std::vector<Canvas*> InDrawOrder(const World& world);
  // Graphics under a screen point, topmost first.
  static std::vector<Graphic*> Raycast(const World& world, glm::vec2 screenPoint);
};

}  // namespace engine
