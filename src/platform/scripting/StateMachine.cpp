/*
 * Runs a state machine from one queue of state entries and events. Start and SendEvent append to
 * it and call Process, which takes items in order, looks up the target state and calls Enter; what
 * actions send meanwhile joins the same queue. Update drives the active state's unfinished actions
 * and sends FINISHED once the last one is done.
 */
#include "platform/scripting/StateMachine.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/scripting/EventBus.h"

namespace scripting {

void CallAction::OnEnter() {
  if (call) call();
  Finish();
  // When run from Enter, this is queued ahead of that visit's FINISHED; if it leads to a state,
  // the FINISHED is stale and gets dropped.
  if (!finishEvent.empty()) Fsm().SendEvent(finishEvent);
}

// The run data is not copied, so the copy begins unstarted with an empty queue. States are rebuilt
// one by one because their actions are held by unique_ptr and need Clone.
StateMachine::StateMachine(const StateMachine& other)
    : engine::Component(other), startState(other.startState), m_GlobalTransitions(other.m_GlobalTransitions) {
  for (const State& s : other.m_States) {
    State& copy = AddState(s.name);
    copy.transitions = s.transitions;
    for (const auto& a : s.actions) {
      if (auto c = a->Clone()) Adopt(copy, std::move(c));
      else engine::Log::Error("State machine {0}: an action of state {1} cannot be copied; the copy goes without it",
                              other.name(), s.name);
    }
  }
}

// The returned reference points into m_States and may dangle once another state is added.
StateMachine::State& StateMachine::AddState(const std::string& name) {
  if (State* s = Find(name)) return *s;
  m_States.push_back(State{name, {}, {}});
  return m_States.back();
}

void StateMachine::AddTransition(const std::string& from, const std::string& event, const std::string& to) {
  AddState(from).transitions[event] = to;
}

void StateMachine::AddGlobalTransition(const std::string& event, const std::string& to) {
  m_GlobalTransitions[event] = to;
}

void StateMachine::Adopt(State& state, std::unique_ptr<Action> action) {
  action->m_Fsm = this;
  state.actions.push_back(std::move(action));
}

StateMachine::State* StateMachine::Find(const std::string& name) {
  for (State& s : m_States)
    if (s.name == name) return &s;
  return nullptr;
}

const StateMachine::State* StateMachine::FindState(const std::string& name) const {
  for (const State& s : m_States)
    if (s.name == name) return &s;
  return nullptr;
}

void StateMachine::OnEnable() {
  m_Run->bus = EventBus::Current().Subscribe([this](const std::string& event) { SendEvent(event); });
}

void StateMachine::OnDisable() { m_Run->bus.Reset(); }

void StateMachine::Start() {
  // Set before Process, or events sent by the first state's actions would be dropped.
  m_Run->started = true;
  std::string first = startState;
  if (first.empty() && !m_States.empty()) first = m_States.front().name;
  if (first.empty()) return;
  m_Run->queue.push_back({true, first, 0});
  Process();
}

void StateMachine::SendEvent(const std::string& event) {
  if (!m_Run->started || event.empty()) return;
  m_Run->queue.push_back({false, event, 0});
  Process();
}

void StateMachine::Process() {
  Run& run = *m_Run;
  // A nested call leaves its item in the queue; the outer loop takes it once the current Enter
  // returns.
  if (run.processing) return;
  run.processing = true;
  int steps = 0;
  while (!run.queue.empty()) {
    Run::Queued item = std::move(run.queue.front());
    run.queue.pop_front();
    const std::string& name = item.name;
    if (item.enter) {
      Enter(name);
      continue;
    }
    if (item.visit != 0 && item.visit != run.visit) continue;  // that state was already left
    const State* active = Find(run.active);
    std::string target;
    if (active) {
      if (auto it = active->transitions.find(name); it != active->transitions.end()) target = it->second;
    }
    if (target.empty()) {
      if (auto it = m_GlobalTransitions.find(name); it != m_GlobalTransitions.end()) target = it->second;
    }
    if (target.empty()) continue;
    // The 64th transition of one run still happens, the 65th clears the queue. The entry queued by
    // Start is not counted.
    if (++steps > kMaxStepsAtOnce) {
      engine::Log::Error("State machine {0}: more than {1} transitions without settling (last event \"{2}\"); the rest are dropped",
                         this->name(), kMaxStepsAtOnce, name);
      run.queue.clear();
      break;
    }
    Enter(target);
  }
  run.processing = false;
}

void StateMachine::Enter(const std::string& name) {
  State* next = Find(name);
  if (!next) {
    engine::Log::Error("State machine {0}: no state \"{1}\"; the transition is not taken", this->name(), name);
    return;
  }
  if (State* current = Find(m_Run->active))
    for (auto& a : current->actions) a->OnExit();
  m_Run->active = name;
  const std::uint64_t visit = ++m_Run->visit;
  // The flags still hold the result of the previous visit, so all are reset before the first
  // OnEnter.
  for (auto& a : next->actions) a->m_Finished = false;
  for (auto& a : next->actions) {
    if (m_Run->active != name) break;  // cannot happen while processing; kept for safety
    a->OnEnter();
  }
  bool allDone = true;
  for (auto& a : next->actions) allDone = allDone && a->Finished();
  OnStateEntered->Raise(name);
  // Waits behind events already sent by the actions or by OnStateEntered listeners. A state
  // without actions never sends it.
  if (allDone && !next->actions.empty()) m_Run->queue.push_back({false, kFinished, visit});
}

void StateMachine::Update() {
  State* active = Find(m_Run->active);
  if (!active) return;
  // Without this check, a state that does not handle FINISHED would be sent it again every frame.
  bool wasAllDone = true;
  for (auto& a : active->actions) wasAllDone = wasAllDone && a->Finished();
  if (wasAllDone) return;
  const std::string name = m_Run->active;
  for (auto& a : active->actions)
    if (!a->Finished()) a->OnUpdate();
  if (m_Run->active != name) return;
  bool allDone = true;
  for (auto& a : active->actions) allDone = allDone && a->Finished();
  if (allDone) SendEvent(kFinished);
}

}  // namespace scripting
