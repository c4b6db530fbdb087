#pragma once
// A colour of four floats r, g, b, a in 0..1, as settings and widgets hold them.

struct Color {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 0;

  friend bool operator==(const Color&, const Color&) = default;
};
