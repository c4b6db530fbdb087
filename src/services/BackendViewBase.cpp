/*
 * Drives a view through Login, Load and Idle by polling the shared player record each frame, and
 * calls the hooks that derived views override.
 */
#include "services/BackendViewBase.h"

#include "services/BackendPlayerData.h"

void BackendViewBase::Awake() {
  state = State::Login;
  OnInitialize();
}

void BackendViewBase::Update() {
  switch (state) {
    case State::Login:
      OnUpdateLogin();
      if (BackendPlayerData::IsAlreadyLogin()) {
        // The state is set before the hook because OnChangeLoad may itself call ChangeState, as
        // BackendIdView does to reach Idle; setting Load afterwards would undo that.
        state = State::Load;
        OnChangeLoad();
      }
      break;
    case State::Load:
      OnUpdateLoad();
      break;
    case State::Idle:
      OnUpdateIdle();
      break;
  }
}

void BackendViewBase::ChangeState(State next) {
  state = next;
  switch (next) {
    case State::Login: OnChangeLogin(); break;
    case State::Load: OnChangeLoad(); break;
    case State::Idle: OnChangeIdle(); break;
  }
}
