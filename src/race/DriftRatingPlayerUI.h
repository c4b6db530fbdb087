#pragma once
// One row of the drift regime's boards: "place:name" and the drift score.
//
// Contract: UpdateData(name, score) sets the name label to the text as given (plain text) and
// the score label to the score in decimal digits. Rect is the row's rectangle, taken at creation.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/kit/RatingRows.h"

namespace race {

class DriftRatingPlayerUI : public engine::Component, public kit::IDriftRatingRow {
 public:
  DriftRatingPlayerUI() = default;
  DriftRatingPlayerUI(const DriftRatingPlayerUI&) = default;

  engine::Ref<engine::Text> PlayerNameText;
  engine::Ref<engine::Text> ScoreText;

  engine::RectTransform* Rect() const { return m_Rect.Get(); }

  void Awake() override;
  void UpdateData(const std::string& playerName, int score) override;

 private:
  engine::Ref<engine::RectTransform> m_Rect;
};

}  // namespace race
