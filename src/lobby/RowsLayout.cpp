/*
 * Recomputes every row's place from scratch each frame, after the updates, so rows shown, hidden
 * or added need no notice to the layout.
 */
#include "lobby/RowsLayout.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/ui/RectTransform.h"

namespace lobby {

void RowsLayout::LateUpdate() { Arrange(); }

void RowsLayout::Arrange() {
  float y = 0.0f;
  for (engine::Transform* child : transform().children()) {
    if (!child->gameObject().activeSelf()) continue;
    engine::RectTransform* rect = child->gameObject().GetComponent<engine::RectTransform>();
    if (!rect) continue;
    rect->anchorMin = {0.0f, 0.0f};
    rect->anchorMax = {1.0f, 0.0f};
    rect->pivot = {0.5f, 0.0f};
    rect->anchoredPosition = {0.0f, y};
    rect->sizeDelta = {0.0f, RowHeight};
    // Only placed rows advance y: with the defaults they sit at 0, 88 and 176.
    y += RowHeight + Spacing;
  }
}

}  // namespace lobby
