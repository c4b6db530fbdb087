#pragma once
// engine::Material: how a renderer's surface looks, as named properties that the game sets per
// object ("_Color", "_Smoothness"), the way shaders name their inputs.
//
// Contract:
// - Each MeshRenderer holds its own Material by value, so painting one car never repaints
//   another that shares its mesh. Copying a renderer (Instantiate) copies its material.
// - Colours are RGBA in 0..1; floats are plain numbers. Reading a property that was never set
//   gives the default (white for colours, 0 for floats) and HasX tells whether it was set.
// - A front end reads kColor as the surface colour (its alpha as opacity) and kSmoothness
//   (0 matte .. 1 glossy) for the highlight.

#include "platform/engine/Color.h"

#include <map>
#include <string>

namespace engine {

class Material {
 public:
  static constexpr const char* kColor = "_Color";
  static constexpr const char* kSmoothness = "_Smoothness";

  Material() = default;
  explicit Material(std::string name) : m_Name(std::move(name)) {}
  Material(std::string name, const Color& color, float smoothness = 0.0f);

  const std::string& name() const { return m_Name; }
  void SetName(std::string name) { m_Name = std::move(name); }

  void SetColor(const std::string& property, const Color& value) { m_Colors[property] = value; }
  Color GetColor(const std::string& property) const;
  bool HasColor(const std::string& property) const { return m_Colors.count(property) != 0; }
  void SetFloat(const std::string& property, float value) { m_Floats[property] = value; }
  float GetFloat(const std::string& property) const;
  bool HasFloat(const std::string& property) const { return m_Floats.count(property) != 0; }

  // The main colour and gloss, as a front end reads them.
  Color color() const { return GetColor(kColor); }
  void SetColor(const Color& value) { SetColor(kColor, value); }
  float smoothness() const { return GetFloat(kSmoothness); }

 private:
  std::string m_Name;
  std::map<std::string, Color, std::less<>> m_Colors;
  std::map<std::string, float, std::less<>> m_Floats;
};

}  // namespace engine
