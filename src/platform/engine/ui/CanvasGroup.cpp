/*
 * Works out what the canvas groups on and above an object add up to: one upward walk over the tree
 * feeds three results, a product for alpha and a logical and for each switch.
 */
#include "platform/engine/ui/CanvasGroup.h"

#include "platform/engine/GameObject.h"

namespace engine {
namespace {

template <class Fn>
void ForEachGroup(const GameObject& object, Fn&& fn) {
  for (const Transform* t = &object.transform(); t; t = t->parent())
    t->gameObject().ForEachComponent<CanvasGroup>([&](const CanvasGroup& g) {
      if (g.enabled()) fn(g);
    });
}

}  // namespace

float CanvasGroup::AlphaAt(const GameObject& object) {
  float alpha = 1.0f;
  // Two nested groups at 0.5 give 0.25; with no enabled group the result stays 1.
  ForEachGroup(object, [&](const CanvasGroup& g) { alpha *= g.alpha; });
  return alpha;
}

bool CanvasGroup::InteractableAt(const GameObject& object) {
  bool yes = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { yes = yes && g.interactable; });
  return yes;
}

bool CanvasGroup::BlocksRaycastsAt(const GameObject& object) {
  bool yes = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { yes = yes && g.blocksRaycasts; });
  return yes;
}

}  // namespace engine
