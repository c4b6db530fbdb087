/*
 * Shows the prompt that fits the platform, then polls input each frame until the first touch or
 * held key hands control to the loading screen.
 */
#include "ui/AttentionUI.h"

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/World.h"
#include "platform/kit/LoadingScreenUI.h"
#include "ui/SoundControllerInUI.h"

namespace ui {

void AttentionUI::Awake() {
  const bool mobile = engine::Application::isMobilePlatform();
  if (engine::GameObject* pc = PCTextObject.Get()) pc->SetActive(!mobile);
  if (engine::GameObject* phone = MobileTextObject.Get()) phone->SetActive(mobile);
}

void AttentionUI::Update() {
  if (m_Reacted) return;
  if (engine::Input::touchCount() == 0 && !engine::Input::anyKey()) return;
  // Set before anything else, so a further Update returns at the top and cannot start a second
  // load.
  m_Reacted = true;
  world().Destroy(*this);
  SoundControllerInUI::PlayAudioClip(ClickClip);
  kit::LoadingScreenUI::LoadScene(NextSceneName, engine::LoadSceneMode::Single);
}

}  // namespace ui
