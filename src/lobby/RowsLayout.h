#pragma once
// RowsLayout: stacks the active children of its object from the top down, one row under the
// other in the order they were made (the room list's and the room screen's rows, which are
// never sorted). Hidden rows (the template, rooms gone from the lobby) take no place.

#include "platform/engine/Component.h"

namespace lobby {

class RowsLayout : public engine::Component {
 public:
  float RowHeight = 80.0f;
  float Spacing = 8.0f;

  void LateUpdate() override;
  // Places the rows now (the layout otherwise follows once a frame).
  void Arrange();
};

}  // namespace lobby
