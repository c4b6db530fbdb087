// libcountersteer_http.so: the back-end's HTTP client on cpp-httplib (see HttpClient.h).

#include "platform/backend/http/HttpClient.h"

#include <httplib.h>

#include <ctime>
#include <memory>
#include <utility>

namespace backend::http {
namespace {

// Splits milliseconds into the whole seconds and leftover microseconds that httplib's timeouts
// take: 2500 ms gives {2, 500000}.
std::pair<time_t, time_t> SecondsAndMicros(long ms) {
  return {static_cast<time_t>(ms / 1000), static_cast<time_t>((ms % 1000) * 1000)};
}

class HttplibClient final : public HttpClient {
 public:
  HttplibClient(const std::string& url, long connectMs, long readMs) : m_Client(url) {
    const auto [cs, cus] = SecondsAndMicros(connectMs);
    const auto [rs, rus] = SecondsAndMicros(readMs);
    m_Client.set_connection_timeout(cs, cus);
    m_Client.set_read_timeout(rs, rus);
    // Sending has no setting of its own and gets the same time as reading.
    m_Client.set_write_timeout(rs, rus);
    m_Client.set_keep_alive(true);
    m_Client.set_tcp_nodelay(true);
    m_Client.enable_server_certificate_verification(true);  // https: the server's certificate must check out
  }

  PostAnswer Post(const std::string& path, const std::string& ticketHeader, const std::string& ticket,
                  const std::string& body) override {
    httplib::Headers headers;
    if (!ticket.empty()) headers.emplace(ticketHeader, ticket);
    auto result = m_Client.Post(path.c_str(), headers, body, "application/json");
    // A false result means no HTTP answer came, for instance after a timeout or a refused
    // certificate, and gives a default PostAnswer. A status such as 404 is still an answer and is
    // passed on with its body.
    if (!result) return {};
    return {result->status, result->body};
  }

 private:
  httplib::Client m_Client;
};

}  // namespace
}  // namespace backend::http

extern "C" __attribute__((visibility("default"))) backend::http::HttpClient* countersteer_new_http_client(
    const std::string& url, long connectMs, long readMs) {
  // No exception may cross the C boundary, so a failed construction becomes null. The caller owns
  // the object.
  try {
    return new backend::http::HttplibClient(url, connectMs, readMs);
  } catch (...) {
    return nullptr;
  }
}
