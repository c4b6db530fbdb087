/*
 * Fills a label once, at start, with the version prefix and the application's version.
 */
#include "ui/VersionText.h"

#include "platform/engine/Application.h"
#include "settings/C.h"

#include <fmt/format.h>

namespace ui {

void VersionText::Start() {
  if (engine::Text* label = m_VersionText.Get())
    label->text = fmt::format("{0}: {1}", GameBalance::C::VersionPrefix, engine::Application::version());
}

}  // namespace ui
