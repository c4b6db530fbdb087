#pragma once
// window::Overlay: the 2D layer the front end draws over the scene each frame: text labels
// and panels placed in fractions of the screen, and progress bars. The caller builds it from
// whatever it shows (the loading screen, the countdown, a readout, a result table); the front
// end only draws it.
//
// Placement: `anchor` is the point on the screen (0..1 across from the left, 0..1 down from
// the top) where the item's own `pivot` point (0..1 of its size) sits. Sizes are in pixels
// of a 720-pixel-high screen and scale with the window's height.

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace window {

struct OverlayText {
  std::string text;  // plain text, may hold several lines
  glm::vec2 anchor{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  float size = 24.0f;
  glm::vec4 color{1.0f};
  // A backdrop behind the text (transparent: none), with this many pixels around it.
  glm::vec4 backdrop{0.0f};
  float padding = 10.0f;
};

struct OverlayBar {
  glm::vec2 anchor{0.5f, 0.5f};
  glm::vec2 size{400.0f, 14.0f};  // centred on the anchor
  float value = 0.0f;             // 0..1
  glm::vec4 color{1.0f};
  glm::vec4 background{0.0f, 0.0f, 0.0f, 0.6f};
};

struct Overlay {
  // A colour over the whole scene first (a loading screen's backdrop); transparent: none.
  glm::vec4 fill{0.0f};
  std::vector<OverlayText> texts;
  std::vector<OverlayBar> bars;
};

}  // namespace window
