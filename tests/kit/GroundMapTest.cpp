#include "platform/kit/GroundMap.h"

#include "platform/engine/Log.h"
#include "platform/kit/TrackFile.h"

#include <gtest/gtest.h>
#include <glm/common.hpp>

#include <cmath>

namespace {

int LayerOf(const std::string& name) {
  if (name == "Default") return 0;
  if (name == "Road") return 8;
  if (name == "Grass") return 9;
  if (name == "Gravel") return 7;
  return -1;
}

TEST(GroundMap, LaterAreasLieOnTopAndOutsideIsTheDefault) {
  kit::TrackData t;
  t.DefaultGroundLayer = "Gravel";
  t.GroundAreas.push_back({"road", "Road", {{0, 0}, {0, 100}, {100, 100}, {100, 0}}});
  t.GroundAreas.push_back({"infield", "Grass", {{20, 20}, {20, 80}, {80, 80}, {80, 20}}});
  const kit::GroundMap map(t, LayerOf);
  struct Case {
    float x, z;
    int layer;
  } cases[] = {{10, 50, 8}, {50, 50, 9}, {50, 90, 8}, {-5, 50, 7}, {500, -500, 7}, {99.2f, 0.8f, 8}};
  for (const auto& c : cases) EXPECT_EQ(map.LayerAt({c.x, 0.0f, c.z}), c.layer) << c.x << ", " << c.z;
}

TEST(GroundMap, UnknownLayerNamesAreLoggedAndReadAsTheDefault) {
  engine::LogCapture log;
  kit::TrackData t;
  t.SceneName = "Odd";
  t.DefaultGroundLayer = "Road";
  t.GroundAreas.push_back({"lava", "Lava", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}});
  const kit::GroundMap map(t, LayerOf);
  EXPECT_EQ(map.LayerAt({5, 0, 5}), 8);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "unknown ground layer \"Lava\""));
}

TEST(GroundMap, ShippedTrackRoadIsUnderTheRoute) {
  const auto loaded = kit::LoadTrackFile(kit::TrackFilePath(COUNTERSTEER_CONTENT_DIR, "CoastlineCircuit"));
  ASSERT_TRUE(loaded.Track);
  const kit::GroundMap map(*loaded.Track, LayerOf);
  for (const auto& w : loaded.Track->Waypoints) EXPECT_EQ(map.LayerAt({w.x, 0, w.y}), 8);
}

}  // namespace

namespace {

TEST(GroundMap, AHugeAreaGetsCoarserCellsNotAHugeRaster) {
  kit::TrackData t;
  t.DefaultGroundLayer = "Gravel";
  t.GroundAreas.push_back({"everything", "Road", {{-90000, -90000}, {-90000, 90000}, {90000, 90000}, {90000, -90000}}});
  const kit::GroundMap map(t, LayerOf);
  EXPECT_EQ(map.LayerAt({0, 0, 0}), 8);
  EXPECT_EQ(map.LayerAt({95000, 0, 0}), 7);
}

}  // namespace

namespace {

// Every cell, across whole and partial tiles of the raster, holds what its centre says: inside
// an odd-shaped area by the even-odd rule, or the default.
TEST(GroundMap, EveryCellMatchesItsCentreAcrossTiles) {
  const std::vector<glm::vec2> area = {{0.2f, 0.3f}, {37.3f, 3.1f}, {20.2f, 11.4f}, {41.1f, 29.2f}, {5.3f, 23.1f}};
  kit::TrackData t;
  t.DefaultGroundLayer = "Gravel";
  t.GroundAreas.push_back({"odd", "Grass", area});
  const kit::GroundMap map(t, LayerOf);
  auto inside = [&](glm::vec2 p) {
    bool in = false;
    for (std::size_t i = 0, j = area.size() - 1; i < area.size(); j = i++) {
      const glm::vec2 a = area[i], b = area[j];
      if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
    }
    return in;
  };
  // The raster starts a cell below the area's lowest corner, so cell centres lie at x.7 and y.8.
  int grass = 0;
  for (float z = -2.2f; z < 33.0f; z += 1.0f)
    for (float x = -2.3f; x < 45.0f; x += 1.0f) {
      const int expected = inside({x, z}) ? 9 : 7;
      grass += expected == 9;
      ASSERT_EQ(map.LayerAt({x, 0.0f, z}), expected) << x << ", " << z;
    }
  EXPECT_GT(grass, 300);
}

// A many-cornered area whose edges each span a few rows (a star of 48 corners): each row's
// cells still hold what the even-odd rule says of their centre.
TEST(GroundMap, ManyShortEdgesFillAsTheEvenOddRuleSays) {
  std::vector<glm::vec2> area;
  for (int i = 0; i < 48; ++i) {
    const float angle = 6.2831853f * static_cast<float>(i) / 48.0f;
    const float radius = i % 2 == 0 ? 30.0f : 17.5f;
    area.push_back({40.0f + radius * std::cos(angle), 35.0f + radius * std::sin(angle)});
  }
  kit::TrackData t;
  t.DefaultGroundLayer = "Gravel";
  t.GroundAreas.push_back({"star", "Road", area});
  const kit::GroundMap map(t, LayerOf);
  auto inside = [&](glm::vec2 p) {
    bool in = false;
    for (std::size_t i = 0, j = area.size() - 1; i < area.size(); j = i++) {
      const glm::vec2 a = area[i], b = area[j];
      if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
    }
    return in;
  };
  glm::vec2 lo(1e9f);
  for (auto p : area) lo = glm::min(lo, p);
  // Cell centres: half a cell past the raster's corner, a cell below the lowest point.
  int road = 0;
  for (float z = lo.y - 0.5f; z < 70.0f; z += 1.0f)
    for (float x = lo.x - 0.5f; x < 75.0f; x += 1.0f) {
      const int expected = inside({x, z}) ? 8 : 7;
      road += expected == 8;
      ASSERT_EQ(map.LayerAt({x, 0.0f, z}), expected) << x << ", " << z;
    }
  EXPECT_GT(road, 1500);
}

}  // namespace
