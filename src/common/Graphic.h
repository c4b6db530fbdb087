#pragma once
// The smallest headless user-interface graphic: something drawn with a colour (an image, a
// text label). Headless it only holds the colour that a front end would draw with.

#include "common/Color.h"

struct Graphic {
  virtual ~Graphic() = default;
  Color color{1, 1, 1, 1};
};
