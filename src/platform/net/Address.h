#pragma once
// Server addresses as the settings and the command line write them: "host:port".

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

struct HostPort {
  std::string host;
  std::uint16_t port = 0;
};

// Splits "host:port" at its last colon; none unless the host is not empty and the port is a
// number from 1 to 65535. Whether the host resolves is the transport's business.
inline std::optional<HostPort> SplitAddress(std::string_view text) {
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  const std::string_view portText = text.substr(colon + 1);
  unsigned port = 0;
  const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  if (portText.empty() || ec != std::errc() || end != portText.data() + portText.size() || port == 0 || port > 65535)
    return std::nullopt;
  return HostPort{std::string(text.substr(0, colon)), static_cast<std::uint16_t>(port)};
}

}  // namespace net
