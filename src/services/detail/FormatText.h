#pragma once
// Fills a "{0}"-style format from the scene with one value; a format that fmt cannot use (a
// designer's typo such as "{1}" or "{") gives the raw value instead of failing.

#include <fmt/format.h>

#include <string>

namespace services::detail {

template <class T>
std::string FormatOrRaw(const std::string& format, const T& value) {
  try {
    return fmt::format(fmt::runtime(format), value);
  } catch (const fmt::format_error&) {
    return fmt::format("{}", value);
  }
}

}  // namespace services::detail
