#pragma once
// The engine's log: information, warning and error lines, written through spdlog.
//
// Texts use fmt's positional formats ("Doble layer: {0}"), so the game's own messages can be
// passed as they stand. Tests capture the lines with LogCapture.

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

namespace Log {

void Write(LogLevel level, std::string_view message);

template <class... Args>
void Info(fmt::format_string<Args...> format, Args&&... args) {
  Write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void Warning(fmt::format_string<Args...> format, Args&&... args) {
  Write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void Error(fmt::format_string<Args...> format, Args&&... args) {
  Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
}

// Lines below this level are not printed (they still reach captures). Default: Info.
void SetPrintLevel(LogLevel level);
// Turns printing to stderr off or on (captures still see every line). Default: on.
void SetPrinting(bool on);

}  // namespace Log

struct LogLine {
  LogLevel level;
  std::string text;
};

// Records every line written while it lives. Captures nest; each sees all lines.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return m_Lines; }
  // True when some line of this level contains the text.
  bool Contains(LogLevel level, std::string_view text) const;
  int Count(LogLevel level) const;
  void Clear() { m_Lines.clear(); }

 private:
  friend void Log::Write(LogLevel, std::string_view);
  std::vector<LogLine> m_Lines;
};

}  // namespace engine
