#pragma once
// SwitchBoolState: an animator state behaviour that sets the animator's bool BoolStateName to
// NewValue when its state is entered (SwitchOnStateEnter) and/or left (SwitchOnStateExit).

#include "platform/engine/ui/Animator.h"

#include <string>

namespace components {

class SwitchBoolState final : public engine::StateMachineBehaviour {
 public:
  bool SwitchOnStateEnter = false;
  bool SwitchOnStateExit = false;
  std::string BoolStateName;
  bool NewValue = false;

  void OnStateEnter(engine::Animator& animator, const std::string& state) override;
  void OnStateExit(engine::Animator& animator, const std::string& state) override;
};

}  // namespace components
