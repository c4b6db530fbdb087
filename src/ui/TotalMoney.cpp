/*
 * Shows the player's stored money in a text label, refreshed on each change notification and again
 * every frame, and can add a set amount to it.
 */
#include "ui/TotalMoney.h"

#include "platform/kit/data/PlayerProfile.h"

#include <algorithm>
#include <limits>

namespace ui {

void TotalMoney::Awake() {
  // The callback holds a Ref rather than this, so a destroyed label is skipped.
  engine::Ref<TotalMoney> self(this);
  *m_MoneyChanged = kit::PlayerProfile::OnMoneyChanged().Subscribe([self](int money) {
    if (TotalMoney* label = self.Get()) label->SetMoney(money);
  });
}

void TotalMoney::Update() { SetMoney(kit::PlayerProfile::Money()); }

void TotalMoney::SetMoney(int money) {
  if (engine::Text* label = TotalMoneyText.Get()) label->text = std::to_string(money);
}

void TotalMoney::setmoneyy() {
  // Summed in 64 bits and then clamped: 2147483647 plus 5 stays 2147483647.
  const long long sum = static_cast<long long>(kit::PlayerProfile::Money()) + addmoney;
  const long long clamped = std::min<long long>(std::max<long long>(sum, std::numeric_limits<int>::min()), std::numeric_limits<int>::max());
  kit::PlayerProfile::SetMoney(static_cast<int>(clamped));
}

}  // namespace ui
