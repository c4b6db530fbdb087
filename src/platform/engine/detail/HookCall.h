#pragma once
// Calls one component hook, logging (never passing on) what it throws.

#include <exception>

#include "platform/engine/Component.h"
#include "platform/engine/Log.h"

namespace engine::detail {

void LogHookFailure(const Component& c, const char* hook, const char* what);

template <class Fn>
inline void CallHook(Component& c, const char* hook, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    LogHookFailure(c, hook, e.what());
  } catch (...) {
    LogHookFailure(c, hook, "unknown error");
  }
}

}  // namespace engine::detail
