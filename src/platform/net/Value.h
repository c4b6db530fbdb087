#pragma once
// The values the networking service carries: in properties, event contents, remote-call
// arguments and the serialisation stream.
//
// A Value is empty (nil), a bool, a 32-bit signed integer, a float, a string, a 3D vector or a
// quaternion. Readers that ask for a type the value does not hold get nothing back (As<T>()
// returns nullptr), so a value of the wrong type reads as absent.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <variant>

namespace net {

using Vector3 = glm::vec3;
using Quaternion = glm::quat;

using ValueData = std::variant<std::monostate, bool, std::int32_t, float, std::string, Vector3, Quaternion>;

class Value {
 public:
  Value() = default;
  Value(bool v) : m_Data(v) {}                      // NOLINT: values convert implicitly
  Value(std::int32_t v) : m_Data(v) {}              // NOLINT
  Value(float v) : m_Data(v) {}                     // NOLINT
  Value(std::string v) : m_Data(std::move(v)) {}    // NOLINT
  Value(const char* v) : m_Data(std::string(v)) {}  // NOLINT
  Value(Vector3 v) : m_Data(v) {}                   // NOLINT
  Value(Quaternion v) : m_Data(v) {}                // NOLINT

  bool IsNil() const { return std::holds_alternative<std::monostate>(m_Data); }

  // The held value when it is of type T, nullptr otherwise.
  template <class T>
  const T* As() const {
    return std::get_if<T>(&m_Data);
  }
  // The held value when it is of type T, the fallback otherwise.
  template <class T>
  T Or(T fallback) const {
    const T* v = As<T>();
    return v ? *v : fallback;
  }

  const ValueData& Data() const { return m_Data; }
  bool operator==(const Value& other) const { return m_Data == other.m_Data; }

 private:
  ValueData m_Data;
};

// A short description for logs ("int 3", "string \"abc\"").
std::string Describe(const Value& value);

}  // namespace net
