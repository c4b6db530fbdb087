/*
 * Answers which clip belongs to a struck layer, from a table built once out of the layer and clip
 * lists.
 */
#include "settings/SoundSettings.h"

#include "platform/engine/Log.h"

#include <algorithm>

namespace GameBalance {

std::optional<AudioClip> SoundSettings::GetAudioClipCollision(int layer) {
  if (!CollisionsSounds) {
    // The empty map is created before it is filled, so even empty lists count as built and the
    // warning is logged once, not at each call. Later changes to the lists do not reach the table.
    CollisionsSounds.emplace();
    if (m_Layers.size() != m_AudioClips.size()) {
      engine::Log::Warning("Sound settings {0}: {1} collision layers but {2} collision clips; the extra entries are ignored",
                           name(), m_Layers.size(), m_AudioClips.size());
    }
    const std::size_t count = std::min(m_Layers.size(), m_AudioClips.size());
    for (std::size_t i = 0; i < count; ++i) {
      const int key = m_Layers[i];
      if (CollisionsSounds->count(key)) {
        engine::Log::Error("Doble layer: {0}", key);
        continue;
      }
      CollisionsSounds->emplace(key, m_AudioClips[i]);
    }
  }
  auto it = CollisionsSounds->find(layer);
  if (it == CollisionsSounds->end()) return std::nullopt;
  return it->second;
}

}  // namespace GameBalance
