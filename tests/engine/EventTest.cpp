#include "platform/engine/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

TEST(Event, RaiseCallsSubscribersInOrderAndNothingWithoutThem) {
  engine::Event<int> e;
  e.Raise(1);  // no subscribers: nothing happens
  std::vector<int> seen;
  auto a = e.Subscribe([&](int v) { seen.push_back(v); });
  auto b = e.Subscribe([&](int v) { seen.push_back(v * 10); });
  e.Raise(2);
  EXPECT_EQ(seen, (std::vector<int>{2, 20}));
}

TEST(Event, SubscriptionUnsubscribesWhenDestroyed) {
  engine::Event<> e;
  int calls = 0;
  {
    auto s = e.Subscribe([&] { ++calls; });
    e.Raise();
  }
  e.Raise();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(e.HasSubscribers());
}

TEST(Event, HandlerMayUnsubscribeItselfAndOthersDuringRaise) {
  engine::Event<> e;
  int first = 0, second = 0;
  std::optional<engine::Subscription> a, b;
  a = e.Subscribe([&] {
    ++first;
    a.reset();  // drops its own subscription, and with it this closure's owner
    b.reset();
  });
  b = e.Subscribe([&] { ++second; });
  e.Raise();
  e.Raise();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
}

TEST(Event, SubscriptionOutlivingEventIsHarmless) {
  const auto token = std::make_shared<int>(0);  // held by the handler while the event keeps it
  engine::Subscription s;
  {
    engine::Event<> e;
    s = e.Subscribe([token] { ++*token; });
    e.Raise();
    EXPECT_EQ(token.use_count(), 2);
  }
  EXPECT_EQ(token.use_count(), 1);  // the handler went with the event, not with the subscription
  EXPECT_TRUE(s.Active());
  s.Reset();
  EXPECT_FALSE(s.Active());
  s.Reset();  // a second reset does nothing either
  EXPECT_EQ(*token, 1);
}

}  // namespace
