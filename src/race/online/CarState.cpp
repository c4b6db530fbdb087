/*
 * Turns a car's state into stream items and back, and projects a state forward in time. Write and
 * Read share one fixed item order, with nothing in the stream to identify an item, so the two must
 * change together. Read checks everything before it builds a state, so a caller gets either a
 * complete, normalised state or nothing.
 */
#include "race/online/CarState.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace race::online {

namespace {

bool Finite(float v) { return std::isfinite(v); }
bool Finite(const glm::vec3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(const glm::quat& q) { return Finite(q.w) && Finite(q.x) && Finite(q.y) && Finite(q.z); }

void Say(std::string* why, const char* text) {
  if (why) *why = text;
}

// Reads one item of type T that must be there, of that type and finite.
template <class T>
const T* Take(net::Stream& stream, net::Value& holder) {
  // The caller's holder keeps the item alive, since the returned pointer refers into it.
  holder = stream.ReceiveNext();
  const T* value = holder.As<T>();
  if constexpr (std::is_same_v<T, bool>)
    return value;
  else
    return value && Finite(*value) ? value : nullptr;
}

}  // namespace

void CarState::Write(net::Stream& stream) const {
  stream.SendNext(position);
  stream.SendNext(rotation);
  stream.SendNext(velocity);
  stream.SendNext(angularSpeed);
  stream.SendNext(horizontal);
  stream.SendNext(vertical);
  stream.SendNext(brake);
}

std::optional<CarState> CarState::Read(net::Stream& stream, std::string* why) {
  // All seven items are taken before any is judged, so a refused state still uses up its own share
  // of the stream.
  net::Value items[kItemCount];
  const auto* position = Take<glm::vec3>(stream, items[0]);
  const auto* rotation = Take<glm::quat>(stream, items[1]);
  const auto* velocity = Take<glm::vec3>(stream, items[2]);
  const auto* angular = Take<float>(stream, items[3]);
  const auto* horizontal = Take<float>(stream, items[4]);
  const auto* vertical = Take<float>(stream, items[5]);
  const auto* brake = Take<bool>(stream, items[6]);
  if (!position || !rotation || !velocity || !angular || !horizontal || !vertical || !brake) {
    for (const net::Value& item : items)
      if (item.IsNil()) {
        Say(why, "too few items");
        return std::nullopt;
      }
    Say(why, "an item of the wrong type or not a finite number");
    return std::nullopt;
  }
  const float length = glm::length(*rotation);
  // Finite components can still overflow when squared (1e30 does), so the length needs its own
  // finite test; the negated comparison also refuses NaN.
  if (!(length > 1e-6f) || !std::isfinite(length)) {
    Say(why, "a rotation of no length");
    return std::nullopt;
  }
  CarState state;
  state.position = *position;
  state.rotation = *rotation / length;
  state.velocity = *velocity;
  state.angularSpeed = *angular;
  state.horizontal = std::clamp(*horizontal, -1.0f, 1.0f);
  state.vertical = std::clamp(*vertical, -1.0f, 1.0f);
  state.brake = *brake;
  return state;
}

glm::quat YawTurn(float radiansPerSecond, float seconds) {
  return glm::angleAxis(radiansPerSecond * seconds, glm::vec3(0.0f, 1.0f, 0.0f));
}

CarState CarState::Extrapolated(float lagSeconds) const {
  CarState ahead = *this;
  // At 20 m/s and a lag of 0.1 s the position moves 2 m; velocity and inputs are carried over
  // unchanged.
  ahead.position = position + velocity * lagSeconds;
  // The angular speed is in radians per second, so the turn over the lag is in radians; taken
  // as degrees it would turn a copy only 1/57 of the way its owner did.
  ahead.rotation = glm::normalize(rotation * YawTurn(angularSpeed, lagSeconds));
  return ahead;
}

}  // namespace race::online
