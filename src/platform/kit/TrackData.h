#pragma once
// The geometry of one track, as read from content/tracks/<SceneName>.json.
//
// The track is flat: every point is (x, z) on the ground plane, in metres. Headings are yaw
// angles in degrees about the up axis, 0 facing +z and 90 facing +x.
//
// What the parts mean:
// - Borders are static wall chains. The one with role "outer" encloses the drivable area; each
//   "inner" loop is an island the cars drive around; "other" chains are walls anywhere else.
// - Waypoints are the route the positioning and the computer drivers follow, in driving order;
//   the route is closed (the last waypoint leads back to the first).
// - Start positions are the grid slots in race order (pole first), behind the finish line.
// - The finish line is a segment across the road; the route's distance 0 is where it crosses it.
// - Speed-limit zones, tagged objects (reset-car triggers, drift-reset obstacles) and ground
//   areas are optional.

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace kit {

enum class BorderRole { Outer, Inner, Other };

struct TrackBorder {
  std::string Name;
  BorderRole Role = BorderRole::Other;
  bool Closed = true;
  std::vector<glm::vec2> Points;
};

struct TrackStartPosition {
  glm::vec2 Position{0.0f};
  float Heading = 0.0f;  // degrees
};

struct TrackFinishLine {
  glm::vec2 From{0.0f};
  glm::vec2 To{0.0f};
};

// A zone where computer drivers hold a speed limit (km/h), braking if Brake is set.
struct TrackSpeedLimitZone {
  std::string Name;
  std::vector<glm::vec2> Polygon;  // convex
  float Limit = 60.0f;
  bool Brake = false;
};

// A scene object found by its tag: a trigger zone (Trigger true, e.g. "ResetCarTrigger") or a
// solid obstacle (e.g. "ResetDriftCollision").
struct TrackTaggedObject {
  std::string Name;
  std::string Tag;
  bool Trigger = false;
  std::vector<glm::vec2> Polygon;  // convex
};

// A ground area on one physics layer, named as in the layer settings ("Road", "Grass"). Later
// areas lie on top of earlier ones; ground outside every area is on the default layer.
struct TrackGroundArea {
  std::string Name;
  std::string Layer;
  std::vector<glm::vec2> Polygon;
};

// Size of the footprint a start slot must keep clear.
struct TrackStartSlot {
  float Length = 5.0f;
  float Width = 2.4f;
};

struct TrackData {
  std::string SceneName;
  float RouteTolerance = 10.0f;  // metres off the route within which a car counts as on it
  TrackStartSlot StartSlot;
  std::vector<TrackBorder> Borders;
  std::vector<glm::vec2> Waypoints;
  std::vector<TrackStartPosition> StartPositions;
  TrackFinishLine FinishLine;
  std::vector<TrackSpeedLimitZone> SpeedLimitZones;
  std::vector<TrackTaggedObject> Objects;
  std::string DefaultGroundLayer = "Default";
  std::vector<TrackGroundArea> GroundAreas;
};

}  // namespace kit
