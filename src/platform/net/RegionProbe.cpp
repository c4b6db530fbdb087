/*
 * Opens one connection per region, pings on each as it connects, and picks the connection with the
 * shortest round trip. Start fills m_Probes, Handle marks probes answered or failed as transport
 * events arrive, and a Finish that has an answer, or Abandon, empties the list. The ping carries
 * its own send time, so the pong alone is enough to compute the round trip.
 */
#include "platform/net/RegionProbe.h"

#include "platform/net/Messages.h"

#include <algorithm>

namespace net {

void RegionProbe::Start(Transport& transport, const std::vector<Region>& regions, std::uint64_t nowMs) {
  m_Probes.clear();
  for (std::size_t i = 0; i < regions.size(); ++i) {
    const PeerId peer = transport.Connect(regions[i].address);
    Probe probe{i, peer};
    // Peer 0 stands for a connection that could not be started; marking it failed keeps AllDone
    // from waiting for it.
    probe.failed = peer == 0;
    m_Probes.push_back(probe);
  }
  m_Start = nowMs;
}

bool RegionProbe::Handle(Transport& transport, const TransportEvent& event, std::uint64_t nowMs) {
  auto it = std::find_if(m_Probes.begin(), m_Probes.end(), [&](const Probe& p) { return p.peer == event.peer; });
  if (it == m_Probes.end()) return false;
  switch (event.kind) {
    case TransportEvent::Kind::Connected:
      transport.Send(event.peer, Channel::Reliable, msg::Encode(msg::Ping{static_cast<std::int64_t>(nowMs)}));
      break;
    case TransportEvent::Kind::Received: {
      MessageReader r(event.data, msg::ServerMessageLimits());
      msg::Pong pong;
      if (!r.Ok() || r.Code() != Op::Pong || !msg::Decode(r, pong)) break;
      const auto sent = static_cast<std::uint64_t>(pong.clientTimeMs);
      // Also catches a negative clientTimeMs, which the cast made huge; without this the unsigned
      // subtraction below would wrap.
      if (sent > nowMs) break;
      it->answered = true;
      it->rtt = std::max<std::uint64_t>(nowMs - sent, 1);
      break;
    }
    case TransportEvent::Kind::Disconnected: it->failed = true; break;
  }
  return true;
}

bool RegionProbe::AllDone() const {
  return std::all_of(m_Probes.begin(), m_Probes.end(), [](const Probe& p) { return p.answered || p.failed; });
}

std::optional<RegionProbe::Choice> RegionProbe::Finish(Transport& transport) {
  const Probe* best = nullptr;
  for (const Probe& p : m_Probes)
    if (p.answered && (!best || p.rtt < best->rtt)) best = &p;
  if (!best) return std::nullopt;
  // Copied before the clear below, because best points into m_Probes.
  const Choice chosen{best->region, best->peer, best->rtt};
  for (const Probe& p : m_Probes)
    if (p.peer && p.peer != chosen.peer && !p.failed) transport.Disconnect(p.peer, 0);
  m_Probes.clear();
  return chosen;
}

void RegionProbe::Abandon(Transport& transport, PeerId keep) {
  for (const Probe& p : m_Probes)
    if (p.peer && p.peer != keep) transport.Disconnect(p.peer, 0);
  m_Probes.clear();
}

}  // namespace net
