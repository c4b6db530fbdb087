/*
 * Builds the settings from JSON. Load reads the file and hands its text to Parse, which starts
 * from the default settings and overwrites the keys it finds. The first bad value ends the reading
 * with a message in error, so a caller never gets half-read settings.
 */
#include "platform/backend/service/ServiceConfig.h"

#include "platform/backend/service/DisplayName.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace backend {
namespace {

using nlohmann::json;

// A missing key counts as success and leaves the limit as it was. After a false the limit may
// already hold the bad numbers, which is harmless because Parse then drops the whole config.
bool ReadLimit(const json& root, const char* key, RateLimit& limit, std::string& error) {
  if (!root.contains(key)) return true;
  const json& v = root[key];
  // value() throws on anything but an object, so that test comes first. Its null default lets a
  // missing number fail like one of the wrong type.
  if (!v.is_object() || !v.value("perSecond", json()).is_number() || !v.value("burst", json()).is_number()) {
    error = std::string(key) + " must be {\"perSecond\": number, \"burst\": number}";
    return false;
  }
  limit.perSecond = v["perSecond"].get<double>();
  limit.burst = v["burst"].get<double>();
  if (limit.perSecond < 0 || limit.burst < 0) {
    error = std::string(key) + " must not be negative";
    return false;
  }
  return true;
}

}  // namespace

// The pointer leads into the statistics list and holds only while that list is unchanged. An
// unknown name gives null, and of two rules with one name the first wins.
const StatisticRule* ServiceConfig::Statistic(const std::string& name) const {
  for (const auto& rule : statistics)
    if (rule.name == name) return &rule;
  return nullptr;
}

std::optional<ServiceConfig> ServiceConfig::Load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "cannot read " + file.string();
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str(), error);
}

std::optional<ServiceConfig> ServiceConfig::Parse(const std::string& text, std::string& error) {
  const json root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    error = "the settings are not a JSON object";
    return std::nullopt;
  }
  ServiceConfig config;
  if (root.contains("statistics")) {
    const json& list = root["statistics"];
    if (!list.is_array()) {
      error = "statistics must be a list of {\"name\", \"min\", \"max\"}";
      return std::nullopt;
    }
    // A list in the file replaces the default statistics rather than adding to them; an empty list
    // leaves none.
    config.statistics.clear();
    for (const json& item : list) {
      if (!item.is_object() || !item.value("name", json()).is_string() ||
          !item.value("min", json()).is_number_integer() || !item.value("max", json()).is_number_integer()) {
        error = "each statistic must be {\"name\": text, \"min\": integer, \"max\": integer}";
        return std::nullopt;
      }
      StatisticRule rule{item["name"].get<std::string>(), item["min"].get<std::int64_t>(),
                         item["max"].get<std::int64_t>()};
      if (!IsValidStatisticName(rule.name) || rule.min > rule.max) {
        error = "statistic \"" + rule.name + "\": a name of 1 to 64 letters, digits or '_', and min <= max";
        return std::nullopt;
      }
      config.statistics.push_back(rule);
    }
  }
  if (root.contains("ticketSeconds")) {
    // The type is tested first, because get would throw on a string.
    if (!root["ticketSeconds"].is_number_integer() || root["ticketSeconds"].get<std::int64_t>() <= 0) {
      error = "ticketSeconds must be a positive integer";
      return std::nullopt;
    }
    config.ticketSeconds = root["ticketSeconds"].get<std::int64_t>();
  }
  if (root.contains("maxBodyBytes")) {
    // The parser stores integers without a minus sign as unsigned, so -1 and 300.5 both fail here
    // while 256 passes.
    if (!root["maxBodyBytes"].is_number_unsigned() || root["maxBodyBytes"].get<std::size_t>() < 256) {
      error = "maxBodyBytes must be an integer of at least 256";
      return std::nullopt;
    }
    config.maxBodyBytes = root["maxBodyBytes"].get<std::size_t>();
  }
  if (!ReadLimit(root, "perTicket", config.perTicket, error)) return std::nullopt;
  if (!ReadLimit(root, "perAddress", config.perAddress, error)) return std::nullopt;
  return config;
}

}  // namespace backend
