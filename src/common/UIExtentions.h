#pragma once
// SetAlpha: keeps a graphic's red, green and blue and gives it a new alpha.

#include "platform/engine/ui/Graphic.h"

namespace UIExtentions {

inline void SetAlpha(engine::Graphic& graphic, float alpha) { graphic.color = graphic.color.WithAlpha(alpha); }

}  // namespace UIExtentions
