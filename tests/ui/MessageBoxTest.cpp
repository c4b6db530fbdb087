/*
 * Drives message boxes the way a player would, with keys, pointer and button presses, and advances
 * frames to let their effects happen. A closed box disappears only when a frame runs, so the tests
 * step frames before checking that it has gone. Show also records the newest box as the active
 * one, which the stacking test follows.
 */
#include "UIFixture.h"

#include "ui/MessageBox.h"

namespace {

using ui::MessageBox;
using uitest::GameUITest;

class MessageBoxTest : public GameUITest {};

TEST_F(MessageBoxTest, TheOneArgumentBoxHasOnlyOkWhichRemovesItAndRunsNothing) {
  MessageBox* box = MessageBox::Show("Room is full");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(MessageBox::HasActiveMessageBox());
  EXPECT_EQ(box->MessageText->text, "Room is full");
  EXPECT_EQ(box->CancelButtonText->text, "OK");
  EXPECT_FALSE(box->ApplyButton->gameObject().activeSelf());
  EXPECT_EQ(events.selected(), box->CancelButton.Get());  // focus on the dismissing button
  // Turns false once the object is destroyed, so the test can ask about it without touching the
  // raw box pointer.
  engine::Ref<engine::GameObject> object(box->gameObject());
  Tap(engine::KeyCode::Return);  // Submit presses it
  EXPECT_FALSE(object);
  EXPECT_FALSE(MessageBox::HasActiveMessageBox());
}

TEST_F(MessageBoxTest, ApplyAndCancelRunAtMostOnceBetweenThem) {
  int applied = 0, cancelled = 0;
  MessageBox* box = MessageBox::Show("Leave the room?", [&] { ++applied; }, [&] { ++cancelled; }, "Yes", "Cancel");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->ApplyButtonText->text, "Yes");
  EXPECT_EQ(box->CancelButtonText->text, "Cancel");
  EXPECT_TRUE(box->ApplyButton->gameObject().activeSelf());
  // Pressed twice and then the other button, all within one frame (the box goes at its end).
  struct Presser : engine::Component {
    MessageBox* box = nullptr;
    // Runs inside the world's update, so the three presses fall in one frame while the box still
    // exists. Clearing the pointer keeps the second frame from using a destroyed box.
    void Update() override {
      if (!box) return;
      box->ApplyButton->Press();
      box->ApplyButton->Press();
      box->CancelButton->Press();
      box = nullptr;
    }
  };
  world.CreateObject("presser").AddComponent<Presser>().box = box;
  Frames(2);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(cancelled, 0);
  EXPECT_FALSE(MessageBox::HasActiveMessageBox());
}

TEST_F(MessageBoxTest, BoxesStackAndOnlyTheActiveOneClearsTheActiveSlot) {
  MessageBox* older = MessageBox::Show("first");
  MessageBox* newer = MessageBox::Show("second");
  ASSERT_TRUE(older && newer);
  EXPECT_EQ(MessageBox::ActiveMessageBox(), newer);
  // Drawn on top and hit first: the newer box's button wins a click where both are.
  const engine::Rect r = engine::RectOf(*newer->CancelButton).screenRect();
  world.input().SetPointerPosition(r.center());
  world.input().SetKey(engine::KeyCode::Mouse0, true);
  Frames(1);
  EXPECT_TRUE(newer->CancelButton->IsPressed());
  EXPECT_FALSE(older->CancelButton->IsPressed());
  // Releasing away from the button cancels the press, so the newer box stays open for the steps
  // below.
  world.input().SetPointerPosition({0.0f, 0.0f});  // let go elsewhere: no click
  world.input().SetKey(engine::KeyCode::Mouse0, false);
  engine::Ref<MessageBox> olderRef(older), newerRef(newer);
  // Closing a box that is not the active one must leave the active slot alone; otherwise the newer
  // box would still be on screen while HasActiveMessageBox answered false.
  older->OnCancel();  // the older box goes first
  Frames(1);
  EXPECT_FALSE(olderRef);
  EXPECT_EQ(MessageBox::ActiveMessageBox(), newer);  // still the active one
  EXPECT_TRUE(MessageBox::HasActiveMessageBox());
  newer->OnCancel();
  Frames(1);
  EXPECT_FALSE(MessageBox::HasActiveMessageBox());
}

TEST_F(MessageBoxTest, WithoutATemplateNothingIsShownAndTheLogSaysWhy) {
  // A fresh context has no template registered, so Show must answer null and leave no active box.
  engine::GameContext bare;
  engine::ContextScope inBare(bare);
  bare.Get<engine::World>();
  engine::LogCapture log;
  EXPECT_EQ(MessageBox::Show("hello"), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "No message box template \"MessageBox\" is registered"));
  EXPECT_FALSE(MessageBox::HasActiveMessageBox());
}

}  // namespace
