#pragma once
// scripting::Action: one step of a state of a StateMachine (StateMachine.h).
//
// Contract:
// - When its state is entered, each action's OnEnter runs, in the order they were added.
//   While the state stays active, OnUpdate runs once a frame for each action not finished.
//   When the state is left, OnExit runs for each action.
// - Finish() marks the action done for this visit of its state. When every action of the state
//   is done, the machine sends itself "FINISHED" (kFinished).
// - Fsm() is the machine the action belongs to; SendEvent on it is how an action sends its
//   finish event. Events sent from inside an action are handled after the current step, in
//   the order sent.
// - Clone() copies the action for a copy of its machine (Instantiate); an action that cannot
//   be copied answers nullptr and the copy goes without it.

#include <functional>
#include <memory>
#include <string>

namespace scripting {

class StateMachine;

inline constexpr const char* kFinished = "FINISHED";

class Action {
 public:
  virtual ~Action() = default;

  virtual void OnEnter() {}
  virtual void OnUpdate() {}
  virtual void OnExit() {}
  virtual std::unique_ptr<Action> Clone() const { return nullptr; }

  void Finish() { m_Finished = true; }
  bool Finished() const { return m_Finished; }
  StateMachine& Fsm() const { return *m_Fsm; }

 protected:
  Action() = default;
  Action(const Action&) : m_Fsm(nullptr), m_Finished(false) {}
  Action& operator=(const Action&) = delete;

 private:
  friend class StateMachine;
  StateMachine* m_Fsm = nullptr;
  bool m_Finished = false;
};

// An action that calls a function when its state is entered, then finishes and sends its
// finish event (none when empty): what a scene script uses to call a component's operation.
class CallAction final : public Action {
 public:
  CallAction(std::function<void()> call, std::string finishEvent = {})
      : call(std::move(call)), finishEvent(std::move(finishEvent)) {}

  std::function<void()> call;
  std::string finishEvent;

  void OnEnter() override;
  std::unique_ptr<Action> Clone() const override { return std::make_unique<CallAction>(*this); }
};

}  // namespace scripting
