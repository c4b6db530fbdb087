/*
 * Sends requests to a server through an HTTP client made by a module loaded at run time. The
 * constructor gets the module's factory and keeps the client it makes; Exchange posts through that
 * client, or answers status 0 when there is none.
 */
#include "platform/backend/HttpConnection.h"

#include "platform/backend/Protocol.h"
#include "platform/backend/http/HttpClient.h"
#include "platform/engine/Log.h"

#include <dlfcn.h>

#include <filesystem>
#include <regex>
#include <vector>

#ifndef COUNTERSTEER_MODULE_DIR
#define COUNTERSTEER_MODULE_DIR ""
#endif

namespace backend {
namespace {

// The module's factory, loaded once per process: from the running program's folder, else from
// the folder this build put it in (test programs run from a folder of their own). Never
// unloaded, since the clients it made run its code.
http::NewHttpClient Factory() {
  // The result is kept even when loading fails, so a later connection does not search again.
  static const http::NewHttpClient factory = [] {
    namespace fs = std::filesystem;
    std::vector<fs::path> folders;
    std::error_code ec;
    // If the link cannot be read, only the build folder is left to search.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) folders.push_back(self.parent_path());
    if (*COUNTERSTEER_MODULE_DIR) folders.emplace_back(COUNTERSTEER_MODULE_DIR);
    std::string errors;
    for (const fs::path& folder : folders) {
      const fs::path file = folder / http::kHttpModuleFile;
      // A missing file adds nothing to the errors, so the log says "not found" when no folder has
      // one.
      if (!fs::exists(file, ec)) continue;
      if (void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (void* symbol = ::dlsym(module, http::kHttpClientFactory))
          return reinterpret_cast<http::NewHttpClient>(symbol);
        errors += file.string() + " has no " + http::kHttpClientFactory + "; ";
      } else {
        errors += std::string(::dlerror()) + "; ";
      }
    }
    engine::Log::Error("Back-end: the HTTP client module {0} cannot be loaded ({1}); no server can be reached",
                       http::kHttpModuleFile, errors.empty() ? std::string("not found") : errors);
    return http::NewHttpClient{nullptr};
  }();
  return factory;
}

}  // namespace

HttpConnection::HttpConnection(std::string url, HttpTimeouts timeouts) : m_Url(std::move(url)) {
  // No factory, or a factory that answers null, leaves m_Client empty.
  if (const http::NewHttpClient make = Factory())
    m_Client.reset(make(m_Url, static_cast<long>(timeouts.connect.count()), static_cast<long>(timeouts.read.count())));
}

HttpConnection::~HttpConnection() = default;

bool HttpConnection::IsValidUrl(const std::string& url) {
  static const std::regex kUrl(R"(^https?://[A-Za-z0-9.\-]+(:[0-9]{1,5})?/?$)");
  return std::regex_match(url, kUrl);
}

Response HttpConnection::Exchange(const Request& request) {
  // Lets one exchange at a time use the client.
  std::lock_guard lock(m_Mutex);
  if (!m_Client) return Response{0, {}};
  const http::PostAnswer answer =
      m_Client->Post(request.path, std::string(Protocol::kTicketHeader), request.ticket, request.body);
  return Response{answer.status, answer.body};
}

}  // namespace backend
