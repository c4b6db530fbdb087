#pragma once
// AdsAction: the scene scripts' action that drives an AdsScript. On entering its state it runs
// the AdsScript operations whose flags are set, in this order: RequestBannerTop (RequestBanner),
// removeBanner, SetPoBannerTOP (BannerSetPositionTOP), RequestBannerBotton, SetPoBannerBottom
// (BannerSetPositionBottom); then it finishes and sends finishEvent to its state machine.
//
// With no ScriptOwner, or no AdsScript on it, it logs an error, runs no operation, and still
// finishes and sends finishEvent, so the scene script never stalls in its state.

#include <memory>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/scripting/Action.h"

class AdsAction : public scripting::Action {
 public:
  engine::Ref<engine::GameObject> ScriptOwner;
  bool RequestBannerTop = false;
  bool removeBanner = false;
  bool SetPoBannerTOP = false;
  bool RequestBannerBotton = false;
  bool SetPoBannerBottom = false;
  std::string finishEvent;

  void OnEnter() override;
  std::unique_ptr<scripting::Action> Clone() const override { return std::make_unique<AdsAction>(*this); }
};
