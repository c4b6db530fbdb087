#pragma once
// The window's video decoding for the engine's video players (engine::VideoPlayer): FFmpeg
// reads the films, so players of a game with a window play them; the front end draws their
// pictures (FrontEnd.h). Headless commands never install it, and their players skip every
// film with one log line.

#include "platform/engine/video/VideoPlayer.h"

#include <filesystem>

namespace window {

// What the decoder says of a file: its length when its picture decodes (its first frame is
// read to be sure), else the reason it cannot play.
engine::VideoProbe ProbeVideo(const std::filesystem::path& file);

// Makes ProbeVideo the video decoder of the current game context (VideoPlayer::SetVideoDecoder).
void InstallVideoDecoder();

}  // namespace window
