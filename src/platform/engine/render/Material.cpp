/*
 * Keeps the main colour and gloss in the same maps as other properties; reads use find, so asking
 * for an unset name yields the default without adding it.
 */
#include "platform/engine/render/Material.h"

namespace engine {

Material::Material(std::string name, const Color& color, float smoothness) : m_Name(std::move(name)) {
  SetColor(kColor, color);
  SetFloat(kSmoothness, smoothness);
}

Color Material::GetColor(const std::string& property) const {
  const auto it = m_Colors.find(property);
  return it == m_Colors.end() ? Color::White() : it->second;
}

float Material::GetFloat(const std::string& property) const {
  const auto it = m_Floats.find(property);
  return it == m_Floats.end() ? 0.0f : it->second;
}

}  // namespace engine
