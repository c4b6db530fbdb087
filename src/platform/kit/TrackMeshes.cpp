#include "platform/kit/TrackMeshes.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/engine/render/MeshBuilder.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/Triangulate.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace kit {
namespace {

constexpr float kAreaStep = 0.03f;    // height between stacked ground areas, m
constexpr float kKerbWidth = 1.0f;    // m
constexpr float kKerbStripe = 3.0f;   // m of one colour
constexpr float kKerbRadius = 120.0f; // corners tighter than this get kerbs, m
constexpr float kWallHeight = 1.0f;
constexpr float kWallThickness = 0.35f;
constexpr float kWallStripe = 6.0f;
constexpr float kStackHeight = 1.2f;
constexpr float kGroundMargin = 400.0f;

const engine::Color kKerbRed{0.78f, 0.1f, 0.08f, 1.0f};
const engine::Color kKerbWhite{0.93f, 0.93f, 0.9f, 1.0f};
const engine::Color kWallWhite{0.86f, 0.86f, 0.84f, 1.0f};
const engine::Color kWallRed{0.72f, 0.14f, 0.1f, 1.0f};
const engine::Color kTyres{0.1f, 0.1f, 0.11f, 1.0f};

glm::vec3 At(const glm::vec2& p, float y) { return {p.x, y, p.y}; }

// Left-hand normals (seen from above, in the file's x/z frame) at each point of a line,
// mitred between the two edges that meet there.
std::vector<glm::vec2> LeftNormals(const std::vector<glm::vec2>& pts, bool closed) {
  const std::size_t n = pts.size();
  std::vector<glm::vec2> out(n, glm::vec2(0.0f));
  auto edgeNormal = [&](std::size_t i) {  // of the edge from i to i + 1
    const glm::vec2 d = pts[(i + 1) % n] - pts[i];
    const float len = glm::length(d);
    return len > 0.0f ? glm::vec2(-d.y, d.x) / len : glm::vec2(0.0f);
  };
  for (std::size_t i = 0; i < n; ++i) {
    const bool hasPrev = closed || i > 0, hasNext = closed || i + 1 < n;
    glm::vec2 sum(0.0f);
    if (hasPrev) sum += edgeNormal((i + n - 1) % n);
    if (hasNext) sum += edgeNormal(i);
    const float len = glm::length(sum);
    if (len <= 0.0f) continue;
    glm::vec2 m = sum / len;
    const glm::vec2 edge = hasNext ? edgeNormal(i) : edgeNormal((i + n - 1) % n);
    const float cosHalf = std::max(0.5f, glm::dot(m, edge));  // mitre, at most twice as long
    out[i] = m / cosHalf;
  }
  return out;
}

// Curvature of the line through three points (1 / radius), 0 when straight.
float Curvature(const glm::vec2& a, const glm::vec2& b, const glm::vec2& c) {
  const glm::vec2 u = b - a, v = c - b;
  const float lu = glm::length(u), lv = glm::length(v);
  if (lu <= 0.0f || lv <= 0.0f) return 0.0f;
  const float turn = std::atan2(u.x * v.y - u.y * v.x, glm::dot(u, v));
  return std::abs(turn) / (0.5f * (lu + lv));
}

// Two meshes that alternate along a path every `stripe` metres.
struct Striped {
  engine::MeshBuilder first, second;
  float along = 0.0f;
  engine::MeshBuilder& For(float length, float stripe) {
    const bool odd = static_cast<long>(std::floor((along + length * 0.5f) / stripe)) % 2 != 0;
    along += length;
    return odd ? second : first;
  }
};

void AddKerbs(Striped& kerbs, const std::vector<glm::vec2>& outline, bool roadInside, float y) {
  const std::size_t n = outline.size();
  if (n < 3) return;
  // The road's side: left of the way round for a counter-clockwise outline whose inside is road.
  const bool ccw = engine::SignedArea2(outline) > 0.0f;
  const float side = (ccw == roadInside) ? 1.0f : -1.0f;
  const std::vector<glm::vec2> normals = LeftNormals(outline, true);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n;
    const glm::vec2 a = outline[i], b = outline[j];
    const float length = glm::length(b - a);
    // The corner test looks at the edges around this one, so a kerb runs on through a bend.
    const float k = std::max({Curvature(outline[(i + n - 1) % n], a, b), Curvature(a, b, outline[(j + 1) % n]),
                              Curvature(outline[(i + n - 2) % n], outline[(i + n - 1) % n], a),
                              Curvature(b, outline[(j + 1) % n], outline[(j + 2) % n])});
    if (k < 1.0f / kKerbRadius) {
      kerbs.along = 0.0f;
      continue;
    }
    const glm::vec2 na = normals[i] * side * kKerbWidth, nb = normals[j] * side * kKerbWidth;
    kerbs.For(length, kKerbStripe).Polygon({At(a, y), At(b, y), At(b + nb, y), At(a + na, y)}, {0.0f, 1.0f, 0.0f});
  }
}

void AddWall(Striped& walls, const TrackBorder& border) {
  const std::vector<glm::vec2>& pts = border.Points;
  const std::size_t n = pts.size();
  if (n < 2) return;
  const bool closed = border.Closed && n >= 3;
  const std::vector<glm::vec2> normals = LeftNormals(pts, closed);
  // The wall stands on the far side of its line from the track: outward of an outer loop,
  // inward of an island; other walls are centred on the line.
  float from = -kWallThickness / 2.0f, to = kWallThickness / 2.0f;
  if (closed && border.Role != BorderRole::Other) {
    const bool ccw = engine::SignedArea2(pts) > 0.0f;
    const bool trackOnLeft = (border.Role == BorderRole::Outer) == ccw;
    from = trackOnLeft ? -kWallThickness : 0.0f;
    to = trackOnLeft ? 0.0f : kWallThickness;
  }
  const std::size_t edges = closed ? n : n - 1;
  for (std::size_t i = 0; i < edges; ++i) {
    const std::size_t j = (i + 1) % n;
    const glm::vec2 a0 = pts[i] + normals[i] * from, b0 = pts[j] + normals[j] * from;
    const glm::vec2 a1 = pts[i] + normals[i] * to, b1 = pts[j] + normals[j] * to;
    const glm::vec2 right = -(normals[i] + normals[j]);
    engine::MeshBuilder& m = walls.For(glm::length(pts[j] - pts[i]), kWallStripe);
    m.Polygon({At(a0, 0.0f), At(b0, 0.0f), At(b0, kWallHeight), At(a0, kWallHeight)}, {right.x, 0.0f, right.y});
    m.Polygon({At(a1, 0.0f), At(b1, 0.0f), At(b1, kWallHeight), At(a1, kWallHeight)}, {-right.x, 0.0f, -right.y});
    m.Polygon({At(a0, kWallHeight), At(b0, kWallHeight), At(b1, kWallHeight), At(a1, kWallHeight)}, {0.0f, 1.0f, 0.0f});
    if (!closed && (i == 0 || i + 1 == edges)) {  // the open ends
      const glm::vec2 p0 = i == 0 ? a0 : b0, p1 = i == 0 ? a1 : b1;
      const glm::vec2 out = i == 0 ? pts[0] - pts[1] : pts[j] - pts[i];
      m.Polygon({At(p0, 0.0f), At(p1, 0.0f), At(p1, kWallHeight), At(p0, kWallHeight)}, {out.x, 0.0f, out.y});
    }
  }
}

// A ground area less the areas that lie wholly on top of it (a road less its infield), so no
// ground is drawn twice and the triangles stay within the band that shows.
engine::SharedMesh Area(const std::vector<glm::vec2>& polygon, const std::vector<std::vector<glm::vec2>>& holes, float y,
                        const std::string& name) {
  engine::Mesh mesh;
  mesh.name = name;
  auto add = [&](const std::vector<glm::vec2>& points) {
    for (const glm::vec2& p : points) {
      mesh.positions.push_back(At(p, y));
      mesh.normals.emplace_back(0.0f, 1.0f, 0.0f);
    }
  };
  add(polygon);
  for (const auto& hole : holes) add(hole);
  const std::vector<std::uint32_t> tris = engine::Triangulate(polygon, holes);
  // Counter-clockwise in (x, z) looks clockwise from above (+y): swap two corners so that each
  // triangle faces up.
  for (std::size_t t = 0; t + 2 < tris.size(); t += 3) mesh.indices.insert(mesh.indices.end(), {tris[t], tris[t + 2], tris[t + 1]});
  return std::make_shared<const engine::Mesh>(std::move(mesh));
}

void Add(std::vector<TrackMeshPart>& parts, std::string name, engine::MeshBuilder&& builder, engine::Color color,
         bool shadows = false) {
  if (builder.VertexCount() == 0) return;
  parts.push_back({std::move(name), std::move(builder).Share(), color, 0.0f, shadows});
}

}  // namespace

engine::Color GroundColorOf(const std::string& layer) {
  if (layer == "Road") return {0.24f, 0.24f, 0.26f, 1.0f};
  if (layer == "Grass") return {0.29f, 0.5f, 0.21f, 1.0f};
  if (layer == "Gravel") return {0.66f, 0.6f, 0.48f, 1.0f};
  return {0.45f, 0.47f, 0.42f, 1.0f};
}

std::vector<TrackMeshPart> BuildTrackMeshes(const TrackData& track) {
  std::vector<TrackMeshPart> parts;
  // The ground under everything, well past the walls.
  glm::vec2 lo(0.0f), hi(0.0f);
  bool any = false;
  for (const TrackBorder& b : track.Borders)
    for (const glm::vec2& p : b.Points) {
      lo = any ? glm::min(lo, p) : p;
      hi = any ? glm::max(hi, p) : p;
      any = true;
    }
  lo -= glm::vec2(kGroundMargin);
  hi += glm::vec2(kGroundMargin);
  engine::MeshBuilder ground("Ground");
  ground.Polygon({At(lo, 0.0f), At({hi.x, lo.y}, 0.0f), At(hi, 0.0f), At({lo.x, hi.y}, 0.0f)}, {0.0f, 1.0f, 0.0f});
  Add(parts, "Ground", std::move(ground), GroundColorOf(track.DefaultGroundLayer));

  const float kerbHeight = kAreaStep * static_cast<float>(track.GroundAreas.size() + 1);
  Striped kerbs;
  bool roadBelow = false;
  for (std::size_t i = 0; i < track.GroundAreas.size(); ++i) {
    const TrackGroundArea& area = track.GroundAreas[i];
    if (area.Polygon.size() < 3) continue;
    std::vector<std::vector<glm::vec2>> holes;
    for (std::size_t j = i + 1; j < track.GroundAreas.size(); ++j) {
      const std::vector<glm::vec2>& above = track.GroundAreas[j].Polygon;
      if (above.size() < 3 || !engine::Contains(area.Polygon, above)) continue;
      const bool nested = std::any_of(holes.begin(), holes.end(), [&](const auto& h) { return engine::Contains(h, above); });
      if (!nested) holes.push_back(above);
    }
    parts.push_back({"Ground " + area.Name, Area(area.Polygon, holes, kAreaStep * static_cast<float>(i + 1), area.Name),
                     GroundColorOf(area.Layer), 0.0f, false});
    const bool road = area.Layer == "Road";
    if (road || roadBelow) AddKerbs(kerbs, area.Polygon, road, kerbHeight);
    roadBelow = roadBelow || road;
  }
  Add(parts, "Kerbs Red", std::move(kerbs.first), kKerbRed);
  Add(parts, "Kerbs White", std::move(kerbs.second), kKerbWhite);

  // The finish line: a chequer two squares deep across the road.
  Striped chequer;
  const glm::vec2 from = track.FinishLine.From, to = track.FinishLine.To;
  const float width = glm::length(to - from);
  if (width > 0.1f) {
    const glm::vec2 across = (to - from) / width, along(-across.y, across.x);
    const int squares = std::max(1, static_cast<int>(std::round(width / 0.6f)));
    const float size = width / static_cast<float>(squares);
    for (int row = 0; row < 2; ++row)
      for (int s = 0; s < squares; ++s) {
        const glm::vec2 a = from + across * (size * static_cast<float>(s)) + along * (size * (static_cast<float>(row) - 1.0f));
        engine::MeshBuilder& m = ((s + row) % 2 == 0) ? chequer.first : chequer.second;
        m.Polygon({At(a, kerbHeight), At(a + across * size, kerbHeight), At(a + across * size + along * size, kerbHeight),
                   At(a + along * size, kerbHeight)},
                  {0.0f, 1.0f, 0.0f});
      }
  }
  Add(parts, "Finish Line White", std::move(chequer.first), kKerbWhite);
  Add(parts, "Finish Line Black", std::move(chequer.second), {0.05f, 0.05f, 0.05f, 1.0f});

  Striped walls;
  for (const TrackBorder& b : track.Borders) {
    walls.along = 0.0f;
    AddWall(walls, b);
  }
  Add(parts, "Walls", std::move(walls.first), kWallWhite);
  Add(parts, "Walls Red", std::move(walls.second), kWallRed);

  engine::MeshBuilder stacks("Tyre Stacks");
  for (const TrackTaggedObject& o : track.Objects) {
    if (o.Trigger || o.Polygon.size() < 3) continue;
    glm::vec2 centre(0.0f);
    for (const glm::vec2& p : o.Polygon) centre += p;
    centre /= static_cast<float>(o.Polygon.size());
    std::vector<glm::vec3> top, bottom;
    for (const glm::vec2& p : o.Polygon) {
      top.push_back(At(p, kStackHeight));
      bottom.push_back(At(p, 0.0f));
    }
    stacks.Polygon(top, {0.0f, 1.0f, 0.0f});
    for (std::size_t i = 0; i < o.Polygon.size(); ++i) {
      const std::size_t j = (i + 1) % o.Polygon.size();
      const glm::vec2 out = (o.Polygon[i] + o.Polygon[j]) * 0.5f - centre;
      stacks.Polygon({bottom[i], bottom[j], top[j], top[i]}, {out.x, 0.0f, out.y});
    }
  }
  Add(parts, "Tyre Stacks", std::move(stacks), kTyres, true);
  return parts;
}

namespace {

// A hash of everything the meshes are built from, so that the same geometry finds its meshes.
std::uint64_t GeometryHash(const TrackData& track) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  auto points = [&](const std::vector<glm::vec2>& pts) {
    const std::size_t n = pts.size();
    mix(&n, sizeof n);
    if (n) mix(pts.data(), n * sizeof(glm::vec2));
  };
  for (const TrackBorder& b : track.Borders) {
    mix(&b.Role, sizeof b.Role);
    mix(&b.Closed, sizeof b.Closed);
    points(b.Points);
  }
  for (const TrackGroundArea& a : track.GroundAreas) {
    mix(a.Layer.data(), a.Layer.size());
    mix(a.Name.data(), a.Name.size());
    points(a.Polygon);
  }
  for (const TrackTaggedObject& o : track.Objects) {
    mix(&o.Trigger, sizeof o.Trigger);
    points(o.Polygon);
  }
  points({track.FinishLine.From, track.FinishLine.To});
  mix(track.DefaultGroundLayer.data(), track.DefaultGroundLayer.size());
  return h;
}

// The parts of a track, built once while any scene of that geometry holds them: several games
// in one process (online players, tests) load the same track without building it again.
std::vector<TrackMeshPart> SharedTrackMeshes(const TrackData& track) {
  struct Cached {
    TrackMeshPart part;  // without its mesh
    std::weak_ptr<const engine::Mesh> mesh;
  };
  static std::mutex lock;
  static std::map<std::uint64_t, std::vector<Cached>> cache;
  std::lock_guard guard(lock);
  const std::uint64_t key = GeometryHash(track);
  std::vector<TrackMeshPart> parts;
  if (auto it = cache.find(key); it != cache.end()) {
    for (const Cached& c : it->second) {
      TrackMeshPart part = c.part;
      part.mesh = c.mesh.lock();
      if (!part.mesh) break;
      parts.push_back(std::move(part));
    }
    if (parts.size() == it->second.size()) return parts;
    parts.clear();
  }
  parts = BuildTrackMeshes(track);
  std::vector<Cached>& entry = cache[key];
  entry.clear();
  for (const TrackMeshPart& part : parts) {
    TrackMeshPart bare = part;
    bare.mesh.reset();
    entry.push_back({std::move(bare), part.mesh});
  }
  return parts;
}

}  // namespace

engine::GameObject& AddTrackRenderers(engine::World& world, engine::GameObject& parent, const TrackData& track) {
  engine::GameObject& visuals = world.CreateObject("Track Visuals", &parent.transform());
  // Top first: a front end drawing in creation order then skips the ground hidden under the
  // areas, kerbs and walls above it (the depth test rejects it before shading).
  std::vector<TrackMeshPart> parts = SharedTrackMeshes(track);
  std::reverse(parts.begin(), parts.end());
  for (TrackMeshPart& part : parts) {
    engine::GameObject& child = world.CreateObject(part.name, &visuals.transform());
    auto& renderer = child.AddComponent<engine::MeshRenderer>(
        std::move(part.mesh), engine::Material(part.name, part.color, part.smoothness));
    renderer.castShadows = part.castShadows;
  }
  return visuals;
}

}  // namespace kit
