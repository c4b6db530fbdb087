#pragma once
// engine::CanvasGroup: a fade and a switch for a whole UI subtree (a window, a panel).
//
// Contract:
// - alpha multiplies the drawn alpha of every graphic on this object and below it (groups
//   nest by multiplying). Graphic::drawColor() applies it.
// - interactable false makes every control below it non-interactable (Selectable::
//   IsInteractable reads it); blocksRaycasts false lets pointer hits pass through the subtree.

#include "platform/engine/Component.h"

namespace engine {

class CanvasGroup final : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;

  // The product of the alphas of the enabled groups on `object` and above it.
  static float AlphaAt(const GameObject& object);
  // False when an enabled group on `object` or above it says so.
  static bool InteractableAt(const GameObject& object);
  static bool BlocksRaycastsAt(const GameObject& object);
};

}  // namespace engine
