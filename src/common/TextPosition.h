#pragma once
// Where a byte offset lies in a text, as a designer's editor shows it: "line L, column C"
// (both from 1; tabs count as one column). For parse errors of content files.

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

inline std::string LineAndColumn(std::string_view text, std::size_t offset) {
  std::size_t line = 1, column = 1;
  const std::size_t end = offset < text.size() ? offset : text.size();
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace common
