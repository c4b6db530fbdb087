/*
 * Fills one player's row with name, place, avatar and result texts, skipping each element whose
 * reference is empty. The avatar takes two steps: the update methods store a picture or paint in
 * AvatarImag, and the routine started by Awake copies it to the image once, after a short wait. An
 * update has to come before that copy for the image to show it.
 */
#include "race/RaceRatingPlayerUI.h"

#include "platform/engine/GameObject.h"
#include "platform/kit/CarController.h"

namespace race {

void RaceRatingPlayerUI::Awake() {
  m_Rect = engine::Ref<engine::RectTransform>(GetComponent<engine::RectTransform>());
  StartRoutine("Fade", Fade());
}

engine::Routine RaceRatingPlayerUI::Fade() {
  co_await engine::WaitForSeconds(0.05f);
  if (engine::Image* image = Img.Get()) {
    image->sprite = AvatarImag.sprite.name;
    image->color = AvatarImag.paint;
  }
}

void RaceRatingPlayerUI::UpdateDaa(const std::string& playerName, int position, const kit::CarPicture& picture) {
  if (engine::Text* name = PlayerNameText.Get()) name->text = playerName;
  if (engine::Text* place = PositionText.Get()) place->text = std::to_string(position);
  AvatarImag = picture;
}

void RaceRatingPlayerUI::UpdateData(const std::string& playerName, int position, engine::GameObject* car) {
  if (engine::Text* name = PlayerNameText.Get()) name->text = playerName;
  if (engine::Text* place = PositionText.Get()) place->text = std::to_string(position);
  // A null car clears the reference, so a reused row does not keep the previous one.
  theCar = car ? engine::Ref<engine::GameObject>(car) : engine::Ref<engine::GameObject>();
  // The results name the car, not its picture: the badge takes the car's paint.
  if (const kit::CarController* controller = car ? car->GetComponent<kit::CarController>() : nullptr)
    if (controller->CurrentColor()) AvatarImag.paint = controller->CurrentColor()->Color();
}

void RaceRatingPlayerUI::SetResult(const std::string& time, const std::string& bestLap, const std::string& money) {
  if (engine::Text* t = ResultTimeText.Get()) t->text = time;
  if (engine::Text* t = BestLapText.Get()) t->text = bestLap;
  if (engine::Text* t = MoneyText.Get()) t->text = money;
}

void RaceRatingPlayerUI::SetIsPlayer(bool isPlayer) {
  // Both cases set a colour, so a row that passes to another player loses its highlight.
  if (engine::Image* back = Background.Get()) back->color = isPlayer ? PlayerColor : OtherColor;
}

}  // namespace race
