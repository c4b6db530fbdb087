#pragma once
// The HTTP client behind backend::HttpConnection, in a module of its own
// (libcountersteer_http.so) that the back-end client loads the first time a connection is
// made: cpp-httplib and OpenSSL (which it sets up as soon as it is loaded) then stay out of
// every process that never speaks HTTP, such as a headless race.
//
// Contract:
// - The module exports kHttpClientFactory, a NewHttpClient: it answers a client for the URL
//   with the given timeouts, or nullptr when the URL is not one it can reach.
// - Post sends one POST with a JSON body and, when `ticket` is not empty, the ticket in the
//   header `ticketHeader`; status 0 means no server answered within the timeouts.
// - Only plain standard types cross between the module and its loader, and every function
//   here is inline, so the module needs nothing of the program that loads it.

#include <string>

namespace backend::http {

struct PostAnswer {
  int status = 0;
  std::string body;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual PostAnswer Post(const std::string& path, const std::string& ticketHeader, const std::string& ticket,
                          const std::string& body) = 0;
};

// Timeouts in milliseconds.
using NewHttpClient = HttpClient* (*)(const std::string& url, long connectMs, long readMs);

inline constexpr char kHttpClientFactory[] = "countersteer_new_http_client";
inline constexpr char kHttpModuleFile[] = "libcountersteer_http.so";

}  // namespace backend::http
