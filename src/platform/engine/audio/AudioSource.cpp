/*
 * Keeps a source's playback clock and works out its loudness. Play, Pause and Stop only change the
 * shared Playback state; Update then moves the time forward each frame and loops or stops at the
 * clip's end. EffectiveVolume is computed afresh on each call, so mixer changes need no notice to
 * the source.
 */
#include "platform/engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/World.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioMixer.h"

namespace engine {
namespace {
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Held in the game context, which keeps the value per game; volume() reads 1 while the context has
// none.
struct ListenerVolume {
  float value = 1.0f;
};
}  // namespace

void AudioSource::SetVolume(float v) { m_Volume = std::clamp(Finite(v, 0.0f), 0.0f, 1.0f); }
void AudioSource::SetPitch(float p) { m_Pitch = std::clamp(Finite(p, 1.0f), -3.0f, 3.0f); }
void AudioSource::SetPriority(int p) { m_Priority = std::clamp(p, 0, 256); }
void AudioSource::SetSpatialBlend(float b) { m_SpatialBlend = std::clamp(Finite(b, 0.0f), 0.0f, 1.0f); }

void AudioSource::Play() {
  if (!clip) return;
  Playback& p = *m_Play;
  p.playing = true;
  p.paused = false;
  p.time = 0.0f;
  ++p.id;
}

void AudioSource::Stop() {
  m_Play->playing = false;
  m_Play->paused = false;
  m_Play->time = 0.0f;
}

void AudioSource::Pause() {
  if (m_Play->playing) m_Play->paused = true;
}
void AudioSource::UnPause() { m_Play->paused = false; }

glm::vec3 AudioSource::position() const { return transform().position(); }

float AudioSource::EffectiveVolume() const {
  // Mute silences only the result: Update still advances the time, so unmuting joins the sound
  // further on.
  if (mute) return 0.0f;
  return m_Volume * AudioMixer::Current().GroupVolume(outputGroup) * AudioListener::volume();
}

void AudioSource::Awake() {
  if (playOnAwake && clip) Play();
}

void AudioSource::Update() {
  Playback& p = *m_Play;
  if (!p.playing || p.paused) return;
  // clip is a public field and may be cleared while the source plays.
  if (!clip) {
    Stop();
    return;
  }
  const TimeState& t = world().time();
  const float dt = ignoreTimeScale ? t.unscaledDeltaTime() : t.deltaTime();
  p.time += dt * std::abs(m_Pitch);
  const float length = clip->length();
  if (p.time < length - 1e-5f) return;  // float steps add up a hair short
  if (loop && length > 0.0f) {
    // Keeps the overshoot so loops stay in time: with length 2, a time of 5 becomes 1. The small
    // addition counts a time just short of the end as a full turn, and max turns the slightly
    // negative rest into 0.
    p.time = std::max(0.0f, p.time - length * std::floor(p.time / length + 1e-5f));
  } else {
    Stop();
  }
}

AudioListener* AudioListener::current() {
  AudioListener* found = nullptr;
  World::Current().ForEach<AudioListener>([&](AudioListener& l) {
    if (!found) found = &l;
  });
  return found;
}

float AudioListener::volume() {
  GameContext* c = GameContext::Current();
  const ListenerVolume* v = c ? c->Find<ListenerVolume>() : nullptr;
  return v ? v->value : 1.0f;
}

void AudioListener::SetVolume(float v) { Context().Get<ListenerVolume>().value = std::clamp(Finite(v, 1.0f), 0.0f, 1.0f); }

}  // namespace engine
