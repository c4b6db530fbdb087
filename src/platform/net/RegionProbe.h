#pragma once
// The best-region choice: connect to every region of the settings at once, ping each once over
// its own connection, and keep the one that answered fastest.
//
// The client owns the transport and routes the events of the probes' peers here while it
// chooses. The choice ends when every probe answered or failed, or when the client's time-out
// passes; Finish then names the fastest answer and closes every other probe that still lives.

#include "platform/net/ConnectionSettings.h"
#include "platform/net/Transport.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace net {

class RegionProbe {
 public:
  struct Choice {
    std::size_t region = 0;  // index into the regions given to Start
    PeerId peer = 0;         // the connection to keep
    std::uint64_t rttMs = 0;
  };

  // Connects to every region; a region whose address cannot be read counts as failed.
  void Start(Transport& transport, const std::vector<Region>& regions, std::uint64_t nowMs);
  // Handles one transport event of a probe's peer (pings on connecting, times the pong); events
  // of other peers are left alone. True when the event was a probe's.
  bool Handle(Transport& transport, const TransportEvent& event, std::uint64_t nowMs);
  // Every probe answered or failed.
  bool AllDone() const;
  bool TimedOut(std::uint64_t nowMs, std::uint64_t timeoutMs) const { return nowMs - m_Start >= timeoutMs; }
  // The fastest answer, nullopt when none answered; closes the other live probes and forgets
  // them all.
  std::optional<Choice> Finish(Transport& transport);
  // Closes every probe's connection but keep's and forgets them (the client disconnects).
  void Abandon(Transport& transport, PeerId keep);
  void Clear() { m_Probes.clear(); }

 private:
  struct Probe {
    std::size_t region;
    PeerId peer;
    bool answered = false;
    bool failed = false;
    std::uint64_t rtt = 0;
  };
  std::vector<Probe> m_Probes;
  std::uint64_t m_Start = 0;
};

}  // namespace net
