/*
 * Keeps the names of the 32 layers and turns names into layer numbers and bit masks. The static
 * LayerMask helpers hold nothing themselves; they ask the LayerNames of the current World, so
 * their answers depend on the context.
 */
#include "platform/engine/LayerMask.h"

#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace engine {

LayerNames::LayerNames() {
  m_Names[0] = "Default";
  m_Names[1] = "TransparentFX";
  m_Names[2] = "Ignore Raycast";
  m_Names[4] = "Water";
  m_Names[5] = "UI";
}

void LayerNames::SetName(int layer, std::string name) {
  if (layer < 0 || layer >= kLayerCount) {
    Log::Error("Layer {0} is out of range 0..31; its name '{1}' was not set", layer, name);
    return;
  }
  m_Names[static_cast<std::size_t>(layer)] = std::move(name);
}

const std::string& LayerNames::Name(int layer) const {
  // A static string, so the returned reference outlives the call.
  static const std::string kNone;
  if (layer < 0 || layer >= kLayerCount) return kNone;
  return m_Names[static_cast<std::size_t>(layer)];
}

int LayerNames::Find(std::string_view name) const {
  // Unnamed layers hold empty strings, so without this an empty name would match the first of
  // them, by default layer 3.
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i)
    if (m_Names[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}

LayerMask LayerNames::Mask(std::initializer_list<std::string_view> names) const {
  LayerMask mask;
  // An unknown name gives Of(-1), the empty mask, and adds no bit; {"Default", "UI"} gives 1 | 32
  // = 33.
  for (std::string_view n : names) mask = mask | LayerMask::Of(Find(n));
  return mask;
}

int LayerMask::NameToLayer(std::string_view name) { return World::Current().layers().Find(name); }
std::string LayerMask::LayerToName(int layer) { return World::Current().layers().Name(layer); }
LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  return World::Current().layers().Mask(names);
}

}  // namespace engine
