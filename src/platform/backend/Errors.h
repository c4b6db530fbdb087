#pragma once
// The back-end's error record and every error code it answers with.
//
// Codes 1000-1099 come from the server (the same over HTTP and embedded); codes 2000 and up
// are made by the game's client without an answer from any server. docs/backend.md lists
// them with the requests that give them.

#include <string>

namespace backend {

namespace ErrorCode {
constexpr int kInvalidRequest = 1000;     // not JSON, not an object, a field missing or of the wrong type
constexpr int kBodyTooLarge = 1001;       // the body is over the server's size limit
constexpr int kNotLoggedIn = 1002;        // no session ticket, or one unknown or expired
constexpr int kRateLimited = 1003;        // too many requests from this ticket or address
constexpr int kUnknownStatistic = 1004;   // a statistic the server's settings do not list
constexpr int kValueOutOfRange = 1005;    // a statistic value outside its allowed range
constexpr int kInvalidDisplayName = 1006; // a display name that breaks the length or character rules
constexpr int kNotFound = 1007;           // no such request
constexpr int kInvalidDeviceId = 1008;    // a device id that is empty, too long or not printable
constexpr int kInternal = 1009;           // the store failed; nothing was changed
constexpr int kInvalidArgument = 1010;    // a page start below 0 or a size outside 1..100
constexpr int kNotAllowed = 1011;         // a profile other than the logged-in player's
constexpr int kNameNotAvailable = 1058;   // the display name is taken by another player

constexpr int kServiceUnavailable = 2000; // the server did not answer in time or could not be reached
constexpr int kNoDeviceId = 2001;         // this install has no device id; nothing was sent
constexpr int kNotLoggedInLocally = 2002; // a request that needs a login before any login succeeded
constexpr int kBadAnswer = 2003;          // the server answered something this client cannot read
}  // namespace ErrorCode

// A failed request: its code and a message for people. Never holds a device id or a ticket.
struct Error {
  int code = 0;
  std::string message;

  // "Error 1058: the display name is taken by another player"
  std::string Report() const;
};

}  // namespace backend
