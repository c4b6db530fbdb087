#pragma once
// The shared camera shaker of one game: scene events ask it for short shakes (magnitude,
// roughness, fade in, fade out) and the cameras add its offset to their pose each frame.
//
// Contract:
// - CameraShaker::Instance() is the current game context's shaker (made on first use).
// - ShakeOnce starts one shake on the game clock: its strength rises linearly from 0 to
//   `magnitude` over `fadeInTime` seconds, then falls linearly back to 0 over `fadeOutTime`
//   seconds, and the shake is over. A zero fade time jumps. Shakes add up.
// - `roughness` is how fast the shake wobbles: the noise behind it is sampled at
//   roughness × elapsed seconds, so 0 gives a fixed offset and larger values a faster jitter.
// - The offset is a smooth function of game time alone (no ticking, no hidden randomness):
//   the same shakes at the same times give the same offsets, and a paused game (time scale 0)
//   holds its shake still.
// - Negative or non-finite parameters are logged and taken as 0; a shake with magnitude 0 or
//   with both fade times 0 is not kept.
// - Position offsets are metres, rotation offsets degrees (pitch, yaw, roll), each the noise
//   times the strength times the influence of that axis.

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class CameraShaker {
 public:
  struct Offset {
    glm::vec3 position{0.0f};  // metres
    glm::vec3 rotation{0.0f};  // degrees
  };

  static CameraShaker& Instance();

  // Starts a shake now (the current game time).
  void ShakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime);
  // Starts a shake at a given game time.
  void ShakeOnceAt(double startTime, float magnitude, float roughness, float fadeInTime, float fadeOutTime);

  // The summed offset of every shake at the current game time / at a given time.
  Offset Current();
  Offset At(double time);

  // Shakes not yet over at `time` (those over are forgotten).
  std::size_t ActiveShakes(double time);

  // How far one unit of shake strength moves and turns the camera on each axis.
  glm::vec3 PositionInfluence{0.15f, 0.15f, 0.15f};
  glm::vec3 RotationInfluence{1.0f, 1.0f, 1.0f};

 private:
  struct Shake {
    double start = 0.0;
    float magnitude = 0.0f;
    float roughness = 0.0f;
    float fadeIn = 0.0f;
    float fadeOut = 0.0f;
    std::uint32_t seed = 0;
  };

  static float Strength(const Shake& shake, double time);
  void Prune(double time);

  std::vector<Shake> m_Shakes;
  std::uint32_t m_NextSeed = 1;
};

}  // namespace engine
