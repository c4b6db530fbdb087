/*
 * Plays UI clips through one shared player that is created on demand. The static calls turn a clip
 * name into a clip, find the player or copy it from its registered template, and hand over to
 * Play. Play then reuses an idle source from the pool or grows the pool by one. Each failure drops
 * the sound and returns, so callers need no checks of their own.
 */
#include "ui/SoundControllerInUI.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/World.h"
#include "platform/engine/audio/AudioClip.h"
#include "settings/AssetDatabase.h"
#include "settings/B.h"
#include "settings/ResourcesSettings.h"

namespace ui {

using GameBalance::B;

void SoundControllerInUI::PlayAudioClip(const std::shared_ptr<const engine::AudioClip>& clip) {
  if (!clip) return;
  SoundControllerInUI* player = Instance();
  if (!player) {
    const GameBalance::ResourcesSettings* resources = B::ResourcesSettings();
    const std::string name = resources ? resources->SoundControllerInUI().name : std::string();
    if (name.empty()) {
      engine::Log::Warning("No UI sound player template is set (ResourcesSettings.m_SoundControllerInUI); the sound \"{0}\" is not played", clip->name);
      return;
    }
    engine::GameObject* original = engine::Templates::Current().Find(name);
    if (!original) {
      engine::Log::Warning("The UI sound player template \"{0}\" is not registered; the sound \"{1}\" is not played", name, clip->name);
      return;
    }
    engine::GameObject& copy = engine::Instantiate(*original);
    // The template is inactive, so the copy has to be switched on to wake and register itself;
    // only then can Instance() return it.
    copy.SetActive(true);
    player = Instance();
    // Checks that this very copy became the player; otherwise it is destroyed, so failed attempts
    // do not pile up in the scene.
    if (!player || &player->gameObject() != &copy) {
      engine::Log::Warning("The copy of the UI sound player template \"{0}\" did not become the player; the sound \"{1}\" is not played", name, clip->name);
      if (!copy.IsDestroying()) engine::Destroy(copy);
      return;
    }
  }
  player->Play(clip);
}

std::shared_ptr<const engine::AudioClip> SoundControllerInUI::ClipNamed(const std::string& name) {
  if (name.empty()) return nullptr;
  engine::AudioClips& clips = engine::AudioClips::Current();
  // Sets the folder on first use, but keeps one that was chosen earlier.
  if (clips.folder().empty()) clips.SetFolder(GameBalance::AssetDatabase::Current().ContentDir() / "sounds");
  return clips.Find(name);
}

void SoundControllerInUI::PlayAudioClip(const GameBalance::AudioClip& clip) {
  if (clip.empty()) return;
  PlayAudioClip(ClipNamed(clip.name));
}

void SoundControllerInUI::Play(const std::shared_ptr<const engine::AudioClip>& clip) {
  if (!clip) return;
  // Must come before the search below, which dereferences each entry without a check.
  std::erase_if(SourcePool, [](const engine::Ref<engine::AudioSource>& s) { return !s || s->IsDestroying(); });
  engine::AudioSource* source = nullptr;
  for (const auto& s : SourcePool)
    if (!s->isPlaying()) {
      source = s.Get();
      break;
    }
  if (!source) {
    engine::AudioSource* original = SourceRef.Get();
    if (!original) {
      engine::Log::Warning("The UI sound player on '{0}' has no template source (SourceRef); the sound \"{1}\" is not played", name(), clip->name);
      return;
    }
    source = engine::Instantiate(*original, &transform());
    if (!source) return;  // the copy's error is in the log
    source->gameObject().SetActive(true);
    // The size is read before the copy joins: with two sources in the pool the third gets 8 x 2 =
    // 16. The cap of 1000 keeps the cast and the product well inside int.
    source->SetPriority(8 * static_cast<int>(std::min<std::size_t>(SourcePool.size(), 1000)));
    SourcePool.emplace_back(source);
  }
  source->clip = clip;
  source->Play();
}

void SoundControllerInUI::BuildTemplate(engine::GameObject& root) {
  auto& player = root.AddComponent<SoundControllerInUI>();
  engine::GameObject& child = root.world().CreateObject("Source", &root.transform());
  // The child stays off because it serves only as the original for copies; Play switches each copy
  // on.
  child.SetActive(false);
  auto& source = child.AddComponent<engine::AudioSource>();
  source.ignoreTimeScale = true;
  source.outputGroup = "UI";
  player.SourceRef = engine::Ref<engine::AudioSource>(&source);
}

}  // namespace ui
