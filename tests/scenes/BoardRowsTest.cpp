// The race commands' live standings come from the live board's rows: a headless race's
// snapshot carries the rows as they show, and they agree with the race entity's standings.

#include "scenes/RaceSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(BoardRows, AHeadlessRaceShowsOnItsBoardWhatItsStandingsSay) {
  for (const char* track : {"Coastline", "DriftPark"}) {
    SCOPED_TRACE(track);
    scenes::RaceOptions options;
    options.contentDir = COUNTERSTEER_CONTENT_DIR;
    options.track = track;
    options.seed = 3;
    scenes::RaceSession session(options);
    ASSERT_TRUE(session.Prepare()) << session.Error();
    session.Begin();
    int checked = 0;
    for (int frame = 0; frame < 3000 && session.Step(); ++frame) {
      if (frame % 500 != 499) continue;
      const scenes::RaceSnapshot snap = session.Snapshot();
      ASSERT_EQ(snap.board.size(), snap.cars.size());
      for (std::size_t i = 0; i < snap.cars.size(); ++i) {
        EXPECT_EQ(snap.board[i].place, std::to_string(snap.cars[i].place));
        EXPECT_EQ(snap.board[i].name, snap.cars[i].name);
        if (snap.drift) {
          EXPECT_EQ(snap.board[i].score, std::to_string(static_cast<int>(std::nearbyint(snap.cars[i].driftPoints))));
        }
      }
      ++checked;
    }
    EXPECT_GT(checked, 2);
  }
}

}  // namespace
