#pragma once
// engine::AudioMixer: the mix of a game: named groups ("Master", "Music", "SFX", "UI" ...) with
// a volume each, and named snapshots (a volume per group) to move between.
//
// Contract:
// - AddSnapshot(name, volumes) defines a snapshot (replacing one of that name); groups it
//   does not name keep volume 1.
// - TransitionTo(name, seconds) moves every group's volume from where it is now to the
//   snapshot's, linearly over `seconds` of real time (so a pause snapshot fades in while the
//   game stands still); 0 seconds jumps. An unknown snapshot is logged and changes nothing.
// - GroupVolume(group) is the current volume, read from the clock when asked (nothing needs
//   stepping): 1 for a group no snapshot names. A group's volume also scales every group
//   below it in the "parent/child" naming ("Master" scales everything).
// - currentSnapshot() is the name last transitioned to ("" before any).
// - The player's two volumes, 0..1 and 1 until set, scale on top of the snapshots:
//   musicVolume every music group (one whose path has a "Music" part: "Music",
//   "Master/Music", "Music/Menu"), soundVolume every other group. GroupVolume includes them,
//   so every source's EffectiveVolume, and what a front end plays, follows at once.

#include <map>
#include <string>

namespace engine {

class AudioMixer {
 public:
  static AudioMixer& Current();

  void AddSnapshot(const std::string& name, std::map<std::string, float> volumes);
  bool HasSnapshot(const std::string& name) const { return m_Snapshots.count(name) != 0; }
  void TransitionTo(const std::string& name, float seconds);
  const std::string& currentSnapshot() const { return m_Current; }
  float GroupVolume(const std::string& group) const;

  float soundVolume() const { return m_SoundVolume; }
  float musicVolume() const { return m_MusicVolume; }
  void SetSoundVolume(float v);
  void SetMusicVolume(float v);
  static bool IsMusicGroup(const std::string& group);

 private:
  float OwnVolume(const std::string& group, double now) const;
  double Now() const;

  std::map<std::string, std::map<std::string, float>> m_Snapshots;
  std::map<std::string, float> m_From;  // volumes when the transition began
  std::map<std::string, float> m_To;
  double m_Start = 0.0;
  double m_Seconds = 0.0;
  std::string m_Current;
  float m_SoundVolume = 1.0f;
  float m_MusicVolume = 1.0f;
};

}  // namespace engine
