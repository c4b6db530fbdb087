/*
 * Watches the live race host and, once its race ends, opens the results panel, fills it and pays
 * the prize. Update calls Bind every frame so that a new host is picked up, and both the host's
 * event and the polled ended flag lead to Show. Subclasses supply Fill, Title and EarnedMoney, and
 * get their rows through Row. m_Shown stops the polling from opening the screen again, while
 * m_PaidOnce guards the payment itself.
 */
#include "platform/kit/EndGameStatisticsUI.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/kit/RaceHost.h"
#include "platform/kit/data/PlayerProfile.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace kit {

std::string Ordinal(int n) {
  // The last two digits are tested first because 11 to 13 take "th" whatever their last digit: 112
  // gives "112th", but 122 gives "122nd".
  const int tens = n % 100, ones = n % 10;
  const char* suffix = (tens >= 11 && tens <= 13) ? "th" : ones == 1 ? "st" : ones == 2 ? "nd" : ones == 3 ? "rd" : "th";
  return std::to_string(n) + suffix;
}

std::string RaceClock(float seconds) {
  // The negated test also sends NaN and negative times to "--". 65.25 s splits into 1 minute and
  // 5.25 s, padded to "1:05.25".
  if (!(seconds > 0.0f)) return "--";
  const int minutes = static_cast<int>(seconds / 60.0f);
  return fmt::format("{0}:{1:05.2f}", minutes, seconds - 60.0f * static_cast<float>(minutes));
}

void EndGameStatisticsUI::Start() {
  if (engine::GameObject* panel = Panel.Get()) panel->SetActive(false);
  if (engine::GameObject* row = PlayerUIRef.Get()) row->SetActive(false);
  Bind();
}

void EndGameStatisticsUI::Bind() {
  RaceHost* host = CurrentRaceHost();
  if (host == m_Host) return;
  // Stored before the null test, so losing the host also drops the old subscription and a later
  // host counts as new.
  m_Host = host;
  *m_EndGame = {};
  if (!host) return;
  if (engine::Event<>* end = host->EndGameAction()) *m_EndGame = end->Subscribe([this] { Show(); });
}

void EndGameStatisticsUI::Update() {
  Bind();
  if (!m_Shown && m_Host && m_Host->RaceIsEnded()) Show();
  if (!m_Shown) return;
  if (BaseRaceEntity* entity = race::Entity()) {
    Fill(*entity);
    if (engine::Text* title = TitleText.Get()) title->text = Title(*entity);
  }
}

void EndGameStatisticsUI::Show() {
  BaseRaceEntity* entity = race::Entity();
  m_Shown = true;
  if (engine::GameObject* panel = Panel.Get()) panel->SetActive(true);
  for (const auto& object : ShowOnEnd)
    if (engine::GameObject* o = object.Get()) o->SetActive(true);
  for (const auto& object : HideOnEnd)
    if (engine::GameObject* o = object.Get()) o->SetActive(false);
  if (engine::Selectable* first = FirstSelected.Get()) first->Select();
  if (!entity) return;
  Fill(*entity);
  if (engine::Text* title = TitleText.Get()) title->text = Title(*entity);
  if (!m_PaidOnce) {
    // Set before paying, so a Show raised from inside PayPrize cannot pay again.
    m_PaidOnce = true;
    if (PayPrize) {
      m_Paid = PayPrize(*entity);
    } else if ((m_Paid = EarnedMoney(*entity)) > 0) {
      // Added in 64 bits and capped: 2147483000 + 1000 would overflow an int and is stored as
      // 2147483647.
      const long long sum = static_cast<long long>(PlayerProfile::Money()) + m_Paid;
      PlayerProfile::SetMoney(static_cast<int>(std::min<long long>(sum, std::numeric_limits<int>::max())));
    }
    if (engine::Text* money = MoneyText.Get())
      money->text = m_Paid > 0 ? fmt::format("You won {0}  \u00b7  {1} in total", m_Paid, PlayerProfile::Money())
                               : fmt::format("{0} in total", PlayerProfile::Money());
  }
}

engine::GameObject* EndGameStatisticsUI::Row(std::size_t index) {
  const engine::GameObject* row = PlayerUIRef.Get();
  if (!row) return nullptr;
  while (m_RowList.size() <= index) m_RowList.emplace_back(world().Instantiate(*row, row->transform().parent()));
  engine::GameObject* copy = m_RowList[index].Get();
  if (!copy) return nullptr;
  // Start switched the template off, so the copy is switched on here.
  copy->SetActive(true);
  if (auto* rect = copy->GetComponent<engine::RectTransform>())
    rect->anchoredPosition = FirstPanelPosition + OffsetToNextPosition * static_cast<float>(index);
  return copy;
}

}  // namespace kit
