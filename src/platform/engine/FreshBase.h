#pragma once
// engine::FreshBase<T>: a group of public fields that a copy does not take, for a component
// whose run-time fields must keep their own names. The component derives from it, reaches
// the fields as its own, and its implicit copy constructor starts them at T's defaults
// (default member initialisers included), as engine::Fresh<T> (Fresh.h) does for one member.
//
//   struct DriveState { bool Reverse = false; std::int64_t CurrentFrame = -1; };
//   class Driver : public engine::Component, public engine::FreshBase<DriveState> { ... };

namespace engine {

template <class T>
struct FreshBase : T {
  FreshBase() = default;
  FreshBase(const FreshBase&) : T() {}
  FreshBase& operator=(const FreshBase&) { return *this; }
  FreshBase(FreshBase&&) = default;
  FreshBase& operator=(FreshBase&&) = default;
};

}  // namespace engine
