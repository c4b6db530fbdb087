/*
 * Gives each Object an anchor of its own and clears the anchor's target on destruction.
 */
#include "platform/engine/Object.h"

namespace engine {

Object::Object() : m_Anchor(std::make_shared<detail::ObjectAnchor>(detail::ObjectAnchor{this})) {}

Object::Object(const Object&) : Object() {}

Object::~Object() { CutAnchor(); }

void Object::CutAnchor() {
  if (m_Anchor) m_Anchor->target = nullptr;
}

}  // namespace engine
