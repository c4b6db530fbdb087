/*
 * Shows the profile's money in a label; the setters change only the profile, and the label follows
 * through the event.
 */
#include "ui/MoneyText.h"

#include "platform/kit/data/PlayerProfile.h"

#include <fmt/format.h>

namespace ui {

void MoneyText::OnEnable() {
  engine::Ref<MoneyText> self(this);
  *m_Subscription = kit::PlayerProfile::OnMoneyChanged().Subscribe([self](int money) {
    if (MoneyText* m = self.Get()) m->Show(money);
  });
  // The subscription covers later changes only, so the present amount is drawn here.
  Show(kit::PlayerProfile::Money());
}

void MoneyText::OnDisable() { *m_Subscription = {}; }

// Adding 0 serves purely to limit the value.
void MoneyText::setmoneyy(int money) { kit::PlayerProfile::SetMoney(kit::PlayerProfile::SaturatedMoney(money, 0)); }
void MoneyText::addmoney(int money) { kit::PlayerProfile::AddMoney(money); }

void MoneyText::Show(int money) {
  if (engine::Text* label = Label.Get()) label->text = fmt::format(fmt::runtime(Format), money);
}

}  // namespace ui
