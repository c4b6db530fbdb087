/*
 * Implements the object tree and the poses in it. Only local position, rotation and scale are
 * stored: world reads recurse through the parents up to the root, and world setters convert their
 * value into the parent's space and pass it to the local setters, which also mark the change.
 * Parent pointers and child lists mirror each other, so they must be changed together.
 */
#include "platform/engine/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace engine {
namespace {

constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};
constexpr glm::vec3 kRight{1.0f, 0.0f, 0.0f};
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

// Maps an angle into the range from 0 up to 360, so -90 becomes 270. Values within 1e-4 below 360
// snap to 0, which keeps rounding noise around zero from reading as almost a full turn.
float WrapDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d < 0.0f) d += 360.0f;
  if (d >= 360.0f - 1e-4f) d = 0.0f;
  return d;
}

// Divides axis by axis and gives 0 where the divisor is 0, so a flattened axis does not produce
// infinity or NaN.
glm::vec3 SafeDivide(const glm::vec3& a, const glm::vec3& b) {
  auto div = [](float x, float y) { return y == 0.0f ? 0.0f : x / y; };
  return {div(a.x, b.x), div(a.y, b.y), div(a.z, b.z)};
}

}  // namespace

Object* detail::OwnerOf(Transform* transform) { return transform ? &transform->gameObject() : nullptr; }

// A null object fails the cast as well, so null and objects of other types both give nullptr.
Transform* detail::TransformOf(Object* object) {
  auto* go = dynamic_cast<GameObject*>(object);
  return go ? &go->transform() : nullptr;
}

glm::quat Transform::Euler(const glm::vec3& degrees) {
  const glm::vec3 r = glm::radians(degrees);
  const glm::quat qx = glm::angleAxis(r.x, kRight);
  const glm::quat qy = glm::angleAxis(r.y, kUp);
  const glm::quat qz = glm::angleAxis(r.z, kForward);
  // The rightmost factor of a quaternion product acts first. ToEuler is derived for this exact
  // order, so the two must change together.
  return qy * qx * qz;
}

glm::vec3 Transform::ToEuler(const glm::quat& q) {
  // For R = Ry * Rx * Rz: R[1][2] = -sin x, R[0][2] = sin y cos x, R[2][2] = cos y cos x,
  // R[1][0] = cos x sin z, R[1][1] = cos x cos z (row, column). glm stores m[column][row].
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // Rounding can push the element slightly past 1, where asin would return NaN.
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx);
  float y = 0.0f;
  float z = 0.0f;
  // Beyond a pitch of about 89.2 degrees cos x is nearly 0 and both atan2 calls below would work
  // on noise. The other branch leaves z at 0 and reads the combined turn from the first matrix
  // column.
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);  // gimbal lock: fold roll into yaw
  }
  return {WrapDegrees(glm::degrees(x)), WrapDegrees(glm::degrees(y)), WrapDegrees(glm::degrees(z))};
}

glm::quat Transform::LookRotation(const glm::vec3& forward, const glm::vec3& up) {
  const float len = glm::length(forward);
  // Too short to normalize, so the result is the identity rotation.
  if (len < 1e-6f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  const glm::vec3 f = forward / len;
  // Up cross forward gives right: (0,1,0) x (0,0,1) = (1,0,0).
  glm::vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    // Looking straight along `up`: any right vector at right angles will do.
    r = glm::cross(std::abs(f.y) < 0.9f ? kUp : kForward, f);
  }
  r = glm::normalize(r);
  const glm::vec3 u = glm::cross(f, r);
  // The matrix columns are the images of x, y and z, so +z lands on f.
  return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == m_Parent) return;
  // IsChildOf counts the object itself, so parenting to itself is refused here too.
  if (parent && parent->IsChildOf(*this)) {
    Log::Error("Cannot parent '{0}' under '{1}': it would become its own ancestor",
               m_Owner->name(), parent->m_Owner->name());
    return;
  }
  if (parent && parent->m_Owner->m_Destroyed) {
    Log::Error("Cannot parent '{0}' under '{1}': that object is destroyed", m_Owner->name(),
               parent->m_Owner->name());
    return;
  }
  if (m_Owner->m_Destroyed) return;  // a dead object moves nowhere
  if (parent && &parent->m_Owner->world() != &m_Owner->world()) {
    Log::Error("Cannot parent '{0}' under '{1}': they belong to different worlds", m_Owner->name(),
               parent->m_Owner->name());
    return;
  }
  // The world pose and scene are read before unlinking, because the pose is computed through the
  // old parent and would be lost afterwards.
  const glm::vec3 worldPos = position();
  const glm::quat worldRot = rotation();
  const glm::vec3 worldScale = lossyScale();
  const int oldScene = m_Owner->sceneHandle();

  DetachFromParent();
  m_Parent = parent;
  if (parent) {
    parent->m_Children.push_back(this);
  } else {
    m_Owner->m_Scene = oldScene;  // a new root stays in the scene it was in
  }
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    // Under a parent of world scale 2, a world scale of 1 becomes a local scale of 0.5.
    SetLocalScale(parent ? SafeDivide(worldScale, parent->lossyScale()) : worldScale);
  }
  m_HasChanged = true;
  m_Owner->OnParentChanged();
}

void Transform::DetachFromParent() {
  if (!m_Parent) return;
  auto& siblings = m_Parent->m_Children;
  // Erase-remove keeps the order of the remaining siblings, on which GetSiblingIndex and Find
  // depend.
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  m_Parent = nullptr;
}

// Descends one name per pass and takes the first matching child: "A/B" looks for A among the
// children, then for B among A's. It does not backtrack to a second A. An empty path never leaves
// this Transform and gives nullptr.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : at->m_Children) {
      if (c->m_Owner->name() == name) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return at == this ? nullptr : const_cast<Transform*>(at);
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->m_Parent) t = t->m_Parent;
  return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->m_Parent)
    if (t == &ancestor) return true;
  return false;
}

std::size_t Transform::GetSiblingIndex() const {
  // Roots are in no child list, so they report 0.
  if (!m_Parent) return 0;
  const auto& s = m_Parent->m_Children;
  return static_cast<std::size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetAsLastSibling() {
  if (!m_Parent) return;
  auto& s = m_Parent->m_Children;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  s.push_back(this);
}

glm::vec3 Transform::localEulerAngles() const { return ToEuler(m_LocalRotation); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(Euler(degrees)); }

glm::vec3 Transform::position() const {
  return m_Parent ? m_Parent->TransformPoint(m_LocalPosition) : m_LocalPosition;
}

glm::quat Transform::rotation() const {
  return m_Parent ? glm::normalize(m_Parent->rotation() * m_LocalRotation) : m_LocalRotation;
}

// Multiplies scales axis by axis and ignores the rotations between them, so below a rotated parent
// with uneven scale the result only approximates the real shape.
glm::vec3 Transform::lossyScale() const {
  return m_Parent ? m_Parent->lossyScale() * m_LocalScale : m_LocalScale;
}

void Transform::SetPosition(const glm::vec3& p) {
  SetLocalPosition(m_Parent ? m_Parent->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const glm::quat& q) {
  const glm::quat n = glm::normalize(q);
  // World rotation is parent times local, so the parent's inverse on the left recovers the local
  // part.
  SetLocalRotation(m_Parent ? glm::inverse(m_Parent->rotation()) * n : n);
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
  SetPosition(p);
  SetRotation(q);
}

glm::vec3 Transform::eulerAngles() const { return ToEuler(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(Euler(degrees)); }

glm::vec3 Transform::forward() const { return rotation() * kForward; }
glm::vec3 Transform::right() const { return rotation() * kRight; }
glm::vec3 Transform::up() const { return rotation() * kUp; }
void Transform::SetForward(const glm::vec3& direction) { SetRotation(LookRotation(direction, kUp)); }

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
  const glm::vec3 dir = target - position();
  if (glm::length(dir) < 1e-6f) return;  // already there: no direction to face
  SetRotation(LookRotation(dir, worldUp));
}

void Transform::LookAt(const Transform& target, const glm::vec3& worldUp) {
  LookAt(target.position(), worldUp);
}

void Transform::Rotate(const glm::vec3& eulerDegrees, bool inWorldSpace) {
  const glm::quat delta = Euler(eulerDegrees);
  // Multiplying the delta on the left turns about the world axes, on the right about the object's
  // own.
  if (inWorldSpace) {
    SetRotation(delta * rotation());
  } else {
    SetLocalRotation(m_LocalRotation * delta);
  }
}

void Transform::Translate(const glm::vec3& offset, bool inWorldSpace) {
  // The offset is rotated but not scaled, so its length is in world units even below a scaled
  // parent.
  SetPosition(position() + (inWorldSpace ? offset : TransformDirection(offset)));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  // Scale acts first, then rotation, then translation: with position (1,0,0), no rotation and
  // scale 2, the point (1,0,0) becomes (3,0,0).
  const glm::vec3 inParent = m_LocalPosition + m_LocalRotation * (m_LocalScale * local);
  return m_Parent ? m_Parent->TransformPoint(inParent) : inParent;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  const glm::vec3 inParent = m_Parent ? m_Parent->InverseTransformPoint(world) : world;
  // Undoes TransformPoint in reverse order, the root's step first. An axis scaled to 0 cannot be
  // recovered and comes out as 0.
  return SafeDivide(glm::inverse(m_LocalRotation) * (inParent - m_LocalPosition), m_LocalScale);
}

glm::vec3 Transform::TransformDirection(const glm::vec3& local) const { return rotation() * local; }

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const {
  return glm::inverse(rotation()) * world;
}

glm::vec3 Transform::TransformVector(const glm::vec3& local) const {
  // Subtracting the transformed origin cancels the translations of the whole parent chain.
  return TransformPoint(local) - TransformPoint(glm::vec3(0.0f));
}

glm::mat4 Transform::localToWorldMatrix() const {
  // The same scale, rotation, translation order as TransformPoint, since the rightmost matrix acts
  // on the point first.
  glm::mat4 m = glm::translate(glm::mat4(1.0f), m_LocalPosition) * glm::mat4_cast(m_LocalRotation) *
                glm::scale(glm::mat4(1.0f), m_LocalScale);
  return m_Parent ? m_Parent->localToWorldMatrix() * m : m;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

}  // namespace engine
