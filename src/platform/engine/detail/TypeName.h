#pragma once
// Readable C++ type names for log lines ("race::CarController", not a mangled symbol).

#include <string>
#include <typeinfo>

namespace engine::detail {

std::string TypeName(const std::type_info& type);

}  // namespace engine::detail
