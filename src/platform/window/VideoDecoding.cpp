/*
 * Probes a film by opening it and decoding its first frame, and registers that probe with the
 * engine's video players.
 */
#include "platform/window/VideoDecoding.h"

#include "platform/window/detail/VideoDecoder.h"

namespace window {

engine::VideoProbe ProbeVideo(const std::filesystem::path& file) {
  std::string why;
  const auto decoder = detail::VideoDecoder::Open(file, why);
  if (!decoder) return {std::nullopt, why};
  // A decoder that gives no reason still yields one here.
  if (!decoder->Next()) return {std::nullopt, decoder->error().empty() ? "no frame decodes" : decoder->error()};
  return {decoder->length(), {}};
}

void InstallVideoDecoder() { engine::VideoPlayer::SetVideoDecoder(ProbeVideo); }

}  // namespace window
