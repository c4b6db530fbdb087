/*
 * Runs a video as a clock: the registered decoder is asked for the length, and Update adds frame
 * time until that length is reached. No picture is produced here. Play prepares on demand, and a
 * video that cannot be prepared goes through Skip to Finish, so listeners of loopPointReached hear
 * of it as they would of a normal end.
 */
#include "platform/engine/video/VideoPlayer.h"

#include "platform/engine/Application.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

#include <fstream>
#include <system_error>

namespace engine {

namespace {

struct DecoderSlot {
  VideoDecoder decoder;
};

VideoDecoder CurrentDecoder() {
  GameContext* context = GameContext::Current();
  if (!context) return {};
  const auto* slot = context->Find<DecoderSlot>();
  return slot ? slot->decoder : VideoDecoder{};
}

std::string StripFileScheme(const std::string& url) {
  constexpr std::string_view kScheme = "file://";
  // Position 0 restricts the match to the start of the url.
  if (url.rfind(kScheme, 0) == 0) return url.substr(kScheme.size());
  return url;
}

}  // namespace

void VideoPlayer::SetVideoDecoder(VideoDecoder decoder) {
  if (GameContext* context = GameContext::Current()) context->Get<DecoderSlot>().decoder = std::move(decoder);
}

std::filesystem::path VideoPlayer::ResolvedPath() const {
  if (source == VideoSource::Url) return url.empty() ? std::filesystem::path{} : std::filesystem::path(StripFileScheme(url));
  if (clipPath.empty()) return {};
  return std::filesystem::path(world().application().streamingAssetsPath) / clipPath;
}

void VideoPlayer::Skip(const std::string& why, LogLevel level) {
  Log::Write(level, fmt::format("Video {0} skipped: {1}", source == VideoSource::Url ? url : clipPath, why));
  Finish();
}

void VideoPlayer::Finish() {
  Playback& s = *m_State;
  s.playing = false;
  s.finished = true;
  s.time = 0.0;
  // Raised last, so a listener that calls Play is not undone by the resets above.
  loopPointReached->Raise(*this);
}

void VideoPlayer::Prepare() {
  Playback& s = *m_State;
  if (s.prepared || s.tried) return;
  // Set before the checks, so a failure is reported once; later calls return without another
  // event.
  s.tried = true;
  const std::filesystem::path file = ResolvedPath();
  if (file.empty()) return Skip("no source is set");
  std::error_code ec;
  // The error_code overload reports a failure as false instead of throwing.
  if (!std::filesystem::is_regular_file(file, ec)) return Skip("no file at " + file.string());
  if (!std::ifstream(file, std::ios::binary)) return Skip("cannot read " + file.string());
  const VideoDecoder decoder = CurrentDecoder();
  if (!decoder) return Skip("no video decoder in this build", LogLevel::Info);
  const VideoProbe probe = decoder(file);
  if (!probe.length || *probe.length <= 0.0) return Skip(probe.error.empty() ? "cannot decode it" : probe.error);
  s.prepared = true;
  s.length = *probe.length;
}

void VideoPlayer::Play() {
  Prepare();
  Playback& s = *m_State;
  if (!s.prepared) return;
  s.playing = true;
  s.finished = false;
  s.time = 0.0;
}

void VideoPlayer::Stop() {
  m_State->playing = false;
  m_State->time = 0.0;
}

void VideoPlayer::Awake() {
  // With no source set, nothing starts and no skip is reported.
  if (playOnAwake && !ResolvedPath().empty()) Play();
}

void VideoPlayer::Update() {
  Playback& s = *m_State;
  if (!s.playing) return;
  // Unscaled, so a changed time scale does not alter playback.
  s.time += static_cast<double>(world().time().unscaledDeltaTime());
  if (s.time < s.length) return;
  if (isLooping) {
    // The overshoot is dropped: at 10.02 of 10.0 seconds the next round starts at 0, not 0.02.
    s.time = 0.0;
    loopPointReached->Raise(*this);
    return;
  }
  Finish();
}

}  // namespace engine
