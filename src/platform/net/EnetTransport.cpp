#include "platform/net/EnetTransport.h"

#include "platform/engine/Log.h"
#include "platform/net/Address.h"

#include <enet/enet.h>

#include <algorithm>
#include <unordered_map>

namespace net {
namespace {

constexpr std::size_t kChannels = 2;
constexpr std::uint32_t kConnectTimeoutMs = 5000;

// ENet's library set-up is counted by the platform (WSAStartup on Windows, nothing elsewhere), so
// each host initialises it for itself and releases it when it goes.
struct EnetLibrary {
  EnetLibrary() { ok = enet_initialize() == 0; }
  ~EnetLibrary() {
    if (ok) enet_deinitialize();
  }
  EnetLibrary(const EnetLibrary&) = delete;
  EnetLibrary& operator=(const EnetLibrary&) = delete;
  bool ok = false;
};

bool ParseAddress(std::string_view text, ENetAddress& out) {
  const std::optional<HostPort> address = SplitAddress(text);
  if (!address || enet_address_set_host(&out, address->host.c_str()) != 0) return false;
  out.port = address->port;
  return true;
}

}  // namespace

struct EnetTransport::Peers {
  std::shared_ptr<EnetLibrary> library;
  std::unordered_map<PeerId, ENetPeer*> byId;
};

static std::shared_ptr<EnetLibrary> Library() { return std::make_shared<EnetLibrary>(); }

EnetTransport::EnetTransport(ENetHost* host) : m_Host(host), m_Peers(std::make_unique<Peers>()) {}

std::unique_ptr<EnetTransport> EnetTransport::Listen(std::uint16_t port, std::size_t maxPeers,
                                                     std::size_t maxIncomingBytes) {
  auto lib = Library();
  if (!lib->ok) {
    engine::Log::Error("ENet could not be initialised");
    return nullptr;
  }
  if (maxPeers == 0 || maxPeers > kMaxPeers) {
    engine::Log::Error("A host holds 1 to {0} peers, not {1}", kMaxPeers, maxPeers);
    return nullptr;
  }
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = port;
  ENetHost* host = enet_host_create(&address, maxPeers, kChannels, 0, 0);
  if (!host) {
    engine::Log::Error("Cannot listen on UDP port {0}: is it in use?", port);
    return nullptr;
  }
  if (maxIncomingBytes > 0) {
    // ENet checks a fragmented message's announced length against this before it allocates
    // the reassembly buffer, and refuses the fragment; the peer's waiting data (reassembling or
    // not yet handed over) is capped too. Both are 32 MiB by default.
    host->maximumPacketSize = maxIncomingBytes;
    host->maximumWaitingData = maxIncomingBytes * kWaitingMessages;
  }
  auto t = std::unique_ptr<EnetTransport>(new EnetTransport(host));
  t->m_Peers->library = lib;
  t->SetSocketBuffers(kListenBufferBytes);
  return t;
}

std::unique_ptr<EnetTransport> EnetTransport::CreateClient(std::size_t maxPeers) {
  auto lib = Library();
  if (!lib->ok) {
    engine::Log::Error("ENet could not be initialised");
    return nullptr;
  }
  ENetHost* host = enet_host_create(nullptr, maxPeers, kChannels, 0, 0);
  if (!host) {
    engine::Log::Error("Cannot open a UDP socket for the network client");
    return nullptr;
  }
  auto t = std::unique_ptr<EnetTransport>(new EnetTransport(host));
  t->m_Peers->library = lib;
  return t;
}

EnetTransport::~EnetTransport() {
  if (m_Host) {
    enet_host_flush(m_Host);
    enet_host_destroy(m_Host);
  }
}

ENetPeer* EnetTransport::Find(PeerId peer) const {
  auto it = m_Peers->byId.find(peer);
  return it == m_Peers->byId.end() ? nullptr : it->second;
}

PeerId EnetTransport::Connect(std::string_view text) {
  ENetAddress address{};
  if (!ParseAddress(text, address)) return 0;
  ENetPeer* peer = enet_host_connect(m_Host, &address, kChannels, 0);
  if (!peer) return 0;
  enet_peer_timeout(peer, 0, kConnectTimeoutMs, kConnectTimeoutMs * 2);
  const PeerId id = m_NextId++;
  peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
  m_Peers->byId[id] = peer;
  return id;
}

bool EnetTransport::Send(PeerId id, Channel channel, std::span<const std::uint8_t> data) {
  ENetPeer* peer = Find(id);
  if (!peer || peer->state != ENET_PEER_STATE_CONNECTED) return false;
  // Unreliable sequenced is ENet's default for a packet without flags.
  const enet_uint32 flags = channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
  ENetPacket* packet = enet_packet_create(data.data(), data.size(), flags);
  if (!packet) return false;
  if (SendPacket(peer, static_cast<enet_uint8>(channel), packet) != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

std::size_t EnetTransport::SendToMany(std::span<const PeerId> ids, Channel channel, std::span<const std::uint8_t> data) {
  const enet_uint32 flags = channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
  ENetPacket* packet = enet_packet_create(data.data(), data.size(), flags);
  if (!packet) return 0;
  std::size_t sent = 0;
  for (PeerId id : ids) {
    ENetPeer* peer = Find(id);
    if (!peer || peer->state != ENET_PEER_STATE_CONNECTED) continue;
    if (SendPacket(peer, static_cast<enet_uint8>(channel), packet) == 0) ++sent;
  }
  if (packet->referenceCount == 0) enet_packet_destroy(packet);  // nobody took it
  return sent;
}

int EnetTransport::SendPacket(ENetPeer* peer, std::uint8_t channel, ENetPacket* packet) {
  // The host's maximumPacketSize bounds what peers send to us; ENet reads it for outgoing
  // messages only inside enet_peer_send, where it splits them into fragments, so a longer
  // message of our own (a room snapshot) goes out with the bound lifted for that call.
  const std::size_t bound = m_Host->maximumPacketSize;
  if (packet->dataLength > bound) m_Host->maximumPacketSize = packet->dataLength;
  const int rc = enet_peer_send(peer, channel, packet);
  m_Host->maximumPacketSize = bound;
  return rc;
}

void EnetTransport::Handle(const ENetEvent& event, std::vector<TransportEvent>& events) {
  switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT: {
      auto id = static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(event.peer->data));
      if (id == 0) {  // an incoming connection
        id = m_NextId++;
        event.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
        m_Peers->byId[id] = event.peer;
      }
      // ENet drops unreliable packets when round trips vary ("throttle"); the state stream is
      // already newest-only and small, so it is sent whole.
      enet_peer_throttle_configure(event.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
      events.push_back({TransportEvent::Kind::Connected, id, Channel::Reliable, {}, 0});
      break;
    }
    case ENET_EVENT_TYPE_RECEIVE: {
      const auto id = static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(event.peer->data));
      TransportEvent e{TransportEvent::Kind::Received, id,
                       event.channelID == 0 ? Channel::Reliable : Channel::Unreliable, {}, 0};
      e.data.assign(event.packet->data, event.packet->data + event.packet->dataLength);
      enet_packet_destroy(event.packet);
      if (id != 0) events.push_back(std::move(e));
      break;
    }
    case ENET_EVENT_TYPE_DISCONNECT: {
      const auto id = static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(event.peer->data));
      if (id == 0) break;
      m_Peers->byId.erase(id);
      event.peer->data = nullptr;
      // ENet reports a timeout with data 0; our graceful reasons are never 0 on the wire.
      const std::uint32_t reason = event.data == 0 ? kTimeoutReason : event.data;
      events.push_back({TransportEvent::Kind::Disconnected, id, Channel::Reliable, {}, reason});
      break;
    }
    case ENET_EVENT_TYPE_NONE: break;
  }
}

void EnetTransport::Poll(std::vector<TransportEvent>& events) { Wait(events, 0); }

void EnetTransport::Wait(std::vector<TransportEvent>& events, std::uint32_t timeoutMs) {
  ENetEvent event;
  int result = enet_host_service(m_Host, &event, timeoutMs);
  while (result > 0) {
    Handle(event, events);
    result = enet_host_check_events(m_Host, &event);
  }
}

void EnetTransport::Disconnect(PeerId id, std::uint32_t reason) {
  ENetPeer* peer = Find(id);
  if (!peer) return;
  m_Peers->byId.erase(id);
  peer->data = nullptr;
  // Reason 0 would read as a timeout on the other side; send "no reason" as 0xFFFFFFFE.
  enet_peer_disconnect_later(peer, reason == 0 ? 0xFFFFFFFEu : reason);
}

void EnetTransport::DisconnectNow(PeerId id, std::uint32_t reason) {
  ENetPeer* peer = Find(id);
  if (!peer) return;
  m_Peers->byId.erase(id);
  peer->data = nullptr;
  // Frees the peer's queues at once and sends the notice ahead of them.
  enet_peer_disconnect(peer, reason == 0 ? 0xFFFFFFFEu : reason);
}

std::size_t EnetTransport::QueuedBytes(PeerId id) const {
  const ENetPeer* peer = Find(id);
  if (!peer) return 0;
  // Commands not sent yet and reliable ones sent but not acknowledged; each holds its share
  // (a fragment or a whole message) of a packet.
  std::size_t bytes = 0;
  for (const ENetList* list : {&peer->outgoingCommands, &peer->sentReliableCommands})
    for (const ENetListNode* node = list->sentinel.next; node != &list->sentinel; node = node->next)
      bytes += reinterpret_cast<const ENetOutgoingCommand*>(node)->fragmentLength;
  return bytes;
}

std::string EnetTransport::PeerHost(PeerId id) const {
  const ENetPeer* peer = Find(id);
  if (!peer) return {};
  char text[64] = {};
  if (enet_address_get_host_ip(&peer->address, text, sizeof text) != 0) return {};
  return text;
}

void EnetTransport::Flush() { enet_host_flush(m_Host); }

std::uint64_t EnetTransport::BytesSent() const { return m_Host->totalSentData; }

std::uint32_t EnetTransport::DatagramsSent() const { return m_Host->totalSentPackets; }

void EnetTransport::SetSocketBuffers(std::size_t bytes) {
  const int value = static_cast<int>(std::min<std::size_t>(bytes, 1u << 30));
  // ENet's own sizes (256 KiB) stay when the system refuses.
  enet_socket_set_option(m_Host->socket, ENET_SOCKOPT_RCVBUF, value);
  enet_socket_set_option(m_Host->socket, ENET_SOCKOPT_SNDBUF, value);
}

std::uint16_t EnetTransport::Port() const { return m_Host->address.port; }

}  // namespace net
