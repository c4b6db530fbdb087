/*
 * Simulates connections inside one process by putting packets straight into the receiving host's
 * inbox, stamped with the clock time at which they are due. Sending works out that time from the
 * link's conditions; the receiver sees the packet when it polls at or after it. A connection takes
 * two packets: the request makes a link on the accepting side, and the Accept sent back tells the
 * connecting side which peer id to address. Hosts number their peers independently, so a link
 * stores the other side's id too. All hosts share the network's clock and random generator, so the
 * order of calls affects the outcome.
 */
#include "platform/net/MemoryNetwork.h"

#include <algorithm>
#include <functional>

namespace net {

struct MemoryNetwork::Packet {
  enum class Kind : std::uint8_t { ConnectRequest, Accept, Data, Disconnect };
  std::uint64_t deliverAt = 0;
  std::uint64_t order = 0;  // keeps packets due at the same time in sending order
  Kind kind = Kind::Data;
  PeerId peer = 0;          // the receiver's peer id (ConnectRequest: the sender's)
  // Set on ConnectRequest and Accept; the accepting side needs it to know where to send its
  // answer.
  std::uint32_t fromHost = 0;
  Channel channel = Channel::Reliable;
  // Two uses: on unreliable data the message's number, on Accept the peer id that the accepting
  // side gave the connection.
  std::uint64_t sequence = 0;
  std::uint32_t reason = 0;
  std::vector<std::uint8_t> data;

  // Used with std::greater, which turns the standard max-heap into one whose front is due first.
  // Of two packets due at 50 with orders 3 and 4, the one with order 3 comes out first.
  bool operator>(const Packet& other) const {
    return deliverAt != other.deliverAt ? deliverAt > other.deliverAt : order > other.order;
  }
};

// The network's record of a living host. The pointer does not own: the caller holds the host,
// whose destructor removes this record.
struct MemoryNetwork::HostSlot {
  Host* host = nullptr;
  std::string address;
  std::size_t maxPeers = 0;
};

class MemoryNetwork::Host final : public Transport {
 public:
  Host(MemoryNetwork& network, const std::string& address, std::size_t maxPeers) : m_Network(network) {
    m_Id = network.Register(this, address, maxPeers);
    m_MaxPeers = maxPeers;
  }
  ~Host() override {
    // Connections accepted by the other side but not yet seen here count as made.
    for (const Packet& p : m_Inbox) {
      auto it = m_Links.find(p.peer);
      // Without the id carried by the waiting Accept, remotePeer would still be 0 and the loop
      // below would pass the link over, leaving the other side connected to a host that is gone.
      if (p.kind == Packet::Kind::Accept && it != m_Links.end()) it->second.remotePeer = static_cast<PeerId>(p.sequence);
    }
    m_Inbox.clear();
    // Peers find out only by silence, as with a crashed process.
    for (const auto& [peer, link] : m_Links)
      if (link.remotePeer != 0) SendTimeout(link.remoteHost, link.remotePeer);
    // Comes last because SendTimeout looks up this host's address for its conditions, which works
    // only while the host is registered.
    m_Network.Unregister(m_Id);
  }

  // Returns a peer id at once, before the outcome is known; Connected or Disconnected follows from
  // a later Poll. For an address nobody listens on, the host queues the time-out notice to itself.
  PeerId Connect(std::string_view address) override {
    auto it = m_Network.m_Listeners.find(std::string(address));
    const PeerId peer = m_NextPeer++;
    const std::uint64_t now = m_Network.m_Clock.NowMs();
    if (it == m_Network.m_Listeners.end()) {
      Packet p;
      p.kind = Packet::Kind::Disconnect;
      p.peer = peer;
      p.reason = kTimeoutReason;
      p.deliverAt = now + m_Network.m_Conditions.timeoutMs;
      // Handle ignores a Disconnect for a peer without a link, so an empty one is stored to let
      // the failure be reported.
      m_Links[peer] = Link{};
      Enqueue(std::move(p));
      return peer;
    }
    Link link;
    link.remoteHost = it->second;
    m_Links[peer] = link;
    Packet p;
    p.kind = Packet::Kind::ConnectRequest;
    p.peer = peer;
    p.fromHost = m_Id;
    const auto& c = m_Network.ConditionsBetween(m_Id, link.remoteHost);
    p.deliverAt = now + m_Network.OneWayDelay(c);
    m_Network.Deliver(link.remoteHost, std::move(p));
    return peer;
  }

  // Returns false for an unknown peer or one whose Accept has not been handled yet. True means
  // that the message was sent, not that it will arrive.
  bool Send(PeerId peer, Channel channel, std::span<const std::uint8_t> data) override {
    auto it = m_Links.find(peer);
    if (it == m_Links.end() || it->second.remotePeer == 0) return false;
    Link& link = it->second;
    const auto& c = m_Network.ConditionsBetween(m_Id, link.remoteHost);
    const std::uint64_t now = m_Network.m_Clock.NowMs();
    m_BytesSent += data.size();
    Packet p;
    p.kind = Packet::Kind::Data;
    p.peer = link.remotePeer;
    p.channel = channel;
    p.data.assign(data.begin(), data.end());
    if (channel == Channel::Reliable) {
      std::uint64_t delay = m_Network.OneWayDelay(c);
      // With a delay of 50 and no set value, a lost message is sent again after 2 * 50 + 20 = 120
      // ms.
      const std::uint32_t retransmit = c.retransmitMs ? c.retransmitMs : 2 * c.delayMs + 20;
      // Losses are rolled in advance and added up as delay. The cap of 16 lets a message through
      // even at a loss of 1.0: with the numbers above and no jitter it is due after 50 + 16 * 120
      // = 1970 ms.
      for (int tries = 0; tries < 16 && m_Network.Roll(c.loss); ++tries) delay += retransmit;
      // Never due before the previous reliable message. If one sent at 0 is lost once and due at
      // 170, the next, sent at 10 and due at 60 by itself, is moved to 170 and follows by its
      // order number.
      p.deliverAt = std::max(now + delay, link.lastReliableAt);
      link.lastReliableAt = p.deliverAt;
    } else {
      if (m_Network.Roll(c.loss)) return true;  // lost on the way: the sender cannot tell
      std::uint64_t delay = m_Network.OneWayDelay(c);
      // The extra wait is longer than jitter alone can give, so a message sent right behind can
      // overtake. With delay 50 and jitter 10 it adds 61 ms.
      if (m_Network.Roll(c.reorder)) delay += c.delayMs + c.jitterMs + 1;
      p.deliverAt = now + delay;
      // Numbers start at 1, above the receiver's initial 0, so the first message passes its check.
      p.sequence = ++link.sendSequence;
    }
    m_Network.Deliver(link.remoteHost, std::move(p));
    return true;
  }

  void Poll(std::vector<TransportEvent>& events) override {
    const std::uint64_t now = m_Network.m_Clock.NowMs();
    while (!m_Inbox.empty() && m_Inbox.front().deliverAt <= now) {
      std::pop_heap(m_Inbox.begin(), m_Inbox.end(), std::greater<>());
      Packet p = std::move(m_Inbox.back());
      m_Inbox.pop_back();
      // Must run before the packet is moved into Handle, since it reads the size of the data.
      Untrack(p);
      Handle(std::move(p), events);
    }
  }

  // Ends the link without letting data already sent arrive first, which Disconnect does allow. The
  // calling side gets no event for it.
  void DisconnectNow(PeerId peer, std::uint32_t reason) override {
    auto it = m_Links.find(peer);
    if (it == m_Links.end()) return;
    const Link link = it->second;
    m_Links.erase(it);
    if (link.remotePeer == 0) return;
    // What the other side has not taken yet is dropped; the notice goes out after the delay.
    if (Host* remote = m_Network.HostOf(link.remoteHost)) remote->DropWaiting(link.remotePeer);
    Packet p;
    p.kind = Packet::Kind::Disconnect;
    p.peer = link.remotePeer;
    p.reason = reason;
    p.deliverAt = m_Network.m_Clock.NowMs() + m_Network.OneWayDelay(m_Network.ConditionsBetween(m_Id, link.remoteHost));
    m_Network.Deliver(link.remoteHost, std::move(p));
  }

  // Bytes sent to peer that its host has not polled yet: a host that polls slowly is a slow reader.
  std::size_t QueuedBytes(PeerId peer) const override {
    auto it = m_Links.find(peer);
    if (it == m_Links.end() || it->second.remotePeer == 0) return 0;
    const Host* remote = m_Network.HostOf(it->second.remoteHost);
    return remote ? remote->WaitingBytes(it->second.remotePeer) : 0;
  }

  // A memory host has no IP address; its peers are told apart by host ("host 3"), so several
  // connections of one host count as one address.
  std::string PeerHost(PeerId peer) const override {
    auto it = m_Links.find(peer);
    return it == m_Links.end() ? std::string() : "host " + std::to_string(it->second.remoteHost);
  }

  void Disconnect(PeerId peer, std::uint32_t reason) override {
    auto it = m_Links.find(peer);
    if (it == m_Links.end()) return;
    Link link = it->second;
    m_Links.erase(it);
    if (link.remotePeer == 0) return;
    Packet p;
    p.kind = Packet::Kind::Disconnect;
    p.peer = link.remotePeer;
    p.reason = reason;
    const auto& c = m_Network.ConditionsBetween(m_Id, link.remoteHost);
    // The notice is due no earlier than the last reliable message and gets a later order number,
    // so reliable data sent before the call still arrives ahead of it.
    p.deliverAt = std::max(m_Network.m_Clock.NowMs() + m_Network.OneWayDelay(c), link.lastReliableAt);
    m_Network.Deliver(link.remoteHost, std::move(p));
  }

  // Nothing to do, because Send has already put the packet into the receiver's inbox.
  void Flush() override {}
  std::uint64_t BytesSent() const override { return m_BytesSent; }

  // Runs on the receiving host, so the order number counts arrivals in this inbox from all senders
  // together. The byte count is taken before the packet is moved.
  void Enqueue(Packet p) {
    p.order = m_NextOrder++;
    if (p.kind == Packet::Kind::Data) m_Waiting[p.peer] += p.data.size();
    m_Inbox.push_back(std::move(p));
    std::push_heap(m_Inbox.begin(), m_Inbox.end(), std::greater<>());
  }

  std::size_t WaitingBytes(PeerId peer) const {
    auto it = m_Waiting.find(peer);
    return it == m_Waiting.end() ? 0 : it->second;
  }

  // Drops data only; a waiting Accept or Disconnect for the peer stays. Erasing from the middle
  // breaks the heap order, so the heap is rebuilt before the next push or pop.
  void DropWaiting(PeerId peer) {
    std::erase_if(m_Inbox, [&](const Packet& p) { return p.kind == Packet::Kind::Data && p.peer == peer; });
    std::make_heap(m_Inbox.begin(), m_Inbox.end(), std::greater<>());
    m_Waiting.erase(peer);
  }

 private:
  void Untrack(const Packet& p) {
    if (p.kind != Packet::Kind::Data) return;
    auto it = m_Waiting.find(p.peer);
    if (it == m_Waiting.end()) return;
    it->second -= std::min(it->second, p.data.size());
    if (it->second == 0) m_Waiting.erase(it);
  }

  // One side's state of a connection. lastReliableAt is the earliest time the next reliable packet
  // may be due; the two sequence numbers concern the unreliable channel alone.
  struct Link {
    std::uint32_t remoteHost = 0;
    PeerId remotePeer = 0;  // 0 until the connection is accepted
    std::uint64_t lastReliableAt = 0;
    std::uint64_t sendSequence = 0;
    std::uint64_t receiveSequence = 0;
  };

  // Tells peer `peer` of host `host` that its connection timed out, once the link's time-out
  // has passed.
  void SendTimeout(std::uint32_t host, PeerId peer) {
    Packet p;
    p.kind = Packet::Kind::Disconnect;
    p.peer = peer;
    p.reason = kTimeoutReason;
    p.deliverAt = m_Network.m_Clock.NowMs() + m_Network.ConditionsBetween(m_Id, host).timeoutMs;
    m_Network.Deliver(host, std::move(p));
  }

  // Turns a due packet into link changes and events. Packets for a link that has ended are
  // ignored, and since peer ids are not reused they cannot reach a newer connection.
  void Handle(Packet p, std::vector<TransportEvent>& events) {
    switch (p.kind) {
      case Packet::Kind::ConnectRequest: {
        if (m_Links.size() >= m_MaxPeers) {  // no free slot: the caller times out
          SendTimeout(p.fromHost, p.peer);
          return;
        }
        const PeerId peer = m_NextPeer++;
        Link link;
        link.remoteHost = p.fromHost;
        link.remotePeer = p.peer;
        m_Links[peer] = link;
        events.push_back({TransportEvent::Kind::Connected, peer, Channel::Reliable, {}, 0});
        Packet accept;
        accept.kind = Packet::Kind::Accept;
        accept.peer = p.peer;
        accept.fromHost = m_Id;
        accept.sequence = peer;
        const auto& c = m_Network.ConditionsBetween(m_Id, p.fromHost);
        accept.deliverAt = m_Network.m_Clock.NowMs() + m_Network.OneWayDelay(c);
        // Keeps reliable data that the accepting side sends at once from overtaking the Accept
        // when its jitter is smaller; the other side would otherwise see Received before
        // Connected.
        m_Links[peer].lastReliableAt = accept.deliverAt;
        m_Network.Deliver(p.fromHost, std::move(accept));
        return;
      }
      case Packet::Kind::Accept: {
        auto it = m_Links.find(p.peer);
        if (it == m_Links.end()) return;
        it->second.remotePeer = static_cast<PeerId>(p.sequence);
        events.push_back({TransportEvent::Kind::Connected, p.peer, Channel::Reliable, {}, 0});
        return;
      }
      case Packet::Kind::Data: {
        auto it = m_Links.find(p.peer);
        if (it == m_Links.end()) return;
        if (p.channel == Channel::Unreliable) {
          // After number 5 has arrived, a late 3 is dropped; the gap is not reported.
          if (p.sequence <= it->second.receiveSequence) return;  // older than one delivered
          it->second.receiveSequence = p.sequence;
        }
        events.push_back({TransportEvent::Kind::Received, p.peer, p.channel, std::move(p.data), 0});
        return;
      }
      case Packet::Kind::Disconnect: {
        auto it = m_Links.find(p.peer);
        if (it == m_Links.end()) return;
        m_Links.erase(it);
        events.push_back({TransportEvent::Kind::Disconnected, p.peer, Channel::Reliable, {}, p.reason});
        return;
      }
    }
  }

  MemoryNetwork& m_Network;
  std::uint32_t m_Id = 0;
  std::size_t m_MaxPeers = 0;
  // Starts at 1 because 0 in a link's remotePeer means not accepted yet.
  PeerId m_NextPeer = 1;
  std::uint64_t m_NextOrder = 0;
  std::uint64_t m_BytesSent = 0;
  std::map<PeerId, Link> m_Links;
  // A min-heap on delivery time (std::push_heap / pop_heap), so that a due packet can be moved
  // out: std::priority_queue only lends its top as const.
  std::vector<Packet> m_Inbox;
  std::map<PeerId, std::size_t> m_Waiting;  // bytes of data packets in m_Inbox, by receiving peer
};

MemoryNetwork::MemoryNetwork(LinkConditions conditions, std::uint32_t seed)
    : m_Conditions(conditions), m_Random(seed) {}

MemoryNetwork::~MemoryNetwork() = default;

std::unique_ptr<Transport> MemoryNetwork::Listen(const std::string& address, std::size_t maxPeers) {
  if (m_Listeners.contains(address)) return nullptr;
  return std::make_unique<Host>(*this, address, maxPeers);
}

// Without an address the host is not listed as a listener and gets no connection requests, so the
// limit of 64, checked when one arrives, does not come into play.
std::unique_ptr<Transport> MemoryNetwork::CreateClient() { return std::make_unique<Host>(*this, "", 64); }

// Looked up anew for each packet, so a change affects later sends while packets under way keep
// their due time.
void MemoryNetwork::SetConditionsFor(const std::string& address, const LinkConditions& conditions) {
  m_AddressConditions[address] = conditions;
}

// Ids only count up, so a packet meant for a destroyed host cannot land at one created later.
std::uint32_t MemoryNetwork::Register(Host* host, const std::string& address, std::size_t maxPeers) {
  const std::uint32_t id = m_NextHostId++;
  auto slot = std::make_unique<HostSlot>();
  slot->host = host;
  slot->address = address;
  slot->maxPeers = maxPeers;
  m_Hosts[id] = std::move(slot);
  if (!address.empty()) m_Listeners[address] = id;
  return id;
}

void MemoryNetwork::Unregister(std::uint32_t hostId) {
  auto it = m_Hosts.find(hostId);
  if (it == m_Hosts.end()) return;
  if (!it->second->address.empty()) m_Listeners.erase(it->second->address);
  m_Hosts.erase(it);
}

MemoryNetwork::Host* MemoryNetwork::HostOf(std::uint32_t hostId) const {
  auto it = m_Hosts.find(hostId);
  return it == m_Hosts.end() ? nullptr : it->second->host;
}

void MemoryNetwork::Deliver(std::uint32_t hostId, Packet packet) {
  auto it = m_Hosts.find(hostId);
  if (it == m_Hosts.end() || !it->second->host) return;  // the host is gone
  it->second->host->Enqueue(std::move(packet));
}

// Checks a before b. Callers pass their own host as a, so when both ends have conditions of their
// own the sender's win. If only the listener "eu" has some, they apply in both directions.
const LinkConditions& MemoryNetwork::ConditionsBetween(std::uint32_t a, std::uint32_t b) const {
  for (std::uint32_t id : {a, b}) {
    auto slot = m_Hosts.find(id);
    if (slot == m_Hosts.end() || slot->second->address.empty()) continue;
    auto it = m_AddressConditions.find(slot->second->address);
    if (it != m_AddressConditions.end()) return it->second;
  }
  return m_Conditions;
}

// With delay 50 and jitter 10 the result is 50 to 60, both included. Without jitter no random
// number is drawn, which leaves the generator's sequence untouched.
std::uint32_t MemoryNetwork::OneWayDelay(const LinkConditions& c) {
  if (c.jitterMs == 0) return c.delayMs;
  std::uniform_int_distribution<std::uint32_t> jitter(0, c.jitterMs);
  return c.delayMs + jitter(m_Random);
}

// A chance of 0 draws nothing; a chance of 1 always succeeds, as the draw lies below 1.
bool MemoryNetwork::Roll(double chance) {
  if (chance <= 0.0) return false;
  std::uniform_real_distribution<double> roll(0.0, 1.0);
  return roll(m_Random) < chance;
}

}  // namespace net
