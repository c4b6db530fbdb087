/*
 * Hands each log line to the registered captures and then, if the print settings let it through,
 * to an spdlog logger on stderr. One shared LogState holds the captures and settings, and its
 * mutex is held while they are used or changed.
 */
#include "platform/engine/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::vector<LogCapture*> captures;
  LogLevel printLevel = LogLevel::Info;
  bool printing = true;
  std::shared_ptr<spdlog::logger> logger = spdlog::stderr_color_mt("countersteer");
};

// Built on first use, so code that logs during static initialization finds it ready.
LogState& State() {
  static LogState state;
  return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
  }
  return spdlog::level::info;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
  LogState& s = State();
  // The mutex is not recursive: nothing that runs under this lock may call back into Log.
  std::lock_guard lock(s.mutex);
  for (LogCapture* c : s.captures) c->m_Lines.push_back({level, std::string(message)});
  // The message is an argument of "{}", so braces in it are printed as they stand, not parsed as a
  // format.
  if (s.printing && level >= s.printLevel) s.logger->log(ToSpd(level), "{}", message);
}

void Log::SetPrintLevel(LogLevel level) {
  std::lock_guard lock(State().mutex);
  State().printLevel = level;
}

void Log::SetPrinting(bool on) {
  std::lock_guard lock(State().mutex);
  State().printing = on;
}

LogCapture::LogCapture() {
  std::lock_guard lock(State().mutex);
  State().captures.push_back(this);
}

LogCapture::~LogCapture() {
  std::lock_guard lock(State().mutex);
  auto& v = State().captures;
  // Captures are registered by address, so the entry must go before the object does.
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  return std::any_of(m_Lines.begin(), m_Lines.end(), [&](const LogLine& l) {
    return l.level == level && l.text.find(text) != std::string::npos;
  });
}

int LogCapture::Count(LogLevel level) const {
  return static_cast<int>(
      std::count_if(m_Lines.begin(), m_Lines.end(), [&](const LogLine& l) { return l.level == level; }));
}

}  // namespace engine
