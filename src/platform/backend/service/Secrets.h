#pragma once
// Random tokens and one-way hashes (OpenSSL): session tickets are 32 random bytes shown as hex
// and kept only as their SHA-256; device ids are kept only as a hash too (DeviceKey), so the
// store never holds either in the clear.

#include <string>
#include <string_view>

namespace backend {

// `bytes` random bytes from the system's generator, as lower-case hex.
std::string RandomHex(std::size_t bytes);
// SHA-256 of the text, as lower-case hex.
std::string Sha256Hex(std::string_view text);
// A fresh player id: 16 upper-case hex digits.
std::string NewPlayerId();
// The store's key of a device id.
std::string DeviceKey(std::string_view deviceId);

}  // namespace backend
