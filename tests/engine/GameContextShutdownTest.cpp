#include <gtest/gtest.h>

#include "platform/engine/GameContext.h"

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
