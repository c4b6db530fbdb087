/*
 * Adds up short camera shakes into one position and rotation offset for a given time. Starting a
 * shake stores its parameters and a seed; At then computes the offset from the elapsed time alone,
 * through a fade envelope and seeded noise. Starting and reading both prune finished shakes first,
 * so times are expected to move forward.
 */
#include "platform/engine/CameraShaker.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float Sane(float value, const char* what) {
  // The isfinite test also catches NaN and infinity, which would otherwise spread into the summed
  // offset.
  if (std::isfinite(value) && value >= 0.0f) return value;
  Log::Warning("Camera shake: {0} must be 0 or more, got {1}; using 0", what, value);
  return 0.0f;
}

// A well-mixed 32-bit hash, so neighbouring lattice points give unrelated values.
std::uint32_t Hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// Value in [-1, 1] at an integer lattice point of one noise channel.
float Lattice(std::uint32_t channel, std::int64_t i) {
  const std::uint32_t h = Hash(channel * 0x9e3779b9U ^ static_cast<std::uint32_t>(i));
  // Maps the full 32-bit range: hash 0 gives -1 and the largest hash gives 1.
  return static_cast<float>(h) / 2147483647.5f - 1.0f;
}

// Smooth 1D value noise in [-1, 1]: lattice values blended with a smoothstep.
float Noise(std::uint32_t channel, double x) {
  const double floorX = std::floor(x);
  const auto i = static_cast<std::int64_t>(floorX);
  const float t = static_cast<float>(x - floorX);
  // The smoothstep has zero slope at t = 0 and t = 1, so neighbouring segments join without a
  // kink.
  const float s = t * t * (3.0f - 2.0f * t);
  const float a = Lattice(channel, i);
  const float b = Lattice(channel, i + 1);
  return a + (b - a) * s;
}

}  // namespace

CameraShaker& CameraShaker::Instance() { return Context().Get<CameraShaker>(); }

void CameraShaker::ShakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime) {
  ShakeOnceAt(World::Current().time().time(), magnitude, roughness, fadeInTime, fadeOutTime);
}

void CameraShaker::ShakeOnceAt(double startTime, float magnitude, float roughness, float fadeInTime,
                               float fadeOutTime) {
  Prune(startTime);
  Shake shake;
  shake.start = startTime;
  shake.magnitude = Sane(magnitude, "magnitude");
  shake.roughness = Sane(roughness, "roughness");
  shake.fadeIn = Sane(fadeInTime, "fade-in time");
  shake.fadeOut = Sane(fadeOutTime, "fade-out time");
  shake.seed = m_NextSeed++;
  // A shake without strength or duration would add nothing, so it is not stored; its seed is used
  // up all the same.
  if (shake.magnitude <= 0.0f || shake.fadeIn + shake.fadeOut <= 0.0f) return;
  m_Shakes.push_back(shake);
}

// Rises linearly to the magnitude, then falls linearly to 0. Magnitude 2, fade-in 0.5 and fade-out
// 1 give 1 at 0.25 s, 2 at 0.5 s and 1 at 1 s. A fade time of 0 skips its branch before the
// division.
float CameraShaker::Strength(const Shake& shake, double time) {
  const double elapsed = time - shake.start;
  const double fadeIn = shake.fadeIn, fadeOut = shake.fadeOut;
  if (elapsed < 0.0) return 0.0f;
  if (elapsed < fadeIn) return shake.magnitude * static_cast<float>(elapsed / fadeIn);
  const double intoFadeOut = elapsed - fadeIn;
  if (intoFadeOut >= fadeOut) return 0.0f;
  return shake.magnitude * static_cast<float>(1.0 - intoFadeOut / fadeOut);
}

CameraShaker::Offset CameraShaker::Current() { return At(World::Current().time().time()); }

CameraShaker::Offset CameraShaker::At(double time) {
  Prune(time);
  Offset out;
  for (const Shake& shake : m_Shakes) {
    const float strength = Strength(shake, time);
    if (strength <= 0.0f) continue;
    // Roughness is the number of noise lattice points passed per second, so a higher value shakes
    // faster.
    const double x = (time - shake.start) * static_cast<double>(shake.roughness);
    glm::vec3 noiseP;
    glm::vec3 noiseR;
    for (int axis = 0; axis < 3; ++axis) {
      // Each seed has a block of eight channels, with position on 0 to 2 and rotation on 4 to 6,
      // so the axes move independently; seed 3 uses 24 to 26 and 28 to 30.
      noiseP[axis] = Noise(shake.seed * 8u + static_cast<std::uint32_t>(axis), x);
      noiseR[axis] = Noise(shake.seed * 8u + 4u + static_cast<std::uint32_t>(axis), x);
    }
    out.position += noiseP * strength * PositionInfluence;
    out.rotation += noiseR * strength * RotationInfluence;
  }
  return out;
}

std::size_t CameraShaker::ActiveShakes(double time) {
  Prune(time);
  return m_Shakes.size();
}

// Removal is final: asking for an earlier time afterwards does not bring a shake back. Shakes that
// start later than `time` stay.
void CameraShaker::Prune(double time) {
  std::erase_if(m_Shakes, [time](const Shake& s) { return time - s.start >= static_cast<double>(s.fadeIn + s.fadeOut); });
}

}  // namespace engine
