#pragma once
// TotalMoney: a label showing the player's money.
//
// Contract:
// - At creation SetMoney listens to PlayerProfile.OnMoneyChanged (once, until destroyed); every
//   frame SetMoney(PlayerProfile.Money()).
// - SetMoney(money): the label shows the amount in decimal digits, nothing else.
// - setmoneyy: PlayerProfile.Money += addmoney (stored, with the money-changed notification).

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Fresh.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Text.h"

namespace ui {

class TotalMoney : public engine::Component {
 public:
  TotalMoney() = default;
  TotalMoney(const TotalMoney&) = default;

  engine::Ref<engine::Text> TotalMoneyText;
  int addmoney = 0;

  void Awake() override;
  void Update() override;
  void SetMoney(int money);
  void setmoneyy();

 private:
  engine::Fresh<engine::Subscription> m_MoneyChanged;
};

}  // namespace ui
