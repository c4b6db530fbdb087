#pragma once
// How the game's back-end client reaches a server: one request in, one answer out, on the
// client's worker thread. Two kinds: EmbeddedConnection (the server's own request handling,
// in this process, on a local SQLite file; the default, so the game works offline) and
// HttpConnection (to a `countersteer backend`).
//
// Exchange never throws and always returns within a bounded time; status 0 means no server
// answered (the client reports that as ErrorCode::kServiceUnavailable).

#include "platform/backend/service/Service.h"

namespace backend {

class Connection {
 public:
  virtual ~Connection() = default;
  virtual Response Exchange(const Request& request) = 0;
  // For logs: "embedded (FILE)" or the server's URL.
  virtual std::string Describe() const = 0;
};

}  // namespace backend
