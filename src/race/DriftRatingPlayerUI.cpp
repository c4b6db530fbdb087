/*
 * Looks up the row's rectangle once when it wakes and writes only to the labels that are set,
 * passing over a missing one.
 */
#include "race/DriftRatingPlayerUI.h"

#include "platform/engine/GameObject.h"

namespace race {

void DriftRatingPlayerUI::Awake() { m_Rect = engine::Ref<engine::RectTransform>(GetComponent<engine::RectTransform>()); }

void DriftRatingPlayerUI::UpdateData(const std::string& playerName, int score) {
  if (engine::Text* name = PlayerNameText.Get()) name->text = playerName;
  if (engine::Text* text = ScoreText.Get()) text->text = std::to_string(score);
}

}  // namespace race
