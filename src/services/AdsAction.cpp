/*
 * Turns the flags of a script state into calls on the AdsScript found on ScriptOwner, and moves
 * the state machine on whatever the outcome.
 */
#include "services/AdsAction.h"

#include "platform/engine/Log.h"
#include "platform/scripting/StateMachine.h"
#include "services/AdsScript.h"

void AdsAction::OnEnter() {
  AdsScript* script = ScriptOwner ? ScriptOwner->GetComponent<AdsScript>() : nullptr;
  if (!ScriptOwner) {
    engine::Log::Error("AdsAction in {0}: ScriptOwner is not set; no ad operation runs", Fsm().name());
  } else if (!script) {
    engine::Log::Error("AdsAction in {0}: {1} has no AdsScript; no ad operation runs", Fsm().name(), ScriptOwner->name());
  } else {
    if (RequestBannerTop) script->RequestBanner();
    // Removal runs before the bottom request, so setting both flags swaps the held banner within
    // one state.
    if (removeBanner) script->removeBanner();
    if (SetPoBannerTOP) script->BannerSetPositionTOP();
    if (RequestBannerBotton) script->RequestBannerBotton();
    if (SetPoBannerBottom) script->BannerSetPositionBottom();
  }
  Finish();
  if (!finishEvent.empty()) Fsm().SendEvent(finishEvent);
}
