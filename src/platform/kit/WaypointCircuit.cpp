#include "platform/kit/WaypointCircuit.h"

#include "platform/kit/detail/PlanarGeometry.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kit {
namespace {

constexpr float kSampleSpacing = 1.0f;  // metres between route samples
constexpr float kMaxSamples = 200000.0f;

// Drops points that repeat their predecessor (also the last against the first).
std::vector<glm::vec2> Distinct(std::vector<glm::vec2> points) {
  std::vector<glm::vec2> out;
  for (auto p : points)
    if (out.empty() || glm::length(p - out.back()) > 1e-3f) out.push_back(p);
  while (out.size() > 1 && glm::length(out.front() - out.back()) <= 1e-3f) out.pop_back();
  return out;
}

// Centripetal Catmull-Rom between p1 and p2 at s in [0, 1] (Barry and Goldman's form).
glm::vec2 CatmullRom(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, float s) {
  auto knot = [](glm::vec2 a, glm::vec2 b) { return std::sqrt(std::max(glm::length(b - a), 1e-4f)); };
  const float t0 = 0.0f;
  const float t1 = t0 + knot(p0, p1);
  const float t2 = t1 + knot(p1, p2);
  const float t3 = t2 + knot(p2, p3);
  const float t = t1 + (t2 - t1) * s;
  const glm::vec2 a1 = p0 * ((t1 - t) / (t1 - t0)) + p1 * ((t - t0) / (t1 - t0));
  const glm::vec2 a2 = p1 * ((t2 - t) / (t2 - t1)) + p2 * ((t - t1) / (t2 - t1));
  const glm::vec2 a3 = p2 * ((t3 - t) / (t3 - t2)) + p3 * ((t - t2) / (t3 - t2));
  const glm::vec2 b1 = a1 * ((t2 - t) / (t2 - t0)) + a2 * ((t - t0) / (t2 - t0));
  const glm::vec2 b2 = a2 * ((t3 - t) / (t3 - t1)) + a3 * ((t - t1) / (t3 - t1));
  return b1 * ((t2 - t) / (t2 - t1)) + b2 * ((t - t1) / (t2 - t1));
}

glm::vec3 Lift(glm::vec2 p) { return {p.x, 0.0f, p.y}; }

}  // namespace

WaypointCircuit::WaypointCircuit(const std::vector<glm::vec3>& waypoints) {
  std::vector<glm::vec2> flat;
  flat.reserve(waypoints.size());
  for (const auto& w : waypoints) flat.emplace_back(w.x, w.z);
  Build(std::move(flat));
}

WaypointCircuit::WaypointCircuit(const std::vector<glm::vec2>& waypoints) { Build(waypoints); }

void WaypointCircuit::Build(std::vector<glm::vec2> input) {
  const std::vector<glm::vec2> points = Distinct(std::move(input));
  for (auto p : points) m_Waypoints.push_back(Lift(p));
  const std::size_t n = points.size();
  if (n < 3) return;

  // About a metre between samples, coarser for routes so long that would need too many.
  float polyline = 0.0f;
  for (std::size_t i = 0; i < n; ++i) polyline += glm::length(points[(i + 1) % n] - points[i]);
  const float spacing = std::max(kSampleSpacing, polyline / kMaxSamples);
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec2 p0 = points[(i + n - 1) % n], p1 = points[i];
    const glm::vec2 p2 = points[(i + 1) % n], p3 = points[(i + 2) % n];
    const int steps = std::max(2, static_cast<int>(std::ceil(glm::length(p2 - p1) / spacing)));
    for (int k = 0; k < steps; ++k) m_Samples.push_back(CatmullRom(p0, p1, p2, p3, float(k) / float(steps)));
  }

  const std::size_t count = m_Samples.size();
  std::vector<float> distance(count);  // of sample i from the first sample
  float total = 0.0f;
  for (std::size_t i = 0; i < count; ++i) {
    distance[i] = total;
    total += glm::length(m_Samples[(i + 1) % count] - m_Samples[i]);
  }
  m_Length = total;

  m_BucketsPerMetre = std::min(1.0f / kSampleSpacing, kMaxSamples / std::max(m_Length, 1.0f));
  m_Bucket.resize(static_cast<std::size_t>(std::ceil(m_Length * m_BucketsPerMetre)) + 1);
  std::size_t segment = 0;
  for (std::size_t b = 0; b < m_Bucket.size(); ++b) {
    const float start = float(b) / m_BucketsPerMetre;
    while (segment + 1 < count && distance[segment + 1] <= start) ++segment;
    m_Bucket[b] = static_cast<int>(segment);
  }

  m_Segments.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    Segment& s = m_Segments[i];
    const std::size_t next = (i + 1) % count;
    s.start = m_Samples[i];
    s.along = m_Samples[next] - m_Samples[i];
    s.length2 = s.along.x * s.along.x + s.along.y * s.along.y;
    s.distance = distance[i];
    s.length = (next == 0 ? m_Length : distance[next]) - distance[i];
    const glm::vec2 d = m_Samples[next] - m_Samples[(i + count - 1) % count];
    s.tangent = glm::length(d) > 0.0f ? glm::normalize(d) : glm::vec2(0.0f, 1.0f);
  }
}

float WaypointCircuit::Wrap(float distance) const {
  if (Empty()) return 0.0f;
  // A race's distances lie within a lap behind and three laps ahead (a three-lap race looking
  // ahead): those take a subtraction or two, each exact (the operands are within a factor of
  // two of each other), so they give fmod's result to the bit. fmod is the slow way for the rest.
  if (distance >= 0.0f && distance < m_Length) return distance;
  if (distance < 0.0f && distance >= -m_Length) return distance + m_Length < m_Length ? distance + m_Length : 0.0f;
  if (distance >= m_Length && distance < 2.0f * m_Length) return distance - m_Length;
  if (distance >= 2.0f * m_Length && distance < 4.0f * m_Length) {
    const float d = distance - 2.0f * m_Length;
    return d < m_Length ? d : d - m_Length;
  }
  float d = std::fmod(distance, m_Length);
  if (d < 0.0f) d += m_Length;
  if (d >= m_Length) d = 0.0f;  // fmod rounding at the very end
  return d;
}

float WaypointCircuit::Delta(float from, float to) const {
  if (Empty()) return 0.0f;
  float d = Wrap(to - from);
  if (d >= m_Length * 0.5f) d -= m_Length;
  return d;
}

void WaypointCircuit::SetOrigin(float origin) { m_Origin = Wrap(m_Origin + origin); }

int WaypointCircuit::SegmentAt(float fromFirst) const {
  // The bucket of the distance gives the segment at its start; walk on to the right one.
  const int count = static_cast<int>(m_Segments.size());
  const int bucket = std::clamp(static_cast<int>(fromFirst * m_BucketsPerMetre), 0, static_cast<int>(m_Bucket.size()) - 1);
  int i = m_Bucket[static_cast<std::size_t>(bucket)];  // clamped to the buckets above
  while (i + 1 < count && m_Segments[static_cast<std::size_t>(i) + 1].distance <= fromFirst) ++i;
  return i;
}

WaypointCircuit::RoutePoint WaypointCircuit::GetRoutePoint(float distance) const {
  RoutePoint point;
  if (Empty()) return point;
  const float fromFirst = Wrap(distance + m_Origin);
  const std::size_t i = static_cast<std::size_t>(SegmentAt(fromFirst));
  const Segment& here = m_Segments[i];
  const Segment& next = m_Segments[(i + 1) % m_Segments.size()];
  const float s = here.length > 0.0f ? (fromFirst - here.distance) / here.length : 0.0f;
  point.position = Lift(here.start + here.along * s);
  glm::vec2 dir = here.tangent + (next.tangent - here.tangent) * s;
  if (glm::length(dir) < 1e-6f) dir = here.tangent;
  point.direction = Lift(glm::normalize(dir));
  return point;
}

glm::vec3 WaypointCircuit::GetRoutePosition(float distance) const { return GetRoutePoint(distance).position; }

// Squared distance from p to segment i and where along it (0..1) the nearest point lies. Kept
// free of wrapping so the searches below stay cheap per segment.
inline float WaypointCircuit::NearestOnSegment(int i, glm::vec2 p, float& t) const {
  const Segment& segment = m_Segments[static_cast<std::size_t>(i)];
  const glm::vec2 ab = segment.along;
  const glm::vec2 ap = p - segment.start;
  const float len2 = segment.length2;
  const float along = ap.x * ab.x + ap.y * ab.y;
  // Most segments of a search lie wholly before or after p's foot: no division for those
  // (along / len2 would be clamped to exactly 0 or 1).
  if (!(len2 > 0.0f) || along <= 0.0f)
    t = 0.0f;
  else if (along >= len2)
    t = 1.0f;
  else
    t = along / len2;
  const glm::vec2 off = ap - ab * t;
  return off.x * off.x + off.y * off.y;
}

float WaypointCircuit::DistanceOn(int i, float t) const {
  const Segment& segment = m_Segments[static_cast<std::size_t>(i)];
  return Wrap(segment.distance + segment.length * t - m_Origin);
}

void WaypointCircuit::SearchNearest(int from, int to, glm::vec2 p, Nearest& nearest) const {
  for (int i = from; i <= to; ++i) {
    float t;
    const float d2 = NearestOnSegment(i, p, t);
    if (d2 < nearest.d2) nearest = {d2, t, i};
  }
}

WaypointCircuit::Projection WaypointCircuit::Project(glm::vec2 p) const {
  if (Empty()) return {0.0f, 0.0f};
  Nearest nearest;
  SearchNearest(0, static_cast<int>(m_Segments.size()) - 1, p, nearest);
  return {DistanceOn(nearest.index, nearest.t), std::sqrt(nearest.d2)};
}

WaypointCircuit::Projection WaypointCircuit::ProjectNear(glm::vec2 p, float around, float window) const {
  if (Empty()) return {0.0f, 0.0f};
  window = std::min(window, m_Length * 0.5f);
  const int first = SegmentAt(Wrap(around - window + m_Origin));
  const int last = SegmentAt(Wrap(around + window + m_Origin));
  Nearest nearest;
  nearest.index = first;
  // The segments from first to last; a window over the route's start runs on past its end.
  if (first <= last) {
    SearchNearest(first, last, p, nearest);
  } else {
    SearchNearest(first, static_cast<int>(m_Segments.size()) - 1, p, nearest);
    SearchNearest(0, last, p, nearest);
  }
  return {around + Delta(around, DistanceOn(nearest.index, nearest.t)), std::sqrt(nearest.d2)};
}

WaypointCircuit::Projection WaypointCircuit::ProjectWithin(glm::vec2 p, float around, float tolerance) const {
  Projection best{around, -1.0f};
  if (Empty()) return best;
  const float tolerance2 = tolerance * tolerance;
  float bestGap = std::numeric_limits<float>::max();
  for (int i = 0; i < static_cast<int>(m_Samples.size()); ++i) {
    float t;
    const float d2 = NearestOnSegment(i, p, t);
    if (d2 > tolerance2) continue;
    const float delta = Delta(around, DistanceOn(i, t));
    if (std::abs(delta) < bestGap) {
      bestGap = std::abs(delta);
      best = {around + delta, std::sqrt(d2)};
    }
  }
  return best;
}

float WaypointCircuit::CrossingDistance(glm::vec2 a, glm::vec2 b) const {
  if (Empty()) return -1.0f;
  const std::size_t count = m_Samples.size();
  for (std::size_t i = 0; i < count; ++i) {
    const glm::vec2 c = m_Samples[i], d = m_Samples[(i + 1) % count];
    if (!detail::SegmentsIntersect(a, b, c, d)) continue;
    // Where along cd the crossing lies.
    const glm::vec2 r = d - c, s = b - a;
    const float denom = detail::Cross(r, s);
    float t = 0.0f;
    if (std::abs(denom) > 1e-9f) t = std::clamp(detail::Cross(a - c, s) / denom, 0.0f, 1.0f);
    return DistanceOn(static_cast<int>(i), t);
  }
  return -1.0f;
}

}  // namespace kit
