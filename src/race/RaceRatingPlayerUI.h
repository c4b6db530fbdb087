#pragma once
// One row of the race regime's boards: the player's name, the place and the car's picture (the
// live board's UpdateDaa), or name, place and the car (the end-of-game screen's UpdateData),
// with the result's time, best lap and money.
//
// Contract:
// - UpdateDaa(name, place, picture): the name label shows the name as plain text, the place
//   label the place in decimal digits, and AvatarImag keeps the picture.
// - UpdateData(name, place, car): the same labels, and theCar := the car's object; a car with
//   paint gives AvatarImag its paint (the badge the row then shows).
// - At creation Rect is the row's rectangle, and the routine "Fade" waits 0.05 s of game time
//   and then shows AvatarImag on Img once: the sprite (none: a badge of the paint). A later
//   picture does not change the image.
// - TimeText is scene data that no row call writes; SetResult writes the result's own labels
//   (ResultTimeText, BestLapText, MoneyText), each when set. SetIsPlayer tints Background.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/kit/RatingRows.h"

namespace race {

class RaceRatingPlayerUI : public engine::Component, public kit::IRaceRatingRow {
 public:
  RaceRatingPlayerUI() = default;
  RaceRatingPlayerUI(const RaceRatingPlayerUI&) = default;

  engine::Ref<engine::Text> PlayerNameText;
  engine::Ref<engine::Text> PositionText;
  engine::Ref<engine::Text> TimeText;
  kit::CarPicture AvatarImag;
  engine::Ref<engine::Image> Img;
  engine::Ref<engine::GameObject> theCar;
  // The result's columns (the end-of-game screen's rows).
  engine::Ref<engine::Text> ResultTimeText;
  engine::Ref<engine::Text> BestLapText;
  engine::Ref<engine::Text> MoneyText;
  // The row's backdrop, tinted PlayerColor on the player's own row (OtherColor elsewhere).
  engine::Ref<engine::Image> Background;
  engine::Color PlayerColor{0.16f, 0.3f, 0.58f, 0.88f};
  engine::Color OtherColor{0.05f, 0.06f, 0.08f, 0.72f};

  engine::RectTransform* Rect() const { return m_Rect.Get(); }

  void Awake() override;
  void UpdateDaa(const std::string& playerName, int position, const kit::CarPicture& picture) override;
  void UpdateData(const std::string& playerName, int position, engine::GameObject* car) override;
  void SetResult(const std::string& time, const std::string& bestLap, const std::string& money) override;
  void SetIsPlayer(bool isPlayer) override;

 private:
  engine::Routine Fade();
  engine::Ref<engine::RectTransform> m_Rect;
};

}  // namespace race
