/*
 * Follows a privacy consent dialog from opening to its answer. Open takes the policy link and an
 * optional callback, and Answer closes the dialog and reports the choice once. Each game context
 * has a dialog of its own, reached through Current.
 */
#include "platform/engine/ConsentDialog.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"

#include <gtest/gtest.h>

namespace {

TEST(ConsentDialog, AnswerClosesAndCallsBackOnce) {
  engine::ConsentDialog dialog;
  int calls = 0;
  bool answer = false;
  dialog.Open("https://example.org/privacy", [&](bool accepted) {
    ++calls;
    answer = accepted;
  });
  EXPECT_TRUE(dialog.IsOpen());
  EXPECT_EQ(dialog.PolicyUrl(), "https://example.org/privacy");
  EXPECT_TRUE(dialog.OpenPolicyLink());
  dialog.Answer(true);
  dialog.Answer(false);  // already closed: nothing
  EXPECT_FALSE(dialog.IsOpen());
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(answer);
  EXPECT_EQ(dialog.OpenedLinks().size(), 1u);
}

TEST(ConsentDialog, CallbackMayReopenTheDialog) {
  engine::ConsentDialog dialog;
  int second = 0;
  // The inner Open runs inside Answer, so Answer must close the dialog before it calls back;
  // closing afterwards would shut the one just opened.
  dialog.Open("https://a", [&](bool) { dialog.Open("https://b", [&](bool) { ++second; }); });
  dialog.Answer(true);
  EXPECT_TRUE(dialog.IsOpen());
  EXPECT_EQ(dialog.PolicyUrl(), "https://b");
  dialog.Answer(false);
  EXPECT_EQ(second, 1);
}

TEST(ConsentDialog, AnEmptyLinkIsNotOpened) {
  engine::ConsentDialog dialog;
  dialog.Open("", nullptr);
  engine::LogCapture log;
  EXPECT_FALSE(dialog.OpenPolicyLink());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no privacy policy link"));
  dialog.Answer(true);  // no callback: still closes
  EXPECT_FALSE(dialog.IsOpen());
}

TEST(ConsentDialog, OnePerContext) {
  engine::GameContext a, b;
  {
    engine::ContextScope s(a);
    engine::ConsentDialog::Current().Open("https://a", nullptr);
  }
  // The dialog opened in a stays with a, even after its scope has ended.
  engine::ContextScope s(b);
  EXPECT_FALSE(engine::ConsentDialog::Current().IsOpen());
}

}  // namespace
