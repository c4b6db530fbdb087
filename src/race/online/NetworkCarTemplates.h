#pragma once
// The templates networked cars are made from: one per multiplayer car preset, registered with
// the networking binding under the preset's template name, so that a car any player of the room
// creates appears here as a drivable car of the race.
//
// Contract:
// - RegisterNetworkCarTemplates (once per game context, after net::EngineBinding::Install)
//   makes, for every preset of the multiplayer settings, an inactive object kept across scene
//   loads with the car (the preset's tuning and body), its positioning, a NetworkView and a
//   MultiplayerCarController, and registers it. Answers how many it registered.
// - Each car made from one links its positioning, takes the race's laps, is reset onto the
//   route by its positioning, and wears its colour: the player's chosen one on the own car, the
//   owner's "cci" (an index into the preset's colours; out of range: none) on a copy.

#include <cstddef>

namespace engine {
class World;
}

namespace race {

std::size_t RegisterNetworkCarTemplates(engine::World& world);

}  // namespace race
