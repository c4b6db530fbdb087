#pragma once
// One paint option of a car: a colour and its gloss.

#include "common/Color.h"

namespace GameBalance {

class CarColorPreset {
 public:
  CarColorPreset() = default;
  CarColorPreset(::Color color, float smoothness) : m_Color(color), m_Smoothness(smoothness) {}

  const ::Color& Color() const { return m_Color; }
  float Smoothness() const { return m_Smoothness; }  // 0..1

  friend bool operator==(const CarColorPreset&, const CarColorPreset&) = default;

 private:
  ::Color m_Color;
  float m_Smoothness = 0;
};

}  // namespace GameBalance
