#pragma once
// engine::Text: a text label.
//
// Contract:
// - text is plain UTF-8, drawn as it stands: never markup (a "<b>" shows as those three
//   characters), so text from players or the network cannot change how a label looks.
//   '\n' breaks lines.
// - fontSize is the line height in canvas units; alignment places the text inside its
//   object's RectTransform rectangle; with wrap, lines break at the rectangle's width,
//   else they run past it. bold asks for a heavier face where the font has one.

#include <string>

#include "platform/engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

class Text : public Graphic {
 public:
  Text() { color = Color::Black(); }
  explicit Text(std::string initial) : Text() { text = std::move(initial); }

  std::string text;
  float fontSize = 28.0f;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;
  bool bold = false;
};

}  // namespace engine
