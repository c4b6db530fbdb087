#pragma once
// An in-memory network for tests and tools: hosts bound to names, links with configurable delay,
// jitter, loss and reordering, and a manual clock. Nothing happens until the network's clock is
// advanced and the hosts are polled, so a test that runs a server and several clients in one
// process steps them deterministically (the random choices come from a seeded generator).
//
// The reliable channel behaves like ENet's: a lost message is sent again after a retransmit
// delay and the messages behind it wait, so order holds. The unreliable channel loses messages
// and, with jitter or reordering, delivers them out of order; the receiver drops those older
// than the newest one it already got.
//
// The network must outlive its hosts. A destroyed host looks to its peers like one that stopped
// answering: they see Disconnected with kTimeoutReason after LinkConditions::timeoutMs.

#include "platform/net/Clock.h"
#include "platform/net/Transport.h"

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace net {

struct LinkConditions {
  std::uint32_t delayMs = 0;        // one-way delay
  std::uint32_t jitterMs = 0;       // extra one-way delay, uniform in [0, jitterMs]
  double loss = 0.0;                // chance that one send of a message is lost
  double reorder = 0.0;             // chance that an unreliable message is held back a further delay
  std::uint32_t retransmitMs = 0;   // delay before a lost reliable message is sent again; 0: 2*delay + 20
  std::uint32_t timeoutMs = 5000;   // silence after which a peer counts as gone
};

class MemoryNetwork {
 public:
  explicit MemoryNetwork(LinkConditions conditions = {}, std::uint32_t seed = 1);
  ~MemoryNetwork();
  MemoryNetwork(const MemoryNetwork&) = delete;
  MemoryNetwork& operator=(const MemoryNetwork&) = delete;

  // A host accepting connections at address (any text, e.g. "eu"); nullptr when taken.
  std::unique_ptr<Transport> Listen(const std::string& address, std::size_t maxPeers = 4096);
  // A host that only connects out.
  std::unique_ptr<Transport> CreateClient();

  ManualClock& Clock() { return m_Clock; }
  void Advance(std::uint64_t ms) { m_Clock.Advance(ms); }
  void SetConditions(const LinkConditions& conditions) { m_Conditions = conditions; }
  // Conditions for links that touch address (a region further away); others keep the default.
  void SetConditionsFor(const std::string& address, const LinkConditions& conditions);

 private:
  class Host;
  struct Packet;
  friend class Host;

  struct HostSlot;
  std::uint32_t Register(Host* host, const std::string& address, std::size_t maxPeers);
  void Unregister(std::uint32_t hostId);
  void Deliver(std::uint32_t hostId, Packet packet);
  Host* HostOf(std::uint32_t hostId) const;
  const LinkConditions& ConditionsBetween(std::uint32_t a, std::uint32_t b) const;
  std::uint32_t OneWayDelay(const LinkConditions& c);
  bool Roll(double chance);

  ManualClock m_Clock;
  LinkConditions m_Conditions;
  std::map<std::string, LinkConditions> m_AddressConditions;
  std::mt19937 m_Random;
  std::uint32_t m_NextHostId = 1;
  std::map<std::uint32_t, std::unique_ptr<HostSlot>> m_Hosts;
  std::map<std::string, std::uint32_t> m_Listeners;
};

}  // namespace net
