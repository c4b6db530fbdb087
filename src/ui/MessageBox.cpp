/*
 * Makes modal boxes from a registered template and closes them again. Show clones the template,
 * activates the clone, fills in its texts and actions, and records it in a slot held by the
 * current game context. A click on either button reaches Dismiss, which runs the matching action
 * and destroys the clone; OnDestroy then empties the slot if it still names that box.
 * BuildTemplate produces the object hierarchy whose references the other methods rely on.
 */
#include "ui/MessageBox.h"

#include "common/ActionExtentions.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/World.h"
#include "platform/engine/ui/UI.h"
#include "settings/B.h"
#include "settings/ResourcesSettings.h"

namespace ui {
namespace {

// Kept in the game context rather than in a global, so the active box is looked up per context.
struct ActiveSlot {
  engine::Ref<MessageBox> box;
};

// Queries pass false so that merely asking creates no slot; only Show passes true. Null means
// there is no current context or, for a query, that no slot has been made yet.
ActiveSlot* Slot(bool create) {
  engine::GameContext* context = engine::GameContext::Current();
  if (!context) return nullptr;
  return create ? &context->Get<ActiveSlot>() : context->Find<ActiveSlot>();
}

}  // namespace

MessageBox* MessageBox::ActiveMessageBox() {
  ActiveSlot* slot = Slot(false);
  MessageBox* box = slot ? slot->box.Get() : nullptr;
  // A box already being destroyed counts as gone, even if the slot still refers to it.
  return box && !box->IsDestroying() ? box : nullptr;
}

bool MessageBox::HasActiveMessageBox() { return ActiveMessageBox() != nullptr; }

// With both actions empty the affirmative button is hidden, so its "Apply" caption is never seen.
MessageBox* MessageBox::Show(const std::string& message) { return Show(message, nullptr, nullptr, "Apply", "OK"); }

MessageBox* MessageBox::Show(const std::string& message, std::function<void()> applyAction,
                             std::function<void()> cancelAction, const std::string& applyButtonText,
                             const std::string& cancelButtonText) {
  const GameBalance::ResourcesSettings* resources = GameBalance::B::ResourcesSettings();
  // Missing settings give an empty name, which ends in the same error as a name that is not
  // registered.
  const std::string name = resources ? resources->MessageBox().name : std::string();
  engine::GameObject* original = name.empty() ? nullptr : engine::Templates::Current().Find(name);
  if (!original) {
    engine::Log::Error("No message box template \"{0}\" is registered (ResourcesSettings.m_MessageBox); the message \"{1}\" is not shown",
                       name, message);
    return nullptr;
  }
  engine::GameObject& copy = engine::Instantiate(*original);
  MessageBox* box = copy.GetComponent<MessageBox>();
  if (!box) {
    engine::Log::Error("The message box template \"{0}\" has no MessageBox; the message \"{1}\" is not shown", name, message);
    // The clone already exists at this point; without this it would stay behind in the scene.
    engine::Destroy(copy);
    return nullptr;
  }
  copy.SetActive(true);  // its creation binds the buttons
  // Overwrites the entry of an older box, which stays open but is no longer the active one.
  Slot(true)->box = engine::Ref<MessageBox>(box);
  if (engine::Text* t = box->MessageText.Get()) t->text = message;
  if (engine::Text* t = box->ApplyButtonText.Get()) t->text = applyButtonText;
  if (engine::Text* t = box->CancelButtonText.Get()) t->text = cancelButtonText;
  // The actions may arrive after the buttons are bound, because the listeners read these fields at
  // the click and not when they are set up.
  box->ApplyAction = std::move(applyAction);
  box->CancelAction = std::move(cancelAction);
  if (engine::Button* apply = box->ApplyButton.Get()) apply->gameObject().SetActive(static_cast<bool>(box->ApplyAction));
  if (engine::Button* cancel = box->CancelButton.Get()) {
    engine::EventSystem* events = engine::EventSystem::current();
    // The added event system sits on the clone, so it goes away together with the box.
    if (!events) events = &copy.AddComponent<engine::EventSystem>();
    events->SetSelected(cancel);
  }
  return box;
}

void MessageBox::Awake() {
  // The listeners hold a reference that they check at each click instead of a bare this, so a
  // click after the box is gone does nothing.
  engine::Ref<MessageBox> self(this);
  if (engine::Button* apply = ApplyButton.Get()) apply->onClick.SetListener([self] {
    if (MessageBox* b = self.Get()) b->OnApply();
  });
  if (engine::Button* cancel = CancelButton.Get()) cancel->onClick.SetListener([self] {
    if (MessageBox* b = self.Get()) b->OnCancel();
  });
}

void MessageBox::OnApply() { Dismiss(ApplyAction); }
void MessageBox::OnCancel() { Dismiss(CancelAction); }

// The flag is set before the action runs, so an action that itself calls OnApply or OnCancel
// returns at once instead of running a second handler.
void MessageBox::Dismiss(const std::function<void()>& action) {
  if (m_Dismissed || IsDestroying()) return;
  m_Dismissed = true;
  ActionExtentions::SafeInvoke(action);
  // The action may already have started the destruction of this object, hence the second check.
  if (!gameObject().IsDestroying()) engine::Destroy(gameObject());
}

void MessageBox::OnDestroy() {
  // Comparing with this protects a newer box: when an older one closes, the slot names the newer
  // box and is left alone.
  if (ActiveSlot* slot = Slot(false); slot && slot->box.Get() == this) slot->box = {};
}

void MessageBox::BuildTemplate(engine::GameObject& root) {
  using engine::UIFactory;
  root.AddComponent<engine::RectTransform>().Stretch();
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.sortingOrder = 100;  // over every screen
  root.AddComponent<engine::Image>().color = engine::Color{0.0f, 0.0f, 0.0f, 0.55f};  // dims and blocks
  engine::Image& panel = UIFactory::CreatePanel(root.transform(), "Panel", engine::Color{0.13f, 0.14f, 0.18f, 0.97f});
  engine::RectOf(panel).Place({0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 420.0f});
  engine::Text& text = UIFactory::CreateLabel(panel.transform(), "MessageText", "", 34.0f);
  // The margins leave the text 820 by 260 of the 900 by 420 panel; the large one of 130 makes room
  // for the 76-high button row.
  engine::RectOf(text).Stretch(40.0f, 30.0f, 40.0f, 130.0f);
  engine::Button& apply = UIFactory::CreateButton(panel.transform(), "ApplyButton", "Apply");
  // Anchors at 0.3 and 0.7 of the 900 width put the buttons 360 apart; at 300 wide each, a gap of
  // 60 remains.
  engine::RectOf(apply).Place({0.3f, 1.0f}, {0.0f, -30.0f}, {300.0f, 76.0f});
  engine::Button& cancel = UIFactory::CreateButton(panel.transform(), "CancelButton", "OK");
  engine::RectOf(cancel).Place({0.7f, 1.0f}, {0.0f, -30.0f}, {300.0f, 76.0f});
  auto& box = root.AddComponent<MessageBox>();
  // Awake and Show reach the children only through these references, not by object name.
  box.MessageText = engine::Ref<engine::Text>(&text);
  box.ApplyButton = engine::Ref<engine::Button>(&apply);
  box.CancelButton = engine::Ref<engine::Button>(&cancel);
  box.ApplyButtonText = engine::Ref<engine::Text>(apply.caption());
  box.CancelButtonText = engine::Ref<engine::Text>(cancel.caption());
}

}  // namespace ui
