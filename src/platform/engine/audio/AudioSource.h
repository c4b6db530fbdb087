#pragma once
// engine::AudioSource: a sound playing (or ready to play) at its object's position. Headless it
// is state; a front end plays the same state (clip, playing, time, volume, pitch, position).
//
// Contract:
// - Play() starts the clip from its beginning (again, if it was playing) and counts playId up,
//   so a front end sees a restart; Stop() stops it and rewinds; Pause()/UnPause() hold it.
//   Playing without a clip does nothing (isPlaying stays false).
// - While playing, time() advances each frame by the frame's delta times pitch: the game's
//   scaled delta, or the real one when ignoreTimeScale is set (UI sounds, menu music), so a
//   paused game (time scale 0) holds its sounds and not those. At the clip's end a looping
//   source starts over, any other stops (isPlaying false, time 0).
// - Values are kept in range when set: volume 0..1, pitch -3..3 (a negative pitch still
//   advances the clock by its size), priority 0..256 (0 most important; what a front end with
//   too few voices drops first is the highest number), spatialBlend 0 (2D) .. 1 (3D).
// - outputGroup names the mixer group (AudioMixer.h); EffectiveVolume() is volume times that
//   group's current volume, times AudioListener::volume.
// - playOnAwake starts the clip when the component wakes with a clip set.
// - A copy (Instantiate) keeps the settings and the clip and starts stopped.

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Fresh.h"

namespace engine {

class AudioClip;

class AudioSource final : public Component {
 public:
  std::shared_ptr<const AudioClip> clip;
  bool loop = false;
  bool playOnAwake = false;
  bool ignoreTimeScale = false;
  bool mute = false;
  std::string outputGroup = "Master";

  float volume() const { return m_Volume; }
  void SetVolume(float v);
  float pitch() const { return m_Pitch; }
  void SetPitch(float p);
  int priority() const { return m_Priority; }
  void SetPriority(int p);
  float spatialBlend() const { return m_SpatialBlend; }
  void SetSpatialBlend(float b);

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const { return m_Play->playing && !m_Play->paused; }
  bool isPaused() const { return m_Play->playing && m_Play->paused; }
  float time() const { return m_Play->time; }
  std::uint64_t playId() const { return m_Play->id; }
  glm::vec3 position() const;
  float EffectiveVolume() const;

  void Awake() override;
  void Update() override;

 private:
  struct Playback {
    bool playing = false;
    bool paused = false;
    float time = 0.0f;
    std::uint64_t id = 0;
  };
  float m_Volume = 1.0f;
  float m_Pitch = 1.0f;
  int m_Priority = 128;
  float m_SpatialBlend = 0.0f;
  Fresh<Playback> m_Play;
};

// engine::AudioListener: the ears of the scene (on the main camera, usually). current() is the
// first live listener; volume scales everything (0..1, per game).
class AudioListener final : public Component {
 public:
  static AudioListener* current();
  static float volume();
  static void SetVolume(float v);
};

}  // namespace engine
