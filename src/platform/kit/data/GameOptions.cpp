/*
 * Reads and writes the player's options straight through the context's preferences, keeping no
 * copy of them in memory. Control and quality store a new value and then raise an event, while
 * mute and the volumes rebuild the mix through UpdateAudioMixer. The events and the last mixer
 * choice sit in OptionsState, one per game context. ApplyAtStartup pushes the stored values into
 * the engine without raising either event.
 */
#include "platform/kit/data/GameOptions.h"

#include "platform/engine/Application.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Time.h"
#include "platform/engine/audio/AudioMixer.h"
#include "settings/B.h"
#include "settings/C.h"
#include "settings/GraphicsSettings.h"
#include "settings/SoundSettings.h"

#include <algorithm>
#include <cmath>

namespace kit {

using GameBalance::B;
using GameBalance::C;

namespace {

// The per-context part of the options that is not stored.
struct OptionsState {
  engine::Event<ControlType> controlChanged;
  engine::Event<int> qualityChanged;
  GameOptions::MixerChoice mixer;
};

OptionsState& State() { return engine::Context().Get<OptionsState>(); }
engine::Prefs& Prefs() { return engine::Prefs::Current(); }

int EngineQuality() { return engine::QualitySettings::GetQualityLevel(); }

}  // namespace

ControlType GameOptions::CurrentControl() {
  const int stored = Prefs().GetInt(C::ControlPrefName, 0);
  // The stored number may lie outside the enum, so it is checked before the cast: 3 or -1 reads as
  // Arrows.
  if (stored < 0 || stored > static_cast<int>(ControlType::Accelerometr)) return ControlType::Arrows;
  return static_cast<ControlType>(stored);
}

void GameOptions::SetCurrentControl(ControlType control) {
  // CurrentControl answers Arrows when nothing is stored, so equality alone would drop a first
  // explicit choice of Arrows; the key test lets it be stored and announced.
  if (Prefs().HasKey(C::ControlPrefName) && control == CurrentControl()) return;
  Prefs().SetInt(C::ControlPrefName, static_cast<int>(control));
  OnControlChanged().Raise(control);
}

engine::Event<ControlType>& GameOptions::OnControlChanged() { return State().controlChanged; }

int GameOptions::Quality() {
  if (Prefs().HasKey(C::QualityPrefName)) return Prefs().GetInt(C::QualityPrefName, EngineQuality());
  return EngineQuality();
}

void GameOptions::SetQuality(int level) {
  // Compared with the engine's level, not the stored one, so choosing the level the engine already
  // runs at writes nothing. The event comes last, so a listener that calls Quality() reads the new
  // level.
  if (level != EngineQuality()) {
    engine::QualitySettings::SetQualityLevel(level);
    Prefs().SetInt(C::QualityPrefName, level);
    State().qualityChanged.Raise(level);
  }
  ApplyTargetFrameRate();
}

engine::Event<int>& GameOptions::OnQualityChanged() { return State().qualityChanged; }

void GameOptions::ApplyTargetFrameRate() {
  const GameBalance::GraphicsSettings* graphics = B::GraphicsSettings();
  if (!graphics) return;  // no settings: the engine keeps its rate
  engine::Application::SetTargetFrameRate(graphics->TargetFPS(engine::Application::isMobilePlatform()));
}

void GameOptions::ApplyAtStartup() {
  const int stored = Quality();  // the engine's own level when none is stored
  // Goes to the engine directly, since SetQuality would also store the level and raise the event.
  if (stored != EngineQuality()) engine::QualitySettings::SetQualityLevel(stored);
  ApplyTargetFrameRate();
  UpdateAudioMixer();
}

bool GameOptions::Mute() { return Prefs().GetInt(C::MutePrefName, 0) == 1; }

void GameOptions::SetMute(bool mute) {
  Prefs().SetInt(C::MutePrefName, mute ? 1 : 0);
  UpdateAudioMixer();
}

namespace {
float StoredVolume(const char* key) {
  const float v = Prefs().GetFloat(key, 1.0f);
  // A NaN would pass through clamp unchanged, so it is caught first: a stored 1.7 reads as 1, and
  // a NaN as full volume.
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
}
void StoreVolume(const char* key, float volume) {
  if (!std::isfinite(volume)) return;
  Prefs().SetFloat(key, std::clamp(volume, 0.0f, 1.0f));
  GameOptions::UpdateAudioMixer();
}
}  // namespace

float GameOptions::SoundVolume() { return StoredVolume(kSoundVolumeKey); }
void GameOptions::SetSoundVolume(float volume) { StoreVolume(kSoundVolumeKey, volume); }
float GameOptions::MusicVolume() { return StoredVolume(kMusicVolumeKey); }
void GameOptions::SetMusicVolume(float volume) { StoreVolume(kMusicVolumeKey, volume); }

bool GameOptions::EnableAI() { return Prefs().GetInt(C::EnableAIName, 1) == 1; }

void GameOptions::SetEnableAI(bool enable) { Prefs().SetInt(C::EnableAIName, enable ? 1 : 0); }

void GameOptions::UpdateAudioMixer() {
  const bool mute = Mute();
  engine::AudioMixer& mix = engine::AudioMixer::Current();
  mix.SetSoundVolume(mute ? 0.0f : SoundVolume());
  mix.SetMusicVolume(mute ? 0.0f : MusicVolume());
  const float timeScale = engine::Time::timeScale();
  const GameBalance::SoundSettings* sound = B::SoundSettings();
  MixerChoice choice;
  choice.transition = kMixerTransition;
  // Mute is tested before the time scale, so a game both muted and paused takes the mute snapshot.
  // The time scale is sampled at this call: after pausing or resuming, the choice stays as it was
  // until the next one. Without sound settings the name is still set and the snapshot keeps its
  // default.
  if (mute) {
    choice.which = "Mute";
    if (sound) choice.snapshot = sound->MuteSnapshot();
  } else if (std::fabs(timeScale) < 1e-4f) {
    choice.which = "Pause";
    if (sound) choice.snapshot = sound->PauseSnapshot();
  } else {
    choice.which = "Standart";
    if (sound) choice.snapshot = sound->StandartSnapshot();
  }
  State().mixer = choice;
}

const GameOptions::MixerChoice& GameOptions::LastMixerSnapshot() { return State().mixer; }

}  // namespace kit
