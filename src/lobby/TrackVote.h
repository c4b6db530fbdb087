#pragma once
// The track vote of a random room: one entry per multiplayer track (in the list's order), one
// vote per player whose "tn" is not empty; every track with the highest count is a candidate
// and one of them wins, picked uniformly at random. Nobody voting makes every track a
// candidate. Votes for a name that is not among the tracks count for nothing.

#include <string>
#include <vector>

namespace lobby {

struct TrackVote {
  // The candidates in tally order (empty only when there are no tracks).
  static std::vector<std::string> Candidates(const std::vector<std::string>& tracks,
                                             const std::vector<std::string>& votes);
  // One of the candidates, at random; "" when there are no tracks.
  static std::string Winner(const std::vector<std::string>& tracks, const std::vector<std::string>& votes);
};

}  // namespace lobby
