#pragma once
// scripting::StateMachine: a scene script, a component that is in one named state at a time
// and moves between states on named events.
//
// Contract:
// - States are added by name, each with its actions (Action.h) and its transitions: event name
//   to next state. Global transitions apply in every state that does not handle the event
//   itself. A transition to a state that does not exist logs an error and is not taken.
// - At Start the machine enters startState (the first state added when empty).
// - SendEvent(name) hands the event to the active state: when it (or a global transition)
//   leads somewhere, the active state's actions exit and the next state is entered (even when
//   it is the same state). Unhandled events do nothing; events before Start are dropped.
// - Events sent while the machine is already handling one (from an action's OnEnter, say)
//   wait in a queue and are handled right after, in order. A machine that goes through more
//   than kMaxStepsAtOnce transitions without settling logs an error and drops the rest, so a
//   loop of instant states cannot hang the game.
// - While enabled, the machine listens to the global event bus (EventBus.h): a broadcast is
//   sent to it as by SendEvent.
// - "FINISHED" (all actions of a state done) applies only to that visit of the state: when an
//   earlier event already moved the machine on, it is dropped.
// - OnStateEntered is raised after a state's actions have entered.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Fresh.h"
#include "platform/scripting/Action.h"

namespace scripting {

class StateMachine : public engine::Component {
 public:
  static constexpr int kMaxStepsAtOnce = 64;

  struct State {
    std::string name;
    std::vector<std::unique_ptr<Action>> actions;
    std::map<std::string, std::string> transitions;
  };

  StateMachine() = default;
  StateMachine(const StateMachine& other);

  std::string startState;

  State& AddState(const std::string& name);
  void AddTransition(const std::string& from, const std::string& event, const std::string& to);
  void AddGlobalTransition(const std::string& event, const std::string& to);
  template <class A, class... Args>
  A& AddAction(const std::string& state, Args&&... args) {
    auto action = std::make_unique<A>(std::forward<Args>(args)...);
    A& ref = *action;
    Adopt(AddState(state), std::move(action));
    return ref;
  }

  void SendEvent(const std::string& event);

  // The active state's name, empty before Start.
  const std::string& ActiveStateName() const { return m_Run->active; }
  const State* FindState(const std::string& name) const;

  engine::Fresh<engine::Event<const std::string&>> OnStateEntered;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

 private:
  void Adopt(State& state, std::unique_ptr<Action> action);
  State* Find(const std::string& name);
  void Process();
  void Enter(const std::string& name);

  std::vector<State> m_States;
  std::map<std::string, std::string> m_GlobalTransitions;
  struct Run {
    std::string active;
    bool started = false;
    bool processing = false;
    struct Queued {
      bool enter;          // enter the named state, else handle the named event
      std::string name;
      std::uint64_t visit;  // FINISHED: the visit of the state that finished; 0 for any other
    };
    std::deque<Queued> queue;
    std::uint64_t visit = 0;  // counts state entries
    engine::Subscription bus;
  };
  engine::Fresh<Run> m_Run;
};

}  // namespace scripting
