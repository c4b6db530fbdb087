#pragma once
// The transport for real use: ENet over UDP, with channel 0 reliable and ordered and channel 1
// unreliable sequenced.
//
// Addresses are "host:port". A listening host binds the port on every interface (port 0 picks
// a free one, see Port()). The host is sized for the peers it expects: ENet walks every peer
// slot on each service call, so a host much larger than needed costs time.

#include "platform/net/Transport.h"

#include <cstdint>
#include <memory>
#include <string>

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;
typedef struct _ENetPacket ENetPacket;

namespace net {

class EnetTransport final : public Transport {
 public:
  // ENet's limit of peers per host.
  static constexpr std::size_t kMaxPeers = 4095;

  // nullptr (and a logged error) when the port cannot be bound or maxPeers is above kMaxPeers.
  // maxIncomingBytes (0: ENet's default of 32 MiB) is the largest message a peer may send: a
  // longer one is refused at its first fragment, before anything is reassembled, and a peer
  // holds at most kWaitingMessages of that size in incoming buffers. Messages this host sends
  // may be longer.
  static std::unique_ptr<EnetTransport> Listen(std::uint16_t port, std::size_t maxPeers,
                                               std::size_t maxIncomingBytes = 0);
  static constexpr std::size_t kWaitingMessages = 16;
  static std::unique_ptr<EnetTransport> CreateClient(std::size_t maxPeers = 8);
  ~EnetTransport() override;

  PeerId Connect(std::string_view address) override;
  bool Send(PeerId peer, Channel channel, std::span<const std::uint8_t> data) override;
  void Poll(std::vector<TransportEvent>& events) override;
  std::size_t SendToMany(std::span<const PeerId> peers, Channel channel, std::span<const std::uint8_t> data) override;
  void Disconnect(PeerId peer, std::uint32_t reason) override;
  void DisconnectNow(PeerId peer, std::uint32_t reason) override;
  std::size_t QueuedBytes(PeerId peer) const override;
  std::string PeerHost(PeerId peer) const override;
  void Flush() override;
  std::uint64_t BytesSent() const override;
  // UDP datagrams this host has sent so far (ENet's count, 32 bits: it wraps).
  std::uint32_t DatagramsSent() const;
  // Asks for socket buffers of this many bytes each way (the system caps them at its
  // net.core.rmem_max / wmem_max), so a host of many connections rides out a burst, or a
  // moment it is not scheduled, without the kernel dropping datagrams. A listening host asks
  // for kListenBufferBytes.
  void SetSocketBuffers(std::size_t bytes);
  static constexpr std::size_t kListenBufferBytes = 4 * 1024 * 1024;
  // The bound port of a listening host.
  std::uint16_t Port() const;
  void Wait(std::vector<TransportEvent>& events, std::uint32_t timeoutMs) override;

 private:
  explicit EnetTransport(ENetHost* host);
  ENetPeer* Find(PeerId peer) const;
  void Handle(const ENetEvent& event, std::vector<TransportEvent>& events);
  // enet_peer_send with the host's size bound lifted for this one message when it is longer.
  int SendPacket(ENetPeer* peer, std::uint8_t channel, ENetPacket* packet);

  ENetHost* m_Host;
  PeerId m_NextId = 1;
  struct Peers;
  std::unique_ptr<Peers> m_Peers;
};

}  // namespace net
