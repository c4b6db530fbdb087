#pragma once
// BestResultsUI: the results window: an animated window with nothing of its own (its contents
// are the scene's); Open is the base's.

#include "ui/WindowWithShowHideAnimators.h"

namespace ui {

class BestResultsUI final : public WindowWithShowHideAnimators {};

}  // namespace ui
