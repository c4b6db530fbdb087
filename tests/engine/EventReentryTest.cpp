#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/engine/Event.h"

namespace {

TEST(EventReentry, NestedRaiseAddedAndRemovedHandlersAndClear) {
  engine::Event<int> e;
  std::vector<std::string> seen;
  std::optional<engine::Subscription> added, b;
  auto a = e.Subscribe([&](int depth) {
    seen.push_back("a" + std::to_string(depth));
    if (depth == 0) {
      added = e.Subscribe([&](int d) { seen.push_back("added" + std::to_string(d)); });
      e.Raise(1);  // a nested raise is a next raise: the new handler runs in it
      b.reset();   // removed after the nested raise: not called in the outer one
    }
  });
  b = e.Subscribe([&](int depth) { seen.push_back("b" + std::to_string(depth)); });
  e.Raise(0);
  EXPECT_EQ(seen, (std::vector<std::string>{"a0", "a1", "b1", "added1"}));
  EXPECT_EQ(e.SubscriberCount(), 2u);

  seen.clear();
  auto clearer = e.Subscribe([&](int) { e.Clear(); });
  e.Raise(5);
  EXPECT_EQ(seen, (std::vector<std::string>{"a5", "added5"}));
  EXPECT_FALSE(e.HasSubscribers());
}

TEST(EventReentry, HandlerMayDestroyTheEventItRaises) {
  auto e = std::make_unique<engine::Event<>>();
  int calls = 0;
  auto first = e->Subscribe([&] {
    ++calls;
    e.reset();
  });
  auto second = e->Subscribe([&] { ++calls; });
  e->Raise();
  EXPECT_EQ(calls, 2);  // the raise finishes its walk on the shared state
  first.Reset();        // harmless after the event is gone
}

}  // namespace
