/*
 * Judges the geometry of a parsed track and gathers the findings as text, one line per problem,
 * instead of stopping at the first. A Checker walks the track in a fixed order: loose parts,
 * borders, waypoints, finish line, start grid. Earlier steps leave state for later ones: the
 * borders fill a wall grid and the inside-test loops, the waypoints give a smooth route, and the
 * finish line gives the distance that grid slots are measured against. The border and waypoint
 * steps also return whether their part is sound, so later tests that would only echo an earlier
 * fault are skipped. The free functions at the end apply this to a loaded file, a folder, or a
 * list of scenes.
 */
#include "platform/kit/TrackCheck.h"

#include "platform/kit/TrackFile.h"
#include "platform/kit/WaypointCircuit.h"
#include "common/PhysicsLayers.h"
#include "platform/kit/detail/LoopIndex.h"
#include "platform/kit/detail/PlanarGeometry.h"
#include "platform/kit/detail/SegmentGrid.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kit {
namespace {

using detail::Polyline;

std::string Where(glm::vec2 p) { return fmt::format("({:.1f}, {:.1f})", p.x, p.y); }

// The file reader fills in a missing name with its place, so the unquoted form appears for a name
// that is explicitly empty or for track data built in code.
std::string BorderName(const TrackBorder& b, std::size_t index) {
  return b.Name.empty() ? fmt::format("borders[{}]", index) : fmt::format("\"{}\"", b.Name);
}

// A closed chain has one segment more than an open one, because its last point joins the first: 4
// points give 4 segments closed and 3 open. Fewer than 2 points give 0, so loops over the segments
// never index an empty chain.
int SegmentCount(const TrackBorder& b) {
  const int n = static_cast<int>(b.Points.size());
  if (n < 2) return 0;
  return b.Closed ? n : n - 1;
}

bool KnownTag(const std::string& tag) {
  return std::find(std::begin(kKnownTags), std::end(kKnownTags), tag) != std::end(kKnownTags);
}

std::string KnownLayers() {
  std::string known;
  for (const auto& n : PhysicsLayers::All) known += (known.empty() ? "" : ", ") + std::string(n.name);
  return known;
}

// Works through one track. It keeps a reference to the track and a view of the file name, so both
// must outlive it, and Run may be called once because the members fill up as it goes.
class Checker {
 public:
  Checker(const TrackData& track, std::string_view fileName) : m_Track(track), m_File(fileName) {}

  // The order matters: CheckWaypoints and CheckStartPositions query the walls and loops that
  // CheckBorders stores, and CheckStartPositions reads the finish distance that CheckFinishLine
  // sets.
  TrackFindings Run() {
    CheckParts();
    const bool bordersSound = CheckBorders();
    // With fewer than 3 waypoints the route stays as default-built; CheckWaypoints and
    // CheckFinishLine test the count themselves before they use it.
    if (m_Track.Waypoints.size() >= 3) m_Route = WaypointCircuit(m_Track.Waypoints);
    const bool routeSound = CheckWaypoints(bordersSound);
    CheckFinishLine(routeSound);
    CheckStartPositions(bordersSound);
    // Returning a member by name would copy it, so it is moved out explicitly, which leaves
    // m_Findings spent.
    return std::move(m_Findings);
  }

 private:
  // The file name is joined on outside the format call, so braces in a path are not taken for
  // placeholders.
  template <class... Args>
  void Fault(fmt::format_string<Args...> format, Args&&... args) {
    m_Findings.faults.push_back(std::string(m_File) + ": " + fmt::format(format, std::forward<Args>(args)...));
  }
  template <class... Args>
  void Warn(fmt::format_string<Args...> format, Args&&... args) {
    m_Findings.warnings.push_back(std::string(m_File) + ": " + fmt::format(format, std::forward<Args>(args)...));
  }

  void CheckParts() {
    // Written as "not above 0" rather than "at most 0" so that a NaN, which fails every
    // comparison, is also a fault. The size and limit tests below use the same form.
    if (!(m_Track.RouteTolerance > 0.0f)) Fault("routeTolerance must be above 0");
    if (!(m_Track.StartSlot.Length > 0.0f) || !(m_Track.StartSlot.Width > 0.0f))
      Fault("startSlot length and width must be above 0");
    for (std::size_t i = 0; i < m_Track.SpeedLimitZones.size(); ++i) {
      const auto& z = m_Track.SpeedLimitZones[i];
      if (z.Polygon.size() < 3) Fault("speed-limit zone {} needs at least 3 points", i);
      if (!(z.Limit > 0.0f)) Fault("speed-limit zone {} needs a limit above 0 km/h", i);
    }
    for (std::size_t i = 0; i < m_Track.Objects.size(); ++i) {
      const auto& o = m_Track.Objects[i];
      if (o.Polygon.size() < 3) Fault("object {} needs at least 3 points", i);
      // An empty tag is a fault and an unknown one only a warning; the else keeps an empty tag
      // from being reported twice.
      if (o.Tag.empty()) Fault("object {} has no tag", i);
      else if (!KnownTag(o.Tag))
        Warn("objects[{}].tag: nothing in the game reacts to the tag \"{}\" (known: {}, {})", i, o.Tag,
             kKnownTags[0], kKnownTags[1]);
    }
    if (!PhysicsLayers::FromName(m_Track.DefaultGroundLayer))
      Fault("ground.defaultLayer: unknown layer \"{}\"; the layers are {}", m_Track.DefaultGroundLayer, KnownLayers());
    for (std::size_t i = 0; i < m_Track.GroundAreas.size(); ++i) {
      const TrackGroundArea& area = m_Track.GroundAreas[i];
      if (area.Polygon.size() < 3) Fault("ground area {} needs at least 3 points", i);
      if (area.Layer.empty()) Fault("ground area {} names no layer", i);
      else if (!PhysicsLayers::FromName(area.Layer))
        Fault("ground.areas[{}].layer: unknown layer \"{}\"; the layers are {}", i, area.Layer, KnownLayers());
    }
  }

  // Returns whether the borders are sound enough to judge the route and the grid against.
  bool CheckBorders() {
    int outer = 0;
    bool sound = true;
    // The grid takes its cell size at construction, so a first pass sums the length and number of
    // all wall segments before any is added.
    double length = 0.0;
    std::size_t segments = 0;
    for (const TrackBorder& b : m_Track.Borders) {
      // The modulo closes the loop: in a closed chain of 4 points, segment 3 runs from point 3 to
      // point (3 + 1) % 4 = 0. In an open chain s stops one earlier, so the index never wraps.
      for (int s = 0; s < SegmentCount(b); ++s)
        length += static_cast<double>(glm::length(b.Points[static_cast<std::size_t>(s + 1) % b.Points.size()] -
                                                  b.Points[static_cast<std::size_t>(s)]));
      segments += static_cast<std::size_t>(SegmentCount(b));
    }
    m_Walls = detail::SegmentGrid(detail::SegmentGrid::CellSizeFor(length, segments));
    for (std::size_t i = 0; i < m_Track.Borders.size(); ++i) {
      const TrackBorder& b = m_Track.Borders[i];
      // Recorded before the point count is tested, so a border that is skipped below still has an
      // entry and m_FirstSegment stays parallel to m_Track.Borders.
      m_FirstSegment.push_back(m_Walls.Count());
      const std::size_t needed = b.Closed ? 3 : 2;
      if (b.Points.size() < needed) {
        Fault("border {} needs at least {} points", BorderName(b, i), needed);
        sound = false;
        // A chain that is too short is left out of the grid, the loops and the outer count, so a
        // track whose only outer border is too short also gets the "no outer border" fault.
        continue;
      }
      if (b.Role == BorderRole::Outer) ++outer;
      if ((b.Role == BorderRole::Outer || b.Role == BorderRole::Inner) && !b.Closed) {
        Fault("border {} is an {} loop but is not closed", BorderName(b, i),
              b.Role == BorderRole::Outer ? "outer" : "inner");
        sound = false;
      }
      // Only closed outer and inner chains have an inside that bounds the drivable area. "Other"
      // chains act purely as walls.
      if (b.Role != BorderRole::Other && b.Closed) m_Loops.push_back({b.Role, detail::LoopIndex(b.Points)});
      // The segments of a border go in as one run in point order, with the border's index as id.
      // Neighbours relies on this to turn a wall number back into a position in its chain: after a
      // first closed border of 4 points, the second border starts at wall 4.
      for (int s = 0; s < SegmentCount(b); ++s)
        m_Walls.Add(b.Points[static_cast<std::size_t>(s)], b.Points[static_cast<std::size_t>(s + 1) % b.Points.size()],
                    static_cast<int>(i));
    }
    if (outer == 0) {
      Fault("has no outer border (a closed loop with role \"outer\")");
      sound = false;
    } else if (outer > 1) {
      Fault("has {} outer borders; only one may enclose the track", outer);
      sound = false;
    }
    // The crossing test stands first so that it always runs; after a false "sound" the && would
    // skip it and its faults would go unreported.
    return CheckWallCrossings() && sound;
  }

  // Whether segments s < t of one chain are neighbours, which meet at their shared point.
  bool Neighbours(int s, int t) const {
    // Both segments must belong to the same border with s below t, as only the border of s is
    // looked up.
    const int border = m_Walls.At(s).id;
    const TrackBorder& b = m_Track.Borders[static_cast<std::size_t>(border)];
    const int first = m_FirstSegment[static_cast<std::size_t>(border)];
    const int i = s - first, j = t - first;
    // In a closed chain of 4 segments, 0 and 3 also meet, at point 0; in an open chain they do
    // not, so touching there counts as a crossing.
    return j == i + 1 || (b.Closed && i == 0 && j == SegmentCount(b) - 1);
  }

  // One pass over the wall grid finds both a chain crossing itself and two chains crossing.
  bool CheckWallCrossings() {
    bool sound = true;
    // Limits self-crossings to one fault per border, since one tangled stretch can cross itself
    // many times.
    std::vector<bool> selfReported(m_Track.Borders.size(), false);
    for (int s = 0; s < m_Walls.Count(); ++s) {
      const auto& seg = m_Walls.At(s);
      m_Walls.Visit(seg.a, seg.b, 0.0f, [&](int t) {
        // Takes each pair once, from its lower segment, and skips the segment itself. As borders
        // are added in index order, this also means seg.id is never above other.id, so a pair of
        // borders has one form in m_CrossedPairs.
        if (t <= s) return false;
        const auto& other = m_Walls.At(t);
        if (other.id == seg.id && (selfReported[static_cast<std::size_t>(seg.id)] || Neighbours(s, t))) return false;
        if (other.id != seg.id &&
            std::find(m_CrossedPairs.begin(), m_CrossedPairs.end(), std::make_pair(seg.id, other.id)) !=
                m_CrossedPairs.end())
          return false;
        // The exact test comes after the cheap exclusions. The place reported is the start point
        // of one of the two segments, not the computed crossing point.
        if (!detail::SegmentsIntersect(seg.a, seg.b, other.a, other.b)) return false;
        const TrackBorder& b = m_Track.Borders[static_cast<std::size_t>(seg.id)];
        if (other.id == seg.id) {
          selfReported[static_cast<std::size_t>(seg.id)] = true;
          Fault("border {} crosses itself near {}", BorderName(b, static_cast<std::size_t>(seg.id)), Where(other.a));
        } else {
          m_CrossedPairs.emplace_back(seg.id, other.id);
          Fault("borders {} and {} cross near {}", BorderName(b, static_cast<std::size_t>(seg.id)),
                BorderName(m_Track.Borders[static_cast<std::size_t>(other.id)], static_cast<std::size_t>(other.id)),
                Where(seg.a));
        }
        sound = false;
        // Answers false even after a fault, so that the visit goes on and the same segment can
        // reveal crossings with other borders.
        return false;
      });
    }
    return sound;
  }

  // A point counts as drivable when it is inside the outer loop and in none of the inner ones.
  // With no loops stored the answer would be true, so callers ask only once the borders are sound,
  // which guarantees exactly one outer loop.
  bool InsideDrivableArea(glm::vec2 p) const {
    for (const auto& loop : m_Loops) {
      const bool in = loop.index.Contains(p);
      if (loop.role == BorderRole::Outer && !in) return false;
      if (loop.role == BorderRole::Inner && in) return false;
    }
    return true;
  }

  // On a hit, wall receives the index of the border that was met, which is the first one visited
  // and not necessarily the nearest to a. It may be null, and is left untouched when nothing is
  // hit.
  bool SegmentHitsWall(glm::vec2 a, glm::vec2 b, int* wall) const {
    return m_Walls.Visit(a, b, 0.0f, [&](int t) {
      const auto& w = m_Walls.At(t);
      if (!detail::SegmentsIntersect(a, b, w.a, w.b)) return false;
      if (wall) *wall = w.id;
      return true;
    });
  }

  // Returns whether the route is sound enough to judge the finish line and the grid against.
  bool CheckWaypoints(bool bordersSound) {
    const auto& wp = m_Track.Waypoints;
    if (wp.size() < 3) {
      Fault("has fewer than 3 waypoints ({}); the route needs at least 3", wp.size());
      return false;
    }
    if (m_Route.Empty()) {
      Fault("the waypoints do not make a route (fewer than 3 distinct points)");
      return false;
    }
    // Needs the route alone, so it runs even when the borders are unsound. Its result is what this
    // method returns from here on: waypoints outside the borders are faults, but do not stop the
    // finish line from being judged.
    const bool oneWay = CheckRouteGoesRoundOnce();
    if (!bordersSound) return oneWay;
    int outside = 0;
    for (std::size_t i = 0; i < wp.size(); ++i) {
      if (InsideDrivableArea(wp[i])) continue;
      // Names the first 3 waypoints and counts the rest: 5 outside give three lines and then "2
      // more".
      if (++outside <= 3) Fault("waypoint {} at {} lies outside the borders", i, Where(wp[i]));
    }
    if (outside > 3) Fault("{} more waypoints lie outside the borders", outside - 3);
    // A route through a waypoint outside the borders would be expected to meet a wall as well, so
    // the wall test is skipped rather than report the same mistake twice.
    if (outside > 0) return oneWay;
    // Between waypoints the smooth route must stay off the walls too.
    const auto& samples = m_Route.Samples();
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const glm::vec2 a = samples[i], b = samples[(i + 1) % samples.size()];
      int wall = -1;
      if (SegmentHitsWall(a, b, &wall)) {
        Fault("the route passes through border {} near {}",
              BorderName(m_Track.Borders[static_cast<std::size_t>(wall)], static_cast<std::size_t>(wall)), Where(a));
        // One fault is enough; a route on the wrong side of a wall could otherwise give one for
        // each crossing.
        break;
      }
    }
    return oneWay;
  }

  // The waypoints in driving order must trace one loop round the track: the route may neither
  // turn back on itself nor cross itself (both mean waypoints out of order, or a route that goes
  // somewhere and back).
  bool CheckRouteGoesRoundOnce() {
    const auto& samples = m_Route.Samples();
    const std::size_t n = samples.size();
    for (std::size_t i = 0; i < n; ++i) {
      // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero: with n =
      // 100 and i = 0 the previous sample is 99.
      const glm::vec2 in = samples[i] - samples[(i + n - 1) % n], out = samples[(i + 1) % n] - samples[i];
      // The dot product equals li * lo * cos(turn), so comparing it with -0.5 * li * lo tests for
      // a turn above 120 degrees without normalising. Unit steps (0, 1) then (0, -1) give -1,
      // below -0.5, a reversal; a right angle gives 0 and passes.
      const float li = glm::length(in), lo = glm::length(out);
      // A zero-length step has no direction to compare.
      if (li <= 0.0f || lo <= 0.0f) continue;
      // Samples lie about a metre apart; no car turns through more than 120 degrees in one.
      if (glm::dot(in, out) < -0.5f * li * lo) {
        Fault("the route turns back on itself near {}: the waypoints must go round the track once in one "
              "direction (are two waypoints swapped, or do they go somewhere and back?)",
              Where(samples[i]));
        return false;
      }
    }
    double length = 0.0;
    for (std::size_t i = 0; i < n; ++i) length += static_cast<double>(glm::length(samples[(i + 1) % n] - samples[i]));
    detail::SegmentGrid grid(detail::SegmentGrid::CellSizeFor(length, n));
    // Segment i runs from sample i to the next, so grid numbers equal sample indices and their
    // difference is a distance along the route. The id is not used here.
    for (std::size_t i = 0; i < n; ++i) grid.Add(samples[i], samples[(i + 1) % n], 0);
    const int count = static_cast<int>(n);
    for (int s = 0; s < count; ++s) {
      const auto& seg = grid.At(s);
      int crossed = -1;
      grid.Visit(seg.a, seg.b, 0.0f, [&](int t) {
        // Neighbours share a point, and so do segments on either side of a zero-length one.
        const int gap = std::min(std::abs(t - s), count - std::abs(t - s));
        // The gap is counted the short way round the loop: with 100 segments, 0 and 99 are 1
        // apart, not 99. Pairs up to 2 apart are passed over, and t <= s drops the mirrored pairs.
        if (t <= s || gap <= 2) return false;
        const auto& other = grid.At(t);
        if (!detail::SegmentsIntersect(seg.a, seg.b, other.a, other.b)) return false;
        crossed = t;
        return true;
      });
      if (crossed >= 0) {
        Fault("the route crosses itself near {}: the waypoints must go round the track once in one direction "
              "(are two waypoints swapped?)",
              Where(seg.a));
        return false;
      }
    }
    return true;
  }

  // The planar y holds world z, and heading 0 faces +z, so the direction is (sin, cos) instead of
  // the usual (cos, sin): heading 90 gives (1, 0), which is +x.
  Polyline Footprint(const TrackStartPosition& s) const {
    const float yaw = glm::radians(s.Heading);
    const glm::vec2 dir(std::sin(yaw), std::cos(yaw));
    return detail::Rectangle(s.Position, dir, m_Track.StartSlot.Length, m_Track.StartSlot.Width);
  }

  void CheckStartPositions(bool bordersSound) {
    const auto& starts = m_Track.StartPositions;
    if (starts.empty()) {
      Fault("has no start positions");
      return;
    }
    // Built once, parallel to the start positions, for both the overlap and the wall tests.
    std::vector<Polyline> prints;
    for (const auto& s : starts) prints.push_back(Footprint(s));
    // At most TrackFileLimits::kMaxStartPositions slots, so every pair is cheap.
    for (std::size_t i = 0; i < starts.size(); ++i)
      for (std::size_t j = i + 1; j < starts.size(); ++j)
        if (detail::ConvexOverlap(prints[i], prints[j]))
          Fault("start positions {} and {} overlap", i, j);
    if (bordersSound) {
      for (std::size_t i = 0; i < starts.size(); ++i) {
        const Polyline& box = prints[i];
        int wall = -1;
        bool hit = false;
        // Stops at the first edge that meets a wall, so that wall still names that border when the
        // fault is written. Only a slot with no edge on a wall goes on to the inside test, which
        // looks at its position alone.
        for (std::size_t k = 0; k < box.size() && !hit; ++k)
          hit = SegmentHitsWall(box[k], box[(k + 1) % box.size()], &wall);
        if (hit)
          Fault("start position {} at {} overlaps border {}", i, Where(starts[i].Position),
                BorderName(m_Track.Borders[static_cast<std::size_t>(wall)], static_cast<std::size_t>(wall)));
        else if (!InsideDrivableArea(starts[i].Position))
          Fault("start position {} at {} lies outside the borders", i, Where(starts[i].Position));
      }
    }
    // Still negative when no finish line could be placed, which includes having no route at all.
    // The slot tests need both.
    if (m_FinishDistance < 0.0f) return;
    for (std::size_t i = 0; i < starts.size(); ++i) CheckSlotAgainstRoute(i, starts[i]);
  }

  // A slot faces the way the route runs where it stands, and stands behind the finish line, so
  // the first lap is a whole lap from a standing start.
  void CheckSlotAgainstRoute(std::size_t i, const TrackStartPosition& s) {
    const WaypointCircuit::Projection at = m_Route.Project(s.Position);
    const WaypointCircuit::RoutePoint route = m_Route.GetRoutePoint(at.distance);
    const float yaw = glm::radians(s.Heading);
    const glm::vec2 facing(std::sin(yaw), std::cos(yaw));
    // The route direction is three-dimensional; its x and z are matched to the planar x and y of
    // facing. A negative dot product below then means more than 90 degrees apart.
    const glm::vec2 along(route.direction.x, route.direction.z);
    if (glm::dot(facing, along) < 0.0f) {
      // Reverses the (sin, cos) form of a heading, hence x before y in atan2. The result can be
      // negative, so a turn is added: a route along -x gives -90, shown as 270.
      const float routeHeading = std::fmod(glm::degrees(std::atan2(along.x, along.y)) + 360.0f, 360.0f);
      Warn("startPositions[{}].heading: slot {} faces {:.0f} degrees but the route runs at {:.0f} there; the car "
           "would start against the route",
           i, i, s.Heading, routeHeading);
    }
    // Positive when the slot lies beyond the line in driving direction; the warning prints this
    // value as metres.
    const float past = m_Route.Delta(m_FinishDistance, at.distance);
    if (past > 0.0f)
      Warn("startPositions[{}]: slot {} lies {:.1f} m past the finish line; the grid belongs behind it", i, i, past);
  }

  void CheckFinishLine(bool routeSound) {
    // Runs after CheckWaypoints has reported these same cases, so it leaves quietly and
    // m_FinishDistance stays negative.
    if (m_Track.Waypoints.size() < 3 || m_Route.Empty()) return;
    const glm::vec2 from = m_Track.FinishLine.From, to = m_Track.FinishLine.To;
    const auto& samples = m_Route.Samples();
    int crossings = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      // With the line from (0, -5) to (0, 5) and samples (-1, 0), (0, 0), (1, 0), the first
      // segment ends on the line and counts; the second starts on it, at distance 0, and does not,
      // which makes one crossing.
      const glm::vec2 a = samples[i], b = samples[(i + 1) % samples.size()];
      // A crossing through a sample counts on the segment that ends there, not also the next.
      if (detail::SegmentsIntersect(from, to, a, b) && !(detail::DistanceToSegment(a, from, to) < 1e-4f))
        ++crossings;
    }
    if (crossings == 0) {
      Fault("the finish line from {} to {} does not cross the route", Where(from), Where(to));
      return;
    }
    // A route already found to turn back or cross itself may meet the line several times for that
    // reason, so the extra crossings are a fault only on a sound route. Otherwise the check goes
    // on to take a crossing distance.
    if (crossings > 1 && routeSound) {
      Fault("finishLine: the route crosses the finish line {} times a lap; it must cross it once (shorten the line "
            "to span only the road)",
            crossings);
      return;
    }
    m_FinishDistance = m_Route.CrossingDistance(from, to);
  }

  struct Loop {
    BorderRole role;
    detail::LoopIndex index;
  };

  const TrackData& m_Track;
  std::string_view m_File;
  WaypointCircuit m_Route;  // the smooth route through the waypoints
  float m_FinishDistance = -1.0f;  // route distance of the finish line, once it is sound
  TrackFindings m_Findings;
  detail::SegmentGrid m_Walls;
  std::vector<int> m_FirstSegment;  // each border's first segment in m_Walls
  std::vector<Loop> m_Loops;        // the outer and inner loops, for inside tests
  // Border index pairs already reported as crossing, lower index first, so each pair gives one
  // fault.
  std::vector<std::pair<int, int>> m_CrossedPairs;
};

}  // namespace

TrackFindings JudgeTrack(const TrackData& track, std::string_view fileName) { return Checker(track, fileName).Run(); }

std::vector<std::string> CheckTrack(const TrackData& track, std::string_view fileName) {
  return JudgeTrack(track, fileName).faults;
}

std::vector<std::string> CheckTrackFile(const std::filesystem::path& path) {
  return CheckLoadedTrackFile(path, LoadTrackFile(path));
}

// When the folder cannot be opened the iterator starts at its end and the list comes back empty,
// so callers must look at ec to tell this from a folder without tracks. The extension is compared
// exactly: "a.JSON" is left out.
std::vector<std::filesystem::path> TrackFiles(const std::filesystem::path& folder, std::error_code& ec) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  // The order in which a directory is walked is unspecified; sorting keeps the report the same
  // from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

TrackFindings JudgeLoadedTrackFile(const std::filesystem::path& path, const TrackLoadResult& loaded) {
  // A file that did not load has no track to judge, so its load error becomes the single fault.
  if (!loaded.Track) return {{loaded.Error}, {}};
  TrackFindings findings = JudgeTrack(*loaded.Track, path.string());
  // Scenes are looked up by file name, so the name inside must agree: "Harbour.json" has to say
  // "Harbour", with the same case.
  if (loaded.Track->SceneName != path.stem().string())
    findings.faults.push_back(fmt::format("{}: sceneName \"{}\" does not match the file name", path.string(),
                                          loaded.Track->SceneName));
  return findings;
}

std::vector<std::string> CheckLoadedTrackFile(const std::filesystem::path& path, const TrackLoadResult& loaded) {
  return JudgeLoadedTrackFile(path, loaded).faults;
}

std::vector<std::string> CheckTrackFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  const std::vector<std::filesystem::path> files = TrackFiles(folder, ec);
  // An unreadable folder and an empty one each return one fault, so neither can pass as a folder
  // of sound tracks.
  if (ec) return {folder.string() + ": cannot be read (" + ec.message() + ")"};
  if (files.empty()) return {folder.string() + ": holds no track files"};
  std::vector<std::string> faults;
  for (const auto& f : files) {
    auto more = CheckTrackFile(f);
    faults.insert(faults.end(), more.begin(), more.end());
  }
  return faults;
}

// Runs the folder check first, then looks for each scene's file. A missing folder therefore gives
// the folder fault and one more for each plainly named scene.
std::vector<std::string> CheckTrackScenes(const std::filesystem::path& contentDir,
                                          const std::vector<std::string>& sceneNames) {
  std::vector<std::string> faults = CheckTrackFolder(TrackFolder(contentDir));
  for (const auto& scene : sceneNames) {
    const auto path = TrackFilePath(contentDir, scene);
    // TrackFilePath answers with an empty path when it refuses a name, so this must be tested
    // before asking about the file.
    if (path.empty())
      faults.push_back(fmt::format("track scene \"{}\" is not a plain scene name", scene));
    else if (!std::filesystem::is_regular_file(path))
      faults.push_back(fmt::format("{}: missing: track scene \"{}\" has no track file", path.string(), scene));
  }
  return faults;
}

}  // namespace kit
