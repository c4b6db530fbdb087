#pragma once
// engine::AudioClip: a sound as loaded from a WAV file: 16-bit PCM samples, interleaved by
// channel, with its rate. Clips are shared read-only (std::shared_ptr<const AudioClip>) by every
// source that plays them, like any other content.
//
// Contract:
// - FromWav parses a RIFF/WAVE file of PCM 8, 16, 24 or 32-bit integer or 32-bit float
//   samples, 1 or 2 channels; anything else (or a cut-off file) is refused with an error text
//   and no clip. FromWavFile reads the file first.
// - length() is frames / sampleRate seconds; a clip made with Silent has a length and no
//   samples (for tests and for sounds that only need timing).
// - AudioClips loads a clip's samples only when a front end presents its context
//   (render/Drawing.h); otherwise the clip keeps its length and holds no samples.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
 public:
  std::string name;
  int sampleRate = 44100;
  int channels = 1;
  std::vector<std::int16_t> samples;  // interleaved

  float length() const { return m_Length; }
  std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }

  // nullptr with `error` set when the bytes are not a WAV file we can read.
  static std::shared_ptr<AudioClip> FromWav(std::string name, std::string_view bytes, std::string& error);
  static std::shared_ptr<AudioClip> FromWavFile(const std::filesystem::path& path, std::string& error);
  static std::shared_ptr<AudioClip> Silent(std::string name, float seconds);

 private:
  float m_Length = 0.0f;
};

// The clips of a game by name: content names a clip ("Click"); the library loads
// "<folder>/<name>.wav" on first use and keeps it. A name with no file (or a bad file) is
// logged once and reads as nullptr. Register adds a clip made in code. One per game context.
class AudioClips {
 public:
  static AudioClips& Current();

  void SetFolder(std::filesystem::path folder);
  const std::filesystem::path& folder() const { return m_Folder; }
  void Register(std::shared_ptr<const AudioClip> clip);
  std::shared_ptr<const AudioClip> Find(const std::string& name);

 private:
  std::filesystem::path m_Folder;
  std::vector<std::shared_ptr<const AudioClip>> m_Clips;
  std::vector<std::string> m_Missing;
};

}  // namespace engine
