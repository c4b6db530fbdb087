/*
 * Checks that game contexts keep their services apart, that scopes restore the previous current
 * context, and that services are destroyed newest first. A last test reads log lines back through
 * a capture. Services are made by Get on first use or by Emplace with arguments, while Find only
 * looks.
 */
#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Counter {
  int value = 0;
};

// Notes its name on destruction. It holds the list by reference, so the list must outlive the
// context.
struct Recorder {
  explicit Recorder(std::vector<std::string>& out, std::string name) : out(out), name(std::move(name)) {}
  ~Recorder() { out.push_back(name); }
  std::vector<std::string>& out;
  std::string name;
};

TEST(GameContext, TwoContextsSideBySideShareNothing) {
  engine::GameContext a;
  engine::GameContext b;
  {
    engine::ContextScope scope(a);
    engine::Context().Get<Counter>().value = 5;
  }
  {
    engine::ContextScope scope(b);
    EXPECT_EQ(engine::Context().Find<Counter>(), nullptr);
    engine::Context().Get<Counter>().value = 7;
  }
  EXPECT_EQ(a.Get<Counter>().value, 5);
  EXPECT_EQ(b.Get<Counter>().value, 7);
}

TEST(GameContext, ScopesNestAndRestore) {
  engine::GameContext a;
  engine::GameContext b;
  EXPECT_EQ(engine::GameContext::Current(), nullptr);
  {
    engine::ContextScope sa(a);
    {
      engine::ContextScope sb(b);
      EXPECT_EQ(engine::GameContext::Current(), &b);
    }
    EXPECT_EQ(engine::GameContext::Current(), &a);
  }
  EXPECT_EQ(engine::GameContext::Current(), nullptr);
}

TEST(GameContext, ServicesDieInReverseOrderOfCreation) {
  std::vector<std::string> order;
  {
    engine::GameContext c;
    c.Emplace<Recorder>(order, "first");
    c.Emplace<Counter>();
    // A type of its own, because a context keeps one service per type and a second Recorder would
    // replace the first.
    struct Second : Recorder {
      using Recorder::Recorder;
    };
    c.Emplace<Second>(order, "second");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
}

TEST(Log, CaptureSeesLinesWithTheirLevel) {
  engine::LogCapture capture;
  engine::Log::Error("Doble layer: {0}", 3);
  engine::Log::Warning("careful");
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Doble layer: 3"));
  EXPECT_FALSE(capture.Contains(engine::LogLevel::Info, "careful"));
  EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 1);
}

}  // namespace
