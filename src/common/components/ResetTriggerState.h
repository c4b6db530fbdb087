#pragma once
// ResetTriggerState: an animator state behaviour that resets a trigger when its state is
// entered (ResetOnStateEnter) and/or left (ResetOnStateExit), so a trigger set while the state
// played does not fire again later.

#include "platform/engine/ui/Animator.h"

#include <string>

namespace components {

class ResetTriggerState final : public engine::StateMachineBehaviour {
 public:
  bool ResetOnStateEnter = false;
  bool ResetOnStateExit = false;
  std::string TriggerName;

  void OnStateEnter(engine::Animator& animator, const std::string& state) override;
  void OnStateExit(engine::Animator& animator, const std::string& state) override;
};

}  // namespace components
