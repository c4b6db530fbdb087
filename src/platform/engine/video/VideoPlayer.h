#pragma once
// engine::VideoPlayer: plays a video file (an intro film) full screen or on the camera's far
// plane. Headless it is state; a front end that can decode the file draws its frames while
// it plays.
//
// Contract:
// - source says where the video comes from: a URL (`url`: a path or a file:// URL of a local
//   file) or a content path (`clipPath`, relative to the streaming-assets folder,
//   Application::streamingAssetsPath).
// - Prepare() reads what the source names and asks the decoder (SetVideoDecoder: a front end
//   installs one) for the video's length. A video that is missing, unreadable or that no
//   decoder takes is skipped: one warning line names it and why, and the player is finished
//   at once (isPrepared false, loopPointReached raised once). Without a decoder every video is
//   skipped that way, so a game without one goes straight past its intro; that line is
//   information, not a warning, since a headless command has no decoder by design.
// - Play() prepares first when needed, then plays from the start; while playing, time()
//   advances with real time (a video ignores the game's time scale); at the end it stops,
//   `loopPointReached` is raised and isFinished() reads true (with isLooping it starts over
//   instead, raising the event at each end).
// - playOnAwake plays when the component wakes with a source set.
// - renderMode says where a front end draws the picture while it plays: in front of the
//   camera's view (CameraNearPlane: over the scene and its effects, under the canvases) or
//   behind it (CameraFarPlane: in place of the camera's clear colour, the scene drawn over it).
//   Either way the whole picture shows, as large as the screen holds it with its own shape kept.

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Fresh.h"
#include "platform/engine/Log.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace engine {

enum class VideoSource { VideoClip, Url };
enum class VideoRenderMode { CameraNearPlane, CameraFarPlane };

// What a decoder says of a file: its length in seconds, or nothing with the reason it cannot
// play it.
struct VideoProbe {
  std::optional<double> length;
  std::string error;
};
using VideoDecoder = std::function<VideoProbe(const std::filesystem::path& file)>;

class VideoPlayer final : public Component {
 public:
  VideoSource source = VideoSource::VideoClip;
  std::string url;
  std::string clipPath;
  bool playOnAwake = false;
  bool isLooping = false;
  VideoRenderMode renderMode = VideoRenderMode::CameraNearPlane;
  Fresh<Event<VideoPlayer&>> loopPointReached;

  VideoPlayer() = default;
  VideoPlayer(const VideoPlayer&) = default;

  void Prepare();
  void Play();
  void Stop();
  bool isPrepared() const { return m_State->prepared; }
  bool isPlaying() const { return m_State->playing; }
  bool isFinished() const { return m_State->finished; }
  double time() const { return m_State->time; }
  double length() const { return m_State->length; }
  // The file the source names (empty when it names none).
  std::filesystem::path ResolvedPath() const;

  // Installs the decoder every player of the current game asks (nullptr: none).
  static void SetVideoDecoder(VideoDecoder decoder);

  void Awake() override;
  void Update() override;

 private:
  struct Playback {
    bool prepared = false;
    bool tried = false;
    bool playing = false;
    bool finished = false;
    double time = 0.0;
    double length = 0.0;
  };
  void Skip(const std::string& why, LogLevel level = LogLevel::Warning);
  void Finish();

  Fresh<Playback> m_State;
};

}  // namespace engine
