// The scene-script host: states, transitions on named events, actions with a finish event,
// FINISHED, the global bus, and the guard against instant loops.

#include "engine/EngineFixture.h"
#include "platform/scripting/EventBus.h"
#include "platform/scripting/StateMachine.h"

namespace scriptingtest {
namespace {

using scripting::CallAction;
using scripting::StateMachine;

class StateMachineTest : public enginetest::EngineTest {
 protected:
  StateMachine& fsm = world.CreateObject("Script").AddComponent<StateMachine>();
  std::vector<std::string> entered;
  engine::Subscription watch = fsm.OnStateEntered->Subscribe([this](const std::string& s) { entered.push_back(s); });
};

// Waits for OnUpdate calls, then finishes.
class CountDown final : public scripting::Action {
 public:
  explicit CountDown(int frames) : left(frames) {}
  int left;
  void OnUpdate() override {
    if (--left <= 0) Finish();
  }
};

TEST_F(StateMachineTest, MovesOnEventsAndFromTheBus) {
  fsm.AddState("Idle");
  fsm.AddState("Shown");
  fsm.AddTransition("Idle", "Show", "Shown");
  fsm.AddTransition("Shown", "AdOpened", "Idle");
  fsm.SendEvent("Show");  // before Start: dropped
  Frames(1);
  EXPECT_EQ(fsm.ActiveStateName(), "Idle");
  fsm.SendEvent("Unknown");
  EXPECT_EQ(fsm.ActiveStateName(), "Idle");
  fsm.SendEvent("Show");
  EXPECT_EQ(fsm.ActiveStateName(), "Shown");
  scripting::BroadcastAll("AdOpened");
  EXPECT_EQ(fsm.ActiveStateName(), "Idle");
  fsm.SetEnabled(false);  // a disabled machine does not listen
  fsm.SendEvent("Show");
  scripting::BroadcastAll("AdOpened");
  EXPECT_EQ(fsm.ActiveStateName(), "Shown");
  EXPECT_EQ(scripting::EventBus::Current().Broadcasts("AdOpened"), 2);
  EXPECT_EQ(entered, (std::vector<std::string>{"Idle", "Shown", "Idle", "Shown"}));
}

TEST_F(StateMachineTest, FinishEventsAndFinishedChainStatesInOrder) {
  std::vector<std::string> calls;
  fsm.startState = "A";
  fsm.AddAction<CallAction>("A", [&] { calls.push_back("a"); }, "Next");
  fsm.AddAction<CallAction>("A", [&] { calls.push_back("a2"); });
  fsm.AddTransition("A", "Next", "B");
  fsm.AddAction<CountDown>("B", 3);
  fsm.AddTransition("B", scripting::kFinished, "C");
  fsm.AddState("C");
  Frames(1);
  // Both actions of A entered before the transition the first one asked for.
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "a2"}));
  EXPECT_EQ(fsm.ActiveStateName(), "B");  // and its first OnUpdate ran in that same frame
  Frames(1);
  EXPECT_EQ(fsm.ActiveStateName(), "B");
  Frames(1);
  EXPECT_EQ(fsm.ActiveStateName(), "C");
}

TEST_F(StateMachineTest, GlobalTransitionsMissingStatesAndInstantLoops) {
  fsm.AddState("Idle");
  fsm.AddGlobalTransition("Reset", "Idle");
  fsm.AddGlobalTransition("Broken", "Nowhere");
  fsm.AddAction<CallAction>("Ping", [] {}, "Pong");
  fsm.AddAction<CallAction>("Pong", [] {}, "Ping");
  fsm.AddTransition("Ping", "Pong", "Pong");
  fsm.AddTransition("Pong", "Ping", "Ping");
  fsm.AddGlobalTransition("Loop", "Ping");
  Frames(1);
  engine::LogCapture log;
  fsm.SendEvent("Broken");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no state \"Nowhere\""));
  EXPECT_EQ(fsm.ActiveStateName(), "Idle");
  fsm.SendEvent("Loop");  // returns: the loop is cut
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "without settling"));
  fsm.SendEvent("Reset");
  EXPECT_EQ(fsm.ActiveStateName(), "Idle");
}

TEST_F(StateMachineTest, ACopyHasItsOwnActions) {
  int calls = 0;
  fsm.AddAction<CallAction>("A", [&] { ++calls; });
  Frames(1);
  EXPECT_EQ(calls, 1);
  auto* copy = world.Instantiate(fsm);
  ASSERT_NE(copy, nullptr);
  Frames(1);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(copy->ActiveStateName(), "A");
  EXPECT_EQ(&copy->FindState("A")->actions.front()->Fsm(), copy);
}

}  // namespace
}  // namespace scriptingtest
