// Choosing a race as the menus and the commands do: the defaults, and an error that names the
// valid choices for each kind of bad choice.

#include "platform/engine/GameContext.h"
#include "platform/kit/data/PlayerProfile.h"
#include "platform/kit/data/WorldLoading.h"
#include "scenes/RaceChoice.h"
#include "settings/TrackPreset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how a requested track, car or colour is resolved to a race or refused. Each test gets a
// fresh game context and loads the shipped content first, so lookups run against the real lists.
// It then calls the choosers in turn and reads back the choice, the static loading parameters or
// the error text.
class RaceChoiceTest : public ::testing::Test {
 protected:
  engine::GameContext context;
  // Members are built in this order: the context has to exist before the scope makes it current,
  // and both before the choice uses them.
  engine::ContextScope scope{context};
  scenes::RaceChoice choice;

  void SetUp() override { ASSERT_TRUE(choice.LoadContent(COUNTERSTEER_CONTENT_DIR)) << choice.Error(); }
};

TEST_F(RaceChoiceTest, TheDefaultsAreTheFirstUnlockedTrackAndCarAndLandInTheLoadingParameters) {
  ASSERT_TRUE(choice.ChooseTrack(""));
  ASSERT_TRUE(choice.ChooseCar(""));
  EXPECT_EQ(choice.TrackName(), "Coastline");
  EXPECT_EQ(choice.RegimeName(), "Race");
  ASSERT_NE(kit::WorldLoading::LoadingTrack(), nullptr);
  EXPECT_EQ(kit::WorldLoading::LoadingTrack()->name(), "Coastline");
  EXPECT_FALSE(kit::WorldLoading::IsMultiplayer());
  EXPECT_EQ(choice.ColorIndex(), -1);  // a single race tells nobody its colour

  // Choosing through the online call turns on the static multiplayer flag that was still off
  // above.
  ASSERT_TRUE(choice.ChooseOnlineCar("", 1));  // the next multiplayer car, for a second player
  EXPECT_TRUE(kit::WorldLoading::IsMultiplayer());
  ASSERT_TRUE(choice.ChooseColor(1));
  EXPECT_EQ(choice.ColorIndex(), 1);
}

TEST_F(RaceChoiceTest, BadChoicesAreRefusedWithTheValidOnesNamed) {
  struct Case {
    std::string track, car;
    int color;
    std::string error;
  };
  const Case cases[] = {
      {"Nowhere", "", 0, "unknown track \"Nowhere\"; valid tracks: Coastline, DriftPark"},
      {"HairpinValley", "", 0, "track \"HairpinValley\" is locked; unlocked tracks: Coastline, DriftPark"},
      {"", "Tractor", 0, "unknown car \"Tractor\""},
      {"", "", 99, "colour 99 is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // The chain stops at the first refusal, so the error read below belongs to the bad choice:
    // with "Tractor" the empty track name passes, the car fails and the colour is not asked.
    const bool ok = choice.ChooseTrack(c.track) && choice.ChooseCar(c.car) && choice.ChooseColor(c.color);
    EXPECT_FALSE(ok);
    // A match at position 0 means the message starts with the expected text; whatever follows it
    // is left open.
    EXPECT_EQ(choice.Error().rfind(c.error, 0), 0u) << choice.Error();
  }
  EXPECT_FALSE(choice.ChooseOnlineTrack("Nowhere"));
  EXPECT_EQ(choice.Error(), "unknown track \"Nowhere\"; online tracks: Coastline, DriftPark, HairpinValley");
}

TEST_F(RaceChoiceTest, AnUnlockedTrackCanBeChosen) {
  // Bought after the content was loaded, so the lock has to be judged when the track is chosen.
  kit::PlayerProfile::SetBought("HairpinValley");
  EXPECT_TRUE(choice.ChooseTrack("HairpinValley")) << choice.Error();
}

}  // namespace
