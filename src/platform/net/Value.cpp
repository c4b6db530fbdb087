/*
 * Writes a Value as short text for logs: std::visit picks the overload for the type held, so the
 * alternatives of ValueData need one each here.
 */
#include "platform/net/Value.h"

#include <fmt/format.h>

namespace net {
namespace {

struct Describer {
  std::string operator()(std::monostate) const { return "nil"; }
  std::string operator()(bool v) const { return v ? "bool true" : "bool false"; }
  std::string operator()(std::int32_t v) const { return fmt::format("int {}", v); }
  std::string operator()(float v) const { return fmt::format("float {}", v); }
  std::string operator()(const std::string& v) const { return fmt::format("string \"{}\"", v); }
  std::string operator()(const Vector3& v) const { return fmt::format("vector ({}, {}, {})", v.x, v.y, v.z); }
  // Printed x, y, z, w, although glm's constructor takes w first: the identity {1, 0, 0, 0} reads
  // as (0, 0, 0, 1).
  std::string operator()(const Quaternion& q) const {
    return fmt::format("quaternion ({}, {}, {}, {})", q.x, q.y, q.z, q.w);
  }
};

}  // namespace

std::string Describe(const Value& value) { return std::visit(Describer{}, value.Data()); }

}  // namespace net
