#pragma once
// A label with the player's back-end id: "Now Loading..." until the player is logged in.

#include "platform/engine/Ref.h"
#include "platform/engine/ui/Text.h"
#include "services/BackendViewBase.h"

#include <string>

class BackendIdView : public BackendViewBase {
 public:
  std::string formatViewId = "{0}";
  engine::Ref<engine::Text> txtBackendId;

  void OnInitialize() override;
  void OnChangeLoad() override;
};
