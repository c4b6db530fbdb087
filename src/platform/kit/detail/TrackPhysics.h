#pragma once
// Puts a track's solid and sensing parts into a physics world: wall chains, tagged obstacles,
// and trigger zones (reset-car triggers, speed-limit zones, the finish line). The benchmark and
// the tests race on a bare physics world built by AddTrackToWorld; the track scene builder
// makes the same walls and finish line from the shapes below, so both race on one geometry.

#include "platform/kit/TrackData.h"
#include "platform/physics/PhysicsWorld.h"

#include <string>
#include <vector>

namespace kit::detail {

// A border as a wall chain: the loops around the track (outer and inner) are one-sided,
// ordered to collide on the track's side only (half the edges to collide); other borders are
// solid from both sides.
physics::ChainShape WallChainOf(const TrackBorder& border);

// The finish line as a thin strip across the road; empty when the line is too short for one.
std::vector<glm::vec2> FinishLineStrip(const TrackFinishLine& line);

// The layers the parts go on (engine layer numbers).
struct TrackLayers {
  int Wall = 0;
  int Obstacle = 0;
  int Trigger = 0;
};

// What each collider is, handed back as the contact record's collider tag.
struct TrackPart {
  enum class Kind { Wall, Obstacle, ResetTrigger, SpeedLimitZone, FinishLine, OtherTrigger };
  Kind kind = Kind::Wall;
  std::string name;
  std::string tag;
  int index = -1;  // into the track's list of that kind
};

struct TrackBodies {
  physics::Body walls;                       // every border and obstacle
  std::vector<physics::Body> triggers;       // one per trigger zone
  std::vector<std::unique_ptr<TrackPart>> parts;  // owned tags of the colliders above
};

// Tags of tagged objects that make reset-car triggers (the rest of the triggers are other).
TrackBodies AddTrackToWorld(physics::PhysicsWorld& world, const TrackData& track, const TrackLayers& layers,
                            const std::string& resetCarTriggerTag);

}  // namespace kit::detail
