/*
 * Checks and normalises the short texts that clients send or see. Display names are decoded to
 * code points first, so limits count characters and not bytes, and one character table serves both
 * the strict check and the lenient clean-up for showing. Device ids and statistic names are plain
 * ASCII and are tested byte by byte.
 */
#include "platform/backend/service/DisplayName.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace backend {
namespace {

// Decodes strict UTF-8 (no overlong forms, no surrogates); none when malformed.
std::optional<std::vector<char32_t>> Decode(std::string_view text) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      extra = 1;
      cp = b0 & 0x1Fu;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2;
      cp = b0 & 0x0Fu;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3;
      cp = b0 & 0x07u;
    } else {
      return std::nullopt;
    }
    // The last continuation byte must lie inside the text: at i = 0 with extra = 2, a text of 2
    // bytes gives 2 >= 2 and is refused before anything is read past the end.
    if (i + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;  // cut short
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (b & 0x3Fu);
    }
    // Indexed by the number of extra bytes, this is the smallest value that needs that length. The
    // bytes C0 80 decode to 0 with one extra byte, below 0x80, so they are refused as overlong.
    static constexpr char32_t kMinOf[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinOf[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

bool IsAllowedChar(char32_t c) {
  if (c < 0x80) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') return true;
    return std::u32string_view(U"_-.'!?#&()").find(c) != std::u32string_view::npos;
  }
  if (c < 0xA0) return false;                    // C1 controls
  if (c == 0xAD) return false;                   // soft hyphen
  if (c >= 0x2000 && c <= 0x200F) return false;  // odd spaces, zero-width, direction marks
  if (c >= 0x2028 && c <= 0x202F) return false;  // line/paragraph separators, embeddings
  if (c >= 0x2060 && c <= 0x206F) return false;  // invisible operators, isolates
  if (c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFFF)) return false;  // byte-order mark, specials
  if (c >= 0xE000 && c <= 0xF8FF) return false;  // private use
  if (c >= 0xE0000) return false;                // tags, private planes
  return true;
}

}  // namespace

bool IsValidDisplayName(std::string_view name) {
  const auto chars = Decode(name);
  // The length test must come first: it rules out an empty list, on which front() and back() would
  // be undefined.
  if (!chars || chars->size() < kMinNameChars || chars->size() > kMaxNameChars) return false;
  if (chars->front() == ' ' || chars->back() == ' ') return false;
  for (char32_t c : *chars)
    if (!IsAllowedChar(c)) return false;
  return true;
}

// Working on single bytes cannot damage other scripts, since the bytes of a multi-byte UTF-8
// character all lie outside 'A' to 'Z'.
std::string NameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

std::string PlainName(std::string_view name) {
  const auto chars = Decode(name);
  if (!chars) return "<no name>";
  std::string out;
  std::size_t count = 0;
  std::size_t i = 0;
  // Keep whole characters up to the limit; anything not allowed becomes '?'.
  for (char32_t c : *chars) {
    if (count == kMaxNameChars) break;
    // The byte length follows from the code point alone because Decode refused overlong forms;
    // this keeps i on the first byte of each character.
    std::size_t len = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if (IsAllowedChar(c))
      out.append(name.substr(i, len));
    else
      out.push_back('?');
    i += len;
    ++count;
  }
  return out.empty() ? "<no name>" : out;
}

bool IsValidDeviceId(std::string_view id) {
  if (id.empty() || id.size() > 128) return false;
  for (char c : id)
    if (c < 0x21 || c > 0x7E) return false;
  return true;
}

bool IsValidStatisticName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

std::string MaskId(std::string_view id) {
  // An id this short would be shown whole, so stars stand in for it: "AB" gives "…**".
  if (id.size() <= 4) return "…" + std::string(id.size(), '*');
  return "…" + std::string(id.substr(id.size() - 4));
}

}  // namespace backend
