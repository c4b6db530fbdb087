#include "platform/kit/GroundMap.h"

#include "platform/engine/Log.h"
#include "platform/kit/TrackFile.h"

#include <gtest/gtest.h>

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
