#include "platform/backend/HttpConnection.h"

#include "platform/backend/Protocol.h"

#include <httplib.h>

#include <regex>

namespace backend {

HttpConnection::HttpConnection(std::string url, HttpTimeouts timeouts)
    : m_Url(std::move(url)), m_Client(std::make_unique<httplib::Client>(m_Url)) {
  const auto ms = [](std::chrono::milliseconds d) {
    return std::pair<time_t, time_t>(static_cast<time_t>(d.count() / 1000), static_cast<time_t>((d.count() % 1000) * 1000));
  };
  const auto [cs, cus] = ms(timeouts.connect);
  const auto [rs, rus] = ms(timeouts.read);
  m_Client->set_connection_timeout(cs, cus);
  m_Client->set_read_timeout(rs, rus);
  m_Client->set_write_timeout(rs, rus);
  m_Client->set_keep_alive(true);
  m_Client->set_tcp_nodelay(true);
  m_Client->enable_server_certificate_verification(true);  // https: the server's certificate must check out
}

HttpConnection::~HttpConnection() = default;

bool HttpConnection::IsValidUrl(const std::string& url) {
  static const std::regex kUrl(R"(^https?://[A-Za-z0-9.\-]+(:[0-9]{1,5})?/?$)");
  return std::regex_match(url, kUrl);
}

Response HttpConnection::Exchange(const Request& request) {
  std::lock_guard lock(m_Mutex);
  httplib::Headers headers;
  if (!request.ticket.empty()) headers.emplace(std::string(Protocol::kTicketHeader), request.ticket);
  auto result = m_Client->Post(request.path.c_str(), headers, request.body, "application/json");
  if (!result) return Response{0, {}};
  return Response{result->status, result->body};
}

}  // namespace backend
