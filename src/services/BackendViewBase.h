#pragma once
// The base of the back-end views: waits until the player is logged in, then loads.
//
// At creation (Awake) the state is Login and OnInitialize runs. Every frame (Update), by
// state: Login runs OnUpdateLogin and then, once BackendPlayerData::IsAlreadyLogin(), moves to
// Load and runs OnChangeLoad; Load runs OnUpdateLoad; Idle runs OnUpdateIdle. ChangeState sets
// the state and runs its change step. Every step does nothing here.

#include "platform/engine/Component.h"

class BackendViewBase : public engine::Component {
 public:
  enum class State { Login = 1, Load = 2, Idle = 3 };

  State state = State::Login;

  void Awake() override;
  void Update() override;

  void ChangeState(State next);

  virtual void OnInitialize() {}
  virtual void OnUpdateLogin() {}
  virtual void OnUpdateLoad() {}
  virtual void OnUpdateIdle() {}
  virtual void OnChangeLogin() {}
  virtual void OnChangeLoad() {}
  virtual void OnChangeIdle() {}
};
