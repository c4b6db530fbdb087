#pragma once
// The back-end's HTTP front: cpp-httplib with a fixed pool of worker threads, handing every
// request to a Service. Bodies over the service's size limit are refused before they are
// read whole; unknown paths and methods get the service's JSON error answers.
//
// Stop() stops accepting, lets the requests in flight finish and answer, then returns; a
// request answered before Stop returns was fully handled (and so, for writes, stored).

#include "platform/backend/service/Service.h"

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace backendserver {

struct HttpOptions {
  std::string host = "0.0.0.0";
  int port = 7790;  // 0: any free port (Port() tells which)
  int threads = 0;  // 0: one per core
};

class HttpServer {
 public:
  HttpServer(backend::Service& service, HttpOptions options);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and starts serving on a thread of its own; false (with `error`) when the port cannot
  // be bound.
  bool Start(std::string& error);
  int Port() const { return m_Port; }
  int Threads() const { return m_Threads; }
  void Stop();

 private:
  backend::Service& m_Service;
  HttpOptions m_Options;
  std::unique_ptr<httplib::Server> m_Server;
  std::thread m_Thread;
  int m_Port = 0;
  int m_Threads = 0;
};

}  // namespace backendserver
