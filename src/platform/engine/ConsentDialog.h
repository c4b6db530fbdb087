#pragma once
// The platform's consent dialog: shows a privacy-policy text with a link to the policy and
// closes when the player answers. Headless it only holds its state; a front end (or a test)
// reads it and gives the answer with Answer().
//
// Contract:
// - One dialog per GameContext (ConsentDialog::Current()).
// - Open shows the dialog; opening while it is already open replaces the link and callback.
// - Answer closes the dialog and runs the callback once with the answer; answering a closed
//   dialog does nothing.
// - OpenPolicyLink records the link as opened (a front end hands it to the system browser);
//   an empty link is not opened and logs a warning.

#include <functional>
#include <string>
#include <vector>

namespace engine {

class ConsentDialog {
 public:
  using ClosedAction = std::function<void(bool accepted)>;

  static ConsentDialog& Current();

  void Open(std::string policyUrl, ClosedAction onClosed);
  bool IsOpen() const { return m_Open; }
  const std::string& PolicyUrl() const { return m_PolicyUrl; }

  void Answer(bool accepted);

  // Answers whether the link was opened.
  bool OpenPolicyLink();
  const std::vector<std::string>& OpenedLinks() const { return m_OpenedLinks; }

 private:
  bool m_Open = false;
  std::string m_PolicyUrl;
  ClosedAction m_OnClosed;
  std::vector<std::string> m_OpenedLinks;
};

}  // namespace engine
