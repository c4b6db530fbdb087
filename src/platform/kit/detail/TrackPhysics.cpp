/*
 * Turns track data into static physics bodies. Borders and solid objects become shapes on one
 * shared wall body, while each trigger area gets a body of its own. Every shape carries a pointer
 * to a TrackPart saying what it is and where it came from, and the returned TrackBodies owns those
 * parts, so it has to be kept for as long as the pointers are used.
 */
#include "platform/kit/detail/TrackPhysics.h"

#include "platform/kit/detail/PlanarGeometry.h"

#include <glm/geometric.hpp>

namespace kit::detail {
namespace {

TrackPart* Part(TrackBodies& out, TrackPart::Kind kind, std::string name, std::string tag, int index) {
  // Each part is allocated on its own, so the pointer given to a shape stays valid when the vector
  // grows.
  out.parts.push_back(std::make_unique<TrackPart>(TrackPart{kind, std::move(name), std::move(tag), index}));
  return out.parts.back().get();
}

void AddTrigger(physics::PhysicsWorld& world, TrackBodies& out, const std::vector<glm::vec2>& polygon, int layer,
                TrackPart* part) {
  physics::Body body = world.CreateBody({.type = physics::BodyType::Static});
  world.AddPolygon(body, {polygon}, {.layer = layer, .isTrigger = true, .user = part});
  out.triggers.push_back(body);
}

}  // namespace

physics::ChainShape WallChainOf(const TrackBorder& border) {
  physics::ChainShape chain{border.Points, border.Closed, false};
  // Only a closed outer or island border has a known drivable side. Open borders and those with
  // the role Other keep their point order and collide from both sides.
  if (border.Closed && border.Role != BorderRole::Other) {
    chain.points = WallFacingTrack(border.Points, border.Role == BorderRole::Outer);
    chain.oneSided = true;
  }
  return chain;
}

std::vector<glm::vec2> FinishLineStrip(const TrackFinishLine& line) {
  const glm::vec2 a = line.From, b = line.To;
  // A line of 0.1 m or less has no dependable direction to normalise, so it yields no strip; the
  // negated test rejects NaN lengths too.
  if (!(glm::length(b - a) > 0.1f)) return {};
  // A line from (0,0) to (10,0) gives the offset (0,0.25), so the strip reaches from -0.25 to 0.25
  // across it.
  const glm::vec2 along = glm::normalize(glm::vec2(-(b - a).y, (b - a).x)) * 0.25f;  // half its width
  return {a - along, b - along, b + along, a + along};
}

TrackBodies AddTrackToWorld(physics::PhysicsWorld& world, const TrackData& track, const TrackLayers& layers,
                            const std::string& resetCarTriggerTag) {
  TrackBodies out;
  out.walls = world.CreateBody({.type = physics::BodyType::Static});
  for (std::size_t i = 0; i < track.Borders.size(); ++i) {
    const TrackBorder& b = track.Borders[i];
    // The index stored in a part counts within its own source list, here Borders, later Objects or
    // SpeedLimitZones, so it must be read together with the kind.
    world.AddChain(out.walls, WallChainOf(b),
                   {.layer = layers.Wall, .friction = 0.4f, .restitution = 0.1f,
                    .user = Part(out, TrackPart::Kind::Wall, b.Name, "", static_cast<int>(i))});
  }
  for (std::size_t i = 0; i < track.Objects.size(); ++i) {
    const TrackTaggedObject& o = track.Objects[i];
    if (o.Trigger) {
      // The tag decides only between the two trigger kinds; a solid object with the same tag still
      // becomes an obstacle.
      const auto kind = o.Tag == resetCarTriggerTag ? TrackPart::Kind::ResetTrigger : TrackPart::Kind::OtherTrigger;
      AddTrigger(world, out, o.Polygon, layers.Trigger, Part(out, kind, o.Name, o.Tag, static_cast<int>(i)));
    } else {
      world.AddPolygon(out.walls, {o.Polygon},
                       {.layer = layers.Obstacle, .friction = 0.5f, .restitution = 0.2f,
                        .user = Part(out, TrackPart::Kind::Obstacle, o.Name, o.Tag, static_cast<int>(i))});
    }
  }
  for (std::size_t i = 0; i < track.SpeedLimitZones.size(); ++i) {
    const TrackSpeedLimitZone& z = track.SpeedLimitZones[i];
    AddTrigger(world, out, z.Polygon, layers.Trigger,
               Part(out, TrackPart::Kind::SpeedLimitZone, z.Name, "", static_cast<int>(i)));
  }
  // A finish line too short for a strip adds no trigger at all.
  if (std::vector<glm::vec2> strip = FinishLineStrip(track.FinishLine); !strip.empty())
    AddTrigger(world, out, strip, layers.Trigger, Part(out, TrackPart::Kind::FinishLine, "finish line", "", 0));
  return out;
}

}  // namespace kit::detail
