/*
 * Forwards the component's enable and disable events to the window's optional handlers.
 */
#include "ui/Window.h"

#include "common/ActionExtentions.h"

namespace ui {

void Window::OnEnable() { ActionExtentions::SafeInvoke(EnabledAction); }
void Window::OnDisable() { ActionExtentions::SafeInvoke(DisabledAction); }

}  // namespace ui
