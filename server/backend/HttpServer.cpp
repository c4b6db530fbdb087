/*
 * Puts an httplib server in front of a backend::Service. Start configures the server, binds the
 * port and only then launches the thread that listens; requests are handled on a pool of workers,
 * which turn each matching POST into a backend::Request and send back the service's answer. Errors
 * raised by httplib itself get a JSON body in the service's format. Stop ends the listening, joins
 * the thread and drops the server.
 */
#include "server/backend/HttpServer.h"

#include "platform/backend/Errors.h"
#include "platform/backend/Protocol.h"

#include <httplib.h>

namespace backendserver {
namespace {

void Answer(httplib::Response& res, const backend::Response& answer) {
  res.status = answer.status;
  res.set_content(answer.body, "application/json");
}

}  // namespace

HttpServer::HttpServer(backend::Service& service, HttpOptions options)
    : m_Service(service), m_Options(std::move(options)) {}

// Destroying a std::thread that is still joinable ends the process, so the thread is joined here
// even if nobody called Stop.
HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Start(std::string& error) {
  // hardware_concurrency may answer 0 when the count is unknown; max then gives one worker.
  m_Threads = m_Options.threads > 0 ? m_Options.threads
                                    : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  m_Server = std::make_unique<httplib::Server>();
  httplib::Server& server = *m_Server;
  const auto threads = static_cast<std::size_t>(m_Threads);
  // Called later, when listening begins, so the count is captured by value. httplib takes
  // ownership of the returned pool.
  server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server.set_payload_max_length(m_Service.Config().maxBodyBytes);
  server.set_keep_alive_max_count(10000);
  server.set_tcp_nodelay(true);
  server.set_keep_alive_timeout(1);  // an idle connection closes soon, so a stop need not wait for it
  server.set_read_timeout(5, 0);
  server.set_write_timeout(5, 0);

  // Handlers run on several workers at once, so Handle is entered concurrently. A GET, or a path
  // outside /v1/, matches nothing here and ends in the error handler.
  server.Post(R"(/v1/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    backend::Request request{req.path, req.body, req.get_header_value(std::string(backend::Protocol::kTicketHeader)),
                             req.remote_addr};
    Answer(res, m_Service.Handle(request));
  });
  // cpp-httplib calls this for every answer of status 400 or more, the service's own too;
  // those already carry their JSON and are left alone.
  server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    const int status = res.status;
    if (status == 413)
      Answer(res, backend::Service::ErrorResponse(backend::ErrorCode::kBodyTooLarge, "the request body is too large"));
    else if (status == 404 || status == 405)
      Answer(res, backend::Service::ErrorResponse(backend::ErrorCode::kNotFound, "no such request"));
    else
      Answer(res, backend::Service::ErrorResponse(backend::ErrorCode::kInvalidRequest, "the request is not valid HTTP"));
    // Answer has just overwritten the status with that of the error body. This puts the original
    // back, so a 405 carries the "no such request" body and still goes out as 405.
    res.status = status;
    return httplib::Server::HandlerResponse::Handled;
  }));
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    Answer(res, backend::Service::ErrorResponse(backend::ErrorCode::kInternal, "the server failed; nothing was changed"));
  });

  // Binding is separate from listening so that a port in use is reported by Start itself, and
  // Port() is settled before the thread runs.
  if (m_Options.port == 0) {
    m_Port = server.bind_to_any_port(m_Options.host);
  } else {
    m_Port = server.bind_to_port(m_Options.host, m_Options.port) ? m_Options.port : -1;
  }
  if (m_Port <= 0) {
    error = "cannot listen on " + m_Options.host + ":" + std::to_string(m_Options.port);
    m_Server.reset();
    return false;
  }
  m_Thread = std::thread([&server] { server.listen_after_bind(); });
  return true;
}

// Does nothing before a successful Start or on a second call. The join must come before the reset,
// since the thread uses the server object until listen_after_bind returns.
void HttpServer::Stop() {
  if (!m_Server) return;
  m_Server->stop();
  if (m_Thread.joinable()) m_Thread.join();
  m_Server.reset();
}

}  // namespace backendserver
