#include "platform/kit/ZoneSuggestion.h"

#include "platform/kit/WaypointCircuit.h"
#include "platform/kit/detail/PlanarGeometry.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

constexpr float kGravity = 9.81f;
constexpr float kWindow = 8.0f;          // metres of route over which curvature is measured
constexpr float kAcceleration = 4.0f;    // m/s^2 a car gains out of a corner, for the approach speed
constexpr float kMinZoneLength = 20.0f;  // metres
constexpr float kMaxZoneLength = 80.0f;

WaypointCircuit RouteFromFinish(const TrackData& track) {
  WaypointCircuit route(track.Waypoints);
  const float finish = route.CrossingDistance(track.FinishLine.From, track.FinishLine.To);
  if (finish > 0.0f) route.SetOrigin(finish);
  return route;
}

float SafeKph(const WaypointCircuit& route, float d, const ZoneSuggestionInputs& in) {
  const glm::vec3 a = route.GetRoutePoint(d - kWindow / 2).direction;
  const glm::vec3 b = route.GetRoutePoint(d + kWindow / 2).direction;
  const float turn = std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
  if (turn < 1e-4f) return in.topSpeedKph;
  const float curvature = turn / kWindow;
  const float safe = std::sqrt(in.grip * kGravity / curvature) * in.margin * 3.6f;
  return std::min(safe, in.topSpeedKph);
}

std::vector<float> Profile(const WaypointCircuit& route, const ZoneSuggestionInputs& in) {
  std::vector<float> kph;
  if (route.Empty()) return kph;
  const int metres = static_cast<int>(route.Length());
  kph.reserve(static_cast<std::size_t>(metres));
  for (int m = 0; m < metres; ++m) kph.push_back(SafeKph(route, static_cast<float>(m), in));
  return kph;
}

float HalfRoadWidth(const TrackData& track) { return std::max(2.0f, track.RouteTolerance - 1.5f); }

}  // namespace

std::vector<float> SafeSpeedProfile(const TrackData& track, const ZoneSuggestionInputs& inputs) {
  return Profile(RouteFromFinish(track), inputs);
}

std::vector<TrackSpeedLimitZone> SuggestSpeedLimitZones(const TrackData& track, const ZoneSuggestionInputs& in) {
  std::vector<TrackSpeedLimitZone> zones;
  if (track.Waypoints.size() < 3) return zones;
  const WaypointCircuit route = RouteFromFinish(track);
  const std::vector<float> kph = Profile(route, in);
  const int n = static_cast<int>(kph.size());
  if (n == 0) return zones;
  // Corners are runs of metres slower than the share of the top speed; each is then judged
  // against its own approach. The scan starts on a fast metre, so no corner is split by its wrap.
  const float slow = in.shedShare * in.topSpeedKph;
  int origin = 0;
  while (origin < n && kph[static_cast<std::size_t>(origin)] < slow) ++origin;
  if (origin == n) return zones;  // slow all the way round: nothing to brake for
  const auto at = [&](int i) { return kph[static_cast<std::size_t>(((i % n) + n) % n)]; };
  // How fast a car can be at each metre: the safe speed, and no more than it can gain since the
  // last slower metre (twice round, so the lap's start is reached from its end).
  std::vector<float> reach(kph.begin(), kph.end());
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < n; ++i) {
      const float before = reach[static_cast<std::size_t>((i + n - 1) % n)] / 3.6f;
      const float gained = std::sqrt(before * before + 2.0f * kAcceleration) * 3.6f;
      float& here = reach[static_cast<std::size_t>(i)];
      here = std::min(kph[static_cast<std::size_t>(i)], gained);
    }
  int zoneNumber = 0;
  for (int i = origin; i < origin + n;) {
    if (at(i) >= slow) {
      ++i;
      continue;
    }
    const int entry = i;
    float slowest = at(i);
    while (i < origin + n && at(i) < slow) slowest = std::min(slowest, at(i++));
    // The approach speed: the fastest a car gets in the 150 m before the corner.
    float approach = 0.0f;
    for (int k = 1; k <= 150; ++k) approach = std::max(approach, reach[static_cast<std::size_t>(((entry - k) % n + n) % n)]);
    if (slowest >= in.shedShare * approach) continue;
    const float limit = std::max(20.0f, std::floor(slowest / 5.0f) * 5.0f);
    const float v0 = approach / 3.6f, v1 = limit / 3.6f;
    const float braking = (v0 * v0 - v1 * v1) / (2.0f * in.grip * kGravity);
    const float length = std::clamp(braking, kMinZoneLength, kMaxZoneLength);
    // A straight rectangle along the approach's mean direction, ending at the corner's entry.
    const float end = static_cast<float>(entry), start = end - length;
    const glm::vec3 from = route.GetRoutePosition(start), to = route.GetRoutePosition(end);
    glm::vec2 dir(to.x - from.x, to.z - from.z);
    const float chord = glm::length(dir);
    if (chord < 1.0f) continue;
    dir /= chord;
    const glm::vec2 centre((from.x + to.x) * 0.5f, (from.z + to.z) * 0.5f);
    TrackSpeedLimitZone zone;
    zone.Name = fmt::format("corner {} braking", ++zoneNumber);
    zone.Polygon = detail::Rectangle(centre, dir, chord, 2.0f * HalfRoadWidth(track));
    zone.Limit = limit;
    zone.Brake = true;
    zones.push_back(std::move(zone));
  }
  // In driving order from the finish line.
  return zones;
}

}  // namespace kit
