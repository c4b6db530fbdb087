#pragma once
// engine::Fresh<T>: a member that is not copied. Copying a Fresh<T> gives a value-initialised T
// (0, false, nullptr for plain types; the default for classes), so a component holding events,
// subscriptions, handles or run-time state can still be copied by its implicit copy
// constructor (as Instantiate does): the copy starts with its own empty ones. Group what a
// component learns while it runs into one struct held in a Fresh<> and let the compiler write
// the copy constructor: a new setting is then copied by itself, a new run-time field reset.
//
//   engine::Fresh<engine::Event<int>> OnLap;   // OnLap->Subscribe(...), OnLap->Raise(3)

#include <utility>

namespace engine {

template <class T>
class Fresh {
 public:
  Fresh() = default;
  template <class... Args>
  explicit Fresh(std::in_place_t, Args&&... args) : m_Value(std::forward<Args>(args)...) {}
  Fresh(const Fresh&) : m_Value() {}
  Fresh& operator=(const Fresh&) { return *this; }
  Fresh(Fresh&&) = default;
  Fresh& operator=(Fresh&&) = default;

  T& get() { return m_Value; }
  const T& get() const { return m_Value; }
  T* operator->() { return &m_Value; }
  const T* operator->() const { return &m_Value; }
  T& operator*() { return m_Value; }
  const T& operator*() const { return m_Value; }

 private:
  T m_Value{};
};

}  // namespace engine
