#pragma once
// Key names as content writes them ("Tab", "F1", "LeftShift"): the engine's key codes by name.

#include "platform/engine/KeyCode.h"

#include <optional>
#include <string_view>

namespace GameBalance::detail {

std::optional<engine::KeyCode> KeyCodeFromName(std::string_view name);

}  // namespace GameBalance::detail
