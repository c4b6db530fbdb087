#pragma once
// engine::Ref<T>: a weak handle from one object or component to another.
//
// Contract:
// - A Ref reads empty (Get() == nullptr, false in a condition) once its target is destroyed,
//   and stays empty. An object that is only marked for destruction (Destroy during a frame)
//   still reads as present until the end of that frame, as the engine destroys it then.
// - T is a GameObject, a Component type, a Transform (watched through its GameObject), or any
//   interface a component implements (the Ref then finds the object behind the interface
//   with dynamic_cast).
// - Refs compare equal when they watch the same object (two empty Refs are equal).
// - Instantiate remaps Refs by itself: a Ref copied along with a component and pointing inside
//   the copied tree points into the copy afterwards; one pointing outside is left as it was.
//   Components need no code for that, whether the Ref is a member, in a vector or an optional.
// - Refs are for the main thread, as the whole object model is.

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/engine/Object.h"

namespace engine {

class Transform;

namespace detail {

// A Transform lives and dies with its GameObject, so Refs to it watch the object.
Object* OwnerOf(Transform* transform);
Transform* TransformOf(Object* object);

class RefBase;
using RebindFn = void (*)(RefBase&, Object*);

// Instantiate's bookkeeping: while a copy is made, every Ref created or assigned is noted so it
// can be pointed into the copy once the whole tree exists. Cheap when no copy is running.
void NoteCopiedRef(RefBase* ref, RebindFn rebind);
void ForgetCopiedRef(RefBase* ref);
extern thread_local bool t_CopyingTree;

class RefBase {
 public:
  const std::shared_ptr<ObjectAnchor>& Anchor() const { return m_Anchor; }

 protected:
  RefBase() = default;
  explicit RefBase(std::shared_ptr<ObjectAnchor> anchor) : m_Anchor(std::move(anchor)) {}
  ~RefBase() {
    if (t_CopyingTree) ForgetCopiedRef(this);
  }
  RefBase(const RefBase&) = default;
  RefBase& operator=(const RefBase&) = default;

  std::shared_ptr<ObjectAnchor> m_Anchor;
};

template <class T>
Object* ObjectBehind(T* p) {
  if constexpr (std::is_base_of_v<Object, T>) {
    return p;
  } else if constexpr (std::is_same_v<T, Transform>) {
    return OwnerOf(p);
  } else {
    return dynamic_cast<Object*>(p);
  }
}

// The T a watched object stands for: itself, its Transform, or the interface it implements.
template <class T>
T* TargetAs(Object* object) {
  if constexpr (std::is_base_of_v<Object, T>) {
    return static_cast<T*>(object);
  } else if constexpr (std::is_same_v<T, Transform>) {
    return TransformOf(object);
  } else {
    return dynamic_cast<T*>(object);
  }
}

}  // namespace detail

template <class T>
class Ref : public detail::RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Bind(target); }
  Ref(T& target) { Bind(&target); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {
    m_Anchor = other.Get() ? other.Anchor() : nullptr;
    m_Ptr = other.Get();
    Note();
  }

  Ref(const Ref& other) : RefBase(other), m_Ptr(other.m_Ptr) { Note(); }
  Ref(Ref&& other) noexcept : RefBase(std::move(other.m_Anchor)), m_Ptr(std::exchange(other.m_Ptr, nullptr)) {
    Note();
  }
  Ref& operator=(const Ref& other) {
    m_Anchor = other.m_Anchor;
    m_Ptr = other.m_Ptr;
    Note();
    return *this;
  }
  Ref& operator=(Ref&& other) noexcept {
    m_Anchor = std::move(other.m_Anchor);
    m_Ptr = std::exchange(other.m_Ptr, nullptr);
    Note();
    return *this;
  }
  ~Ref() = default;

  // The target, or nullptr once it is destroyed.
  T* Get() const { return m_Anchor && m_Anchor->target ? m_Ptr : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() {
    m_Anchor.reset();
    m_Ptr = nullptr;
  }

  template <class U>
  bool operator==(const Ref<U>& other) const {
    return Target() == other.Target();
  }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  bool operator==(const T* other) const { return Get() == other; }

  // The object watched, whatever T is; nullptr once destroyed.
  Object* Target() const { return m_Anchor ? m_Anchor->target : nullptr; }

 private:
  void Bind(T* target) {
    Object* object = target ? detail::ObjectBehind(target) : nullptr;
    m_Anchor = object ? object->Anchor() : nullptr;
    m_Ptr = object ? target : nullptr;
    Note();
  }
  void Note() {
    if (detail::t_CopyingTree) detail::NoteCopiedRef(this, &Ref::Rebind);
  }
  static void Rebind(detail::RefBase& base, Object* object) {
    auto& self = static_cast<Ref&>(base);
    T* typed = detail::TargetAs<T>(object);
    self.m_Anchor = typed ? object->Anchor() : nullptr;
    self.m_Ptr = typed;
  }

  T* m_Ptr = nullptr;
};

// Points Refs of copied components into the copied tree. Instantiate applies it to every Ref
// by itself; a component that keeps other kinds of references (raw ids in a table, say) can
// use it in Component::RemapRefs.
class RefRemap {
 public:
  virtual ~RefRemap() = default;
  // The copy of `original` made by this Instantiate, or nullptr when it lies outside the tree.
  virtual Object* CopyOf(const Object* original) const = 0;

  template <class T>
  void operator()(Ref<T>& ref) const {
    if (Object* copy = CopyOf(ref.Target())) ref = Ref<T>(detail::TargetAs<T>(copy));
  }
};

}  // namespace engine
