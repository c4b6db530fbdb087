/*
 * Turns WAV bytes into 16-bit clips and keeps them by name. FromWavFile reads the file, FromWav
 * walks its chunks and checks the format, and SampleAt converts each sample. AudioClips::Find
 * loads a clip on first request and remembers both hits and misses, so the disk is tried once per
 * name until SetFolder forgets the misses.
 */
#include "platform/engine/audio/AudioClip.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/render/Drawing.h"

namespace engine {
namespace {

// Little-endian whatever the host: bytes 44 AC 00 00 give 44100. The casts to unsigned char stop
// bytes from 0x80 up from being sign-extended. The caller must make sure that four bytes are
// there.
std::uint32_t U32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// Brings each supported format to 16 bits; `at` is a byte offset, not a sample index.
std::int16_t SampleAt(std::string_view d, std::size_t at, int bits, bool isFloat) {
  if (isFloat) {
    float f;
    const std::uint32_t raw = U32(d, at);
    std::memcpy(&f, &raw, sizeof f);
    f = std::clamp(f, -1.0f, 1.0f);
    // Clamped before scaling so the result fits: 1.0 gives 32767, and 0.5 gives 16383 because the
    // cast truncates.
    return static_cast<std::int16_t>(f * 32767.0f);
  }
  switch (bits) {
    // 8-bit WAV samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    case 8: return static_cast<std::int16_t>((static_cast<int>(static_cast<unsigned char>(d[at])) - 128) * 256);
    case 16: return static_cast<std::int16_t>(U16(d, at));
    // Keeps the upper two bytes and drops the lowest: 56 34 12 reads as 0x1234. The 32-bit case
    // drops two.
    case 24: return static_cast<std::int16_t>(U16(d, at + 1));
    default: return static_cast<std::int16_t>(U16(d, at + 2));  // 32
  }
}

}  // namespace

// Returns nullptr with the reason in `error` when the content cannot be read. Chunks may come in
// any order and unknown ones are skipped, so the format is judged only after the walk.
std::shared_ptr<AudioClip> AudioClip::FromWav(std::string name, std::string_view b, std::string& error) {
  if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") {
    error = "not a RIFF/WAVE file";
    return nullptr;
  }
  int format = 0, channels = 0, bits = 0;
  std::uint32_t rate = 0;
  std::string_view data;
  bool haveFormat = false, haveData = false;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string_view id = b.substr(at, 4);
    const std::uint32_t size = U32(b, at + 4);
    const std::size_t body = at + 8;
    // Compared by subtraction so that a huge size cannot wrap; the loop condition guarantees body
    // <= b.size().
    if (size > b.size() - body) {
      error = "chunk \"" + std::string(id) + "\" runs past the end of the file";
      return nullptr;
    }
    if (id == "fmt " && size >= 16) {
      format = U16(b, body);
      channels = U16(b, body + 2);
      rate = U32(b, body + 4);
      bits = U16(b, body + 14);
      if (format == 0xFFFE && size >= 26) format = U16(b, body + 24);  // extensible: the sub-format
      haveFormat = true;
    } else if (id == "data") {
      // Only a view into the caller's bytes; the samples are copied out before returning.
      data = b.substr(body, size);
      haveData = true;
    }
    // Chunks are padded to even length: a body at 20 of size 5 puts the next chunk at 26.
    at = body + size + (size & 1u);
  }
  if (!haveFormat || !haveData) {
    error = haveFormat ? "no \"data\" chunk" : "no \"fmt \" chunk";
    return nullptr;
  }
  const bool isFloat = format == 3;
  if (!(format == 1 || isFloat) || (isFloat && bits != 32) || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
    error = "only PCM integer (8, 16, 24, 32 bit) and 32-bit float samples are read";
    return nullptr;
  }
  if ((channels != 1 && channels != 2) || rate == 0 || rate > 384000) {
    error = "only 1 or 2 channels at a sane sample rate are read";
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->channels = channels;
  clip->sampleRate = static_cast<int>(rate);
  const std::size_t step = static_cast<std::size_t>(bits / 8);
  // Rounds down to whole frames: 11 bytes of 16-bit stereo hold 5 samples, of which 4 are kept.
  const std::size_t count = data.size() / step / static_cast<std::size_t>(channels) * static_cast<std::size_t>(channels);
  clip->samples.resize(count);
  for (std::size_t i = 0; i < count; ++i) clip->samples[i] = SampleAt(data, i * step, bits, isFloat);
  // Stored apart from the samples, so the length survives when Find drops them.
  clip->m_Length = static_cast<float>(static_cast<double>(clip->frames()) / rate);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromWavFile(const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path.string();
    return nullptr;
  }
  // The extra parentheses make this a variable; without them it would declare a function.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto clip = FromWav(path.stem().string(), bytes, error);
  if (!clip) error = path.string() + ": " + error;
  return clip;
}

// Has a length but no samples; a negative length becomes 0.
std::shared_ptr<AudioClip> AudioClip::Silent(std::string name, float seconds) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->m_Length = std::max(0.0f, seconds);
  return clip;
}

AudioClips& AudioClips::Current() { return Context().Get<AudioClips>(); }

void AudioClips::SetFolder(std::filesystem::path folder) {
  m_Folder = std::move(folder);
  // Names missing in the old folder may exist in the new one. Clips already loaded stay.
  m_Missing.clear();
}

void AudioClips::Register(std::shared_ptr<const AudioClip> clip) {
  if (!clip) return;
  // A clip of the same name is replaced; whoever still shares the old one keeps it alive.
  std::erase_if(m_Clips, [&](const auto& c) { return c->name == clip->name; });
  m_Clips.push_back(std::move(clip));
}

std::shared_ptr<const AudioClip> AudioClips::Find(const std::string& name) {
  if (name.empty()) return nullptr;
  for (const auto& c : m_Clips)
    if (c->name == name) return c;
  // Checked after the clips, so a clip registered after a failed lookup is still found. It also
  // limits the warning to one per name.
  if (std::find(m_Missing.begin(), m_Missing.end(), name) != m_Missing.end()) return nullptr;
  // Names are plain file names: no folders, no way out of the sound folder.
  const bool plain = name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
  std::string error;
  std::shared_ptr<AudioClip> clip;
  if (!plain) error = "a clip name is a plain file name";
  else if (m_Folder.empty()) error = "no sound folder is set";
  else clip = AudioClip::FromWavFile(m_Folder / (name + ".wav"), error);
  if (!clip) {
    Log::Warning("Sound clip \"{0}\" is missing ({1}); it stays silent", name, error);
    m_Missing.push_back(name);
    return nullptr;
  }
  // Later lookups compare against this, so it has to be exactly the requested name.
  clip->name = name;
  if (!Drawing::Here()) {
    // Nobody hears it: the length is all the game reads (AudioSource's clock).
    clip->samples.clear();
    clip->samples.shrink_to_fit();
  }
  m_Clips.push_back(clip);
  return clip;
}

}  // namespace engine
