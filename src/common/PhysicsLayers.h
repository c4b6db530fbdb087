#pragma once
// The physics layers the game uses, by number and name. Content names layers (in masks) by
// these names; the kit puts cars, borders and ground on them.

#include "platform/engine/LayerMask.h"

#include <optional>
#include <string>
#include <string_view>

namespace PhysicsLayers {

constexpr int Default = 0;
constexpr int Car = 8;
constexpr int Border = 9;
constexpr int Road = 10;
constexpr int Grass = 11;   // braking ground beside the road
constexpr int Gravel = 12;  // braking ground in run-off areas
constexpr int ResetDrift = 13;
constexpr int Trigger = 14;

struct Named {
  std::string_view name;
  int layer;
};

inline constexpr Named All[] = {
    {"Default", Default}, {"Car", Car},   {"Border", Border},         {"Road", Road},
    {"Grass", Grass},     {"Gravel", Gravel}, {"ResetDrift", ResetDrift}, {"Trigger", Trigger},
};

// The layer of a name; none for a name the game does not use.
constexpr std::optional<int> FromName(std::string_view name) {
  for (const Named& n : All)
    if (n.name == name) return n.layer;
  return std::nullopt;
}

constexpr std::string_view NameOf(int layer) {
  for (const Named& n : All)
    if (n.layer == layer) return n.name;
  return {};
}

// Gives the engine's layers the game's names (the scene builders do this for their World).
inline void NameLayers(engine::LayerNames& names) {
  for (const Named& n : All) names.SetName(n.layer, std::string(n.name));
}

}  // namespace PhysicsLayers
