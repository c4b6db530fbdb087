/*
 * Hands control down into a nested routine and back up by returning the next handle to resume,
 * while the root's leaf follows along.
 */
#include "platform/engine/Routine.h"

#include <exception>

#include "platform/engine/Log.h"

namespace engine {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle self) noexcept {
  promise_type& p = self.promise();
  // Once the nest has failed the parent is not resumed, so an exception in a child ends the outer
  // routines too.
  if (p.parent && !p.root->failed) {
    p.root->leaf = p.parent;
    return p.parent;  // the awaiting routine goes on from its co_await
  }
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
  promise_type& c = child.promise();
  c.root = parent.promise().root;
  c.parent = parent;
  c.root->leaf = child;
  return child;
}

void Routine::promise_type::unhandled_exception() {
  root->failed = true;
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error("A routine stopped on an error: {0}", e.what());
  } catch (...) {
    Log::Error("A routine stopped on an unknown error");
  }
}

}  // namespace engine
