#pragma once
// The back-end over HTTP, to a `countersteer backend` at a URL ("http://host:port"; "https://"
// for one behind a TLS proxy, whose certificate is verified). A server
// that cannot be reached or does not answer gives status 0 after at most the connect timeout
// plus the read timeout, never a hang. The HTTP client itself (cpp-httplib, OpenSSL) is in
// libcountersteer_http.so, loaded when the first connection is made (http/HttpClient.h); when
// it cannot be loaded, the error is logged once and every exchange answers status 0.

#include "platform/backend/Connection.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace backend::http {
class HttpClient;
}

namespace backend {

struct HttpTimeouts {
  std::chrono::milliseconds connect{3000};
  std::chrono::milliseconds read{5000};
};

class HttpConnection final : public Connection {
 public:
  HttpConnection(std::string url, HttpTimeouts timeouts = {});
  ~HttpConnection() override;

  Response Exchange(const Request& request) override;
  std::string Describe() const override { return m_Url; }

  // True when the URL is "http[s]://host[:port]".
  static bool IsValidUrl(const std::string& url);

 private:
  std::string m_Url;
  std::mutex m_Mutex;
  std::unique_ptr<http::HttpClient> m_Client;
};

}  // namespace backend
