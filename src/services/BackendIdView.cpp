/*
 * Fills the label twice, with a placeholder at creation and with the formatted id after login,
 * then rests in Idle because nothing is left to fetch.
 */
#include "services/BackendIdView.h"

#include "services/BackendPlayerData.h"
#include "services/detail/FormatText.h"

void BackendIdView::OnInitialize() {
  if (engine::Text* label = txtBackendId.Get()) label->text = "Now Loading...";
}

void BackendIdView::OnChangeLoad() {
  if (engine::Text* label = txtBackendId.Get())
    label->text = services::detail::FormatOrRaw(formatViewId, BackendPlayerData::Instance().PlayerID.value_or(""));
  ChangeState(State::Idle);
}
