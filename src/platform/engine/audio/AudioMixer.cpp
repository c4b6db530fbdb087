/*
 * Blends group volumes between two maps, m_From and m_To, by the World's unscaled time.
 * TransitionTo stores the mix of that moment with its start time, and OwnVolume interpolates from
 * there, reading 1 for a group missing from a map. GroupVolume multiplies these blends along the
 * group's path, then applies the player's music or sound volume.
 */
#include "platform/engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace engine {

AudioMixer& AudioMixer::Current() { return Context().Get<AudioMixer>(); }

double AudioMixer::Now() const {
  GameContext* c = GameContext::Current();
  const World* w = c ? c->Find<World>() : nullptr;
  return w ? w->time().unscaledTime() : 0.0;
}

void AudioMixer::AddSnapshot(const std::string& name, std::map<std::string, float> volumes) {
  for (auto& [group, v] : volumes) v = std::clamp(std::isfinite(v) ? v : 1.0f, 0.0f, 1.0f);
  m_Snapshots[name] = std::move(volumes);
}

void AudioMixer::TransitionTo(const std::string& name, float seconds) {
  auto it = m_Snapshots.find(name);
  if (it == m_Snapshots.end()) {
    Log::Error("The audio mixer has no snapshot \"{0}\"; the mix stays as it is", name);
    return;
  }
  const double now = Now();
  // OwnVolume reads m_From, m_To, m_Start and m_Seconds, so the new start mix is built aside
  // before any of them changes. Groups of the old target are taken too: one the new snapshot
  // leaves out then glides back to 1 instead of jumping.
  std::map<std::string, float> from;
  for (const auto& [group, v] : m_To) from[group] = OwnVolume(group, now);
  for (const auto& [group, v] : it->second) from[group] = OwnVolume(group, now);
  m_From = std::move(from);
  m_To = it->second;
  m_Start = now;
  m_Seconds = std::isfinite(seconds) ? std::max(0.0, static_cast<double>(seconds)) : 0.0;
  m_Current = name;
}

float AudioMixer::OwnVolume(const std::string& group, double now) const {
  auto to = m_To.find(group);
  const float target = to == m_To.end() ? 1.0f : to->second;
  auto from = m_From.find(group);
  const float start = from == m_From.end() ? 1.0f : from->second;
  // The first test also keeps the division below from a zero length. Halfway from 1 to 0.2, k is
  // 0.5 and the result 0.6.
  if (m_Seconds <= 0.0 || now >= m_Start + m_Seconds) return target;
  const float k = static_cast<float>((now - m_Start) / m_Seconds);
  return start + (target - start) * k;
}

float AudioMixer::GroupVolume(const std::string& group) const {
  const double now = Now();
  float v = OwnVolume(group, now);
  // Parents in "Master/SFX/Skid" naming, and Master above every group.
  for (std::size_t cut = group.rfind('/'); cut != std::string::npos && cut > 0; cut = group.rfind('/', cut - 1))
    v *= OwnVolume(group.substr(0, cut), now);
  // "Master/SFX" has already met Master in the loop; "SFX/Skid" met only SFX there and takes
  // Master here.
  if (group != "Master" && group.rfind("Master/", 0) != 0) v *= OwnVolume("Master", now);
  return v * (IsMusicGroup(group) ? m_MusicVolume : m_SoundVolume);
}

namespace {
float Level(float v, float keep) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : keep; }
}  // namespace

void AudioMixer::SetSoundVolume(float v) { m_SoundVolume = Level(v, m_SoundVolume); }
void AudioMixer::SetMusicVolume(float v) { m_MusicVolume = Level(v, m_MusicVolume); }

bool AudioMixer::IsMusicGroup(const std::string& group) {
  std::size_t start = 0;
  while (start <= group.size()) {
    std::size_t end = group.find('/', start);
    if (end == std::string::npos) end = group.size();
    // Compares a whole path part, so "MusicBox" is no music group.
    if (group.compare(start, end - start, "Music") == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace engine
