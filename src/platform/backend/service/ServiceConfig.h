#pragma once
// The back-end server's settings: which statistics exist and their value ranges, how long a
// session ticket lives, the rate limits and the body size limit. `countersteer backend
// --config FILE` reads them from JSON (docs/backend.md shows every key); the defaults below are
// what the game's embedded back-end and a plain `countersteer backend` use.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace backend {

struct StatisticRule {
  std::string name;
  std::int64_t min = 0;
  std::int64_t max = 0;
};

struct RateLimit {
  double perSecond = 0.0;  // 0: no limit
  double burst = 0.0;
};

struct ServiceConfig {
  std::vector<StatisticRule> statistics{{"DriftScore", 0, 100'000'000}, {"BestLap", 0, 3'600'000}};
  std::int64_t ticketSeconds = 24 * 3600;
  RateLimit perTicket{20.0, 40.0};
  RateLimit perAddress{50.0, 100.0};
  std::size_t maxBodyBytes = 16 * 1024;

  const StatisticRule* Statistic(const std::string& name) const;

  // Reads a JSON settings file; keys it does not name keep their defaults. Answers none and
  // fills `error` when the file cannot be read or holds a bad value.
  static std::optional<ServiceConfig> Load(const std::filesystem::path& file, std::string& error);
  // The same from JSON text.
  static std::optional<ServiceConfig> Parse(const std::string& text, std::string& error);
};

}  // namespace backend
