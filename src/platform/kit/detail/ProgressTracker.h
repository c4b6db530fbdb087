#pragma once
// The engine-free heart of PositioningCar: turns a car's positions, one per physics step, into
// its progress along the route over all laps.
//
// Progress is metres along the route from the finish line, unwrapped: a car on the grid behind
// the line starts slightly below 0; one lap later it is at Length(). Rules:
// - Following the route (within the track's tolerance of it) the progress is the car's place
//   on the route, found near the previous one, so it moves with the car, backwards too.
// - Off the route (cutting across the infield, through run-off) the progress never moves ahead
//   by more than the distance the car actually drove: rejoining further on is credited only that
//   far, and the rest must be driven. Rejoining behind is taken as it is.
// - A lap is completed the first time the progress reaches a new whole multiple of the length;
//   backing over the line and crossing it again gains nothing.
// - A reset puts the car back on the route at its progress, never ahead of it.

#include "platform/kit/WaypointCircuit.h"

#include <glm/vec2.hpp>

namespace kit::detail {

class ProgressTracker {
 public:
  ProgressTracker() = default;
  ProgressTracker(const WaypointCircuit* circuit, float tolerance);

  // Starts tracking at p (the car's start position). Behind the line (in the last half of the
  // route) counts as below 0.
  void Place(glm::vec2 p);
  // Place, unless the last thing done was placing the car at this very point (a car waiting on
  // the grid): the state would come out the same, at the cost of a search of the whole route.
  void Hold(glm::vec2 p);
  // One physics step at the car's new position.
  void Step(glm::vec2 p);
  // The car was moved to p without driving (a reset): the progress is kept.
  void Teleported(glm::vec2 p);

  float Progress() const { return m_Progress; }
  float BestProgress() const { return m_Best; }
  int CompletedLaps() const { return m_Laps; }
  bool OnRoute() const { return m_OnRoute; }
  bool Placed() const { return m_Placed; }
  const WaypointCircuit* Circuit() const { return m_Circuit; }

  // Where a reset puts the car: the route at its progress.
  WaypointCircuit::RoutePoint ResetPoint() const;

 private:
  void CountLaps();

  const WaypointCircuit* m_Circuit = nullptr;
  float m_Tolerance = 10.0f;
  glm::vec2 m_Last{0.0f};
  float m_Progress = 0.0f;
  float m_Best = 0.0f;
  float m_OffRouteTravel = 0.0f;
  int m_Laps = 0;
  bool m_OnRoute = true;
  bool m_Placed = false;
  bool m_JustPlaced = false;  // nothing but Place since the last Place
};

}  // namespace kit::detail
