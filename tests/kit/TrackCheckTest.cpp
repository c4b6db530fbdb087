/*
 * Checks that CheckTrack passes a well-formed track and reports the expected fault for a damaged
 * one. SquareTrack builds the sound track in memory; the fault tests take a fresh copy, spoil one
 * aspect of it and search the returned list with HasFault. Because the damage is applied to a
 * track known to pass, the sound-track test should be looked at first when several of these fail.
 */
#include "platform/kit/TrackCheck.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A small oval-ish square track: walls at +-10 m around a 100 m square route.
kit::TrackData SquareTrack() {
  // The walls leave a corridor 20 m wide with the route along its middle. The four grid slots
  // alternate between x = -3 and x = 3 and step back 8 m each, from z = 40 to z = 16, behind the
  // finish line at z = 50.
  kit::TrackData t;
  t.SceneName = "Square";
  t.Borders.push_back({"outer wall", kit::BorderRole::Outer, true, {{-10, -10}, {-10, 110}, {110, 110}, {110, -10}}});
  t.Borders.push_back({"inner wall", kit::BorderRole::Inner, true, {{10, 10}, {10, 90}, {90, 90}, {90, 10}}});
  t.Waypoints = {{0, 50}, {0, 100}, {50, 100}, {100, 100}, {100, 50}, {100, 0}, {50, 0}, {0, 0}};
  t.FinishLine = {{-8, 50}, {8, 50}};
  for (int i = 0; i < 4; ++i) t.StartPositions.push_back({{i % 2 ? 3.0f : -3.0f, 40.0f - 8.0f * static_cast<float>(i)}, 0.0f});
  return t;
}

// Matches if at least one fault starts with the file name and contains the text, so a spoiled
// track may raise further faults without failing its case.
bool HasFault(const std::vector<std::string>& faults, const std::string& text) {
  return std::any_of(faults.begin(), faults.end(), [&](const std::string& f) {
    return f.rfind("square.json: ", 0) == 0 && f.find(text) != std::string::npos;
  });
}

TEST(TrackCheck, SoundTrackHasNoFaults) {
  const auto faults = kit::CheckTrack(SquareTrack(), "square.json");
  EXPECT_TRUE(faults.empty()) << faults.front();
}

TEST(TrackCheck, EachKindOfBadTrackGivesItsFault) {
  // The spoil lambdas capture nothing, which is what lets them convert to plain function pointers.
  // Indexes and coordinates in the expected texts come from SquareTrack, so changing its points
  // means changing these strings too.
  struct Case {
    const char* name;
    void (*spoil)(kit::TrackData&);
    const char* fault;
  } cases[] = {
      {"two waypoints", [](kit::TrackData& t) { t.Waypoints.resize(2); }, "fewer than 3 waypoints (2)"},
      {"waypoint on the island", [](kit::TrackData& t) { t.Waypoints[2] = {50, 50}; },
       "waypoint 2 at (50.0, 50.0) lies outside the borders"},
      {"waypoint beyond the outer wall", [](kit::TrackData& t) { t.Waypoints[4] = {130, 50}; },
       "waypoint 4 at (130.0, 50.0) lies outside the borders"},
      {"start slots overlap", [](kit::TrackData& t) { t.StartPositions[1].Position = t.StartPositions[0].Position + glm::vec2(1, 1); },
       "start positions 0 and 1 overlap"},
      {"start slot on the wall", [](kit::TrackData& t) { t.StartPositions[2].Position = {-9.5f, 20.0f}; },
       "start position 2 at (-9.5, 20.0) overlaps border \"outer wall\""},
      {"start slot on the island", [](kit::TrackData& t) { t.StartPositions[3].Position = {50.0f, 50.0f}; },
       "start position 3 at (50.0, 50.0) lies outside the borders"},
      {"self-crossing wall",
       [](kit::TrackData& t) { t.Borders[0].Points = {{-10, -10}, {-10, 110}, {110, -10}, {110, 110}}; },
       "border \"outer wall\" crosses itself"},
      {"walls crossing each other", [](kit::TrackData& t) { t.Borders[1].Points[1] = {-20, 90}; },
       "borders \"outer wall\" and \"inner wall\" cross"},
      {"no outer wall", [](kit::TrackData& t) { t.Borders.erase(t.Borders.begin()); }, "has no outer border"},
      {"finish line off the route", [](kit::TrackData& t) { t.FinishLine = {{50, 40}, {50, 60}}; },
       "does not cross the route"},
      {"no grid", [](kit::TrackData& t) { t.StartPositions.clear(); }, "has no start positions"},
      {"bad zone", [](kit::TrackData& t) { t.SpeedLimitZones.push_back({"z", {{0, 0}, {1, 1}}, 0.0f, false}); },
       "speed-limit zone 0 needs at least 3 points"},
  };
  for (const auto& c : cases) {
    kit::TrackData t = SquareTrack();
    c.spoil(t);
    const auto faults = kit::CheckTrack(t, "square.json");
    EXPECT_TRUE(HasFault(faults, c.fault)) << c.name << ": " << (faults.empty() ? "no fault" : faults.front());
  }
}

TEST(TrackCheck, RouteCuttingThroughAWallBetweenWaypointsIsAFault) {
  kit::TrackData t = SquareTrack();
  // Every waypoint is on the track but the corner between them runs over the island.
  t.Waypoints = {{0, 50}, {0, 100}, {100, 100}, {100, 0}, {0, 0}, {5, 5}, {95, 95}};
  // The leg from (5, 5) to (95, 95) starts and ends in the corridor but spans the island, which
  // reaches from 10 to 90 on both axes. Testing the waypoints alone would miss it.
  const auto faults = kit::CheckTrack(t, "square.json");
  EXPECT_TRUE(HasFault(faults, "the route passes through border")) << (faults.empty() ? "" : faults.front());
}

}  // namespace
