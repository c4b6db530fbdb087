#pragma once
// SetAlpha: keeps a graphic's red, green and blue and gives it a new alpha.

#include "common/Graphic.h"

namespace UIExtentions {

inline void SetAlpha(Graphic& graphic, float alpha) {
  Color c = graphic.color;
  c.a = alpha;
  graphic.color = c;
}

}  // namespace UIExtentions
