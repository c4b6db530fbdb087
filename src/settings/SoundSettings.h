#pragma once
// Mixer snapshots, skid sounds and the collision sound of each struck layer.

#include "common/Layer.h"
#include "settings/Asset.h"
#include "settings/NamedRef.h"

#include <map>
#include <optional>
#include <vector>

namespace GameBalance {

class SoundSettings : public Asset {
 public:
  const AudioMixerSnapshot& StandartSnapshot() const { return m_StandartSnapshot; }
  const AudioMixerSnapshot& PauseSnapshot() const { return m_PauseSnapshot; }
  const AudioMixerSnapshot& MuteSnapshot() const { return m_MuteSnapshot; }
  const AudioClip& AsphaltSlip() const { return m_AsphaltSlip; }
  const AudioClip& GroundSlip() const { return m_GroundSlip; }
  float CollisionSoundMultiplier() const { return m_CollisionSoundMultiplier; }
  const std::vector<Layer>& Layers() const { return m_Layers; }
  const std::vector<AudioClip>& AudioClips() const { return m_AudioClips; }

  // The collision sound of a layer, or none. The first call builds the table from the two
  // parallel lists, pairing entries index by index up to the shorter list (a length mismatch
  // is warned about); a layer listed twice keeps its first clip and logs "Doble layer: {0}".
  std::optional<AudioClip> GetAudioClipCollision(int layer);

 private:
  friend struct detail::AssetParsers;

  AudioMixerSnapshot m_StandartSnapshot;
  AudioMixerSnapshot m_PauseSnapshot;
  AudioMixerSnapshot m_MuteSnapshot;
  AudioClip m_AsphaltSlip;
  AudioClip m_GroundSlip;
  float m_CollisionSoundMultiplier = 40;
  std::vector<Layer> m_Layers;
  std::vector<AudioClip> m_AudioClips;

  std::optional<std::map<int, AudioClip>> CollisionsSounds;  // built on first use, then kept
};

}  // namespace GameBalance
