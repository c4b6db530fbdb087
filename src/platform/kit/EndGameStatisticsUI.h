#pragma once
// The base of the kit's end-of-game screens (RaceEndGameStatisticsUI, DriftEndGameStatisticsUI):
// a results panel that appears when the live race ends, fills its rows from the race entity
// and pays the player what the race earned.
//
// Contract:
// - Binds to the live race host's end-of-game action (kit::race), on the first frame a host is
//   there; never to an earlier race's. At creation Panel and the row template PlayerUIRef are
//   hidden.
// - When the game ends (or a bound host already reads ended): Panel is shown, every object of
//   ShowOnEnd is switched on and every one of HideOnEnd off, FirstSelected is selected, the rows are filled (Fill), and the
//   race's prize is paid once per screen, however often the end is raised or the rows are
//   refilled: through PayPrize when the game gives one (the game's rule: it writes the money
//   and whatever else a finished race leaves in the profile, and answers the money won), else
//   by adding EarnedMoney to PlayerProfile.Money. While shown the rows are
//   refilled every frame (online results still arriving change them).
// - Rows are copied from PlayerUIRef under its parent, one per car, never removed; row i stands
//   at FirstPanelPosition + OffsetToNextPosition x i.

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Fresh.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Selectable.h"
#include "platform/engine/ui/Text.h"

#include <glm/vec2.hpp>

#include <functional>
#include <vector>

namespace kit {

class BaseRaceEntity;
class RaceHost;

class EndGameStatisticsUI : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Panel;
  engine::Ref<engine::GameObject> PlayerUIRef;
  engine::Ref<engine::Text> TitleText;
  engine::Ref<engine::Text> MoneyText;
  glm::vec2 FirstPanelPosition{0.0f, 0.0f};
  glm::vec2 OffsetToNextPosition{0.0f, 56.0f};
  std::vector<engine::Ref<engine::GameObject>> ShowOnEnd;
  std::vector<engine::Ref<engine::GameObject>> HideOnEnd;
  // Selected when shown, for keyboard and pad navigation (may be none).
  engine::Ref<engine::Selectable> FirstSelected;
  // The game's prize rule (may be empty: the kit's EarnedMoney is paid instead).
  std::function<int(BaseRaceEntity&)> PayPrize;

  void Start() override;
  void Update() override;

  bool Shown() const { return m_Shown; }
  // What the race paid the player (0 until shown).
  int PaidMoney() const { return m_Paid; }
  // Shows the screen now (the end-of-game action's handler).
  void Show();
  // The row copies made so far, in rating order of their first fill.
  const std::vector<engine::Ref<engine::GameObject>>& Rows() const { return m_RowList; }

 protected:
  EndGameStatisticsUI() = default;
  EndGameStatisticsUI(const EndGameStatisticsUI&) = default;

  // Fills the rows from the entity (row i for place i + 1, made with Row(i)).
  virtual void Fill(BaseRaceEntity& entity) = 0;
  // The money the player earned in this race.
  virtual int EarnedMoney(BaseRaceEntity& entity) const = 0;
  // The title over the rows ("Finished 2nd of 4").
  virtual std::string Title(BaseRaceEntity& entity) const = 0;
  // Row i (made when missing), placed at its slot and shown; nullptr without a template.
  engine::GameObject* Row(std::size_t index);

 private:
  void Bind();

  RaceHost* m_Host = nullptr;
  engine::Fresh<engine::Subscription> m_EndGame;
  std::vector<engine::Ref<engine::GameObject>> m_RowList;
  bool m_Shown = false;
  bool m_PaidOnce = false;
  int m_Paid = 0;
};

// "1st", "2nd", "3rd", "4th", ... "11th", "12th", "13th", "21st".
std::string Ordinal(int n);
// A race time as m:ss.ss ("--" for 0, no record).
std::string RaceClock(float seconds);

}  // namespace kit
