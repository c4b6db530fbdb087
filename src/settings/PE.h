#pragma once
// Event codes of the two room events (payloads and send options are the room protocol's).

namespace GameBalance {

struct PE {
  static constexpr unsigned char StartGame = 0;
  static constexpr unsigned char FinishRace = 1;
};

}  // namespace GameBalance
