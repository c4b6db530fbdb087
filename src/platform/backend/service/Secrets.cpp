/*
 * Turns OpenSSL's random bytes and SHA-256 digests into hex, and builds player ids and device keys
 * from them. A failure in OpenSSL is thrown as StoreError.
 */
#include "platform/backend/service/Secrets.h"

#include "platform/backend/service/Store.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <vector>

namespace backend {
namespace {

std::string ToHex(const unsigned char* data, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(size * 2, '0');
  for (std::size_t i = 0; i < size; ++i) {
    out[2 * i] = kDigits[data[i] >> 4];
    out[2 * i + 1] = kDigits[data[i] & 0x0F];
  }
  return out;
}

}  // namespace

std::string RandomHex(std::size_t bytes) {
  std::vector<unsigned char> buffer(bytes);
  // Without this check a failed draw would pass on the zero-filled buffer as if it were random.
  if (RAND_bytes(buffer.data(), static_cast<int>(bytes)) != 1) throw StoreError("the system has no random bytes");
  return ToHex(buffer.data(), bytes);
}

std::string Sha256Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1)
    throw StoreError("SHA-256 failed");
  return ToHex(digest, size);
}

std::string NewPlayerId() {
  std::string id = RandomHex(8);
  for (char& c : id)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return id;
}

// The prefix keeps a device's hash apart from the plain hash of the same text. Changing it would
// change the key of every device, so stored keys would no longer match.
std::string DeviceKey(std::string_view deviceId) {
  return Sha256Hex("countersteer-device:" + std::string(deviceId));
}

}  // namespace backend
