#pragma once
// The position, rotation and scale of a GameObject and its place in the object tree.
//
// Conventions: y is up, +z is forward, +x is right (as seen by an object with no rotation).
// Euler angles are in degrees and apply z, then x, then y (roll, pitch, yaw): a yaw of 90
// turns forward (+z) to +x. World values are computed from the parents on each read.
//
// Every GameObject has exactly one Transform, owned by it; it is not in the component list and
// cannot be removed. A parent must belong to the same World; a Transform cannot become its
// own ancestor (such a SetParent is refused with an error in the log).

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <string_view>
#include <vector>

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : m_Owner(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *m_Owner; }

  // Tree.
  Transform* parent() const { return m_Parent; }
  // Moves under `parent` (nullptr: to the root). With worldPositionStays the world pose is kept,
  // else the local values are kept and the world pose follows the new parent.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  std::size_t childCount() const { return m_Children.size(); }
  Transform& GetChild(std::size_t index) const { return *m_Children.at(index); }
  const std::vector<Transform*>& children() const { return m_Children; }
  // A direct child by name, or a path of names separated by '/'. nullptr when none.
  Transform* Find(std::string_view path) const;
  Transform& root();
  bool IsChildOf(const Transform& ancestor) const;  // true for itself too
  std::size_t GetSiblingIndex() const;
  void SetAsLastSibling();

  // Local pose (relative to the parent).
  const glm::vec3& localPosition() const { return m_LocalPosition; }
  const glm::quat& localRotation() const { return m_LocalRotation; }
  const glm::vec3& localScale() const { return m_LocalScale; }
  void SetLocalPosition(const glm::vec3& p) {
    m_LocalPosition = p;
    m_HasChanged = true;
  }
  void SetLocalRotation(const glm::quat& q) {
    m_LocalRotation = glm::normalize(q);
    m_HasChanged = true;
  }
  void SetLocalScale(const glm::vec3& s) {
    m_LocalScale = s;
    m_HasChanged = true;
  }

  // Set by every change of this Transform's own pose or parent (not by a parent moving);
  // whoever watches it (the physics layer moving a body the game placed) clears it.
  bool hasChanged() const { return m_HasChanged; }
  void SetHasChanged(bool changed) { m_HasChanged = changed; }
  glm::vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);

  // World pose.
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 lossyScale() const;
  void SetPosition(const glm::vec3& p);
  void SetRotation(const glm::quat& q);
  void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);
  glm::vec3 eulerAngles() const;
  void SetEulerAngles(const glm::vec3& degrees);

  // Axes of the object in world space.
  glm::vec3 forward() const;
  glm::vec3 right() const;
  glm::vec3 up() const;
  void SetForward(const glm::vec3& direction);  // keeps world up as up

  // Turns so that forward points at the target, with `worldUp` as up as far as possible.
  void LookAt(const glm::vec3& target, const glm::vec3& worldUp = {0.0f, 1.0f, 0.0f});
  void LookAt(const Transform& target, const glm::vec3& worldUp = {0.0f, 1.0f, 0.0f});
  // Rotates by Euler angles in degrees, about the object's own axes (or the world's).
  void Rotate(const glm::vec3& eulerDegrees, bool inWorldSpace = false);
  // Moves by an offset in the object's own axes (or the world's).
  void Translate(const glm::vec3& offset, bool inWorldSpace = false);

  // Local space to world space and back.
  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
  glm::vec3 TransformDirection(const glm::vec3& local) const;  // rotation only
  glm::vec3 InverseTransformDirection(const glm::vec3& world) const;
  glm::vec3 TransformVector(const glm::vec3& local) const;  // rotation and scale
  glm::mat4 localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const;

  // Helpers for Euler angles in degrees, in the order above.
  static glm::quat Euler(const glm::vec3& degrees);
  static glm::vec3 ToEuler(const glm::quat& q);
  // A rotation whose forward is `forward` and whose up is as close to `up` as possible.
  static glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0.0f, 1.0f, 0.0f});

 private:
  friend class GameObject;
  friend class World;
  void DetachFromParent();
  // Hangs this (parentless) Transform under `parent` without any other effect.
  void Link(Transform* parent) {
    m_Parent = parent;
    if (parent) parent->m_Children.push_back(this);
  }

  GameObject* m_Owner;
  Transform* m_Parent = nullptr;
  std::vector<Transform*> m_Children;
  glm::vec3 m_LocalPosition{0.0f};
  glm::quat m_LocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 m_LocalScale{1.0f};
  bool m_HasChanged = false;
};

}  // namespace engine
