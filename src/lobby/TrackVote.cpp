/*
 * Tallies the votes per track in list order, keeps the tracks that share the highest count, and
 * draws one of those at random.
 */
#include "lobby/TrackVote.h"

#include "common/Random.h"

#include <algorithm>
#include <utility>

namespace lobby {

std::vector<std::string> TrackVote::Candidates(const std::vector<std::string>& tracks,
                                               const std::vector<std::string>& votes) {
  std::vector<std::pair<std::string, int>> tally;
  for (const std::string& track : tracks) tally.emplace_back(track, 0);
  for (const std::string& vote : votes) {
    if (vote.empty()) continue;
    // The first entry with a matching name takes the vote, so a repeated track name gains votes
    // only at its first place.
    const auto it = std::find_if(tally.begin(), tally.end(), [&](const auto& entry) { return entry.first == vote; });
    if (it != tally.end()) ++it->second;
  }
  int highest = 0;
  for (const auto& entry : tally) highest = std::max(highest, entry.second);
  std::vector<std::string> out;
  // Votes of 2, 0 and 2 keep the first and third track; with no counted vote the highest stays 0
  // and every track passes.
  for (const auto& entry : tally)
    if (entry.second >= highest) out.push_back(entry.first);
  return out;
}

std::string TrackVote::Winner(const std::vector<std::string>& tracks, const std::vector<std::string>& votes) {
  const std::vector<std::string> candidates = Candidates(tracks, votes);
  if (candidates.empty()) return {};
  return candidates[static_cast<std::size_t>(common::Random::Current().Range(0, static_cast<int>(candidates.size())))];
}

}  // namespace lobby
