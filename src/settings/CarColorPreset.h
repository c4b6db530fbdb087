#pragma once
// One paint option of a car: a colour and its gloss.

#include "platform/engine/Color.h"

namespace GameBalance {

class CarColorPreset {
 public:
  CarColorPreset() = default;
  CarColorPreset(engine::Color color, float smoothness) : m_Color(color), m_Smoothness(smoothness) {}

  const engine::Color& Color() const { return m_Color; }
  float Smoothness() const { return m_Smoothness; }  // 0..1

  friend bool operator==(const CarColorPreset&, const CarColorPreset&) = default;

 private:
  engine::Color m_Color;
  float m_Smoothness = 0;
};

}  // namespace GameBalance
