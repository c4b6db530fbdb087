#include <gtest/gtest.h>

#include "platform/engine/GameContext.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Later;

// Looks itself and a later service up while it is destroyed.
struct Earlier {
  Earlier(bool* itself, bool* later) : sawItself(itself), sawLater(later) {}
  Earlier(const Earlier&) = delete;
  bool* sawItself;
  bool* sawLater;
  ~Earlier();
};

struct Later {
  int value = 3;
};

Earlier::~Earlier() {
  *sawItself = engine::Context().Find<Earlier>() == this;
  *sawLater = engine::Context().Find<Later>() != nullptr;
}

TEST(GameContextShutdown, DyingServiceFindsItselfButNotServicesAlreadyGone) {
  bool sawItself = false;
  bool sawLater = true;
  {
    engine::GameContext c;
    c.Emplace<Earlier>(&sawItself, &sawLater);
    c.Get<Later>();
  }
  EXPECT_TRUE(sawItself);
  EXPECT_FALSE(sawLater);
}

}  // namespace

namespace {

struct Late {
  explicit Late(std::vector<std::string>* o) : out(o) {}
  Late(const Late&) = delete;
  std::vector<std::string>* out;
  ~Late() { out->push_back("late"); }
};

// Asks for a service that is already gone while it shuts down: a fresh one is made and
// destroyed in turn, nothing leaks or crashes.
struct Needy {
  explicit Needy(std::vector<std::string>* o) : out(o) {}
  Needy(const Needy&) = delete;
  std::vector<std::string>* out;
  ~Needy() {
    engine::Context().Emplace<Late>(out);
    out->push_back("needy");
  }
};

TEST(GameContextShutdown, ServiceCreatedDuringShutdownIsDestroyedToo) {
  std::vector<std::string> order;
  {
    engine::GameContext c;
    c.Emplace<Needy>(&order);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"needy", "late"}));
}

TEST(GameContextShutdown, RemovedAndReplacedServicesKeepLookupsRight) {
  engine::GameContext c;
  c.Emplace<Later>().value = 1;
  c.Remove<Later>();
  EXPECT_EQ(c.Find<Later>(), nullptr);
  c.Emplace<Later>().value = 2;
  c.Emplace<Later>().value = 3;
  EXPECT_EQ(c.Find<Later>()->value, 3);
}

}  // namespace
