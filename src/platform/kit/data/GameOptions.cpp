#include "platform/kit/data/GameOptions.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "settings/B.h"
#include "settings/C.h"
#include "settings/GraphicsSettings.h"
#include "settings/SoundSettings.h"

#include <cmath>

namespace kit {

using GameBalance::B;
using GameBalance::C;

namespace {

// The per-context part of the options that is not stored.
struct OptionsState {
  engine::Event<ControlType> controlChanged;
  engine::Event<int> qualityChanged;
  GameOptions::EngineHooks hooks;
  GameOptions::MixerChoice mixer;
  int engineQuality = 2;
  int targetFrameRate = -1;
};

OptionsState& State() { return engine::Context().Get<OptionsState>(); }
engine::Prefs& Prefs() { return engine::Prefs::Current(); }

int EngineQuality() {
  OptionsState& s = State();
  return s.hooks.qualityLevel ? s.hooks.qualityLevel() : s.engineQuality;
}

}  // namespace

void GameOptions::SetEngineHooks(EngineHooks hooks) { State().hooks = std::move(hooks); }

ControlType GameOptions::CurrentControl() {
  const int stored = Prefs().GetInt(C::ControlPrefName, 0);
  if (stored < 0 || stored > static_cast<int>(ControlType::Accelerometr)) return ControlType::Arrows;
  return static_cast<ControlType>(stored);
}

void GameOptions::SetCurrentControl(ControlType control) {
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
  OptionsState& s = State();
  if (level != EngineQuality()) {
    if (s.hooks.setQualityLevel) s.hooks.setQualityLevel(level);
    else s.engineQuality = level;
    Prefs().SetInt(C::QualityPrefName, level);
    s.qualityChanged.Raise(level);
  }
  ApplyTargetFrameRate();
}

engine::Event<int>& GameOptions::OnQualityChanged() { return State().qualityChanged; }

void GameOptions::ApplyTargetFrameRate() {
  OptionsState& s = State();
  const GameBalance::GraphicsSettings* graphics = B::GraphicsSettings();
  if (!graphics) return;  // no settings: the engine keeps its rate
  const bool mobile = s.hooks.isMobilePlatform ? s.hooks.isMobilePlatform() : false;
  const int fps = graphics->TargetFPS(mobile);
  if (s.hooks.setTargetFrameRate) s.hooks.setTargetFrameRate(fps);
  s.targetFrameRate = fps;
}

bool GameOptions::Mute() { return Prefs().GetInt(C::MutePrefName, 0) == 1; }

void GameOptions::SetMute(bool mute) {
  Prefs().SetInt(C::MutePrefName, mute ? 1 : 0);
  UpdateAudioMixer();
}

bool GameOptions::EnableAI() { return Prefs().GetInt(C::EnableAIName, 1) == 1; }

void GameOptions::SetEnableAI(bool enable) { Prefs().SetInt(C::EnableAIName, enable ? 1 : 0); }

void GameOptions::UpdateAudioMixer() {
  OptionsState& s = State();
  const float timeScale = s.hooks.timeScale ? s.hooks.timeScale() : 1.0f;
  const GameBalance::SoundSettings* sound = B::SoundSettings();
  MixerChoice choice;
  choice.transition = kMixerTransition;
  if (Mute()) {
    choice.which = "Mute";
    if (sound) choice.snapshot = sound->MuteSnapshot();
  } else if (std::fabs(timeScale) < 1e-4f) {
    choice.which = "Pause";
    if (sound) choice.snapshot = sound->PauseSnapshot();
  } else {
    choice.which = "Standart";
    if (sound) choice.snapshot = sound->StandartSnapshot();
  }
  s.mixer = choice;
}

const GameOptions::MixerChoice& GameOptions::LastMixerSnapshot() { return State().mixer; }

int GameOptions::EngineQualityLevel() { return EngineQuality(); }

int GameOptions::TargetFrameRate() { return State().targetFrameRate; }

}  // namespace kit
