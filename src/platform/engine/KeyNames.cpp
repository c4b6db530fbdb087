/*
 * Turns a key's text name into its KeyCode by scanning a fixed table of pairs. The lookup keeps no
 * state and reports a miss as an empty optional instead of a default code, so the caller decides
 * what an unknown name means.
 */
#include "platform/engine/KeyNames.h"

#include <utility>

namespace engine {

namespace {

// Each row ties a spelling to its enumerator, and the row is the only link between them: a KeyCode
// without a row here cannot be reached by name. The views point at string literals, which live as
// long as the program, and the table is constexpr, so it is ready before any static constructor
// runs. Digit keys are listed as "Alpha0" to "Alpha9", so "1" finds nothing.
constexpr std::pair<std::string_view, engine::KeyCode> kKeys[] = {
    {"A", engine::KeyCode::A},
    {"B", engine::KeyCode::B},
    {"C", engine::KeyCode::C},
    {"D", engine::KeyCode::D},
    {"E", engine::KeyCode::E},
    {"F", engine::KeyCode::F},
    {"G", engine::KeyCode::G},
    {"H", engine::KeyCode::H},
    {"I", engine::KeyCode::I},
    {"J", engine::KeyCode::J},
    {"K", engine::KeyCode::K},
    {"L", engine::KeyCode::L},
    {"M", engine::KeyCode::M},
    {"N", engine::KeyCode::N},
    {"O", engine::KeyCode::O},
    {"P", engine::KeyCode::P},
    {"Q", engine::KeyCode::Q},
    {"R", engine::KeyCode::R},
    {"S", engine::KeyCode::S},
    {"T", engine::KeyCode::T},
    {"U", engine::KeyCode::U},
    {"V", engine::KeyCode::V},
    {"W", engine::KeyCode::W},
    {"X", engine::KeyCode::X},
    {"Y", engine::KeyCode::Y},
    {"Z", engine::KeyCode::Z},
    {"Alpha0", engine::KeyCode::Alpha0},
    {"Alpha1", engine::KeyCode::Alpha1},
    {"Alpha2", engine::KeyCode::Alpha2},
    {"Alpha3", engine::KeyCode::Alpha3},
    {"Alpha4", engine::KeyCode::Alpha4},
    {"Alpha5", engine::KeyCode::Alpha5},
    {"Alpha6", engine::KeyCode::Alpha6},
    {"Alpha7", engine::KeyCode::Alpha7},
    {"Alpha8", engine::KeyCode::Alpha8},
    {"Alpha9", engine::KeyCode::Alpha9},
    {"Space", engine::KeyCode::Space},
    {"Return", engine::KeyCode::Return},
    {"KeypadEnter", engine::KeyCode::KeypadEnter},
    {"Escape", engine::KeyCode::Escape},
    {"Backspace", engine::KeyCode::Backspace},
    {"Tab", engine::KeyCode::Tab},
    {"Delete", engine::KeyCode::Delete},
    {"LeftArrow", engine::KeyCode::LeftArrow},
    {"RightArrow", engine::KeyCode::RightArrow},
    {"UpArrow", engine::KeyCode::UpArrow},
    {"DownArrow", engine::KeyCode::DownArrow},
    {"LeftShift", engine::KeyCode::LeftShift},
    {"RightShift", engine::KeyCode::RightShift},
    {"LeftControl", engine::KeyCode::LeftControl},
    {"RightControl", engine::KeyCode::RightControl},
    {"LeftAlt", engine::KeyCode::LeftAlt},
    {"RightAlt", engine::KeyCode::RightAlt},
    {"F1", engine::KeyCode::F1},
    {"F2", engine::KeyCode::F2},
    {"F3", engine::KeyCode::F3},
    {"F4", engine::KeyCode::F4},
    {"F5", engine::KeyCode::F5},
    {"F6", engine::KeyCode::F6},
    {"F7", engine::KeyCode::F7},
    {"F8", engine::KeyCode::F8},
    {"F9", engine::KeyCode::F9},
    {"F10", engine::KeyCode::F10},
    {"F11", engine::KeyCode::F11},
    {"F12", engine::KeyCode::F12},
    {"Mouse0", engine::KeyCode::Mouse0},
    {"Mouse1", engine::KeyCode::Mouse1},
    {"Mouse2", engine::KeyCode::Mouse2},
    {"JoystickButton0", engine::KeyCode::JoystickButton0},
    {"JoystickButton1", engine::KeyCode::JoystickButton1},
    {"JoystickButton2", engine::KeyCode::JoystickButton2},
    {"JoystickButton3", engine::KeyCode::JoystickButton3},
    {"JoystickButton4", engine::KeyCode::JoystickButton4},
    {"JoystickButton5", engine::KeyCode::JoystickButton5},
    {"JoystickButton6", engine::KeyCode::JoystickButton6},
    {"JoystickButton7", engine::KeyCode::JoystickButton7},
    {"JoystickButton8", engine::KeyCode::JoystickButton8},
    {"JoystickButton9", engine::KeyCode::JoystickButton9},
};

}  // namespace

// Compares whole names exactly, so case and spaces count: "F1" gives KeyCode::F1, while "f1" and
// "F1 " give nullopt. An empty name matches no row either.
std::optional<engine::KeyCode> KeyCodeFromName(std::string_view name) {
  // The first match wins, so the order of rows would matter only if a name were listed twice.
  // Equality covers the full length, so "F1" does not stop at "F10".
  for (const auto& [keyName, code] : kKeys)
    if (keyName == name) return code;
  return std::nullopt;
}

}  // namespace engine
