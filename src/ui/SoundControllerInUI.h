#pragma once
// SoundControllerInUI: the one UI sound player of the game. Window shows and hides, button
// presses and the race's attention messages play through it with one static call.
//
// Contract:
// - PlayAudioClip(clip): with no clip nothing happens. With no player yet, a copy of the
//   template named by ResourcesSettings.m_SoundControllerInUI (engine::Templates) is made at the
//   root of the scene and becomes the player as it wakes; it then survives scene loads. An
//   empty template name, a name no template is registered under, or a copy that does not
//   become the player drops the sound with a log line (and the copy).
// - The player plays each clip on the first source of SourcePool (in the order made) that is
//   not playing; when all are busy (or there are none) it copies SourceRef under its own object,
//   gives the copy the priority 8 x the pool's size before it joins (0, 8, 16 ...; kept within
//   0..256, lower is more important), and adds it. SourceRef itself never plays. A source
//   destroyed by someone else leaves the pool.
// - At its creation a player registers as Instance() unless a living player exists; then it
//   destroys its own object (the kit's Singleton base, kept across loads).

#include <memory>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/kit/Singleton.h"
#include "settings/NamedRef.h"

namespace engine {
class AudioClip;
}

namespace ui {

class SoundControllerInUI : public kit::Singleton<SoundControllerInUI> {
 public:
  SoundControllerInUI() { KeepAlive = true; }

  engine::Ref<engine::AudioSource> SourceRef;
  std::vector<engine::Ref<engine::AudioSource>> SourcePool;

  static void PlayAudioClip(const std::shared_ptr<const engine::AudioClip>& clip);
  // The clip a settings asset names, loaded from the content's sounds folder.
  static void PlayAudioClip(const GameBalance::AudioClip& clip);
  // The clip of that name from the content's sounds folder (nullptr when none).
  static std::shared_ptr<const engine::AudioClip> ClipNamed(const std::string& name);

  // Plays on this player (the steps above after the player is found).
  void Play(const std::shared_ptr<const engine::AudioClip>& clip);

  // Fills an inactive template object: the player with an inactive 2D source child that plays
  // in real time on the "UI" mixer group.
  static void BuildTemplate(engine::GameObject& root);
};

}  // namespace ui
