/*
 * Both hooks act on the animator passed in, so the behaviour holds only its settings; with both
 * flags off it does nothing.
 */
#include "common/components/ResetTriggerState.h"

namespace components {

void ResetTriggerState::OnStateEnter(engine::Animator& animator, const std::string& /*state*/) {
  if (ResetOnStateEnter) animator.ResetTrigger(TriggerName);
}

void ResetTriggerState::OnStateExit(engine::Animator& animator, const std::string& /*state*/) {
  if (ResetOnStateExit) animator.ResetTrigger(TriggerName);
}

}  // namespace components
