#pragma once
// A game context whose back-end is the embedded server in memory, reached through a
// connection that counts requests by path and can fail the next few of a path (the server
// itself is real; only the failures are made up).

#include "engine/EngineFixture.h"
#include "platform/backend/BackendService.h"
#include "platform/backend/EmbeddedConnection.h"
#include "platform/engine/Prefs.h"

#include <atomic>
#include <map>
#include <mutex>

namespace servicestest {

class CountingConnection final : public backend::Connection {
 public:
  CountingConnection() : m_Inner(":memory:") {}

  backend::Response Exchange(const backend::Request& request) override {
    {
      std::lock_guard lock(m_Mutex);
      ++m_Sent[request.path];
      int& failures = m_Failures[request.path];
      if (failures > 0) {
        --failures;
        return backend::Service::ErrorResponse(backend::ErrorCode::kInternal, "made to fail by the test");
      }
    }
    return m_Inner.Exchange(request);
  }
  std::string Describe() const override { return "counting " + m_Inner.Describe(); }

  int Sent(std::string_view path) {
    std::lock_guard lock(m_Mutex);
    return m_Sent[std::string(path)];
  }
  void FailNext(std::string_view path, int times) {
    std::lock_guard lock(m_Mutex);
    m_Failures[std::string(path)] = times;
  }

 private:
  backend::EmbeddedConnection m_Inner;
  std::mutex m_Mutex;
  std::map<std::string, int> m_Sent;
  std::map<std::string, int> m_Failures;
};

class ServicesTest : public enginetest::EngineTest {
 protected:
  ServicesTest() {
    auto owned = std::make_unique<CountingConnection>();
    connection = owned.get();
    service.UseConnection(std::move(owned));
  }

  // Steps frames until every request sent so far has been answered and delivered.
  void Settle() {
    backend::Client& client = service.GetClient();
    for (int i = 0; i < 500 && client.Pending() > 0; ++i) {
      client.WaitForAnswer(std::chrono::milliseconds(10));
      Frames(1);
    }
    Frames(1);
  }

  // Another player with a score (and a name when given), made through the same back-end. The
  // client's ticket is that player's until the next login.
  void OtherPlayer(const std::string& device, int score, const std::string& name = {}) {
    backend::Client& client = service.GetClient();
    client.LoginWithDeviceId(device, "test", true, nullptr);
    if (!name.empty()) client.UpdateDisplayName(name, nullptr);
    client.UpdateStatistic("DriftScore", score, nullptr);
    Settle();
  }

  backend::BackendService& service = context.Get<backend::BackendService>();
  CountingConnection* connection = nullptr;
};

}  // namespace servicestest
