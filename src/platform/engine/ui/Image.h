#pragma once
// engine::Image: a rectangle filled with a colour, or with a sprite tinted by that colour.
//
// Contract:
// - sprite is the path of an image file under the content folder ("sprites/Back.png"); empty
//   means a plain rectangle of the colour. A front end that cannot load the sprite draws the
//   plain rectangle and logs the path once.
// - fillAmount (0..1) draws only that fraction of the rectangle, from the left (progress
//   bars); 1 draws all of it.
// - The image fills its object's RectTransform rectangle.

#include <string>

#include "platform/engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
 public:
  std::string sprite;
  float fillAmount = 1.0f;
};

}  // namespace engine
