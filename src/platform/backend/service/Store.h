#pragma once
// Where the back-end keeps accounts, session tickets and scores, and how it ranks them.
//
// Contract, the same for every store (the store tests run on each):
// - An account is found by its device key (a hash of the device id, never the id itself) and
//   created on first use with a fresh random player id; `number` is the store's own account
//   number, which orders ties.
// - Tickets are kept by their hash; AccountOfTicket finds only tickets not yet expired.
// - SetDisplayName refuses a name whose NameKey another account holds.
// - SubmitScore keeps the larger of the stored and the new value and answers the kept one.
//   It returns only once the write is durable.
// - Boards order by value, largest first, then by account number, smallest first (so ties keep
//   a stable order: the older account first). Positions count from 0. Page answers at most
//   `max` entries from `start`; Around answers up to `max` entries with the player's own near
//   the middle (first when max is 1), empty when the player has no score there.
// - Failures throw StoreError; a failed call changes nothing.
// - Every method may be called from several threads at once.

#include "platform/backend/Records.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace backend {

struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Account {
  std::int64_t number = 0;
  std::string playerId;
  std::optional<std::string> displayName;
  bool created = false;  // by this call
};

enum class NameResult { Set, Taken };

class Store {
 public:
  virtual ~Store() = default;

  virtual std::optional<Account> LoginDevice(const std::string& deviceKey, bool create) = 0;
  virtual std::optional<Account> AccountByNumber(std::int64_t number) = 0;

  virtual void AddTicket(const std::string& ticketHash, std::int64_t account, std::int64_t expiresAt) = 0;
  virtual std::optional<std::int64_t> AccountOfTicket(const std::string& ticketHash, std::int64_t now) = 0;
  // Forgets the tickets expired by `now`.
  virtual void PruneTickets(std::int64_t now) = 0;

  virtual NameResult SetDisplayName(std::int64_t account, const std::string& name) = 0;

  virtual std::int64_t SubmitScore(std::int64_t account, const std::string& statistic, std::int64_t value) = 0;
  virtual std::optional<std::int64_t> ScoreOf(std::int64_t account, const std::string& statistic) = 0;

  virtual Leaderboard Page(const std::string& statistic, std::int64_t start, int max) = 0;
  virtual Leaderboard Around(const std::string& statistic, std::int64_t account, int max) = 0;
  virtual std::int64_t BoardSize(const std::string& statistic) = 0;
};

// Where Around starts: the player's position less half the page, kept inside the board.
std::int64_t AroundStart(std::int64_t position, std::int64_t boardSize, int max);

}  // namespace backend
