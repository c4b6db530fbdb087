#pragma once
// The rules for display names, device ids and statistic names, shared by the server and the
// game (which shows other players' names as plain text within the same limits).
//
// A display name is valid UTF-8 of 3 to 25 characters (code points), with no space at either
// end, made of letters and digits of any script, spaces, and "_-.'!?#&()" ; control
// characters, invisible and direction-changing characters and markup ('<', '>') are refused.
// Two names that differ only in ASCII letter case count as the same name (NameKey).

#include <string>
#include <string_view>

namespace backend {

constexpr std::size_t kMinNameChars = 3;
constexpr std::size_t kMaxNameChars = 25;

bool IsValidDisplayName(std::string_view name);
// The form under which names are unique: ASCII letters lowered.
std::string NameKey(std::string_view name);
// A name from a leaderboard made safe to show: invalid names read "<no name>"; longer ones
// are cut to the limit.
std::string PlainName(std::string_view name);

// 1 to 128 printable ASCII characters.
bool IsValidDeviceId(std::string_view id);
// 1 to 64 ASCII letters, digits or '_'.
bool IsValidStatisticName(std::string_view name);

// The last four characters of an id behind "…", for logs: "…3F9A".
std::string MaskId(std::string_view id);

}  // namespace backend
