#pragma once
// What a track looks like, built by code from its track file: the ground and its areas, kerbs
// on the road's edges through the corners, the walls, the solid obstacles and the finish line.
//
// Contract:
// - BuildTrackMeshes turns TrackData into a list of parts, each a mesh in world space (the
//   track's objects sit at the origin) with the colour it is painted in. Parts are flat on the
//   ground (y = 0) or stand on it: ground areas are stacked a few centimetres apart in the
//   file's order (later areas on top; an area wholly on top of another is cut out of it, so
//   the road is the band around its infield), kerbs and the finish line just above them, walls 1 m
//   high and tyre stacks 1.2 m.
// - Colours follow the ground layer's name ("Road" asphalt, "Grass" green, "Gravel" sand,
//   anything else grey); kerbs alternate red and white every 3 m along corners tighter than a
//   radius of 120 m; the finish line is a black-and-white chequer.
// - AddTrackRenderers hangs one child per part, each with a MeshRenderer, under `parent`
//   ("Track Visuals"), the topmost parts first; it adds no colliders and changes nothing the
//   race reads. The track's parts throw no shadows (the tyre stacks do). Tracks of the same
//   geometry share their meshes while any scene holds them (several games in one process
//   build a track once).

#include "platform/engine/render/Mesh.h"
#include "platform/kit/TrackData.h"

#include "platform/engine/Color.h"

#include <string>
#include <vector>

namespace engine {
class GameObject;
class World;
}

namespace kit {

struct TrackMeshPart {
  std::string name;
  engine::SharedMesh mesh;
  engine::Color color = engine::Color::White();
  float smoothness = 0.0f;
  bool castShadows = false;
};

std::vector<TrackMeshPart> BuildTrackMeshes(const TrackData& track);

// The paint of a ground layer by its name.
engine::Color GroundColorOf(const std::string& layerName);

engine::GameObject& AddTrackRenderers(engine::World& world, engine::GameObject& parent, const TrackData& track);

}  // namespace kit
