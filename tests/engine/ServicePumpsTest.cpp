/*
 * Checks callbacks that are added by name and run once a frame, ahead of the components' Update.
 * Each lasts as long as the Subscription returned for it, so tests hold these in locals. Journals
 * and counters show order and number of runs.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "EngineFixture.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/ServicePumps.h"

namespace {

using enginetest::EngineTest;
using enginetest::Journal;

class ServicePumpsTest : public EngineTest {};

// Notes when its Update runs, to place the pumps in the frame.
struct Marker : engine::Component {
  Journal* journal = nullptr;
  void Update() override { journal->push_back("game.Update"); }
};

TEST_F(ServicePumpsTest, PumpsRunOncePerFrameInUpdateUntilTheirSubscriptionEnds) {
  engine::Subscription net = engine::ServicePumps::Add("net", [&] { journal.push_back("net"); });
  engine::Subscription backend = engine::ServicePumps::Add("backend", [&] { journal.push_back("backend"); });
  world.CreateObject("game").AddComponent<Marker>().journal = &journal;
  Frames(1);
  EXPECT_EQ(journal, (Journal{"net", "backend", "game.Update"}));
  journal.clear();
  // Ends the first pump only; the second keeps its place before the game's Update.
  net.Reset();
  Frames(2);
  EXPECT_EQ(journal, (Journal{"backend", "game.Update", "backend", "game.Update"}));
}

TEST_F(ServicePumpsTest, AThrowingPumpIsLoggedAndTheOthersStillRun) {
  engine::LogCapture log;
  int ran = 0;
  // Added first, so its exception would keep the other pump from running if it were not caught for
  // each pump. The name becomes part of the logged message.
  engine::Subscription bad = engine::ServicePumps::Add("the flaky service", [] { throw std::runtime_error("socket gone"); });
  engine::Subscription good = engine::ServicePumps::Add("good", [&] { ++ran; });
  Frames(2);
  EXPECT_EQ(ran, 2);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Servicing the flaky service failed: socket gone"));
}

TEST_F(ServicePumpsTest, PumpingSurvivesASceneLoad) {
  int ran = 0;
  engine::Subscription s = engine::ServicePumps::Add("net", [&] { ++ran; });
  world.scenes().Register("Next", [](engine::World& w) { w.CreateObject("thing"); });
  engine::SceneManager::LoadScene("Next");
  Frames(3);
  EXPECT_EQ(ran, 3);
  // Still one pump after the load: neither lost nor added twice.
  EXPECT_EQ(engine::ServicePumps::Find()->Count(), 1u);
}

}  // namespace
