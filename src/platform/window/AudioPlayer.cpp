/*
 * Mirrors the engine's audio into OpenAL. Once a frame Sync places the listener, picks the most
 * important sources, gives each an OpenAL source of its own and then does the same for playing
 * films. Voices and films are marked as seen during the pass, and those left unmarked are released
 * after it. Clip data is uploaded once and shared between voices through a buffer cache. A player
 * without a context stays usable but does nothing, while a loopback player mixes into memory when
 * Render is called.
 */
#include "platform/window/AudioPlayer.h"

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/video/VideoPlayer.h"
#include "platform/window/detail/FilmSound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <glm/vec3.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

namespace window {
namespace {

// OpenAL's space is right-handed; negating x switches handedness, so (2, 1, 3) becomes (-2, 1, 3).
// Positions and directions must both pass through here, or left and right would disagree.
glm::vec3 Heard(const glm::vec3& v) { return {-v.x, v.y, v.z}; }

// OpenAL Soft prints its own errors (a missing sound card) to stderr; our one log line says it.
void QuietOpenAl() { ::setenv("ALSOFT_LOGLEVEL", "0", 0); }

// Whether anything could play sound here: a sound server's socket or a sound card. Without
// either (a server, a container, Xvfb) the device is not even tried, so the sound libraries
// print nothing of their own.
bool SoundOutputExists() {
  // With an error_code the filesystem calls report a failed lookup through it instead of throwing.
  std::error_code ec;
  if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return true;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    const std::filesystem::path dir(runtime);
    if (std::filesystem::exists(dir / "pulse" / "native", ec) || std::filesystem::exists(dir / "pipewire-0", ec)) return true;
  }
  return std::filesystem::exists("/dev/snd", ec) && !std::filesystem::is_empty("/dev/snd", ec);
}

}  // namespace

// Owns the device, the context and the OpenAL names made in it. The maps are keyed by address for
// identity only; entries of sources and films are dropped in the first Sync that no longer sees
// them.
struct AudioPlayer::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;

  struct Buffer {
    // Weak, so the cache does not keep a clip alive, and an expired one shows that the address may
    // now belong to another clip.
    std::weak_ptr<const engine::AudioClip> clip;
    ALuint id = 0;
  };
  struct Voice {
    ALuint id = 0;
    // The play this voice was last started for; 0 when stopped.
    std::uint64_t playId = 0;
    const engine::AudioClip* clip = nullptr;
    bool seen = false;
  };
  // The sound of a playing film: its whole track in one buffer, played from the film's time.
  struct FilmVoice {
    std::filesystem::path file;
    ALuint source = 0, buffer = 0;
    bool silent = false;   // the film has no sound (or it does not decode)
    bool started = false;
    // Film time at the previous Sync; a smaller time now means the film went back.
    double lastTime = 0.0;
    bool seen = false;
  };
  std::map<const engine::AudioClip*, Buffer> buffers;
  std::map<const engine::AudioSource*, Voice> voices;
  std::map<const engine::VideoPlayer*, FilmVoice> films;
  int frames = 0;

  ~Impl() {
    // Deleting names needs their context to be current. Sources go before buffers, because OpenAL
    // refuses to delete a buffer still attached to a source, and the context goes before its
    // device.
    if (context) {
      alcMakeContextCurrent(context);
      for (auto& [player, film] : films) Drop(film);
      for (auto& [source, voice] : voices) alDeleteSources(1, &voice.id);
      for (auto& [clip, buffer] : buffers) alDeleteBuffers(1, &buffer.id);
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }

  // Uploads a clip on first use and returns the cached buffer afterwards. An expired entry under
  // the same address is thrown away first, or a new clip could play the old one's samples.
  ALuint BufferFor(const std::shared_ptr<const engine::AudioClip>& clip) {
    auto it = buffers.find(clip.get());
    if (it != buffers.end() && !it->second.clip.expired()) return it->second.id;
    if (it != buffers.end()) {
      alDeleteBuffers(1, &it->second.id);
      buffers.erase(it);
    }
    // Only mono and stereo are uploaded. 0 is OpenAL's empty buffer: Sync attaches it and does not
    // start the voice.
    if (clip->samples.empty() || clip->channels < 1 || clip->channels > 2) return 0;
    Buffer b;
    b.clip = clip;
    alGenBuffers(1, &b.id);
    // The size is in bytes: one second of stereo at 44100 Hz is 88200 samples, so 176400 bytes.
    alBufferData(b.id, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip->samples.data(),
                 static_cast<ALsizei>(clip->samples.size() * sizeof(std::int16_t)), clip->sampleRate);
    buffers[clip.get()] = b;
    return b.id;
  }

  void Stop(Voice& voice) {
    alSourceStop(voice.id);
    alSourcei(voice.id, AL_BUFFER, 0);
    voice.playId = 0;
    voice.clip = nullptr;
  }

  // Applied every frame, so changes to volume, pitch, loop or position reach a voice that is
  // already playing.
  void Place(const engine::AudioSource& source, Voice& voice) {
    const float gain = source.mute ? 0.0f : source.EffectiveVolume();
    alSourcef(voice.id, AL_GAIN, gain);
    // OpenAL takes no negative pitch: -1 plays forward at normal speed, and 0 becomes 0.05.
    alSourcef(voice.id, AL_PITCH, std::max(0.05f, std::abs(source.pitch())));
    alSourcei(voice.id, AL_LOOPING, source.loop ? AL_TRUE : AL_FALSE);
    // There is no partial blend: 0.5 and up is placed in the world, while anything lower sits at
    // the listener itself, so its position has no effect.
    if (source.spatialBlend() >= 0.5f) {
      const glm::vec3 p = Heard(source.position());
      alSourcei(voice.id, AL_SOURCE_RELATIVE, AL_FALSE);
      alSource3f(voice.id, AL_POSITION, p.x, p.y, p.z);
    } else {
      alSourcei(voice.id, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(voice.id, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
  }

  static constexpr int kFilmRate = 44100;

  // Decodes the whole track at once. Expects a FilmVoice without OpenAL names, since it overwrites
  // them.
  void Load(FilmVoice& film) {
    const detail::FilmSound sound = detail::DecodeFilmSound(film.file, kFilmRate);
    if (sound.channels == 0) {
      // Remembered so that a film without usable sound is not decoded again every frame.
      film.silent = true;
      if (sound.hasTrack) engine::Log::Warning("Video {0} plays without its sound: {1}", film.file.string(), sound.why);
      return;
    }
    if (sound.truncated) engine::Log::Info("Video {0}: its sound is cut after ten minutes", film.file.string());
    alGenBuffers(1, &film.buffer);
    alBufferData(film.buffer, sound.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, sound.samples.data(),
                 static_cast<ALsizei>(sound.samples.size() * sizeof(std::int16_t)), sound.sampleRate);
    alGenSources(1, &film.source);
    alSourcei(film.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(film.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcei(film.source, AL_BUFFER, static_cast<ALint>(film.buffer));
  }

  // The source is deleted first to release its buffer. Zeroing both names lets a second call do
  // nothing.
  static void Drop(FilmVoice& film) {
    if (film.source) {
      alSourceStop(film.source);
      alDeleteSources(1, &film.source);
    }
    if (film.buffer) alDeleteBuffers(1, &film.buffer);
    film.source = film.buffer = 0;
  }

  // Each playing film sounds from its time; a film that went back (looped, played again)
  // starts its sound over from there.
  void SyncFilms(engine::World& world) {
    for (auto& [player, film] : films) film.seen = false;
    for (const engine::VideoPlayer* player : world.FindObjectsOfType<engine::VideoPlayer>()) {
      // A film that is not playing stays unmarked, so the loop at the end drops its voice; playing
      // it again decodes the track anew.
      if (!player->isActiveAndEnabled() || !player->isPlaying()) continue;
      FilmVoice& film = films[player];
      film.seen = true;
      const std::filesystem::path file = player->ResolvedPath();
      // A new entry has an empty path, so this covers the first sight of a film as well as a
      // change of its file.
      if (film.file != file) {
        Drop(film);
        film = FilmVoice{};
        film.seen = true;
        film.file = file;
        Load(film);
      }
      if (film.silent) continue;
      alSourcef(film.source, AL_GAIN, engine::AudioMixer::Current().GroupVolume("Master") * engine::AudioListener::volume());
      const double now = player->time();
      // The small margin ignores rounding. Going from 9.98 to 0.02 restarts the sound at 0.02;
      // while time moves forward the source runs on by itself.
      if (!film.started || now + 1e-6 < film.lastTime) {
        alSourceStop(film.source);
        alSourcef(film.source, AL_SEC_OFFSET, static_cast<float>(now));
        alSourcePlay(film.source);
        film.started = true;
      }
      film.lastTime = now;
    }
    for (auto it = films.begin(); it != films.end();) {
      if (it->second.seen) {
        ++it;
        continue;
      }
      Drop(it->second);
      it = films.erase(it);
    }
  }

  void Listen() {
    const engine::AudioListener* listener = engine::AudioListener::current();
    if (!listener) {
      // Only the position is reset; the orientation stays as last set.
      alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
      return;
    }
    const engine::Transform& t = listener->transform();
    const glm::vec3 p = Heard(t.position()), f = Heard(t.forward()), u = Heard(t.up());
    alListener3f(AL_POSITION, p.x, p.y, p.z);
    // OpenAL expects the forward vector first, then up.
    const ALfloat orientation[6] = {f.x, f.y, f.z, u.x, u.y, u.z};
    alListenerfv(AL_ORIENTATION, orientation);
  }
};

// Does not return null on a missing device: the player then has no context, Silent is true and
// Sync returns at once.
std::unique_ptr<AudioPlayer> AudioPlayer::Open() {
  QuietOpenAl();
  auto impl = std::make_unique<Impl>();
  impl->device = SoundOutputExists() ? alcOpenDevice(nullptr) : nullptr;
  if (impl->device) impl->context = alcCreateContext(impl->device, nullptr);
  if (!impl->context || !alcMakeContextCurrent(impl->context)) {
    engine::Log::Info("Window: no audio device; the game runs silent");
    // A context must be destroyed before its device is closed. Clearing both pointers keeps the
    // destructor of Impl from releasing them again.
    if (impl->context) alcDestroyContext(impl->context);
    impl->context = nullptr;
    if (impl->device) alcCloseDevice(impl->device);
    impl->device = nullptr;
  }
  return std::unique_ptr<AudioPlayer>(new AudioPlayer(std::move(impl)));
}

// Unlike Open, answers nullptr and fills error on failure; what was opened by then is released by
// the destructor of Impl.
std::unique_ptr<AudioPlayer> AudioPlayer::OpenLoopback(int sampleRate, std::string& error) {
  QuietOpenAl();
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    error = "OpenAL has no loopback device (ALC_SOFT_loopback)";
    return nullptr;
  }
  // Extension functions are looked up by name at run time, so the pointer is checked before it is
  // called.
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto impl = std::make_unique<Impl>();
  impl->loopback = true;
  impl->device = open ? open(nullptr) : nullptr;
  if (!impl->device) {
    error = "the OpenAL loopback device did not open";
    return nullptr;
  }
  impl->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(impl->device, "alcRenderSamplesSOFT"));
  // Pairs of key and value, ended by 0. The format must match Render, which hands out interleaved
  // 16-bit stereo.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                               ALC_FREQUENCY, sampleRate, 0};
  impl->context = alcCreateContext(impl->device, attributes);
  if (!impl->context || !alcMakeContextCurrent(impl->context) || !impl->renderSamples) {
    error = "the OpenAL loopback device would not mix 16-bit stereo";
    return nullptr;
  }
  return std::unique_ptr<AudioPlayer>(new AudioPlayer(std::move(impl)));
}

AudioPlayer::AudioPlayer(std::unique_ptr<Impl> impl) : m_Impl(std::move(impl)) {}

// Defaulted here, where Impl is complete, because unique_ptr needs the full type to delete it.
AudioPlayer::~AudioPlayer() = default;

bool AudioPlayer::Silent() const { return m_Impl->context == nullptr; }

// Paused voices count too, as they keep their playId.
std::size_t AudioPlayer::VoicesPlaying() const {
  std::size_t n = 0;
  for (const auto& [source, voice] : m_Impl->voices) n += voice.playId != 0;
  return n;
}

void AudioPlayer::Sync(engine::World& world) {
  Impl& a = *m_Impl;
  if (!a.context) return;
  // OpenAL calls act on the current context, which another player may have changed since the last
  // frame.
  alcMakeContextCurrent(a.context);
  a.Listen();
  // The sources that may sound this frame, most important first.
  std::vector<engine::AudioSource*> wanted;
  for (engine::AudioSource* s : world.Each<engine::AudioSource>())
    if ((s->isPlaying() || s->isPaused()) && s->clip) wanted.push_back(s);
  // Lower priority numbers come first. The sort is stable, so equal ones keep the world's order
  // when the list is cut to kVoices.
  std::stable_sort(wanted.begin(), wanted.end(),
                   [](const engine::AudioSource* x, const engine::AudioSource* y) { return x->priority() < y->priority(); });
  if (wanted.size() > kVoices) wanted.resize(kVoices);

  for (auto& [source, voice] : a.voices) voice.seen = false;
  for (engine::AudioSource* s : wanted) {
    Impl::Voice& voice = a.voices[s];
    voice.seen = true;
    if (!voice.id) alGenSources(1, &voice.id);
    a.Place(*s, voice);
    // A new playId means the same clip was played again; a different clip means it was swapped.
    // Either one restarts the voice, otherwise it is left running.
    if (voice.playId != s->playId() || voice.clip != s->clip.get()) {
      const ALuint buffer = a.BufferFor(s->clip);
      // OpenAL does not let the buffer of a playing source be changed, so the source is stopped
      // first.
      alSourceStop(voice.id);
      alSourcei(voice.id, AL_BUFFER, static_cast<ALint>(buffer));
      voice.playId = s->playId();
      voice.clip = s->clip.get();
      if (buffer) {
        // Starts from the source's own time, so one that regains a voice after being cut resumes
        // where it should be by now.
        alSourcef(voice.id, AL_SEC_OFFSET, std::max(0.0f, s->time()));
        alSourcePlay(voice.id);
      }
    }
    // Read after the start above, so a paused source that has just been given a voice is paused
    // again in the same pass.
    ALint state = 0;
    alGetSourcei(voice.id, AL_SOURCE_STATE, &state);
    if (s->isPaused() && state == AL_PLAYING) alSourcePause(voice.id);
    if (s->isPlaying() && state == AL_PAUSED) alSourcePlay(voice.id);
  }
  for (auto it = a.voices.begin(); it != a.voices.end();) {
    if (it->second.seen) {
      ++it;
      continue;
    }
    a.Stop(it->second);
    alDeleteSources(1, &it->second.id);
    it = a.voices.erase(it);
  }
  a.SyncFilms(world);
  // Runs on every 300th Sync, after the voices were updated, since a buffer can only be deleted
  // once no source holds it.
  if (++a.frames % 300 == 0)
    for (auto it = a.buffers.begin(); it != a.buffers.end();) {
      if (it->second.clip.expired()) {
        alDeleteBuffers(1, &it->second.id);
        it = a.buffers.erase(it);
      } else {
        ++it;
      }
    }
}

std::vector<std::int16_t> AudioPlayer::Render(int frames) {
  // Two samples per frame: 480 frames give 960 values. A negative count gives an empty result.
  std::vector<std::int16_t> out(static_cast<std::size_t>(std::max(0, frames)) * 2, 0);
  Impl& a = *m_Impl;
  // A player on a real device is mixed by that device, so the caller gets silence of the requested
  // length.
  if (!a.loopback || !a.context || frames <= 0) return out;
  alcMakeContextCurrent(a.context);
  a.renderSamples(a.device, out.data(), frames);
  return out;
}

}  // namespace window
