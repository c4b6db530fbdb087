#include "platform/kit/TrackCheck.h"

#include "platform/kit/TrackFile.h"
#include "platform/kit/WaypointCircuit.h"
#include "platform/kit/detail/PlanarGeometry.h"
#include "platform/kit/detail/SegmentGrid.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

using detail::Polyline;

std::string Where(glm::vec2 p) { return fmt::format("({:.1f}, {:.1f})", p.x, p.y); }

std::string BorderName(const TrackBorder& b, std::size_t index) {
  return b.Name.empty() ? fmt::format("borders[{}]", index) : fmt::format("\"{}\"", b.Name);
}

std::size_t SegmentCount(const TrackBorder& b) {
  const std::size_t n = b.Points.size();
  if (n < 2) return 0;
  return b.Closed ? n : n - 1;
}

class Checker {
 public:
  Checker(const TrackData& track, std::string_view fileName)
      : m_Track(track), m_File(fileName), m_Route(track.Waypoints) {}

  std::vector<std::string> Run() {
    CheckParts();
    const bool bordersSound = CheckBorders();
    CheckWaypoints(bordersSound);
    CheckStartPositions(bordersSound);
    CheckFinishLine();
    return std::move(m_Faults);
  }

 private:
  template <class... Args>
  void Fault(fmt::format_string<Args...> format, Args&&... args) {
    m_Faults.push_back(std::string(m_File) + ": " + fmt::format(format, std::forward<Args>(args)...));
  }

  void CheckParts() {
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
      if (o.Tag.empty()) Fault("object {} has no tag", i);
    }
    for (std::size_t i = 0; i < m_Track.GroundAreas.size(); ++i) {
      if (m_Track.GroundAreas[i].Polygon.size() < 3) Fault("ground area {} needs at least 3 points", i);
      if (m_Track.GroundAreas[i].Layer.empty()) Fault("ground area {} names no layer", i);
    }
  }

  // Returns whether the borders are sound enough to judge the route and the grid against.
  bool CheckBorders() {
    int outer = 0;
    bool sound = true;
    for (std::size_t i = 0; i < m_Track.Borders.size(); ++i) {
      const TrackBorder& b = m_Track.Borders[i];
      const std::size_t needed = b.Closed ? 3 : 2;
      if (b.Points.size() < needed) {
        Fault("border {} needs at least {} points", BorderName(b, i), needed);
        sound = false;
        continue;
      }
      if (b.Role == BorderRole::Outer) ++outer;
      if ((b.Role == BorderRole::Outer || b.Role == BorderRole::Inner) && !b.Closed) {
        Fault("border {} is an {} loop but is not closed", BorderName(b, i),
              b.Role == BorderRole::Outer ? "outer" : "inner");
        sound = false;
      }
      const auto crossings = detail::SelfCrossings(b.Points, b.Closed, 1);
      if (!crossings.empty()) {
        const glm::vec2 at = b.Points[crossings[0].second];
        Fault("border {} crosses itself near {}", BorderName(b, i), Where(at));
        sound = false;
      }
      for (std::size_t s = 0; s < SegmentCount(b); ++s)
        m_Walls.Add(b.Points[s], b.Points[(s + 1) % b.Points.size()], i);
    }
    if (outer == 0) {
      Fault("has no outer border (a closed loop with role \"outer\")");
      sound = false;
    } else if (outer > 1) {
      Fault("has {} outer borders; only one may enclose the track", outer);
      sound = false;
    }
    // Chains crossing each other.
    for (std::size_t s = 0; s < m_Walls.Count(); ++s) {
      const auto& seg = m_Walls.At(s);
      m_Walls.Visit(seg.a, seg.b, 0.0f, [&](std::size_t t) {
        const auto& other = m_Walls.At(t);
        if (other.id <= seg.id) return false;
        if (!detail::SegmentsIntersect(seg.a, seg.b, other.a, other.b)) return false;
        const auto pair = std::make_pair(seg.id, other.id);
        if (std::find(m_CrossedPairs.begin(), m_CrossedPairs.end(), pair) != m_CrossedPairs.end()) return false;
        m_CrossedPairs.push_back(pair);
        Fault("borders {} and {} cross near {}", BorderName(m_Track.Borders[seg.id], seg.id),
              BorderName(m_Track.Borders[other.id], other.id), Where(seg.a));
        sound = false;
        return false;
      });
    }
    return sound;
  }

  bool InsideDrivableArea(glm::vec2 p) const {
    for (const auto& b : m_Track.Borders) {
      if (b.Role == BorderRole::Outer && !detail::PointInPolygon(p, b.Points)) return false;
      if (b.Role == BorderRole::Inner && detail::PointInPolygon(p, b.Points)) return false;
    }
    return true;
  }

  bool SegmentHitsWall(glm::vec2 a, glm::vec2 b, std::size_t* wall) const {
    return m_Walls.Visit(a, b, 0.0f, [&](std::size_t t) {
      const auto& w = m_Walls.At(t);
      if (!detail::SegmentsIntersect(a, b, w.a, w.b)) return false;
      if (wall) *wall = w.id;
      return true;
    });
  }

  void CheckWaypoints(bool bordersSound) {
    const auto& wp = m_Track.Waypoints;
    if (wp.size() < 3) {
      Fault("has fewer than 3 waypoints ({}); the route needs at least 3", wp.size());
      return;
    }
    if (!bordersSound) return;
    int outside = 0;
    for (std::size_t i = 0; i < wp.size(); ++i) {
      if (InsideDrivableArea(wp[i])) continue;
      if (++outside <= 3) Fault("waypoint {} at {} lies outside the borders", i, Where(wp[i]));
    }
    if (outside > 3) Fault("{} more waypoints lie outside the borders", outside - 3);
    if (outside > 0) return;
    // Between waypoints the smooth route must stay off the walls too.
    const auto& samples = m_Route.Samples();
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const glm::vec2 a = samples[i], b = samples[(i + 1) % samples.size()];
      std::size_t wall = 0;
      if (SegmentHitsWall(a, b, &wall)) {
        Fault("the route passes through border {} near {}",
              BorderName(m_Track.Borders[wall], wall), Where(a));
        return;
      }
    }
  }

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
    std::vector<Polyline> prints;
    for (const auto& s : starts) prints.push_back(Footprint(s));
    for (std::size_t i = 0; i < starts.size(); ++i)
      for (std::size_t j = i + 1; j < starts.size(); ++j)
        if (detail::ConvexOverlap(prints[i], prints[j]))
          Fault("start positions {} and {} overlap", i, j);
    if (!bordersSound) return;
    for (std::size_t i = 0; i < starts.size(); ++i) {
      const Polyline& box = prints[i];
      std::size_t wall = 0;
      bool hit = false;
      for (std::size_t k = 0; k < box.size() && !hit; ++k) hit = SegmentHitsWall(box[k], box[(k + 1) % box.size()], &wall);
      if (hit)
        Fault("start position {} at {} overlaps border {}", i, Where(starts[i].Position),
              BorderName(m_Track.Borders[wall], wall));
      else if (!InsideDrivableArea(starts[i].Position))
        Fault("start position {} at {} lies outside the borders", i, Where(starts[i].Position));
    }
  }

  void CheckFinishLine() {
    if (m_Track.Waypoints.size() < 3) return;
    if (m_Route.CrossingDistance(m_Track.FinishLine.From, m_Track.FinishLine.To) < 0.0f)
      Fault("the finish line from {} to {} does not cross the route", Where(m_Track.FinishLine.From),
            Where(m_Track.FinishLine.To));
  }

  const TrackData& m_Track;
  std::string_view m_File;
  const WaypointCircuit m_Route;  // the smooth route through the waypoints, for two checks
  std::vector<std::string> m_Faults;
  detail::SegmentGrid m_Walls;
  std::vector<std::pair<std::size_t, std::size_t>> m_CrossedPairs;
};

}  // namespace

std::vector<std::string> CheckTrack(const TrackData& track, std::string_view fileName) {
  return Checker(track, fileName).Run();
}

std::vector<std::string> CheckTrackFile(const std::filesystem::path& path) {
  return CheckLoadedTrackFile(path, LoadTrackFile(path));
}

std::vector<std::filesystem::path> TrackFiles(const std::filesystem::path& folder, std::error_code& ec) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> CheckLoadedTrackFile(const std::filesystem::path& path, const TrackLoadResult& loaded) {
  if (!loaded.Track) return {loaded.Error};
  std::vector<std::string> faults = CheckTrack(*loaded.Track, path.string());
  if (loaded.Track->SceneName != path.stem().string())
    faults.push_back(fmt::format("{}: sceneName \"{}\" does not match the file name", path.string(),
                                 loaded.Track->SceneName));
  return faults;
}

std::vector<std::string> CheckTrackFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  const std::vector<std::filesystem::path> files = TrackFiles(folder, ec);
  if (ec) return {folder.string() + ": cannot be read (" + ec.message() + ")"};
  if (files.empty()) return {folder.string() + ": holds no track files"};
  std::vector<std::string> faults;
  for (const auto& f : files) {
    auto more = CheckTrackFile(f);
    faults.insert(faults.end(), more.begin(), more.end());
  }
  return faults;
}

std::vector<std::string> CheckTrackScenes(const std::filesystem::path& contentDir,
                                          const std::vector<std::string>& sceneNames) {
  std::vector<std::string> faults = CheckTrackFolder(TrackFolder(contentDir));
  for (const auto& scene : sceneNames) {
    const auto path = TrackFilePath(contentDir, scene);
    if (path.empty())
      faults.push_back(fmt::format("track scene \"{}\" is not a plain scene name", scene));
    else if (!std::filesystem::is_regular_file(path))
      faults.push_back(fmt::format("{}: missing: track scene \"{}\" has no track file", path.string(), scene));
  }
  return faults;
}

}  // namespace kit
