/*
 * Picks a car's paint by chance, by stored index or by equality, with an answer for an empty list
 * in each case.
 */
#include "settings/CarPreset.h"

#include "common/ArrayExtensions.h"

namespace GameBalance {

std::optional<CarColorPreset> CarPreset::GetRandomColor() const {
  if (m_AvailibleColors.empty()) return std::nullopt;
  return ArrayExtensions::RandomChoice(m_AvailibleColors);
}

std::optional<CarColorPreset> CarPreset::ColorAt(int index) const {
  if (m_AvailibleColors.empty()) return std::nullopt;
  // With three colours, 3 and -1 both become 0, which exists because the empty list has already
  // returned.
  if (index < 0 || index >= static_cast<int>(m_AvailibleColors.size())) index = 0;
  return m_AvailibleColors[static_cast<std::size_t>(index)];
}

int CarPreset::IndexOfColor(const CarColorPreset& color) const {
  for (std::size_t i = 0; i < m_AvailibleColors.size(); ++i)
    if (m_AvailibleColors[i] == color) return static_cast<int>(i);
  return -1;
}

}  // namespace GameBalance
