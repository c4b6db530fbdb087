// libFuzzer target: arbitrary bytes as messages from clients of a relay.
//
// The input is split into messages (a length byte, a channel bit, then the bytes). The first
// two peers have said hello and sit in one room with an object each, so the fuzzer reaches the
// in-room handlers as well as the decoder. Whatever comes in, the relay must neither crash nor
// hang, and must keep serving the others.

#include "platform/engine/Log.h"
#include "platform/net/MemoryNetwork.h"
#include "platform/net/Wire.h"
#include "server/relay/RelayServer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// A transport that records nothing: the relay's answers go nowhere.
class NullTransport final : public net::Transport {
 public:
  net::PeerId Connect(std::string_view) override { return 0; }
  bool Send(net::PeerId, net::Channel, std::span<const std::uint8_t>) override { return true; }
  void Poll(std::vector<net::TransportEvent>&) override {}
  void Disconnect(net::PeerId, std::uint32_t) override {}
  void Flush() override {}
  std::uint64_t BytesSent() const override { return 0; }
};

void Deliver(relay::RelayServer& server, net::PeerId peer, net::Channel channel, std::vector<std::uint8_t> bytes) {
  net::TransportEvent e;
  e.kind = net::TransportEvent::Kind::Received;
  e.peer = peer;
  e.channel = channel;
  e.data = std::move(bytes);
  server.HandleEvent(e);
}

void Connect(relay::RelayServer& server, net::PeerId peer) {
  net::TransportEvent e;
  e.kind = net::TransportEvent::Kind::Connected;
  e.peer = peer;
  server.HandleEvent(e);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    engine::Log::SetPrinting(false);
    return true;
  }();
  (void)quiet;
  NullTransport transport;
  net::ManualClock clock(1000);
  relay::RelayConfig config;
  config.seed = 1;
  config.batchWindowMs = size % 2 ? 10 : 0;
  relay::RelayServer server(transport, clock, config);
  using net::MessageWriter;
  using net::Op;
  for (net::PeerId p = 1; p <= 3; ++p) {
    Connect(server, p);
    Deliver(server, p, net::Channel::Reliable, MessageWriter(Op::Hello, 2).Int(net::kProtocolVersion).String("p").Take());
  }
  Deliver(server, 1, net::Channel::Reliable,
          MessageWriter(Op::CreateRoom, 2).String("r").Array(5).Bool(true).Bool(true).Int(4).Table({}).Strings({}).Take());
  Deliver(server, 2, net::Channel::Reliable, MessageWriter(Op::JoinRoom, 1).String("r").Take());
  Deliver(server, 1, net::Channel::Reliable,
          MessageWriter(Op::Instantiate, 6).Int(65).String("Car").Val(net::Vector3(0.0f))
              .Val(net::Quaternion(1, 0, 0, 0)).Int(0).Values({}).Take());

  std::size_t at = 0;
  while (at < size) {
    const std::uint8_t head = data[at++];
    const std::size_t length = std::min<std::size_t>(head & 0x7F, size - at);
    const net::PeerId peer = 1 + (head >> 7) + (at % 3 == 0 ? 1 : 0);
    const net::Channel channel = (at & 1) ? net::Channel::Unreliable : net::Channel::Reliable;
    Deliver(server, peer, channel, std::vector<std::uint8_t>(data + at, data + at + length));
    at += length;
    clock.Advance(3);
    server.Service();
  }
  server.Shutdown();
  return 0;
}
