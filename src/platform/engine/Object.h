#pragma once
// The common base of everything the engine owns and hands out weak references to: game objects
// and components. An Object carries the anchor that its Ref<T> handles watch; the anchor is cut
// when the object is destroyed, so every Ref to it reads empty from then on.
//
// Copying an Object (as Instantiate does through a component's copy constructor) makes a new,
// distinct object: the copy gets its own anchor, never the original's.

#include <memory>

namespace engine {

class Object;

namespace detail {
// What a Ref points through. `target` is cleared when the object is destroyed.
struct ObjectAnchor {
  Object* target = nullptr;
};
}  // namespace detail

class Object {
 public:
  virtual ~Object();

  // True from the moment Destroy was called on this object (or on an object that owns it).
  // The object stays usable until the engine actually destroys it; see World.h.
  bool IsDestroying() const { return m_Destroying; }

  // The anchor shared with every Ref to this object.
  const std::shared_ptr<detail::ObjectAnchor>& Anchor() const { return m_Anchor; }

 protected:
  Object();
  Object(const Object&);
  Object& operator=(const Object&) { return *this; }  // identity is never copied

 private:
  friend class World;
  friend class GameObject;
  void MarkDestroying() { m_Destroying = true; }
  // Cuts every Ref to this object. Called by the engine when the object goes away.
  void CutAnchor();

  std::shared_ptr<detail::ObjectAnchor> m_Anchor;
  bool m_Destroying = false;
};

}  // namespace engine
