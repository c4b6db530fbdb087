#pragma once
// The player's stored options: touch control scheme, graphics quality, mute, computer cars;
// and the choice of the audio mixer's snapshot that follows from them.
//
// Contract:
// - CurrentControl is the stored "Control" (Arrows when none). Setting another value stores it
//   and raises OnControlChanged.
// - Quality is the stored "Quality"; when none is stored it is the engine's current level and
//   nothing is stored. SetQuality with a level other than the engine's current one sets the
//   engine's level, stores it and raises OnQualityChanged; in every case the target frame rate
//   then becomes GraphicsSettings.TargetFPS.
// - Mute is "Mute" == 1; EnableAI is "EnableAI" == 1, on when none is stored.
// - SoundVolume and MusicVolume are the stored floats "SoundVolume" and "MusicVolume", 0..1,
//   1 when none is stored (a stored value out of range reads clamped). Setting one stores it
//   at once (clamped; a value that is not a number changes nothing) and updates the mixer.
// - UpdateAudioMixer gives the engine's mix (AudioMixer) the two volumes, both 0 while muted,
//   so Mute silences everything whatever the volumes; then it picks the mute snapshot when muted, else the pause snapshot when the time
//   scale is 0, else the standard one, with a transition of 0.5 s. Headless, the mixer is the
//   recorded choice (LastMixerSnapshot).
//
// The quality level, frame rate, platform and time scale are the current context's engine's.

#include "platform/engine/Event.h"
#include "settings/NamedRef.h"

#include <string>

namespace kit {

enum class ControlType { Arrows = 0, SteerWheel = 1, Accelerometr = 2 };

class GameOptions {
 public:
  static ControlType CurrentControl();
  static void SetCurrentControl(ControlType control);
  static engine::Event<ControlType>& OnControlChanged();

  static int Quality();
  static void SetQuality(int level);
  static engine::Event<int>& OnQualityChanged();
  // Sets the target frame rate from the graphics settings (done at start-up and by SetQuality).
  static void ApplyTargetFrameRate();
  // Once at start-up, after the first scene has loaded: gives the engine the stored quality
  // level (when one is stored; nothing is written), sets the target frame rate and chooses the
  // mixer snapshot.
  static void ApplyAtStartup();

  static bool Mute();
  static void SetMute(bool mute);  // stores, then updates the mixer
  static constexpr const char* kSoundVolumeKey = "SoundVolume";
  static constexpr const char* kMusicVolumeKey = "MusicVolume";
  static float SoundVolume();
  static void SetSoundVolume(float volume);
  static float MusicVolume();
  static void SetMusicVolume(float volume);
  static bool EnableAI();
  static void SetEnableAI(bool enable);

  struct MixerChoice {
    GameBalance::AudioMixerSnapshot snapshot;
    std::string which;  // "Mute", "Pause" or "Standart"
    float transition = 0;
  };
  static constexpr float kMixerTransition = 0.5f;
  static void UpdateAudioMixer();
  static const MixerChoice& LastMixerSnapshot();
};

}  // namespace kit
