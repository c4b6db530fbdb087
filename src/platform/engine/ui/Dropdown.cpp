/*
 * Keeps a clamped choice among option texts and builds the open list as real UI objects when it is
 * shown. Show() creates the blocker and one row per option, each with a DropdownItem pointing back
 * here; a click or submit on an item goes through Pick() to Choose(), which sets the value,
 * notifies and closes the list. m_List alone records whether the list is open.
 */
#include "platform/engine/ui/Dropdown.h"

#include <algorithm>

#include "platform/engine/World.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace engine {

void Dropdown::Awake() {
  Selectable::Awake();
  RefreshCaption();
}

void Dropdown::OnDisable() {
  Hide();
  Selectable::OnDisable();
}

int Dropdown::Clamp(int index) const {
  // With no options the upper bound would be -1, below the lower one, which std::clamp does not
  // allow.
  if (m_Options.empty()) return 0;
  return std::clamp(index, 0, static_cast<int>(m_Options.size()) - 1);
}

void Dropdown::SetOptions(std::vector<std::string> options) {
  m_Options = std::move(options);
  m_Value = Clamp(m_Value);
  RefreshCaption();
}

void Dropdown::SetValue(int index) {
  const int before = m_Value;
  SetValueWithoutNotify(index);
  // Compared after clamping: with three options and value 2, SetValue(9) stays at 2 and nothing
  // runs.
  if (m_Value != before) onValueChanged.Invoke(m_Value);
}

void Dropdown::SetValueWithoutNotify(int index) {
  m_Value = Clamp(index);
  RefreshCaption();
}

void Dropdown::RefreshCaption() {
  if (Text* t = captionText.Get()) t->text = m_Options.empty() ? std::string() : m_Options[static_cast<std::size_t>(m_Value)];
}

void Dropdown::Toggle() {
  if (!IsInteractable()) return;
  if (IsExpanded()) Hide();
  else Show();
}

void Dropdown::Choose(int index) {
  // The blocker's index of -1 ends here, so clicking it closes the list without a choice.
  if (index < 0 || index >= static_cast<int>(m_Options.size())) {
    Hide();
    return;
  }
  SetValue(index);
  onUserChoice.Invoke(m_Value);
  Hide();
}

void Dropdown::Show() {
  if (IsExpanded() || !IsInteractable()) return;
  RectTransform* own = rectTransform();
  Canvas* canvas = own ? own->canvas() : nullptr;
  while (canvas && canvas->isNested()) canvas = canvas->transform().parent()->gameObject().GetComponentInParent<Canvas>();
  if (!canvas) return;
  World& w = world();
  const Rect at = own->rect();
  Ref<Dropdown> self(this);

  GameObject& root = w.CreateObject("Dropdown List", &canvas->transform());
  root.AddComponent<RectTransform>().Stretch();
  {
    // Created before the panel: siblings draw in order and hits go topmost first, so the rows win
    // over the blocker where they overlap.
    GameObject& blocker = w.CreateObject("Blocker", &root.transform());
    blocker.AddComponent<RectTransform>().Stretch();
    blocker.AddComponent<Image>().color = Color::Clear();
    auto& item = blocker.AddComponent<DropdownItem>();
    item.owner = self;
    item.navigation = NavigationMode::None;
  }
  GameObject& panel = w.CreateObject("Items", &root.transform());
  const float rowHeight = at.size.y;
  const float count = static_cast<float>(m_Options.size());
  // Hung from the control's bottom-left corner: a control at (100, 50) sized 200 by 30 with four
  // options gets a panel at (100, 80) sized 200 by 120.
  panel.AddComponent<RectTransform>().Place({0.0f, 0.0f}, {at.min.x, at.max().y}, {at.size.x, rowHeight * count});
  panel.AddComponent<Image>().color = Color{0.95f, 0.95f, 0.95f, 1.0f};
  DropdownItem* current = nullptr;
  for (std::size_t i = 0; i < m_Options.size(); ++i) {
    GameObject& row = w.CreateObject("Item " + std::to_string(i), &panel.transform());
    auto& rt = row.AddComponent<RectTransform>();
    rt.anchorMin = {0.0f, 0.0f};
    rt.anchorMax = {1.0f, 0.0f};
    rt.pivot = {0.5f, 0.0f};
    rt.sizeDelta = {0.0f, rowHeight};
    // y grows downwards from the panel's top edge, so with 30-unit rows item 2 starts at 60.
    rt.anchoredPosition = {0.0f, rowHeight * static_cast<float>(i)};
    row.AddComponent<Image>();
    auto& item = row.AddComponent<DropdownItem>();
    item.owner = self;
    item.index = static_cast<int>(i);
    item.colors = colors;
    GameObject& label = w.CreateObject("Label", &row.transform());
    label.AddComponent<RectTransform>().Stretch(10.0f, 0.0f, 10.0f, 0.0f);
    auto& text = label.AddComponent<Text>(m_Options[i]);
    text.alignment = TextAnchor::MiddleLeft;
    text.raycastTarget = false;
    if (Text* caption = captionText.Get()) text.fontSize = caption->fontSize;
    if (static_cast<int>(i) == m_Value) current = &item;
  }
  m_List.get() = Ref<GameObject>(&root);
  if (current) current->Select();
}

void Dropdown::Hide() {
  GameObject* list = m_List->Get();
  if (!list) return;
  *m_List = {};
  // m_List is already empty here, so a Hide() reached while destroying returns at once.
  Destroy(*list);
  if (IsInteractable())
    if (EventSystem* es = EventSystem::current()) es->SetSelected(this);
}

void DropdownItem::Pick() {
  if (Dropdown* d = owner.Get()) d->Choose(index);
}

bool DropdownItem::OnCancel() {
  if (Dropdown* d = owner.Get()) d->Hide();
  return true;
}

}  // namespace engine
