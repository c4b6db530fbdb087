/*
 * Holds the state of one consent prompt: Open stores the link and callback, Answer ends the
 * prompt, and OpenPolicyLink works only in between, adding an entry on each successful call.
 */
#include "platform/engine/ConsentDialog.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"

#include <utility>

namespace engine {

ConsentDialog& ConsentDialog::Current() { return Context().Get<ConsentDialog>(); }

void ConsentDialog::Open(std::string policyUrl, ClosedAction onClosed) {
  m_PolicyUrl = std::move(policyUrl);
  m_OnClosed = std::move(onClosed);
  m_Open = true;
}

void ConsentDialog::Answer(bool accepted) {
  if (!m_Open) return;
  // Cleared before the callback runs; doing it afterwards would close a dialog the callback had
  // just reopened.
  m_Open = false;
  // Taken out first: the callback may open the dialog again.
  ClosedAction onClosed = std::exchange(m_OnClosed, nullptr);
  if (onClosed) onClosed(accepted);
}

bool ConsentDialog::OpenPolicyLink() {
  if (!m_Open) return false;
  if (m_PolicyUrl.empty()) {
    Log::Warning("The consent dialog has no privacy policy link to open");
    return false;
  }
  m_OpenedLinks.push_back(m_PolicyUrl);
  return true;
}

}  // namespace engine
