#pragma once
// A transport host: one end of the service's connections, for a client (which connects out to
// one or a few servers) or for the server (which accepts many peers).
//
// Contract:
// - Two channels: Channel::Reliable delivers every message once, in the order sent; Channel::
//   Unreliable delivers messages at most once, newer ones only (a message older than one already
//   delivered on the same connection is dropped).
// - Nothing happens between calls: Poll() hands over what arrived (connections made, messages,
//   disconnections) and sends what is queued. It never blocks.
// - Connect() starts a connection and returns its peer id at once (0 when the address cannot be
//   read); a Connected or Disconnected event for that peer follows from Poll().
// - Disconnect(peer, reason) ends a connection gracefully: messages sent before it are still
//   delivered, then the other side sees Disconnected with that reason. No event follows for the
//   peer on this side.
// - DisconnectNow(peer, reason) ends a connection at once: what is still queued for the peer is
//   discarded (a server uses it for a peer that reads too slowly), then the peer is told.
// - A peer that stops answering is reported as Disconnected with reason kTimeoutReason.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace net {

using PeerId = std::uint32_t;  // 0 is no peer

enum class Channel : std::uint8_t { Reliable = 0, Unreliable = 1 };

// Disconnect reason a transport reports when the peer stopped answering or never answered.
constexpr std::uint32_t kTimeoutReason = 0xFFFFFFFFu;

struct TransportEvent {
  enum class Kind : std::uint8_t { Connected, Received, Disconnected };
  Kind kind = Kind::Received;
  PeerId peer = 0;
  Channel channel = Channel::Reliable;
  std::vector<std::uint8_t> data;  // Received only
  std::uint32_t reason = 0;        // Disconnected only
};

class Transport {
 public:
  virtual ~Transport() = default;

  virtual PeerId Connect(std::string_view address) = 0;
  // False when the peer is unknown or the message could not be queued.
  virtual bool Send(PeerId peer, Channel channel, std::span<const std::uint8_t> data) = 0;
  virtual void Poll(std::vector<TransportEvent>& events) = 0;
  // Like Poll, but may first wait up to timeoutMs for something to arrive (a server's loop).
  virtual void Wait(std::vector<TransportEvent>& events, std::uint32_t /*timeoutMs*/) { Poll(events); }
  // Sends the same message to several peers; returns how many took it. A transport may share
  // one buffer between them (ENet does).
  virtual std::size_t SendToMany(std::span<const PeerId> peers, Channel channel, std::span<const std::uint8_t> data) {
    std::size_t sent = 0;
    for (PeerId peer : peers)
      if (Send(peer, channel, data)) ++sent;
    return sent;
  }
  virtual void Disconnect(PeerId peer, std::uint32_t reason) = 0;
  virtual void DisconnectNow(PeerId peer, std::uint32_t reason) { Disconnect(peer, reason); }
  // Bytes queued for the peer that it has not yet taken (sent and unacknowledged, or not sent
  // yet); 0 where the transport cannot tell.
  virtual std::size_t QueuedBytes(PeerId /*peer*/) const { return 0; }
  // The peer's network address without its port ("127.0.0.1"), to count connections per
  // address; empty when unknown.
  virtual std::string PeerHost(PeerId /*peer*/) const { return {}; }
  // Sends what is queued now, without waiting for the next Poll.
  virtual void Flush() = 0;
  // Bytes this host has put on the wire so far (payload and transport headers, where known).
  virtual std::uint64_t BytesSent() const = 0;
};

}  // namespace net
