#pragma once
// References to things a settings asset names but the game does not read itself: pictures,
// sound clips, mixer snapshots and templates. Content holds them as names; the engine and the
// front end look the names up. An empty name is "none".

#include <string>

namespace GameBalance {

template <class Tag>
struct NamedRef {
  std::string name;

  bool empty() const { return name.empty(); }
  explicit operator bool() const { return !name.empty(); }
  friend bool operator==(const NamedRef&, const NamedRef&) = default;
};

using Sprite = NamedRef<struct SpriteTag>;                          // a 2D picture
using AudioClip = NamedRef<struct AudioClipTag>;                    // a sound clip
using AudioMixerSnapshot = NamedRef<struct AudioMixerSnapshotTag>;  // a mix of the audio mixer
using TemplateRef = NamedRef<struct TemplateTag>;                   // a template object

}  // namespace GameBalance
