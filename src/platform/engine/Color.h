#pragma once
// engine::Color: a colour of four floats r, g, b, a in 0..1, as settings, materials and widgets
// hold them. Alpha 0 is fully transparent, 1 opaque. The default is transparent black.

namespace engine {

struct Color {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 0;

  // Each channel multiplied by the other's (how a tint applies to a base colour).
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }

  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace engine
