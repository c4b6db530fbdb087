#pragma once
// Key names as content and command lines write them ("Tab", "F1", "LeftShift", "Return"): the
// engine's key codes by name, letter for letter as KeyCode spells them.

#include "platform/engine/KeyCode.h"

#include <optional>
#include <string_view>

namespace engine {

std::optional<KeyCode> KeyCodeFromName(std::string_view name);

}  // namespace engine
