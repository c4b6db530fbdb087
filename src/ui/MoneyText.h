#pragma once
// MoneyText: the money readout of the menus: the stored money, kept up to date through the
// profile's money-changed event while enabled.

#include "platform/engine/Event.h"
#include "platform/engine/Fresh.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Text.h"

namespace ui {

class MoneyText : public engine::Component {
 public:
  engine::Ref<engine::Text> Label;
  std::string Format = "$ {0}";

  void OnEnable() override;
  void OnDisable() override;
  void Show(int money);
  // For scene bindings and designers' buttons: set or add money (saturating, never below 0).
  void setmoneyy(int money);
  void addmoney(int money);

 private:
  engine::Fresh<engine::Subscription> m_Subscription;
};

}  // namespace ui
