/*
 * The same NewValue is written on entry and on exit, so with both flags set, leaving does not undo
 * entering.
 */
#include "common/components/SwitchBoolState.h"

namespace components {

void SwitchBoolState::OnStateEnter(engine::Animator& animator, const std::string& /*state*/) {
  if (SwitchOnStateEnter) animator.SetBool(BoolStateName, NewValue);
}

void SwitchBoolState::OnStateExit(engine::Animator& animator, const std::string& /*state*/) {
  if (SwitchOnStateExit) animator.SetBool(BoolStateName, NewValue);
}

}  // namespace components
