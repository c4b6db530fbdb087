#pragma once
// window::AudioPlayer: plays a World's audio sources with OpenAL: each playing source is a
// voice with its clip, loop, volume (the source's effective volume: its own, its mixer group's
// and the listener's), pitch and, for 3D sources, its position heard from the listener.
//
// Contract:
// - Open() opens the default audio device; with none (no sound server or card: a server,
//   a container, Xvfb) it logs one line and the player stays silent (Silent() true); every
//   call is then harmless.
// - OpenLoopback(rate) mixes into memory instead of a device (OpenAL Soft's loopback device),
//   for tests: Render(frames) gives that many stereo frames of 16-bit samples.
// - Sync(world), once a frame, brings the voices in line with the sources: a source that
//   started (again: a new playId) starts from its time; paused, paused; stopped, disabled or
//   destroyed, stopped. At most kVoices play; beyond that the sources with the highest
//   priority numbers wait.
// - A playing video player's film sounds too (its sound track, decoded whole with FFmpeg when
//   the film starts), from the film's time, at the mixer's "Master" volume times the
//   listener's (so a muted game mutes it), not placed in space; a
//   film that starts over starts its sound over. A film without sound plays silent; one whose
//   sound does not decode is logged once and plays silent.
// - Clips are uploaded once per clip and dropped when no source holds them any more; a clip
//   without samples (a silent clip) plays nothing.
// - The engine's +x is its objects' right; OpenAL's listener hears +x on the left, so x is
//   mirrored on the way in.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace window {

class AudioPlayer {
 public:
  static constexpr std::size_t kVoices = 64;

  static std::unique_ptr<AudioPlayer> Open();
  static std::unique_ptr<AudioPlayer> OpenLoopback(int sampleRate, std::string& error);
  ~AudioPlayer();
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  bool Silent() const;
  void Sync(engine::World& world);
  std::size_t VoicesPlaying() const;
  // Loopback only: the next `frames` stereo frames of the mix, interleaved left, right.
  std::vector<std::int16_t> Render(int frames);

 private:
  struct Impl;
  explicit AudioPlayer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_Impl;
};

}  // namespace window
