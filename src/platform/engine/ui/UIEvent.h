#pragma once
// engine::UIEvent<Args...>: the listeners of a control (a button's click, a toggle's change).
//
// Contract:
// - AddListener appends a listener; SetListener replaces every listener by one (how a screen
//   rebinds a button it reuses); RemoveAllListeners empties the list.
// - Invoke calls the listeners in the order added, over the list as it stood when Invoke began:
//   a listener may rebind the control (even destroy it) without upsetting the call.
// - A listener that throws is logged as an error; the others still run.
// - Copying a control (Instantiate) gives the copy no listeners: they were bound to the
//   original's surroundings, and whoever makes the copy binds its own.
// - Bind listeners that reach only the object's own tree, or reach others through Refs.

#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Log.h"

namespace engine {

template <class... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;

  UIEvent() = default;
  UIEvent(const UIEvent&) {}
  UIEvent& operator=(const UIEvent&) { return *this; }

  void AddListener(Listener listener) {
    if (listener) m_Listeners.push_back(std::make_shared<Listener>(std::move(listener)));
  }
  void SetListener(Listener listener) {
    m_Listeners.clear();
    AddListener(std::move(listener));
  }
  void RemoveAllListeners() { m_Listeners.clear(); }
  std::size_t ListenerCount() const { return m_Listeners.size(); }

  void Invoke(Args... args) const {
    if (m_Listeners.empty()) return;
    const auto listeners = m_Listeners;  // the list as it stands now
    for (const auto& l : listeners) {
      try {
        (*l)(args...);
      } catch (const std::exception& e) {
        Log::Error("A UI listener failed: {0}", e.what());
      }
    }
  }

 private:
  std::vector<std::shared_ptr<Listener>> m_Listeners;
};

}  // namespace engine
